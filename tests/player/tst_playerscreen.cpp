// The player screen with real libmpv (no picture) on streams that ffmpeg made, served over HTTP on
// 127.0.0.1: live channels, the fallback to other addresses, the "auth" failure, a film's seeking
// and the automatic choice of audio and subtitle tracks.
#include "AwaitTask.h"
#include "MediaServer.h"
#include "TestMedia.h"
#include "app/AppController.h"
#include "app/PreferenceStore.h"
#include "player/MpvHandle.h"
#include "player/MpvMediaEngine.h"
#include "player/PlaybackMessages.h"
#include "player/PlayerScreen.h"

#include "support/TemporaryProfile.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Records the tracks the screen chose and hands them on to libmpv.
class ChoosingEngine : public MpvMediaEngine
{
public:
    using MpvMediaEngine::MpvMediaEngine;
    // The screen calls the engine through its virtual methods, so each choice lands here first and
    // is noted before libmpv acts on it.
    void setAudioTrack(const QString &id) override
    {
        audio.append(id);
        MpvMediaEngine::setAudioTrack(id);
    }
    void setSubtitleTrack(const QString &id) override
    {
        subtitles.append(id);
        MpvMediaEngine::setSubtitleTrack(id);
    }
    // Ids in the order of the calls. The tests read first(), so a later change of track would not
    // disturb them.
    QStringList audio;
    QStringList subtitles;
};

// Gives the options their own engine and, if asked, a plain pointer to it. That pointer owns
// nothing: it is good only while the screen that takes the options is alive.
PlayerScreen::Options headless(ChoosingEngine **engine = nullptr)
{
    MediaEngineConfig config;
    // The "null" outputs still decode and keep time, so the position advances without a window or
    // a sound device.
    config.videoOutput = QStringLiteral("null");
    config.audioOutput = QStringLiteral("null");
    auto made = std::make_unique<ChoosingEngine>(config);
    // The pointer has to be taken before the move below, which leaves "made" empty.
    if (engine)
        *engine = made.get();
    PlayerScreen::Options options;
    options.engine = std::move(made);
    return options;
}

CatalogItem item(const QString &url, const QString &kind, std::optional<PlaylistEntry> playlist = std::nullopt)
{
    CatalogItem::Fields fields;
    // The URL doubles as the id, so the history can be checked against channel.id(), and two items
    // with one URL would count as the same item.
    fields.id = url;
    fields.title = QStringLiteral("Item ") + kind;
    fields.url = url;
    fields.kind = kind;
    fields.category = QStringLiteral("Testes");
    fields.playlist = std::move(playlist);
    return CatalogItem(fields);
}

// All three conditions are needed: a position above zero shows that playback has moved on, not
// just that the stream was opened.
bool playsFrames(PlayerScreen &screen)
{
    return screen.isPlaying() && !screen.isBuffering() && screen.position() > 0;
}

// Tells two cases apart: a track without a language gives an empty string, an id that no track has
// gives "(none)". The "subtitles off" row relies on the second.
QString languageOf(const TrackListModel &model, const QString &id)
{
    for (const MediaTrack &track : model.tracks()) {
        if (track.id == id)
            return track.language.value_or(QString());
    }
    return QStringLiteral("(none)");
}

} // namespace

class TestPlayerScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryProfile> m_profile;
    // Members are destroyed in reverse order, so the server goes before the folder it serves, and
    // the profile goes last.
    std::unique_ptr<TestMedia> m_media;
    std::unique_ptr<MediaServer> m_server;
    std::unique_ptr<AppController> m_controller;

    QString media(const QString &name) const { return m_server->url(QStringLiteral("/media/") + name); }

    // Counts exact matches of the path among the requests since init() last cleared the list.
    int requestsFor(const QString &path) const
    {
        int count = 0;
        for (const MediaServer::Request &request : m_server->requests())
            count += request.path == path ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    // The order matters: the profile is there before any preference store is made, and the server
    // is given the folder of finished media. A failure here keeps Qt Test from running the test
    // functions.
    void initTestCase()
    {
        m_profile = std::make_unique<TemporaryProfile>();
        m_media = std::make_unique<TestMedia>();
        QVERIFY2(m_media->isReady(), qPrintable(m_media->error()));
        m_server = std::make_unique<MediaServer>(m_media->folder());
    }

    // Runs before each test function and each data row, so languages set by one row do not reach
    // the next.
    void init()
    {
        m_controller = std::make_unique<AppController>();
        m_controller->prefs = std::make_unique<PreferenceStore>();
        // The load is awaited to its end; a result that tests as true fails the test.
        QVERIFY(!awaitTask(m_controller->prefs->load()));
        m_server->clearRequests();
    }

    // Each screen is a local of its test and is already gone here, even after a failed check, so
    // the controller outlives it.
    void cleanup()
    {
        m_controller.reset();
    }

    void cleanupTestCase()
    {
        MpvHandle::waitForShutdowns();
    }

    void liveChannelPlays()
    {
        const CatalogItem channel = item(media(QStringLiteral("live.ts")), QStringLiteral("live"));
        PlayerScreen screen(*m_controller, channel, { channel }, headless());
        screen.start();
        QTRY_VERIFY_WITH_TIMEOUT(playsFrames(screen), 10000);
        // The published state may come a little after the first frames, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->playbackState, QStringLiteral("playing"), 3000);
        QCOMPARE(m_controller->diagnostic->value(QStringLiteral("code")).toString(), QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->history.value(0), channel.id(), 3000);
        QVERIFY(!screen.hasError());
        QVERIFY(screen.holdsWakeLock());
        // The state and the wake lock are checked without waiting: close() must have reset both by
        // the time it returns.
        screen.close();
        QCOMPARE(m_controller->playbackState, QStringLiteral("idle"));
        QVERIFY(!screen.holdsWakeLock());
    }

    // The account's first server refuses connections: its address is tried twice, then its
    // other transport form, then the second server, which plays.
    void deadFirstAddressFallsBack()
    {
        // Nothing is expected to listen on this port, so the connection fails at once instead of
        // using up the time limit.
        const QString dead = QStringLiteral("http://127.0.0.1:9");
        const QString live = m_server->url(QString());
        const PlaylistEntry account { { QStringLiteral("id"), 7 },
                                      { QStringLiteral("type"), QStringLiteral("xtream") },
                                      { QStringLiteral("host"), dead },
                                      { QStringLiteral("hosts"), QJsonArray { dead, live } },
                                      { QStringLiteral("_generatedUrl"), true } };
        // The path exists on the live server too, so exchanging only the host gives an address
        // that plays.
        const CatalogItem channel = item(dead + QStringLiteral("/media/live.ts"), QStringLiteral("live"), account);
        QCOMPARE(channel.alternativeUrls().size(), 4);
        PlayerScreen screen(*m_controller, channel, { channel }, headless());
        screen.start();
        QTRY_VERIFY_WITH_TIMEOUT(playsFrames(screen), 15000);
        // The index counts addresses from 0: 0 and 1 are the two forms on the dead host, 2 is the
        // live server. The repeat of the first address does not move it, and the diagnostic below
        // counts from 1, hence 3.
        QCOMPARE(screen.session().attempts().index(), qsizetype(2));
        QVERIFY(!screen.hasError());
        QCOMPARE(requestsFor(QStringLiteral("/media/live.ts")) > 0, true);
        QTRY_COMPARE_WITH_TIMEOUT(m_controller->diagnostic->value(QStringLiteral("attempt")).toInt(), 3, 3000);
    }

    void forbiddenStreamGivesAuthWithoutSecondTry()
    {
        const CatalogItem channel = item(m_server->url(QStringLiteral("/status/403/live.ts")), QStringLiteral("live"));
        PlayerScreen screen(*m_controller, channel, { channel }, headless());
        screen.start();
        QTRY_VERIFY_WITH_TIMEOUT(screen.hasError(), 10000);
        QCOMPARE(screen.session().lastFailureKind(), QStringLiteral("auth"));
        QCOMPARE(screen.errorText(), playbackMessage(QStringLiteral("auth")) + giveUpText());
        // Exactly one request proves that a refusal is neither repeated nor tried in another form.
        QCOMPARE(requestsFor(QStringLiteral("/status/403/live.ts")), 1);
        QVERIFY(screen.controlsVisible());
        // With an error showing, the controls must stay, so no timer may be waiting to hide them.
        QVERIFY(!screen.hideTimerActive());
    }

    void filmSeeksAndShowsItsDuration()
    {
        const CatalogItem film = item(media(QStringLiteral("film.mp4")), QStringLiteral("vod"));
        PlayerScreen screen(*m_controller, film, { film }, headless());
        screen.start();
        QTRY_VERIFY_WITH_TIMEOUT(playsFrames(screen), 10000);
        // Leaves room for a container that reports slightly less than ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(screen.duration() >= 9.5, 5000);
        QCOMPARE(screen.durationText(), QStringLiteral("00:10"));
        QVERIFY(screen.isSeekable());
        screen.seekTo(6.7);
        // The range allows for landing a little before 6.7 and for the time played meanwhile.
        // Staying below 9 also makes the text below start with "00:0", as in "00:06".
        QTRY_VERIFY_WITH_TIMEOUT(screen.position() >= 6 && screen.position() < 9, 5000);
        QCOMPARE(screen.positionText().left(4), QStringLiteral("00:0"));
        screen.seekBy(60); // limited to the end
        // 60 seconds from about 7 is far past the end, and a film that reaches its end may stop,
        // so either outcome passes.
        QTRY_VERIFY_WITH_TIMEOUT(screen.position() >= 9 || !screen.isPlaying(), 5000);
    }

    void tracksFollowThePreferences_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("subtitleLanguage");
        QTest::addColumn<QString>("audioLanguage");
        // "pt" takes the first track that starts with "pt"; "pt-PT" takes plain Portuguese.
        QTest::newRow("portuguese") << "pt-PT" << "pt" << "por" << "pt-BR";
        // "en" finds the track marked "eng" by its beginning, while "pt-BR" has to pass over plain
        // "por".
        QTest::newRow("brazilian subtitles, english audio") << "pt-BR" << "en" << "pt-BR" << "eng";
        QTest::newRow("subtitles off") << "off" << "pt" << "(none)" << "pt-BR";
    }

    void tracksFollowThePreferences()
    {
        QFETCH(QString, subtitle);
        QFETCH(QString, audio);
        QFETCH(QString, subtitleLanguage);
        QFETCH(QString, audioLanguage);
        // Both preferences are set before the screen exists, so its first choice already uses
        // them.
        m_controller->subtitleLanguage = subtitle;
        m_controller->audioLanguage = audio;
        ChoosingEngine *engine = nullptr;
        const CatalogItem film = item(media(QStringLiteral("tracks.mkv")), QStringLiteral("vod"));
        PlayerScreen screen(*m_controller, film, { film }, headless(&engine));
        screen.start();
        // Waits for both calls, which also makes the first() calls below valid.
        QTRY_VERIFY_WITH_TIMEOUT(!engine->audio.isEmpty() && !engine->subtitles.isEmpty(), 10000);
        QCOMPARE(screen.audioTracks()->count(), 4); // "auto" and three tracks
        QCOMPARE(screen.subtitleTracks()->count(), 3);
        QCOMPARE(languageOf(*screen.audioTracks(), engine->audio.first()), audioLanguage);
        QCOMPARE(languageOf(*screen.subtitleTracks(), engine->subtitles.first()), subtitleLanguage);
    }
};

// Creates only a core application: with the null outputs no display is needed.
QTEST_GUILESS_MAIN(TestPlayerScreen)
#include "tst_playerscreen.moc"
