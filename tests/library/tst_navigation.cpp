// The shell's screen stack with the real home screen: items open the player or the episode list
// over it, the guide button opens the guide, and Escape or a view's own back takes them away.
#include "app/AppController.h"
#include "app/PreferenceStore.h"
#include "app/ScreenStack.h"
#include "catalog/CatalogService.h"
#include "guide/GuideScreen.h"
#include "library/HomeScreen.h"
#include "library/ItemOpener.h"
#include "player/PlayerScreen.h"

#include "support/AwaitTask.h"
#include "support/ProviderDemo.h"
#include "support/RecordingHttpServer.h"
#include "support/TemporaryProfile.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Refers to the statically linked QML module's plugin explicitly. Without this the linker may
// leave it out, and the "import Orvo" in the test window would fail.
Q_IMPORT_QML_PLUGIN(OrvoPlugin)

using namespace std::chrono_literals;

namespace {

// A minimal window around the real shell. The controller is a required property, so it has to be
// supplied when the window is created, and the object name "shell" is what the lookups in the test
// class search for.
const QByteArray windowSource = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Orvo
import "qrc:/qt/qml/Orvo/app"

ApplicationWindow {
    id: window
    required property AppController controller
    width: 1280
    height: 720
    visible: true
    Material.theme: Material.Dark
    AppShell {
        objectName: "shell"
        anchors.fill: parent
        controller: window.controller
    }
}
)";

// Three channels in one group. An item from an M3U list uses its address as its id, so the tests
// name channels by these addresses. They check ids and titles, not whether a picture arrives.
QByteArray channelList()
{
    return "#EXTM3U\n"
           "#EXTINF:-1 group-title=\"Nacionais\",Canal Um\nhttp://127.0.0.1:9/um.ts\n"
           "#EXTINF:-1 group-title=\"Nacionais\",Canal Dois\nhttp://127.0.0.1:9/dois.ts\n"
           "#EXTINF:-1 group-title=\"Nacionais\",Canal Três\nhttp://127.0.0.1:9/tres.ts\n";
}

// The id "a" is checked again by the guide test, which expects the guide to open for this very
// entry.
PlaylistEntry m3uEntry(const QUrl &url)
{
    return PlaylistEntry { { QStringLiteral("id"), QStringLiteral("a") },
                           { QStringLiteral("name"), QStringLiteral("Lista a") },
                           { QStringLiteral("type"), QStringLiteral("m3u") },
                           { QStringLiteral("url"), url.toString() } };
}

QStringList idsOf(const QList<CatalogItem> &items)
{
    QStringList ids;
    for (const CatalogItem &item : items)
        ids.append(item.id());
    return ids;
}

} // namespace

// Every test starts with its own server, controller and engine from init(), then calls show() to
// build the window and waitLoaded() before it opens anything. Screens are looked up through the
// QML objects as the window has them at that moment, not kept from earlier. The members are
// declared so that the window goes first if they are destroyed in reverse order, as cleanup() does
// by hand.
class NavigationTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryProfile> m_profile;
    std::unique_ptr<RecordingHttpServer> m_server;
    std::unique_ptr<AppController> m_controller;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_window.get()); }

    // Searches the window's whole object tree by object name and gives null if nothing matches.
    // The window must exist, so show() has to run first.
    template<typename T = QObject>
    T *find(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }

    // Reads the C++ screen from its QML view on each call and gives null while there is no such
    // view, so it can be polled in a wait.
    HomeScreen *home() const
    {
        QObject *view = find(QStringLiteral("homeScreen"));
        return view ? view->property("screen").value<HomeScreen *>() : nullptr;
    }

    ScreenStack *screens() const
    {
        QObject *shell = find(QStringLiteral("shell"));
        return shell ? shell->property("screens").value<ScreenStack *>() : nullptr;
    }

    // The view on top of the shell's stack, or null if the shell or its stack is not there. Tests
    // compare its object name to learn which screen was opened.
    QObject *topView() const
    {
        QObject *shell = find(QStringLiteral("shell"));
        QObject *stack = shell ? shell->property("stack").value<QObject *>() : nullptr;
        return stack ? stack->property("currentItem").value<QObject *>() : nullptr;
    }

    // Builds the window for the given playlists and returns once it is active and the home screen
    // exists. Loading the list may still be going on, which is why the tests call waitLoaded()
    // next.
    void show(const QList<PlaylistEntry> &playlists)
    {
        // Set before the window is created, so the home screen finds its playlists from the
        // beginning.
        m_controller->playlists = playlists;
        QQmlComponent component(m_engine.get());
        component.setData(windowSource, QUrl(QStringLiteral("qrc:/test/NavigationWindow.qml")));
        // A required property must have its value during creation; setting the controller
        // afterwards would be too late and the component would fail to build.
        m_window.reset(component.createWithInitialProperties(
            { { QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.get()) } }));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        window()->requestActivate();
        // Key presses go to the focused item of an active window, so pressEscape() depends on this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(window()));
        QVERIFY(home());
        QVERIFY(screens());
    }

    bool waitLoaded()
    {
        // Both conditions are needed: a list that came back empty has also stopped loading, but it
        // would leave the tests nothing to open.
        return QTest::qWaitFor([&] { return home() && !home()->loading() && !home()->items().isEmpty(); }, 10000);
    }

    void pressEscape()
    {
        QTest::keyClick(window(), Qt::Key_Escape);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_profile = std::make_unique<TemporaryProfile>();
        // Qt Quick Controls fixes its style when the controls are first loaded, so this has to
        // happen once, before the first window.
        QQuickStyle::setStyle(QStringLiteral("Material"));
    }

    void init()
    {
        m_server = std::make_unique<RecordingHttpServer>();
        // The answer is in place before any window exists, because the home screen asks for the
        // list on its own.
        m_server->answer(QStringLiteral("/a.m3u"), RecordingHttpServer::Answer::text(channelList()));
        m_controller = std::make_unique<AppController>();
        m_controller->prefs = std::make_unique<PreferenceStore>();
        QVERIFY(awaitTask(m_controller->prefs->load()).ok());
        m_controller->deviceMac = QStringLiteral("0A:1B:2C:3D:4E:5F");
        m_controller->deviceSecret = QString(64, u'7');
        // Without resuming, the screens on the stack are just those that a test opens, and a depth
        // of 0 is a reliable starting point.
        m_controller->resumeOnLaunch = false;
        m_controller->ready = true;
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    }

    void cleanup()
    {
        // The order matters: the QML objects in the window use both the engine and the controller,
        // so the window has to go first, and the server stays until the controller that may talk
        // to it is gone.
        m_window.reset();
        m_engine.reset();
        m_controller.reset();
        m_server.reset();
    }

    void playerFollowsTheFavouritesFilterAndEscapeCloses()
    {
        show({ m3uEntry(m_server->url(QStringLiteral("/a.m3u"))) });
        QVERIFY(waitLoaded());
        m_controller->favorites.insert(QStringLiteral("http://127.0.0.1:9/um.ts"));
        m_controller->favorites.insert(QStringLiteral("http://127.0.0.1:9/tres.ts"));
        home()->setFilter(QStringLiteral("favorites"));
        QCOMPARE(home()->visibleItems().size(), 2);

        // The row counts within the filtered list. Row 1 is therefore Canal Três, the second
        // favourite, and not Canal Dois, the second channel of the playlist.
        home()->openRow(1);
        QVERIFY(QTest::qWaitFor([&] { return screens()->depth() == 1; }, 3000));
        QObject *view = topView();
        QCOMPARE(view->objectName(), QStringLiteral("playerScreenView"));
        auto *player = view->property("screen").value<PlayerScreen *>();
        QVERIFY(player);
        // The player receives the filtered list, so Canal Dois must not be among its channels.
        QCOMPARE(idsOf(player->channels()->items()),
                 (QStringList { QStringLiteral("http://127.0.0.1:9/um.ts"), QStringLiteral("http://127.0.0.1:9/tres.ts") }));
        QCOMPARE(player->title(), QStringLiteral("Canal Três"));
        // Stepping visits only the favourites: from the last to the first.
        player->switchItem(1);
        QCOMPARE(player->title(), QStringLiteral("Canal Um"));
        QVERIFY(find(QStringLiteral("homeScreen"))->property("covered").toBool());

        // A live channel opens in the preview, where Escape leaves the player.
        QVERIFY(!player->fullControls());
        QVERIFY(view->findChild<QQuickItem *>(QStringLiteral("livePreview")));
        pressEscape();
        QVERIFY(QTest::qWaitFor([&] { return screens()->depth() == 0; }, 3000));
        QVERIFY(!find(QStringLiteral("homeScreen"))->property("covered").toBool());
        // The channel that was opened heads the history; stepping on to Canal Um did not take its
        // place.
        QCOMPARE(m_controller->history.first(), QStringLiteral("http://127.0.0.1:9/tres.ts"));
    }

    void aSeriesWithItsOwnAddressPlaysDirectly()
    {
        show({ m3uEntry(m_server->url(QStringLiteral("/a.m3u"))) });
        QVERIFY(waitLoaded());
        CatalogItem::Fields fields;
        fields.id = QStringLiteral("serie-1");
        fields.title = QStringLiteral("Uma Série");
        fields.url = QStringLiteral("http://127.0.0.1:9/serie.mp4");
        fields.kind = QStringLiteral("series");
        // The item is made by hand and is not in the loaded list, so opening does not depend on
        // the visible items. Its kind alone would lead to the episode list; the address is what
        // sends it to the player.
        home()->openItem(CatalogItem(fields));
        QVERIFY(QTest::qWaitFor([&] { return screens()->depth() == 1; }, 3000));
        QCOMPARE(topView()->objectName(), QStringLiteral("playerScreenView"));
        QVERIFY(!home()->loading());
        auto *player = topView()->property("screen").value<PlayerScreen *>();
        // Not live: the full controls, whose "Voltar" leaves.
        QVERIFY(player->fullControls());
        player->leave();
        QVERIFY(QTest::qWaitFor([&] { return screens()->depth() == 0; }, 3000));
    }

    void episodeLoadingFailureShowsItsMessage()
    {
        m_server->answer(QStringLiteral("/player_api.php"), RecordingHttpServer::Answer::withStatus(500));
        show({ m3uEntry(m_server->url(QStringLiteral("/a.m3u"))) });
        QVERIFY(waitLoaded());
        const PlaylistEntry account { { QStringLiteral("id"), QStringLiteral("x") },
                                      { QStringLiteral("type"), QStringLiteral("xtream") },
                                      { QStringLiteral("host"), m_server->url(QStringLiteral("/")).toString() },
                                      { QStringLiteral("username"), QStringLiteral("u") },
                                      { QStringLiteral("password"), QStringLiteral("p") } };
        CatalogItem::Fields fields;
        fields.id = QStringLiteral("series:7");
        fields.title = QStringLiteral("Série Sem Episódios");
        fields.kind = QStringLiteral("series");
        // The item carries its own account, so the episodes are requested from there and not from
        // the selected M3U list. The server answers that request with status 500.
        fields.playlist = account;
        // The task is kept and not awaited, because the spinner has to be seen while the request
        // is still under way.
        const auto opened = home()->openItem(CatalogItem(fields));
        // Checked before the event loop runs again: the spinner must be on as soon as the call
        // returns.
        QVERIFY(home()->loading());
        QVERIFY(QTest::qWaitFor([&] { return home()->message() == QString::fromUtf8(episodesFailedText); }, 15000));
        QVERIFY(!home()->loading());
        QCOMPARE(screens()->depth(), 0);
    }

    void episodeListStaysOverTheSpinnerUntilItCloses()
    {
        ProviderDemo demo;
        QVERIFY2(demo.start(QStringLiteral(ORVO_DEMO_BINARY)), qPrintable(demo.output));
        show({ m3uEntry(m_server->url(QStringLiteral("/a.m3u"))) });
        QVERIFY(waitLoaded());
        CatalogService service;
        // A separate service fetches the series from the demo provider, since the home screen
        // itself is showing the M3U list.
        const auto catalog = awaitTask(service.loadCatalog(demo.xtreamEntry(), QStringLiteral("series")), 30s);
        QVERIFY(catalog.ok() && !catalog.value->isEmpty());
        CatalogItem series = catalog.value->first();
        // The precondition of this test: with an address of its own the series would go straight
        // to the player.
        QVERIFY(series.url().isEmpty());

        home()->openItem(series);
        QVERIFY(QTest::qWaitFor([&] { return screens()->depth() == 1; }, 15000));
        QCOMPARE(topView()->objectName(), QStringLiteral("episodeListView"));
        QVERIFY(home()->loading()); // behind the list
        pressEscape();
        QVERIFY(QTest::qWaitFor([&] { return screens()->depth() == 0; }, 3000));
        // The spinner goes off when the opening task resumes after the list has closed, which may
        // come a moment after the stack is empty, so it gets its own wait.
        QVERIFY(QTest::qWaitFor([&] { return !home()->loading(); }, 3000));
        service.close();
    }

    void guideOpensForTheSelectedPlaylistAndEscapeCloses()
    {
        show({ m3uEntry(m_server->url(QStringLiteral("/a.m3u"))) });
        QVERIFY(waitLoaded());
        home()->openGuide();
        QVERIFY(QTest::qWaitFor([&] { return screens()->depth() == 1; }, 3000));
        QObject *guide = topView();
        QCOMPARE(guide->objectName(), QStringLiteral("guideScreenView"));
        auto *guideScreen = guide->property("screen").value<GuideScreen *>();
        QVERIFY(guideScreen);
        // Shows that the guide was handed the selected playlist and did not just open empty.
        QCOMPARE(guideScreen->playlist().value(QStringLiteral("id")).toString(), QStringLiteral("a"));
        pressEscape();
        QVERIFY(QTest::qWaitFor([&] { return screens()->depth() == 0; }, 3000));
    }

    void settingsOpenOnlyWhenTheModuleHasTheirView()
    {
        show({ m3uEntry(m_server->url(QStringLiteral("/a.m3u"))) });
        QVERIFY(waitLoaded());
        home()->openSettings();
        // A fixed pause instead of a condition: if the view does not exist nothing will happen, so
        // there is nothing to wait for.
        QTest::qWait(50);
        QCOMPARE(screens()->depth(), ScreenStack::hasView(QString::fromUtf8(HomeScreen::settingsView)) ? 1 : 0);
    }
};

// Creates a GUI application, which the window and the key presses need.
QTEST_MAIN(NavigationTest)
#include "tst_navigation.moc"
