// A slider's spoken value (AccessibleValue) as a screen reader meets it: the value text, the name
// and role from Qt Quick's Accessible, and the value moved by keys sent to the window or by the
// reader's own actions, each counted as the viewer moving the slider.
#include "controls/AccessibleValue.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// The QML module is linked in statically, so its plugin has to be referenced here for "import
// Orvo" to be found at run time.
Q_IMPORT_QML_PLUGIN(OrvoPlugin)

namespace {

// The counter goes up with the slider's moved signal, which Qt Quick sends for moves by the viewer
// and not for a value set from code. The steps are whole numbers from 0 to 10, so one key press
// takes 5 to 6 or 4. The second slider has no value text on purpose.
const QByteArray windowSource = R"(
import QtQuick
import QtQuick.Controls
import Orvo

Window {
    id: window
    property int moves: 0
    width: 400
    height: 120
    visible: true

    Slider {
        objectName: "slider"
        focus: true
        focusPolicy: Qt.StrongFocus
        from: 0
        to: 10
        stepSize: 1
        value: 5
        Accessible.name: "Brilho"
        AccessibleValue.text: "Brilho " + value + " em 10"
        onMoved: window.moves++
    }
    Slider {
        objectName: "plain"
        y: 60
        Accessible.name: "Sem texto"
    }
}
)";

} // namespace

class TestAccessibleValue : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    // Declared after the engine and so destroyed before it, as objects made by an engine must not
    // outlive it.
    std::unique_ptr<QQuickWindow> m_window;

    QQuickItem *find(const QString &name) const { return m_window->findChild<QQuickItem *>(name); }

private Q_SLOTS:
    // The style has to be set before the first component loads Qt Quick Controls. Accessibility is
    // switched on by hand because no screen reader is there to do it.
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QAccessible::setActive(true);
    }

    // Runs before every test and every data row, so each starts with a new window, the value 5 and
    // no moves. Keys and the focused state depend on an active window, and focus arrives through
    // the event loop, so both are waited for.
    void init()
    {
        QQmlComponent component(&m_engine);
        component.setData(windowSource, QUrl(QStringLiteral("qrc:/test/AccessibleValueWindow.qml")));
        QObject *made = component.create();
        QVERIFY2(made, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow *>(made));
        QVERIFY2(m_window, made->metaObject()->className());
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_VERIFY(find(QStringLiteral("slider"))->hasActiveFocus());
    }

    void cleanup() { m_window.reset(); }

    void movesAreReadAsTheValueText_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<int>("moves");
        QTest::newRow("as it starts") << QString() << 5.0 << QStringLiteral("Brilho 5 em 10") << 0;
        QTest::newRow("Right key") << QStringLiteral("right") << 6.0 << QStringLiteral("Brilho 6 em 10") << 1;
        QTest::newRow("Left key") << QStringLiteral("left") << 4.0 << QStringLiteral("Brilho 4 em 10") << 1;
        QTest::newRow("increase action")
            << QStringLiteral("increase") << 6.0 << QStringLiteral("Brilho 6 em 10") << 1;
        QTest::newRow("decrease action")
            << QStringLiteral("decrease") << 4.0 << QStringLiteral("Brilho 4 em 10") << 1;
        QTest::newRow("value set by the reader")
            << QStringLiteral("set 9") << 9.0 << QStringLiteral("Brilho 9 em 10") << 1;
        // A value past the end is cut to 10, and the move from 5 to 10 counts once.
        QTest::newRow("value beyond the end")
            << QStringLiteral("set 15") << 10.0 << QStringLiteral("Brilho 10 em 10") << 1;
        // Setting the value it already has changes nothing, so it must not count as a move.
        QTest::newRow("value it already has")
            << QStringLiteral("set 5") << 5.0 << QStringLiteral("Brilho 5 em 10") << 0;
    }

    void movesAreReadAsTheValueText()
    {
        QFETCH(QString, move);
        QFETCH(double, value);
        QFETCH(QString, spoken);
        QFETCH(int, moves);
        QQuickItem *slider = find(QStringLiteral("slider"));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(slider);
        QVERIFY(accessible && accessible->valueInterface() && accessible->actionInterface());
        // An empty move matches no branch and leaves the slider as it starts. For "set 9" the
        // number begins after the four characters of "set ".
        if (move == u"right" || move == u"left")
            QTest::keyClick(m_window.get(), move == u"right" ? Qt::Key_Right : Qt::Key_Left);
        else if (move == u"increase")
            accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
        else if (move == u"decrease")
            accessible->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        else if (move.startsWith(u"set "))
            accessible->valueInterface()->setCurrentValue(move.mid(4).toDouble());

        QCOMPARE(slider->property("value").toDouble(), value);
        QCOMPARE(accessible->valueInterface()->currentValue().toDouble(), value);
        QCOMPARE(accessible->text(QAccessible::Value), spoken);
        QCOMPARE(m_window->property("moves").toInt(), moves);
        // The name, role, state, range and size must still be those of the slider: adding a value
        // text may not cost the rest of its description.
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Brilho"));
        QCOMPARE(accessible->role(), QAccessible::Slider);
        QVERIFY(accessible->state().focused);
        QCOMPARE(accessible->valueInterface()->maximumValue().toDouble(), 10.0);
        QCOMPARE(accessible->rect().size(), slider->size().toSize());
        // The parent has to list this same interface among its children, or a reader walking the
        // tree would lose the slider.
        QAccessibleInterface *parent = accessible->parent();
        QVERIFY(parent);
        QVERIFY(parent->indexOfChild(accessible) >= 0);
    }

    // A slider that a reader already met before it got its value text is read with it from then
    // on, not as Qt Quick first described it.
    void valueTextGivenLater()
    {
        QQuickItem *plain = find(QStringLiteral("plain"));
        // This first query matters: Qt keeps the interface it makes for an object, so the text set
        // later has to take effect although one already exists.
        QAccessibleInterface *before = QAccessible::queryAccessibleInterface(plain);
        QVERIFY(before);
        QCOMPARE(before->text(QAccessible::Value), QString());
        auto *value = qobject_cast<AccessibleValue *>(qmlAttachedPropertiesObject<AccessibleValue>(plain));
        QVERIFY(value);
        value->setText(QStringLiteral("Metade"));
        // The interface is asked for again, and the earlier pointer is not used after setText(),
        // since it may have been replaced.
        QAccessibleInterface *after = QAccessible::queryAccessibleInterface(plain);
        QVERIFY(after);
        QCOMPARE(after->text(QAccessible::Value), QStringLiteral("Metade"));
        QCOMPARE(after->text(QAccessible::Name), QStringLiteral("Sem texto"));
    }
};

// A window is shown, so this test needs a full GUI application.
QTEST_MAIN(TestAccessibleValue)
#include "tst_accessiblevalue.moc"
