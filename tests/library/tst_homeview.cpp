// The home screen's view loaded headless: what each content state shows, keys moving across the
// tiles, and screenshots of the screen with a real catalogue from the demo server (saved under
// the build folder, in "screenshots").
#include "app/AppController.h"
#include "app/PreferenceStore.h"
#include "library/HomeScreen.h"

#include "support/AwaitTask.h"
#include "support/RecordingHttpServer.h"
#include "support/TemporaryProfile.h"

#include <QDir>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Registers the statically linked QML plugin with this executable. Without this reference the
// linker may drop the plugin, and "import Orvo" in the window source below would fail. The macro
// belongs at file scope, outside the unnamed namespace.
Q_IMPORT_QML_PLUGIN(OrvoPlugin)

namespace {

// The smallest window that can host the view. Its controller is a required property, so it must be
// supplied while the object is being created. The object name "homeView" is what screenOf()
// searches for, so the two must change together. The second import is a folder import, which makes
// HomeScreenView available by its file name.
const QByteArray windowSource = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo
import "qrc:/qt/qml/Orvo/library"

ApplicationWindow {
    id: window
    required property AppController controller
    visible: true
    color: Theme.background
    Material.theme: Material.Dark
    Material.accent: Theme.accent
    Material.primary: Theme.accent
    Material.background: Theme.background
    HomeScreenView {
        objectName: "homeView"
        anchors.fill: parent
        controller: window.controller
    }
}
)";

} // namespace

// Each test builds its own controller and window, then drives the screen through key events or
// HomeScreen calls and reads the result back from items found by object name. The engine, the
// profile and the demo server process are shared: initTestCase() must set them up first, and
// cleanupTestCase() stops the server. In each test the controller is declared before the window,
// so the window, whose QML points at the controller, is destroyed first. Content arrives
// asynchronously, so tests wait for a content state before they look at tiles.
class HomeViewTest : public QObject
{
    Q_OBJECT

private:
    // Declared before m_demo and therefore destroyed after it: the server's data folder lies under
    // this profile's path.
    std::unique_ptr<TemporaryProfile> m_profile;
    QProcess m_demo;
    QString m_demoBase;
    // Owned through its QObject parent, the test object, so nothing deletes it by hand. Windows
    // created from it are gone by then, because each test holds its window in a local unique_ptr.
    QQmlEngine *m_engine = nullptr;

    // Gives a test a controller with loaded preferences and a fixed device identity, but no
    // playlists. A test then either fills in playlists itself or sets panelUrl and awaits
    // refreshConfiguration().
    std::unique_ptr<AppController> makeController()
    {
        auto controller = std::make_unique<AppController>();
        controller->prefs = std::make_unique<PreferenceStore>();
        // QVERIFY leaves a function with a plain return, which does not fit one that returns a
        // value, so a failed load ends the whole run through qFatal.
        if (!awaitTask(controller->prefs->load()).ok())
            qFatal("preferences");
        // narrowLayout() compares the MAC label with this exact text, so change both together.
        controller->deviceMac = QStringLiteral("0A:1B:2C:3D:4E:5F");
        controller->deviceSecret = QString(64, u'7');
        controller->ready = true;
        return controller;
    }

    // Creates the window around the given controller and hands ownership to the caller. The result
    // is null when the QML cannot be created or its root is not a window. The controller is passed
    // as a plain pointer, so it must outlive the window.
    QQuickWindow *show(AppController &controller, QSize size)
    {
        // This component is never instantiated. It compiles the view on its own so that errors in
        // it are printed under its own address, ahead of whatever the wrapping window reports.
        QQmlComponent view(m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Orvo/library/HomeScreenView.qml")));
        if (view.isError())
            qWarning().noquote() << view.errorString();
        QQmlComponent component(m_engine);
        // The source comes from memory, so this address only serves as the base for relative names
        // and as the label in error messages. Nothing has to exist there.
        component.setData(windowSource, QUrl(QStringLiteral("qrc:/test/HomeWindow.qml")));
        if (component.isError())
            qWarning().noquote() << component.errorString();
        // Assigning the controller after a plain create() would be too late: creation fails when a
        // required property has no value.
        QObject *object = component.createWithInitialProperties({ { QStringLiteral("controller"),
                                                                    QVariant::fromValue(&controller) } });
        if (!object)
            qWarning() << component.errors();
        auto *window = qobject_cast<QQuickWindow *>(object);
        if (!window)
            return nullptr;
        window->resize(size);
        window->show();
        window->requestActivate();
        // A window that is not exposed in time only causes a warning and is still returned, so a
        // caller cannot tell this from the pointer.
        if (!QTest::qWaitForWindowExposed(window))
            qWarning("window not exposed");
        return window;
    }

    // Reaches the C++ object behind the view through its "screen" property. The result is null
    // when no item is named "homeView" or the property holds another type. The window itself must
    // not be null.
    static HomeScreen *screenOf(QQuickWindow *window)
    {
        auto *view = window->findChild<QQuickItem *>(QStringLiteral("homeView"));
        return view ? view->property("screen").value<HomeScreen *>() : nullptr;
    }

    // Searches the whole QObject tree below the window and returns null when the name is absent.
    // Hidden items are found as well, so finding one proves only that it exists; visibility needs
    // its own check.
    template<typename T = QQuickItem>
    static T *find(QQuickWindow *window, const QString &name)
    {
        return window->findChild<T *>(name);
    }

    // Keeps three outcomes apart, so a failed comparison shows what went wrong: "<hidden>" when
    // the panel is absent or not visible, an empty string when the panel shows but lacks the part,
    // and otherwise the part's text. The part is searched for inside the panel because the empty
    // and error panels use the same part names.
    static QString visibleText(QQuickWindow *window, const QString &panel, const QString &part)
    {
        auto *block = find(window, panel);
        if (!block || !block->isVisible())
            return QStringLiteral("<hidden>");
        auto *label = block->findChild<QQuickItem *>(part);
        return label ? label->property("text").toString() : QString();
    }

    // A failed check in here marks the test as failed but returns only from this helper, so the
    // calling test carries on with its next line.
    static void save(QQuickWindow *window, const QString &name)
    {
        QTest::qWait(300); // network pictures and animations settle
        const QString folder = QStringLiteral(ORVO_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        // The image format follows from the file suffix, so the name must carry one, such as
        // ".png".
        QVERIFY(image.save(folder + u'/' + name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_profile = std::make_unique<TemporaryProfile>();
        // The style has to be chosen before the first QML that imports Qt Quick Controls is
        // loaded; later calls have no effect.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        m_engine = new QQmlEngine(this);

        // Port 0 lets the system pick a free port, so parallel runs do not collide. The real port
        // is known only from the server's ready line, which is parsed below.
        m_demo.setProgram(QStringLiteral(ORVO_DEMO_BINARY));
        m_demo.setArguments({ QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                              m_profile->path() + QStringLiteral("/demo-data"), QStringLiteral("--cache"),
                              QStringLiteral(ORVO_DEMO_CACHE) });
        m_demo.start();
        QVERIFY(m_demo.waitForStarted());
        static const QRegularExpression ready(QStringLiteral("ready on (http://127\\.0\\.0\\.1:\\d+)"));
        QString output;
        QVERIFY(QTest::qWaitFor([&] {
            output += QString::fromUtf8(m_demo.readAllStandardOutput() + m_demo.readAllStandardError());
            const auto match = ready.match(output);
            if (match.hasMatch())
                m_demoBase = match.captured(1);
            return !m_demoBase.isEmpty() || m_demo.state() == QProcess::NotRunning;
        }, 90000));
        // The wait above succeeds for an exited server too, so this is the check that proves an
        // address was found. On failure it prints everything the server wrote.
        QVERIFY2(!m_demoBase.isEmpty(), qPrintable(output));
    }

    void cleanupTestCase()
    {
        // The server is first asked to end and is killed only if it is still there after three
        // seconds.
        m_demo.terminate();
        if (!m_demo.waitForFinished(3000))
            m_demo.kill();
    }

    // The controller keeps its empty playlist collection and no configuration is fetched, so the
    // screen has nothing to load and the panel text can be compared without waiting.
    void emptyStateWithoutPlaylists()
    {
        auto controller = makeController();
        std::unique_ptr<QQuickWindow> window(show(*controller, { 1280, 720 }));
        QVERIFY(window);
        QCOMPARE(visibleText(window.get(), QStringLiteral("emptyPanel"), QStringLiteral("messagePanelTitle")),
                 QStringLiteral("À espera da tua primeira lista"));
        QCOMPARE(visibleText(window.get(), QStringLiteral("emptyPanel"), QStringLiteral("messagePanelText")),
                 QStringLiteral("Atribui uma lista a este MAC no painel."));
        QCOMPARE(find(window.get(), QStringLiteral("playlistPlaceholder"))->property("text").toString(),
                 QStringLiteral("As tuas listas"));
        QVERIFY(find(window.get(), QStringLiteral("builtInPromotionTile")));
        save(window.get(), QStringLiteral("home-empty.png"));
    }

    void errorState()
    {
        auto controller = makeController();
        // The address is on the running demo server, so the failure comes from a path meant to be
        // missing and not from an unreachable host.
        controller->playlists = { PlaylistEntry { { QStringLiteral("id"), QStringLiteral("gone") },
                                                  { QStringLiteral("name"), QStringLiteral("Lista antiga") },
                                                  { QStringLiteral("type"), QStringLiteral("m3u") },
                                                  { QStringLiteral("url"), QString(m_demoBase + QStringLiteral("/missing.m3u")) } } };
        std::unique_ptr<QQuickWindow> window(show(*controller, { 1280, 720 }));
        HomeScreen *home = screenOf(window.get());
        QVERIFY(home);
        QVERIFY(QTest::qWaitFor([&] { return home->contentState() == u"error"; }, 10000));
        QCOMPARE(visibleText(window.get(), QStringLiteral("errorPanel"), QStringLiteral("messagePanelTitle")),
                 QStringLiteral("Lista indisponível"));
        QCOMPARE(visibleText(window.get(), QStringLiteral("errorPanel"), QStringLiteral("messagePanelText")),
                 HomeScreen::loadFailureText);
        // The button is looked up inside the error panel, as in visibleText(), since part names
        // are not unique in the window.
        QCOMPARE(find(window.get(), QStringLiteral("errorPanel"))->findChild<QQuickItem *>(QStringLiteral("messagePanelButton"))
                     ->property("text").toString(),
                 QStringLiteral("Tentar novamente"));
        save(window.get(), QStringLiteral("home-error.png"));
    }

    void wideCatalogueAndKeys()
    {
        auto controller = makeController();
        controller->panelUrl = m_demoBase;
        // The configuration is awaited before the window exists, so the screen starts with its
        // playlists already in place. panelUrl has to be set before this call.
        QVERIFY(awaitTask(controller->refreshConfiguration(true)).ok());
        QVERIFY2(controller->playlists.size() >= 2, qPrintable(controller->lastError.value_or(QString())));
        std::unique_ptr<QQuickWindow> window(show(*controller, { 1280, 720 }));
        HomeScreen *home = screenOf(window.get());
        QVERIFY(home);
        QVERIFY(QTest::qWaitFor([&] { return home->contentState() == u"grid"; }, 20000));
        // The demo account ends within days: the notice comes first.
        if (home->paymentDialog()->isOpen()) {
            // The dialog is optional here: it is pictured if it is open, then closed so that the
            // key presses below reach the grid.
            save(window.get(), QStringLiteral("home-payment.png"));
            home->paymentDialog()->close();
        }
        // Waited for separately from the grid state, so that the counts and indexes below are read
        // once loading has ended.
        QVERIFY(QTest::qWaitFor([&] { return !home->loading(); }, 10000));
        // At 1280 wide the categories sit in the sidebar and the chips are hidden; narrowLayout()
        // checks the reverse at 480.
        QVERIFY(find(window.get(), QStringLiteral("categorySidebar"))->isVisible());
        QVERIFY(!find(window.get(), QStringLiteral("categoryChips"))->isVisible());

        auto *grid = find(window.get(), QStringLiteral("library-grid-live"));
        QVERIFY(grid);
        QVERIFY(grid->property("count").toInt() > 3);
        // The screen opens with the focus on its first tile: a remote has no Tab to find it.
        QVERIFY2(QTest::qWaitFor([&] { return window->activeFocusItem() == grid || grid->isAncestorOf(window->activeFocusItem()); }, 3000), qPrintable(window->activeFocusItem() ? window->activeFocusItem()->objectName() + QStringLiteral(" ") + QString::fromLatin1(window->activeFocusItem()->metaObject()->className()) : QStringLiteral("none")));
        QCOMPARE(grid->property("currentIndex").toInt(), 0);
        QTest::keyClick(window.get(), Qt::Key_Right);
        QCOMPARE(grid->property("currentIndex").toInt(), 1);
        const int columns = grid->property("columns").toInt();
        QTest::keyClick(window.get(), Qt::Key_Down);
        // Down moves by one full row, or stays put when no tile lies below. With 5 columns and 12
        // tiles, index 1 goes to 6; with only 6 tiles, 1 + 5 is not below 6, so the index stays 1.
        QCOMPARE(grid->property("currentIndex").toInt(),
                 1 + columns < grid->property("count").toInt() ? 1 + columns : 1);
        QTest::keyClick(window.get(), Qt::Key_Home);
        QCOMPARE(grid->property("currentIndex").toInt(), 0);
        QTest::keyClick(window.get(), Qt::Key_End);
        QCOMPARE(grid->property("currentIndex").toInt(), grid->property("count").toInt() - 1);
        // Home and then Right put the selection on index 1, whatever the earlier keys did. This is
        // the tile that Enter opens below.
        QTest::keyClick(window.get(), Qt::Key_Home);
        QTest::keyClick(window.get(), Qt::Key_Right);
        auto *current = grid->property("currentItem").value<QQuickItem *>();
        QVERIFY(current && current->property("focused").toBool());
        QTest::qWait(200);
        save(window.get(), QStringLiteral("home-wide.png"));

        // Enter opens the focused tile: it enters the history (this window has no screen stack, so
        // no player is shown over it).
        const QList<CatalogItem> visible = home->visibleItems();
        // The id is read before the key press, and the lookup relies on visibleItems() having the
        // same order as the grid. The newest history entry is expected at position 0.
        const QString opened = visible.value(grid->property("currentIndex").toInt()).id();
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return controller->history.value(0) == opened; }, 3000));

        // Typing in the search field narrows the grid; a search that finds nothing shows the panel.
        auto *search = find(window.get(), QStringLiteral("library-search"));
        // Without the focus change the letters would go to the grid.
        search->forceActiveFocus();
        for (const char key : { 'z', 'z', 'z', 'z' })
            QTest::keyClick(window.get(), key);
        // Compared with no wait, so the field has to pass its text to the screen while the key
        // event is being handled.
        QCOMPARE(home->searchText(), QStringLiteral("zzzz"));
        QCOMPARE(visibleText(window.get(), QStringLiteral("emptyPanel"), QStringLiteral("messagePanelTitle")),
                 QStringLiteral("Sem resultados"));
        QCOMPARE(visibleText(window.get(), QStringLiteral("emptyPanel"), QStringLiteral("messagePanelText")),
                 QStringLiteral("Muda a categoria, a pesquisa ou o filtro de favoritos."));
        // Clears the filter so that the category step starts from an unfiltered list.
        home->setSearchText(QString());

        // The adult category asks for the PIN.
        const QStringList categories = home->categoryList();
        const auto adult = std::find_if(categories.begin(), categories.end(),
                                        [](const QString &name) { return name.contains(u"Adult"); });
        QVERIFY(adult != categories.end());
        home->chooseCategory(*adult);
        // The item's existence shows that the dialog's content has been created; its visibility is
        // not checked.
        QVERIFY(QTest::qWaitFor([&] { return find(window.get(), QStringLiteral("pinError")) != nullptr; }, 2000));
        // What a two-digit PIN leads to is captured in the screenshot only; no check is made on
        // it.
        home->pinDialog()->setPin(QStringLiteral("99"));
        home->pinDialog()->submit();
        QTest::qWait(300);
        save(window.get(), QStringLiteral("home-pin.png"));
        home->pinDialog()->cancel();
    }

    // Live channels whose source keeps an archive (M3U catch-up, Xtream "tv_archive") wear the
    // replay mark on their tile; the others, and an archive of no days, do not.
    void replayMarkOnChannelsWithAnArchive()
    {
        RecordingHttpServer provider;
        // One channel for each case: an archive of 2 days, no archive attributes at all, and an
        // archive declared with 0 days. No channel is opened in this test, so the stream addresses
        // are just list data.
        provider.answer(QStringLiteral("/lista.m3u"),
            RecordingHttpServer::Answer::text(
                "#EXTM3U\n"
                "#EXTINF:-1 catchup=\"default\" catchup-days=\"2\" "
                "catchup-source=\"http://127.0.0.1:9/a?{utc}\","
                "Com Arquivo\nhttp://127.0.0.1:9/a.ts\n"
                "#EXTINF:-1,Sem Arquivo\nhttp://127.0.0.1:9/b.ts\n"
                "#EXTINF:-1 catchup=\"shift\" catchup-days=\"0\",Arquivo Vazio\nhttp://127.0.0.1:9/c.ts\n"));
        auto controller = makeController();
        controller->playlists = { PlaylistEntry { { QStringLiteral("id"), QStringLiteral("p1") },
            { QStringLiteral("name"), QStringLiteral("Lista") },
            { QStringLiteral("type"), QStringLiteral("m3u") },
            { QStringLiteral("url"), provider.url(QStringLiteral("/lista.m3u")).toString() } } };
        std::unique_ptr<QQuickWindow> window(show(*controller, { 1280, 720 }));
        HomeScreen *home = screenOf(window.get());
        QVERIFY(home);
        QVERIFY(QTest::qWaitFor([&] { return home->contentState() == u"grid" && !home->loading(); }, 10000));
        auto *grid = find(window.get(), QStringLiteral("library-grid-live"));
        QVERIFY(grid);
        QTRY_COMPARE(grid->property("count").toInt(), 3);
        // The tiles as laid out, each with its mark.
        QMap<QString, bool> marks;
        QTRY_VERIFY(grid->property("contentItem").value<QQuickItem *>());
        // Tiles are created over several frames, so the map is rebuilt on each attempt. Children
        // without a mark item are skipped. The map is keyed by title, so the three channels need
        // different names for the size to reach 3.
        const auto readMarks = [&] {
            marks.clear();
            for (QQuickItem *tile : grid->property("contentItem").value<QQuickItem *>()->childItems()) {
                if (auto *mark = tile->findChild<QQuickItem *>(QStringLiteral("tileReplayMark")))
                    marks.insert(tile->property("title").toString(), mark->isVisible());
            }
            return marks.size() == 3;
        };
        QVERIFY2(QTest::qWaitFor(readMarks, 3000), qPrintable(QStringList(marks.keys()).join(u',')));
        // value() also returns false for a title that is not in the map, so the two false checks
        // count only because the wait above required three entries.
        QCOMPARE(marks.value(QStringLiteral("Com Arquivo")), true);
        QCOMPARE(marks.value(QStringLiteral("Sem Arquivo")), false);
        QCOMPARE(marks.value(QStringLiteral("Arquivo Vazio")), false);
        save(window.get(), QStringLiteral("home-replay-mark.png"));
    }

    // Over the live channels, digits open the channel with that number (the demo's Xtream
    // account numbers its channels); a number no channel has says so and opens nothing.
    void typedChannelNumberOpensTheChannel()
    {
        auto controller = makeController();
        controller->panelUrl = m_demoBase;
        QVERIFY(awaitTask(controller->refreshConfiguration(true)).ok());
        std::unique_ptr<QQuickWindow> window(show(*controller, { 1280, 720 }));
        HomeScreen *home = screenOf(window.get());
        QVERIFY(QTest::qWaitFor([&] { return home->contentState() == u"grid" && !home->loading(); }, 20000));
        if (home->paymentDialog()->isOpen())
            QTest::keyClick(window.get(), Qt::Key_Escape);
        // The dialog must be gone before digits are typed, or the keys would go to it and not to
        // the grid.
        QVERIFY(QTest::qWaitFor([&] { return !home->paymentDialog()->isOpen(); }, 3000));
        auto *grid = find(window.get(), QStringLiteral("library-grid-live"));
        QVERIFY(grid);
        QVERIFY(QTest::qWaitFor([&] { return grid->isAncestorOf(window->activeFocusItem()) || window->activeFocusItem() == grid; }, 3000));

        const QList<CatalogItem> visible = home->visibleItems();
        QVERIFY(visible.size() > 3);
        // Index 3 is away from the tile focused at the start, so the currentIndex check below
        // proves that the selection really moved.
        const CatalogItem wanted = visible.at(3);
        QVERIFY(wanted.channelNumber().has_value());
        const QString digits = QString::number(*wanted.channelNumber());
        // The digit key codes are consecutive, so adding the digit's value to Key_0 gives its key.
        // Channel 104 is typed as 1, 0, 4.
        for (const QChar digit : digits)
            QTest::keyClick(window.get(), Qt::Key(Qt::Key_0 + digit.digitValue()));
        QCOMPARE(find(window.get(), QStringLiteral("channelNumberText"))->property("text").toString(), digits);
        QVERIFY(find(window.get(), QStringLiteral("channelNumberBox"))->isVisible());
        QTest::keyClick(window.get(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return controller->history.value(0) == wanted.id(); }, 3000));
        QCOMPARE(grid->property("currentIndex").toInt(), 3);
        QVERIFY(!find(window.get(), QStringLiteral("channelNumberBox"))->isVisible());

        // Relies on the demo account having no channel numbered 9999.
        for (const Qt::Key key : { Qt::Key_9, Qt::Key_9, Qt::Key_9, Qt::Key_9 })
            QTest::keyClick(window.get(), key);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(find(window.get(), QStringLiteral("channelNumberText"))->property("text").toString(),
            QStringLiteral("Canal inexistente"));
        // That nothing opens cannot be waited for, so a mistaken opening gets 300 ms to reach the
        // history before the newest entry is compared.
        QTest::qWait(300);
        QCOMPARE(controller->history.value(0), wanted.id());

        // In the search field digits are text.
        auto *search = find(window.get(), QStringLiteral("library-search"));
        search->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_1);
        QCOMPARE(home->searchText(), QStringLiteral("1"));
        // The box may still be showing the message from the failed number, so that is accepted as
        // well as a hidden box. What must not happen is the box showing the "1" just typed.
        QVERIFY(!find(window.get(), QStringLiteral("channelNumberBox"))->isVisible()
            || find(window.get(), QStringLiteral("channelNumberText"))->property("text").toString()
                == QStringLiteral("Canal inexistente"));
    }

    void narrowLayout()
    {
        auto controller = makeController();
        controller->panelUrl = m_demoBase;
        QVERIFY(awaitTask(controller->refreshConfiguration(true)).ok());
        // Set after the refresh and before the window is built, so that the screen starts on this
        // playlist; the selectedPlaylistId() check below confirms it.
        controller->lastPlaylistId = QStringLiteral("demo-m3u");
        controller->promotion.reset();
        std::unique_ptr<QQuickWindow> window(show(*controller, { 480, 860 }));
        HomeScreen *home = screenOf(window.get());
        QVERIFY(QTest::qWaitFor([&] { return home->contentState() == u"grid"; }, 20000));
        // QCOMPARE needs both sides to have the same type, so the expected id is wrapped in an
        // optional. An empty selection would fail here too.
        QCOMPARE(home->selectedPlaylistId(), std::optional<QString>(QStringLiteral("demo-m3u")));
        QVERIFY(!find(window.get(), QStringLiteral("categorySidebar"))->isVisible());
        QVERIFY(find(window.get(), QStringLiteral("categoryChips"))->isVisible());
        QCOMPARE(find(window.get(), QStringLiteral("deviceMacLabel"))->property("text").toString(),
                 QStringLiteral("0A:1B:2C:3D:4E:5F"));
        save(window.get(), QStringLiteral("home-narrow.png"));

        // A short window keeps the search row and drops the header and the chips.
        window->resize(480, 220);
        // Gives the resize event and the new layout time to take effect before visibility is read.
        // The width is still 480, so the low height alone must be what hides the chips.
        QTest::qWait(100);
        QVERIFY(!find(window.get(), QStringLiteral("categoryChips"))->isVisible());
        QVERIFY(find(window.get(), QStringLiteral("library-search"))->isVisible());
        QVERIFY(!find(window.get(), QStringLiteral("sectionBar"))->isVisible());
    }
};

// The generated main() runs initTestCase(), then the test slots in the order they are declared,
// then cleanupTestCase(). The class lives in a .cpp file, so its moc output has to be included
// after it.
QTEST_MAIN(HomeViewTest)
#include "tst_homeview.moc"
