/*
 * Checks which steps openItem() takes for an item, and in which order, without a window or a real
 * player. An item passes the cancelled resume timer and, if protected, the PIN dialog; it then
 * goes to the player in the app, to an external player through the platform channel, or, for a
 * series without an address, to its episode list. A test sets the behaviour of the fake home
 * screen and the scripted channel first, calls open(), and then compares what the two have
 * recorded. Both are made anew for each test, so the logs start empty.
 */
#include "app/AppController.h"
#include "library/EpisodeListScreen.h"
#include "library/ItemOpener.h"
#include "net/Failure.h"

#include "support/AwaitTask.h"
#include "tst_openitem_fakes.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// An empty address marks a series whose episodes still have to be loaded. The title is derived
// from the id, so "7" becomes "Título 7" in the expected requests.
CatalogItem item(const QString &id, const QString &kind, const QString &url, const QString &category = QStringLiteral("Geral"))
{
    CatalogItem::Fields fields;
    fields.id = id;
    fields.title = QStringLiteral("Título ") + id;
    fields.url = url;
    fields.kind = kind;
    fields.category = category;
    return CatalogItem(fields);
}

QStringList idsOf(const QList<CatalogItem> &items)
{
    QStringList ids;
    for (const CatalogItem &entry : items)
        ids.append(entry.id());
    return ids;
}

} // namespace

class TestOpenItem : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppController> m_controller;
    // Not owned: the controller takes the channel over, so this pointer is valid only as long as
    // the controller lives.
    ScriptedChannel *m_channel = nullptr;
    std::unique_ptr<FakeHomeScreen> m_home;

    // Runs the opening to its end, with ten seconds as the limit. The task must succeed even where
    // loading or the external player fails, because openItem() reports those failures as messages
    // on the home screen and not as its own result.
    void open(const CatalogItem &opened)
    {
        QVERIFY(awaitTask(openItem(*m_home, opened), 10s).ok());
    }

private Q_SLOTS:
    void init()
    {
        auto channel = std::make_unique<ScriptedChannel>();
        // Taken before the move below, which leaves the local pointer empty.
        m_channel = channel.get();
        m_controller = std::make_unique<AppController>(std::move(channel));
        m_home = std::make_unique<FakeHomeScreen>(*m_controller);
    }

    void cleanup()
    {
        // The home screen was built with a reference to the controller, so it has to go first.
        m_home.reset();
        m_controller.reset();
    }

    void playsWithTheVisibleItemsThatHaveAnAddress()
    {
        // The visible items follow the home screen's search and filters (here: favourites only).
        m_home->visible = { item(QStringLiteral("1"), QStringLiteral("live"), QStringLiteral("http://h/1.ts")),
                            item(QStringLiteral("s"), QStringLiteral("series"), QString()),
                            item(QStringLiteral("3"), QStringLiteral("live"), QStringLiteral("http://h/3.ts")) };
        const CatalogItem channel = m_home->visible.at(2);
        open(channel);

        QVERIFY(m_controller->resumeAttempted);
        // The history is written before the player opens, and the home screen is redrawn last.
        QCOMPARE(m_home->log, (QStringList { QStringLiteral("cancelResumeTimer"), QStringLiteral("history 3"),
                                             QStringLiteral("player 3"), QStringLiteral("redraw") }));
        // The series has no address and could not be played by stepping to it, so it is left out
        // of the player's list while the order of the others is kept.
        QCOMPARE(idsOf(m_home->playerLists.value(0)), (QStringList { QStringLiteral("1"), QStringLiteral("3") }));
        // In the internal mode the platform host is not asked at all.
        QVERIFY(m_channel->calls.isEmpty());
    }

    void aSeriesWithItsOwnAddressPlaysDirectly()
    {
        const CatalogItem series = item(QStringLiteral("m3u-ep"), QStringLiteral("series"), QStringLiteral("http://h/e1.mkv"));
        m_home->visible = { series };
        open(series);
        QCOMPARE(m_home->log, (QStringList { QStringLiteral("cancelResumeTimer"), QStringLiteral("history m3u-ep"),
                                             QStringLiteral("player m3u-ep"), QStringLiteral("redraw") }));
        // The address decides, not the kind: no attempt to load episodes may be made.
        QCOMPARE(m_home->episodeLoads, 0);
    }

    // The external player counts as opened only if the host answers with a boolean true. Another
    // answer, or none, leads to the hint that no player is installed, while a failed call has a
    // message of its own. The MIME type follows from the kind: audio for radio, video for the
    // others.
    void externalHandOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("hostFails");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QStringList>("messages");

        const QStringList none;
        const QStringList install { QString::fromUtf8(noExternalPlayerText) };
        QTest::newRow("film opened") << "vod" << QVariant(true) << false << "video/*" << none;
        QTest::newRow("radio opened") << "radio" << QVariant(true) << false << "audio/*" << none;
        QTest::newRow("live, no player") << "live" << QVariant(false) << false << "video/*" << install;
        QTest::newRow("no answer") << "live" << QVariant() << false << "video/*" << install;
        // QVariant would convert this text to true, so the type of the answer has to be checked
        // and not just its toBool().
        QTest::newRow("a text is not true") << "live" << QVariant(QStringLiteral("true")) << false << "video/*" << install;
        QTest::newRow("host fails") << "radio" << QVariant() << true << "audio/*"
                                    << QStringList { QString::fromUtf8(externalPlayerFailedText) };
    }

    void externalHandOver()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, answer);
        QFETCH(bool, hostFails);
        QFETCH(QString, mime);
        QFETCH(QStringList, messages);
        m_controller->playerMode = QStringLiteral("external");
        m_channel->answer = answer;
        m_channel->fails = hostFails;

        open(item(QStringLiteral("7"), kind, QStringLiteral("http://h/7")));

        // The number of calls is checked first, since the next lines read the first entry.
        QCOMPARE(m_channel->calls.size(), 1);
        QCOMPARE(m_channel->calls[0].first, QStringLiteral("externalPlayer"));
        QCOMPARE(m_channel->calls[0].second,
                 (QVariantMap { { QStringLiteral("url"), QStringLiteral("http://h/7") },
                                { QStringLiteral("title"), QStringLiteral("Título 7") },
                                { QStringLiteral("mime"), mime } }));
        QCOMPARE(m_home->messages, messages);
        // Nothing goes into the history, and the resume is still marked as done.
        QVERIFY(!m_home->log.join(QLatin1Char(',')).contains(QStringLiteral("history")));
        QVERIFY(m_home->playerLists.isEmpty());
        QVERIFY(m_controller->resumeAttempted);
    }

    void anyOtherModeIsInternal()
    {
        // The mode is compared exactly: the capital letter is enough to make it a different,
        // unknown mode, and that falls back to the player in the app.
        m_controller->playerMode = QStringLiteral("External");
        open(item(QStringLiteral("8"), QStringLiteral("live"), QStringLiteral("http://h/8")));
        QVERIFY(m_channel->calls.isEmpty());
        QCOMPARE(m_home->playerLists.size(), 1);
    }

    // After the PIN is accepted, the home screen switches to the item's category before the
    // history and the player follow. If the dialog is cancelled, the log ends with the request to
    // unlock.
    void protection_data()
    {
        QTest::addColumn<bool>("unlock");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("PIN accepted") << true
                                      << QStringList { QStringLiteral("cancelResumeTimer"), QStringLiteral("unlock"),
                                                       QStringLiteral("category Adultos"), QStringLiteral("history x"),
                                                       QStringLiteral("player x"), QStringLiteral("redraw") };
        QTest::newRow("PIN dialog cancelled") << false
                                              << QStringList { QStringLiteral("cancelResumeTimer"), QStringLiteral("unlock") };
    }

    void protection()
    {
        QFETCH(bool, unlock);
        QFETCH(QStringList, log);
        // The fake decides by id what is protected, so these tests do not depend on the rules for
        // category names.
        m_home->protectedIds = { QStringLiteral("x") };
        m_home->unlockAnswer = unlock;
        open(item(QStringLiteral("x"), QStringLiteral("live"), QStringLiteral("http://h/x"), QStringLiteral("Adultos")));
        QCOMPARE(m_home->log, log);
        // Holds for the cancelled dialog as well: the attempt to resume is marked as done before
        // the PIN is asked for.
        QVERIFY(m_controller->resumeAttempted);
    }

    void leavingDuringThePinDialogOpensNothing()
    {
        m_home->protectedIds = { QStringLiteral("x") };
        // The home screen disappears while the dialog is open. Whatever the dialog then returns,
        // nothing more may be called on it, so the log stops at the unlock.
        m_home->unmountOnUnlock = true;
        open(item(QStringLiteral("x"), QStringLiteral("live"), QStringLiteral("http://h/x")));
        QCOMPARE(m_home->log, (QStringList { QStringLiteral("cancelResumeTimer"), QStringLiteral("unlock") }));
    }

    // Follows a series from loading to playing. The spinner goes on before the episodes are
    // requested and off only after the list has been left, so "loading off" is the last entry,
    // behind the player.
    void seriesEpisodesOpenTheListBehindTheSpinner()
    {
        const CatalogItem series = item(QStringLiteral("s1"), QStringLiteral("series"), QString());
        m_home->episodes = { item(QStringLiteral("s1:1"), QStringLiteral("series"), QStringLiteral("http://h/e1.mp4")),
                             item(QStringLiteral("s1:2"), QStringLiteral("series"), QStringLiteral("http://h/e2.mp4")) };
        // Called when the fake is asked to show the list. It acts as the viewer and picks the
        // entry at index 1, which is why the player is expected to open "s1:2".
        m_home->onEpisodeList = [this](EpisodeListScreen &screen) {
            // The spinner stays on behind the list.
            QVERIFY(m_home->loading);
            QCOMPARE(screen.seriesTitle(), QStringLiteral("Título s1"));
            QCOMPARE(idsOf(screen.episodes()->episodes()), (QStringList { QStringLiteral("s1:1"), QStringLiteral("s1:2") }));
            screen.activate(1);
        };
        open(series);
        QCOMPARE(m_home->log,
                 (QStringList { QStringLiteral("cancelResumeTimer"), QStringLiteral("loading on"),
                                QStringLiteral("episodes s1"), QStringLiteral("episode list"), QStringLiteral("player s1:2"),
                                QStringLiteral("loading off") }));
        // From the episode list the player steps through the whole list; it records the history itself.
        QCOMPARE(idsOf(m_home->playerLists.value(0)), (QStringList { QStringLiteral("s1:1"), QStringLiteral("s1:2") }));
        QVERIFY(m_home->messages.isEmpty());
        QVERIFY(!m_home->loading);
    }

    // Two different causes of failure; the test expects the same general message for both, so the
    // detailed text does not reach the viewer here.
    void episodeLoadingFailureClearsTheSpinner_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("no episode map") << QStringLiteral("Não há episódios disponíveis.");
        QTest::newRow("no host answered")
            << QStringLiteral("Nenhum endereço do grupo respondeu corretamente. Tenta novamente.");
    }

    void episodeLoadingFailureClearsTheSpinner()
    {
        QFETCH(QString, failure);
        m_home->episodeFailure = failure;
        open(item(QStringLiteral("s1"), QStringLiteral("series"), QString()));
        QCOMPARE(m_home->messages, QStringList { QStringLiteral("Não foi possível carregar os episódios.") });
        QVERIFY(!m_home->loading);
        // After a failure no empty list may open behind the message.
        QVERIFY(!m_home->log.contains(QStringLiteral("episode list")));
    }

    // If the home screen is gone when the episodes arrive, openItem() stops without touching it
    // again. That is why "loading off" and the episode list are missing from the log and no
    // message is shown.
    void leavingWhileEpisodesLoadStops()
    {
        m_home->unmountOnEpisodes = true;
        open(item(QStringLiteral("s1"), QStringLiteral("series"), QString()));
        QCOMPARE(m_home->log, (QStringList { QStringLiteral("cancelResumeTimer"), QStringLiteral("loading on"),
                                             QStringLiteral("episodes s1") }));
        QVERIFY(m_home->messages.isEmpty());
    }

    void episodeListInExternalModeDoesNotWait()
    {
        m_controller->playerMode = QStringLiteral("external");
        m_channel->answer = false;
        // The host never replies, yet open() must finish within its limit. This shows that the
        // episode list starts the external player without holding up the opening task until an
        // answer comes.
        m_channel->neverAnswers = true;
        m_home->episodes = { item(QStringLiteral("r:1"), QStringLiteral("series"), QStringLiteral("http://h/r1.mp4")) };
        m_home->onEpisodeList = [](EpisodeListScreen &screen) { screen.activate(0); };
        open(item(QStringLiteral("r"), QStringLiteral("series"), QString()));
        QCOMPARE(m_channel->calls.size(), 1);
        // The episode has the kind series, so it is handed over as video.
        QCOMPARE(m_channel->calls[0].second.value(QStringLiteral("mime")).toString(), QStringLiteral("video/*"));
        QCOMPARE(m_channel->calls[0].second.value(QStringLiteral("url")).toString(), QStringLiteral("http://h/r1.mp4"));
        QVERIFY(m_home->messages.isEmpty());
        QVERIFY(m_home->playerLists.isEmpty());
    }

    // Checks the request by itself, without a host, for radio and for series, a kind that the
    // table of the hand-over test does not contain.
    void externalRequestMime()
    {
        QCOMPARE(externalPlayerRequest(item(QStringLiteral("r"), QStringLiteral("radio"), QStringLiteral("http://h/r")))
                     .value(QStringLiteral("mime")),
                 QVariant(QStringLiteral("audio/*")));
        QCOMPARE(externalPlayerRequest(item(QStringLiteral("e"), QStringLiteral("series"), QStringLiteral("http://h/e")))
                     .value(QStringLiteral("mime")),
                 QVariant(QStringLiteral("video/*")));
    }
};

// No GUI is started, as the screens are fakes; the tasks still get their event loop from the
// QCoreApplication.
QTEST_GUILESS_MAIN(TestOpenItem)
#include "tst_openitem.moc"
