// The remote's OK and Back keys on every kind of control, as the shared key handling answers
// them: a window with RemoteKeys and the shared controls, keys sent to the window.
#include "support/TemporaryProfile.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// The module is linked in as a static plugin, which has to be named in the executable; without
// this line `import Orvo` in the window source would not find its types.
Q_IMPORT_QML_PLUGIN(OrvoPlugin)

namespace {

// Counts what each control did; `start` names the control that has the focus when it opens.
const QByteArray windowSource = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo

ApplicationWindow {
    id: window
    required property string start
    property int clicks: 0
    property int dialogClicks: 0
    property int toggles: 0
    property int triggers: 0
    property int returns: 0
    property int escapes: 0
    width: 640
    height: 480
    visible: true
    Material.theme: Material.Dark

    RemoteKeys {}

    FocusScope {
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: window.escapes++

        Column {
            spacing: 4
            OrvoButton { id: button; objectName: "button"; text: "Botão"; onClicked: window.clicks++ }
            OrvoSwitch { id: toggle; objectName: "switch"; text: "Interruptor"; onToggled: window.toggles++ }
            OrvoComboBox { id: combo; objectName: "combo"; model: ["um", "dois"] }
            TextField { id: field; objectName: "field"; text: "1234" }
            ListView {
                id: list
                objectName: "list"
                width: 100
                height: 20
                activeFocusOnTab: true
                model: 3
                delegate: Item { width: 10; height: 10 }
                Keys.onReturnPressed: window.returns++
            }
            // Opens the dialog on the press of OK: the release then lands on the dialog's button.
            Item {
                id: opener
                objectName: "opener"
                width: 10
                height: 10
                activeFocusOnTab: true
                Keys.onReturnPressed: dialog.open()
            }
        }

        Menu {
            id: menu
            OrvoMenuItem { id: entry; objectName: "menuEntry"; text: "Entrada"; onTriggered: window.triggers++ }
        }

        Dialog {
            id: dialog
            objectName: "dialog"
            modal: true
            closePolicy: Popup.CloseOnEscape
            onOpened: dialogButton.forceActiveFocus(Qt.TabFocusReason)
            contentItem: OrvoButton { id: dialogButton; objectName: "dialogButton"; text: "Ok"; onClicked: window.dialogClicks++ }
        }
    }

    Component.onCompleted: {
        if (start === "menuEntry") {
            menu.open()
            entry.forceActiveFocus(Qt.TabFocusReason)
        } else if (start === "dialogButton") {
            dialog.open()
        } else {
            ({ button: button, switch: toggle, combo: combo, field: field, list: list, opener: opener })[start]
                .forceActiveFocus(Qt.TabFocusReason)
        }
    }
}
)";

} // namespace

// Every test opens its own window through show(), so the counters start at zero and a test can
// compare absolute values. The engine is created once and shared by those windows.
class RemoteKeysTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryProfile> m_profile;
    // Declared after the profile, so it is destroyed first: members are destroyed in reverse
    // order, and the profile outlives the QML engine.
    std::unique_ptr<QQmlEngine> m_engine;

    // Builds the window with the focus on the control named `start` and hands its ownership to the
    // caller. It returns null if the source does not compile or the window is not exposed. The
    // outcome of the focus wait is not reported, so a caller that depends on it compares the focus
    // item itself.
    std::unique_ptr<QQuickWindow> show(const QString &start)
    {
        QQmlComponent component(m_engine.get());
        component.setData(windowSource, QUrl(QStringLiteral("qrc:/test/RemoteKeysWindow.qml")));
        // `start` is a required property and is read in Component.onCompleted, so it has to be
        // given at creation; setting it afterwards would be too late. The cast gives null if
        // creation failed.
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(
            component.createWithInitialProperties({ { QStringLiteral("start"), start } })));
        if (!window) {
            qWarning().noquote() << component.errorString();
            return {};
        }
        window->requestActivate();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return {};
        // Popups open with their transitions.
        QTest::qWaitFor(
            [&] { return window->activeFocusItem() && window->activeFocusItem()->objectName() == start; },
            2000);
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_profile = std::make_unique<TemporaryProfile>();
        // The style has to be chosen before the first Qt Quick Controls type is loaded; a later
        // call has no effect. That is why it stands before the engine.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    // `start` serves twice: as the key of the lookup in Component.onCompleted and as the
    // objectName that show() waits for. `counter` is the name of a property of the window, spelled
    // as in the QML source.
    void keys_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        // "clicks=1": the window's counter of that name after the key (press and release).
        QTest::addColumn<QString>("counter");
        QTest::addColumn<int>("expected");

        QTest::newRow("button: Return presses it") << "button" << int(Qt::Key_Return) << "clicks" << 1;
        QTest::newRow("button: keypad Enter presses it") << "button" << int(Qt::Key_Enter) << "clicks" << 1;
        QTest::newRow("button: Select presses it") << "button" << int(Qt::Key_Select) << "clicks" << 1;
        QTest::newRow("button: Space presses it") << "button" << int(Qt::Key_Space) << "clicks" << 1;
        QTest::newRow("button: Back is one level back") << "button" << int(Qt::Key_Back) << "escapes" << 1;
        QTest::newRow("button: Backspace is one level back")
            << "button" << int(Qt::Key_Backspace) << "escapes" << 1;
        QTest::newRow("button: Escape is one level back")
            << "button" << int(Qt::Key_Escape) << "escapes" << 1;
        QTest::newRow("switch: Return toggles it") << "switch" << int(Qt::Key_Return) << "toggles" << 1;
        QTest::newRow("switch: Select toggles it") << "switch" << int(Qt::Key_Select) << "toggles" << 1;
        QTest::newRow("menu entry: Return chooses it")
            << "menuEntry" << int(Qt::Key_Return) << "triggers" << 1;
        QTest::newRow("menu entry: Select chooses it")
            << "menuEntry" << int(Qt::Key_Select) << "triggers" << 1;
        // The list handles just Keys.onReturnPressed, so a count of 1 for Select shows that the
        // key reached it as a Return.
        QTest::newRow("list: Select counts as Return") << "list" << int(Qt::Key_Select) << "returns" << 1;
        QTest::newRow("list: Return stays Return") << "list" << int(Qt::Key_Return) << "returns" << 1;
        QTest::newRow("field: Backspace edits, it is not Back")
            << "field" << int(Qt::Key_Backspace) << "escapes" << 0;
        QTest::newRow("field: Back leaves it") << "field" << int(Qt::Key_Back) << "escapes" << 1;
        QTest::newRow("dialog: OK presses its button")
            << "dialogButton" << int(Qt::Key_Return) << "dialogClicks" << 1;
        // The press opened the dialog; the release that follows presses nothing in it.
        QTest::newRow("OK that opens a dialog does not press its button")
            << "opener" << int(Qt::Key_Return) << "dialogClicks" << 0;
    }

    void keys()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, counter);
        QFETCH(int, expected);
        auto window = show(start);
        QVERIFY(window);
        // Rows that expect 0 would also pass if the key went to the wrong item, so the focus is
        // established before the key is sent.
        QCOMPARE(window->activeFocusItem()->objectName(), start);
        // Sends a press and a release. In the "opener" row the press opens the dialog, and the
        // release arrives when the dialog may already have the focus.
        QTest::keyClick(window.get(), Qt::Key(key));
        // Leaves time for a late reaction to arrive; a row that expects 0 would otherwise be read
        // before a wrong click could be counted.
        QTest::qWait(50);
        QCOMPARE(window->property(counter.toLatin1()).toInt(), expected);
        // The field starts with "1234": Backspace has to remove one character and leave "123",
        // while Back leaves the text whole and counts as one escape.
        if (start == u"field")
            QCOMPARE(window->findChild<QQuickItem *>(QStringLiteral("field"))->property("text").toString(),
                key == Qt::Key_Backspace ? QStringLiteral("123") : QStringLiteral("1234"));
    }

    // Select opens the list at index 0, Down moves the highlight to the second entry, and Return
    // takes it, so currentIndex ends at 1.
    void okOpensADropDownAndChoosesInIt()
    {
        auto window = show(QStringLiteral("combo"));
        QVERIFY(window);
        auto *combo = window->findChild<QQuickItem *>(QStringLiteral("combo"));
        QTest::keyClick(window.get(), Qt::Key_Select);
        // `opened` turns true only when the opening transition has ended, later than `visible`;
        // the next keys are meant for the open list.
        QVERIFY(QTest::qWaitFor(
            [&] { return combo->property("popup").value<QObject *>()->property("opened").toBool(); }, 2000));
        QTest::keyClick(window.get(), Qt::Key_Down);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor(
            [&] { return !combo->property("popup").value<QObject *>()->property("visible").toBool(); },
            2000));
        QCOMPARE(combo->property("currentIndex").toInt(), 1);
    }

    // A stock ComboBox steps its value on Down even while closed. Here the key has to move the
    // focus to the field below and leave index 0 selected, so that walking through a screen
    // changes no setting.
    void closedDropDownLeavesItsValueToOtherKeys()
    {
        auto window = show(QStringLiteral("combo"));
        QVERIFY(window);
        auto *combo = window->findChild<QQuickItem *>(QStringLiteral("combo"));
        QTest::keyClick(window.get(), Qt::Key_Down);
        QCOMPARE(combo->property("currentIndex").toInt(), 0);
        QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("field"));
    }

    // The dialog closes on Escape, and the scope beneath counts Escape in `escapes`. One Back may
    // therefore do one of the two, not both.
    void backClosesADialogOneLevel()
    {
        auto window = show(QStringLiteral("dialogButton"));
        QVERIFY(window);
        auto *dialog = window->findChild<QObject *>(QStringLiteral("dialog"));
        QVERIFY(dialog->property("visible").toBool());
        QTest::keyClick(window.get(), Qt::Key_Back);
        QVERIFY(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 2000));
        // The dialog took the Back; the screen beneath did not go back as well.
        QCOMPARE(window->property("escapes").toInt(), 0);
        // Back was pressed while the dialog's button had the focus, so this also shows that it
        // closed the dialog without pressing that button.
        QCOMPARE(window->property("dialogClicks").toInt(), 0);
    }
};

QTEST_MAIN(RemoteKeysTest)
#include "tst_remotekeys.moc"
