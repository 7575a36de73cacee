/*
 * Drives the episode list screen through key presses and direct calls, and checks what it asks for
 * in return. Each test builds a screen from made-up episodes and, where the view matters, pushes
 * its QML page into a window. Activating an episode ends in one of two recorders: the opener of
 * PlayerRequests for the built-in player, or the scripted channel when the controller's player
 * mode is external. The controller and channel are rebuilt around each test, so a mode or failure
 * set in one does not reach the next. The last test loads its episodes from a demo provider
 * process instead.
 */
#include "app/AppController.h"
#include "catalog/CatalogService.h"
#include "library/EpisodeListScreen.h"
#include "support/AwaitTask.h"
#include "support/FocusWalk.h"
#include "support/ProviderDemo.h"
#include "support/ScreenWindow.h"
#include "tst_openitem_fakes.h"

#include <QColor>
#include <QFont>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be imported by name, otherwise the linker may drop it and
// the page's types are not found.
Q_IMPORT_QML_PLUGIN(OrvoPlugin)

using namespace std::chrono_literals;

namespace {

// Numbers start at 1 while list rows start at 0, so row 1 is "s:2" with the address ending in
// 2.mp4. A count of 0 gives an empty list.
QList<CatalogItem> episodes(int count)
{
    QList<CatalogItem> list;
    for (int number = 1; number <= count; ++number) {
        CatalogItem::Fields fields;
        fields.id = QStringLiteral("s:%1").arg(number);
        fields.title = QStringLiteral("T1 · Episódio %1").arg(number);
        fields.url = QStringLiteral("http://h/series/u/p/%1.mp4").arg(number);
        fields.kind = QStringLiteral("series");
        list.append(CatalogItem(fields));
    }
    return list;
}

// Records what the screen asks the player to open, one entry in both lists for each request, so
// items[i] and listSizes[i] belong together.
struct PlayerRequests
{
    QStringList items;
    QList<int> listSizes;

    // The returned function keeps a pointer to this object, so the recorder must outlive the
    // screen; the tests declare it first for that reason. The coroutine has no suspension point
    // and a QCoro task starts at once, so the request is already recorded when the call returns.
    EpisodeListScreen::OpenPlayer opener()
    {
        return [this](CatalogItem item, QList<CatalogItem> itemList) -> QCoro::Task<void> {
            items.append(item.id());
            listSizes.append(int(itemList.size()));
            co_return;
        };
    }
};

} // namespace

class TestEpisodeList : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppController> m_controller;
    // Not owned: the controller holds the channel, so this pointer is valid from init() until
    // cleanup() resets the controller.
    ScriptedChannel *m_channel = nullptr;

    // The page gets the screen as a plain pointer. Declare the screen before the window in a test,
    // so that the window and its page are destroyed first.
    QQuickItem *show(ScreenWindow &window, EpisodeListScreen &screen)
    {
        return window.push(QStringLiteral("library/EpisodeListScreenView.qml"),
            { { QStringLiteral("screen"), QVariant::fromValue(&screen) } });
    }

private Q_SLOTS:
    // Qt Quick Controls takes its style when the controls are first loaded, so it must be set
    // before a window exists.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }

    void init()
    {
        auto channel = std::make_unique<ScriptedChannel>();
        // Taken before the move below, which leaves the unique_ptr empty.
        m_channel = channel.get();
        m_controller = std::make_unique<AppController>(std::move(channel));
    }

    void cleanup() { m_controller.reset(); }

    void firstEntryHasFocusAndEnterPlaysWithTheWholeList()
    {
        PlayerRequests player;
        EpisodeListScreen screen(*m_controller, QStringLiteral("A Casa"), episodes(3), player.opener());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QVERIFY(show(window, screen));
        QCOMPARE(window.find(QStringLiteral("seriesTitle"))->property("text").toString(),
            QStringLiteral("A Casa"));
        QQuickItem *list = window.find(QStringLiteral("episodeList"));
        QTRY_VERIFY(list->hasActiveFocus());
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        QVERIFY(!window.find(QStringLiteral("noEpisodes"))->isVisible());

        // No Down has been pressed yet, so Return plays row 0, "s:1". The two Downs then lead to
        // row 2, and Enter plays "s:3".
        QTest::keyClick(window.window(), Qt::Key_Return);
        QTest::keyClick(window.window(), Qt::Key_Down);
        QTest::keyClick(window.window(), Qt::Key_Down);
        QTest::keyClick(window.window(), Qt::Key_Enter);
        QCOMPARE(player.items, (QStringList { QStringLiteral("s:1"), QStringLiteral("s:3") }));
        // The player gets all three episodes with each request, not just the chosen one.
        QCOMPARE(player.listSizes, (QList<int> { 3, 3 }));
        // In the controller's default player mode nothing goes through the channel.
        QVERIFY(m_channel->calls.isEmpty());

        QSignalSpy closed(&screen, &EpisodeListScreen::closed);
        QTest::keyClick(window.window(), Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
        // Escape has already closed the screen, so a second close must not emit the signal again.
        screen.close();
        QCOMPARE(closed.size(), 1);
        // A closed list opens nothing more.
        screen.activate(0);
        QCOMPARE(player.items.size(), 2);
    }

    // The remote's keys: every OK key plays the focused episode, every back key closes the screen.
    void remoteKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("plays");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("select key") << int(Qt::Key_Select) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
        QTest::newRow("back key") << int(Qt::Key_Back) << false;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << false;
    }

    void remoteKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, plays);
        PlayerRequests player;
        EpisodeListScreen screen(*m_controller, QStringLiteral("A Casa"), episodes(3), player.opener());
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QVERIFY(show(window, screen));
        QTRY_VERIFY(window.find(QStringLiteral("episodeList"))->hasActiveFocus());
        QSignalSpy closed(&screen, &EpisodeListScreen::closed);
        // Moves off the first row, so that a key which played row 0 regardless of focus would give
        // "s:1" and fail.
        QTest::keyClick(window.window(), Qt::Key_Down);
        QTest::keyClick(window.window(), Qt::Key(key));
        QCOMPARE(player.items, plays ? QStringList { QStringLiteral("s:2") } : QStringList());
        // The two outcomes exclude each other: a playing key leaves the screen open, a back key
        // closes it without a request.
        QCOMPARE(closed.size(), plays ? 0 : 1);
    }

    // From the focus the screen opens with, the arrows reach every control it shows.
    void everyControlReachableByArrows_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("episode list") << 12;
        QTest::newRow("series without episodes") << 0;
    }

    void everyControlReachableByArrows()
    {
        QFETCH(int, count);
        // The opener stays empty because this test plays nothing.
        EpisodeListScreen screen(*m_controller, QStringLiteral("A Casa"), episodes(count), {});
        ScreenWindow window;
        QVERIFY2(window.isReady(), qPrintable(window.errors()));
        QQuickItem *view = show(window, screen);
        QVERIFY(view);
        // The walk starts from the focus the page takes by itself, so that focus has to have
        // arrived first.
        QTRY_VERIFY(view->hasActiveFocus());
        const FocusWalk walk = walkArrows(window.window(), view);
        QVERIFY2(walk.unreached().isEmpty() && walk.strayFocus.isEmpty(), qPrintable(walk.report()));
        // The list counts as one control however many rows it has: 12 episodes give 1, and an
        // empty series gives 0.
        QCOMPARE(walk.focusable.size(), count > 0 ? 1 : 0);
    }

    void externalModeHandsOverWithoutWaiting()
    {
        m_controller->playerMode = QStringLiteral("external");
        m_channel->neverAnswers = true;
        PlayerRequests player;
        EpisodeListScreen screen(*m_controller, QStringLiteral("A Casa"), episodes(2), player.opener());
        // No view is needed here: activate() is called directly with a row. Row 1 is the second
        // episode, which is why the first call carries 2.mp4.
        screen.activate(1);
        screen.activate(0); // not held up by the first hand-off, which never gets an answer
        QCOMPARE(m_channel->calls.size(), 2);
        QCOMPARE(m_channel->calls[0].first, QStringLiteral("externalPlayer"));
        QCOMPARE(m_channel->calls[0].second,
            (QVariantMap { { QStringLiteral("url"), QStringLiteral("http://h/series/u/p/2.mp4") },
                { QStringLiteral("title"), QStringLiteral("T1 · Episódio 2") },
                { QStringLiteral("mime"), QStringLiteral("video/*") } }));
        // External mode replaces the built-in player, so its opener must not run as well.
        QVERIFY(player.items.isEmpty());
    }

    void aFailingHostIsIgnored()
    {
        m_controller->playerMode = QStringLiteral("external");
        m_channel->fails = true;
        EpisodeListScreen screen(*m_controller, QStringLiteral("A Casa"), episodes(1), {});
        screen.activate(0);
        // The list has one episode, so row 7 is out of range and must not reach the channel. The
        // single call counted below is the failed one for row 0.
        screen.activate(7); // no such row
        QCOMPARE(m_channel->calls.size(), 1);
    }

    void emptyListShowsTheMessage()
    {
        EpisodeListScreen screen(*m_controller, QStringLiteral("Sem Nada"), {}, {});
        ScreenWindow window;
        QVERIFY(show(window, screen));
        QQuickItem *message = window.find(QStringLiteral("noEpisodes"));
        // The page appears through a push transition, so visibility is polled rather than read
        // once.
        QTRY_VERIFY(message->isVisible());
        QVERIFY(!window.find(QStringLiteral("episodeList"))->isVisible());
        // The shared empty-state panel: a large accent icon over a semi-bold title.
        QQuickItem *icon = window.find(QStringLiteral("messagePanelIcon"));
        QVERIFY(icon);
        QCOMPARE(icon->property("name").toString(), QStringLiteral("collection"));
        QCOMPARE(icon->width(), 60.0);
        QCOMPARE(icon->property("color").value<QColor>(), QColor(0x4E, 0xE4, 0xBD));
        QQuickItem *title = window.find(QStringLiteral("messagePanelTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Sem episódios"));
        const QFont font = title->property("font").value<QFont>();
        QCOMPARE(font.pixelSize(), 23);
        QCOMPARE(font.weight(), QFont::DemiBold);
        QCOMPARE(window.find(QStringLiteral("messagePanelText"))->property("text").toString(),
            QStringLiteral("O fornecedor ainda não disponibilizou episódios."));
        QTest::qWait(600); // the push transition ends and the icons are drawn
        // Centred in the page.
        const QPointF centre = icon->mapToScene(QPointF(icon->width() / 2, 0));
        QVERIFY(qAbs(centre.x() - window.window()->width() / 2.0) < 2);
        window.saveScreenshot(QStringLiteral("episode-list-empty"));
        QSignalSpy closed(&screen, &EpisodeListScreen::closed);
        QTest::keyClick(window.window(), Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
    }

    // Goes the whole way from a provider to the page: start the demo, load the series catalogue,
    // load the episodes of its first series and show them. Each check returns from the test on
    // failure, so the values read after it are present and not empty.
    void demoSeriesScreenshot()
    {
        ProviderDemo demo;
        QVERIFY2(demo.start(QStringLiteral(ORVO_DEMO_BINARY)), qPrintable(demo.output));
        CatalogService service;
        const auto catalog
            = awaitTask(service.loadCatalog(demo.xtreamEntry(), QStringLiteral("series")), 30s);
        QVERIFY2(catalog.ok(), qPrintable(catalog.failure.value_or(QString())));
        QVERIFY(!catalog.value->isEmpty());
        const CatalogItem series = catalog.value->first();
        const auto loaded = awaitTask(service.loadEpisodes(series), 30s);
        QVERIFY2(loaded.ok(), qPrintable(loaded.failure.value_or(QString())));
        QVERIFY(!loaded.value->isEmpty());

        PlayerRequests player;
        EpisodeListScreen screen(*m_controller, series.title(), *loaded.value, player.opener());
        ScreenWindow window;
        QVERIFY(show(window, screen));
        QTRY_VERIFY(window.find(QStringLiteral("episodeList"))->hasActiveFocus());
        QTest::qWait(200);
        const QString path = window.saveScreenshot(QStringLiteral("episode-list"));
        QVERIFY(!path.isEmpty());
        qInfo("%s", qPrintable(path));
        service.close();
    }
};

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestEpisodeList)
#include "tst_episodelist.moc"
