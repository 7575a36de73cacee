// The libmpv engine against streams made by ffmpeg and served on 127.0.0.1, without picture or
// sound (vo=null, ao=null).
#include "AwaitTask.h"
#include "EngineProbe.h"
#include "MediaServer.h"
#include "TestMedia.h"
#include "net/Failure.h"
#include "player/MpvHandle.h"
#include "player/MpvMediaEngine.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTest>

// Drives a real MpvMediaEngine against files that a local server hands out, and checks what the
// engine reports on the way. The media and the server are made once and shared; each test builds
// its own engine, attaches an EngineProbe to it and only then opens an address, so that no early
// report is missed. The probe gathers reports while the tests wait with the event loop running,
// since opening returns before frames play or a failure is known. Errors of a stream therefore
// show up in the probe, while a refused address is told by the result of open itself.
class TestMediaEngine : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MpvMediaEngine> makeEngine(double volume = 100)
    {
        MediaEngineConfig config;
        config.videoOutput = QStringLiteral("null");
        config.audioOutput = QStringLiteral("null");
        config.volume = volume;
        // The LL suffix makes the product a 64-bit number: 16 times 1048576 is 16777216 bytes, or
        // 16 MiB.
        config.cacheBytes = 16 * 1048576LL;
        // Not waited for here: the engine reports its first values once its core is up, to whoever
        // has subscribed by then.
        return std::make_unique<MpvMediaEngine>(config);
    }

    // Stops whatever the engine plays and opens the address; a result that tests as false means
    // success for both calls. Empty headers are replaced by the default set, so a test that passes
    // none still sends a user agent. QVERIFY leaves only this helper when it fails: the calling
    // test is marked as failed but runs on.
    static void openOrFail(
        MediaEngine &engine, const QString &url, RequestHeaders headers = {}, bool live = false)
    {
        QVERIFY(!awaitTask(engine.stop()));
        QVERIFY(!awaitTask(engine.open(url, headers.isEmpty() ? streamRequestHeaders({}) : headers, live)));
    }

    // Has no parent, so cleanupTestCase deletes it; the server is a child of the test object and
    // goes with it.
    TestMedia *m_media = nullptr;
    MediaServer *m_server = nullptr;

private Q_SLOTS:
    // Runs once before the tests. If a check fails here, Qt Test skips the test functions, so none
    // of them meets a null server. The media must be ready first, because the server is given its
    // folder.
    void initTestCase()
    {
        m_media = new TestMedia;
        QVERIFY2(m_media->isReady(), qPrintable(m_media->error()));
        m_server = new MediaServer(m_media->folder(), this);
        QVERIFY(m_server->port() != 0);
    }

    void cleanupTestCase()
    {
        delete m_media;
        // The engines are locals of the tests and are gone by now; waiting here keeps the process
        // from ending while a core is still shutting down.
        MpvHandle::waitForShutdowns();
    }

    void playsStreams_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("live");
        QTest::newRow("mpeg-ts") << QStringLiteral("/media/live.ts") << true;
        QTest::newRow("hls") << QStringLiteral("/media/live.m3u8") << true;
        QTest::newRow("audio only") << QStringLiteral("/media/radio.aac") << true;
        QTest::newRow("mp4 film") << QStringLiteral("/media/film.mp4") << false;
    }

    void playsStreams()
    {
        QFETCH(QString, path);
        QFETCH(bool, live);
        auto engine = makeEngine();
        EngineProbe probe(engine.get());
        openOrFail(*engine, m_server->url(path), {}, live);
        QTRY_VERIFY2_WITH_TIMEOUT(probe.isPlayingFrames(), qPrintable(probe.describe()), 10000);
        QVERIFY2(probe.errors.isEmpty(), qPrintable(probe.errors.join(u'\n')));
        // Buffering from the start of loading until frames play.
        QCOMPARE(probe.bufferingChanges.value(0), false);
        // Holds for the live rows as well as for the film: the probe must have been told a length
        // above zero in each of them.
        QVERIFY(probe.duration > 0);
    }

    // Damaged packets near the start make the demuxer and the decoder warn; the stream plays on
    // and nothing of it counts as a failure.
    void damagedPacketsAreNoFailure()
    {
        auto engine = makeEngine();
        EngineProbe probe(engine.get());
        openOrFail(*engine, m_server->url(QStringLiteral("/media/damaged.ts")), {}, true);
        // Frames alone would not be enough: the damage lies near the start, so the position must
        // pass two seconds to show that playback got beyond it.
        QTRY_VERIFY2_WITH_TIMEOUT(
            probe.isPlayingFrames() && probe.position > 2, qPrintable(probe.describe()), 15000);
        QVERIFY2(probe.errors.isEmpty(), qPrintable(probe.errors.join(u'\n')));
    }

    // Each file reports its start once, although "playing" does not change from one to the next;
    // a file that cannot be opened reports none.
    void eachOpenReportsItsStart()
    {
        auto engine = makeEngine();
        EngineProbe probe(engine.get());
        openOrFail(*engine, m_server->url(QStringLiteral("/media/live.ts")), {}, true);
        QTRY_VERIFY2_WITH_TIMEOUT(probe.isPlayingFrames(), qPrintable(probe.describe()), 10000);
        QCOMPARE(probe.starts, 1);
        // Kept to compare after the second open. The start count goes from 1 to 2 while this
        // number stays the same, which shows that a new file cannot be recognised by a change of
        // "playing".
        const int playingReports = probe.playingReports;
        openOrFail(*engine, m_server->url(QStringLiteral("/media/red.ts")), {}, true);
        QTRY_COMPARE_WITH_TIMEOUT(probe.starts, 2, 10000);
        QCOMPARE(probe.playingReports, playingReports);
        openOrFail(*engine, m_server->url(QStringLiteral("/status/404/live.ts")), {}, true);
        QTRY_VERIFY_WITH_TIMEOUT(!probe.errors.isEmpty(), 10000);
        // Gives a wrongly reported start time to arrive after the error; without the wait the
        // count would be compared too early to notice it.
        QTest::qWait(300);
        QCOMPARE(probe.starts, 2);
    }

    void filmTracksSeekAndSubtitleText()
    {
        auto engine = makeEngine();
        EngineProbe probe(engine.get());
        openOrFail(*engine, m_server->url(QStringLiteral("/media/film.mp4")));
        QTRY_VERIFY2_WITH_TIMEOUT(probe.isPlayingFrames(), qPrintable(probe.describe()), 10000);
        // The first two entries are the choices "auto" and "no", not tracks of the file. Four
        // entries thus mean two audio tracks, at index 2 and 3, and three subtitle entries mean
        // one subtitle track, at index 2.
        QTRY_COMPARE(probe.audio.size(), 4);
        QCOMPARE(probe.audio[0].id, QStringLiteral("auto"));
        QCOMPARE(probe.audio[1].id, QStringLiteral("no"));
        QCOMPARE(probe.audio[2].language, std::optional<QString>(QStringLiteral("por")));
        QCOMPARE(probe.audio[3].language, std::optional<QString>(QStringLiteral("eng")));
        // A track without a title has no value here, which is not the same as an empty title.
        QCOMPARE(probe.audio[3].title, std::nullopt);
        QCOMPARE(probe.subtitles.size(), 3);
        QCOMPARE(probe.subtitles[2].language, std::optional<QString>(QStringLiteral("por")));
        QTRY_COMPARE_WITH_TIMEOUT(probe.duration, 10.0, 5000);

        // The engine draws no subtitles itself but hands their text back.
        engine->setSubtitleTrack(probe.subtitles[2].id);
        QTRY_COMPARE_WITH_TIMEOUT(probe.subtitleText, QStringLiteral("Olá legenda"), 5000);
        engine->setSubtitleTrack(QStringLiteral("no"));
        QTRY_COMPARE_WITH_TIMEOUT(probe.subtitleText, QString(), 5000);

        engine->setAudioTrack(probe.audio[3].id);
        engine->seek(6);
        // Playback runs on after the seek, so an exact position cannot be expected. At least 6
        // shows that the seek took effect, and below 9 that it did not land near the end of the
        // ten-second film.
        QTRY_VERIFY_WITH_TIMEOUT(probe.position >= 6 && probe.position < 9, 5000);

        engine->togglePause();
        QTRY_COMPARE(probe.playing, false);
        // The fraction must survive the way to the engine and back; a volume rounded to whole
        // numbers would come back as 37 or 38.
        engine->setVolume(37.5);
        QTRY_COMPARE(probe.volume, 37.5);
        QVERIFY2(probe.errors.isEmpty(), qPrintable(probe.errors.join(u'\n')));
    }

    void filmEndsPausedOnLastFrame()
    {
        auto engine = makeEngine();
        EngineProbe probe(engine.get());
        openOrFail(*engine, m_server->url(QStringLiteral("/media/film.mp4")));
        QTRY_VERIFY2_WITH_TIMEOUT(probe.isPlayingFrames(), qPrintable(probe.describe()), 10000);
        // Half a second before the end of the ten-second film, so the end is soon reached. A film
        // that ends turns "playing" off without an error, whereas a live stream that ends counts
        // as dropped.
        engine->seek(9.5);
        QTRY_COMPARE_WITH_TIMEOUT(probe.playing, false, 5000);
        QVERIFY(probe.errors.isEmpty());
    }

    void liveStreamThatEndsHasDropped()
    {
        auto engine = makeEngine();
        EngineProbe probe(engine.get());
        openOrFail(*engine, m_server->url(QStringLiteral("/drop/live.ts")), {}, true);
        // (The cut may first show as damaged pictures, which the decoder reports.)
        QTRY_VERIFY2_WITH_TIMEOUT(probe.errors.join(u'|').contains(QLatin1String("connection was lost")),
            qPrintable(probe.describe()), 15000);
    }

    void failureTexts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("words");
        // Listening without a port number lets the system pick a free one. Once the socket is
        // closed nobody listens there, so a connection to that port is refused at once instead of
        // timing out.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 closedPort = closed.serverPort();
        closed.close();
        QTest::newRow("404") << m_server->url(QStringLiteral("/status/404/live.ts")) << QStringLiteral("404");
        QTest::newRow("403") << m_server->url(QStringLiteral("/status/403/live.ts")) << QStringLiteral("403");
        QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:%1/live.ts").arg(closedPort)
                                 << QStringLiteral("refused");
        // A name longer than 253 characters fails in the local resolver, before any query is sent.
        const QString label(60, u'b');
        // The label is put in five times: 5 times 60 characters, 4 dots between them and the 8 of
        // ".invalid" make 312, which is over the limit of 253, while each label stays within the
        // 63 characters DNS allows.
        QTest::newRow("unknown host") << QStringLiteral("http://%1.%1.%1.%1.%1.invalid/live.ts").arg(label)
                                      << QStringLiteral("resolve");
    }

    void failureTexts()
    {
        QFETCH(QString, url);
        QFETCH(QString, words);
        // Makes sure the address passes the engine's own check, so that the error seen later comes
        // from the connection and not from a refusal.
        QVERIFY(MpvMediaEngine::isAllowedAddress(url));
        auto engine = makeEngine();
        EngineProbe probe(engine.get());
        openOrFail(*engine, url);
        QTRY_VERIFY_WITH_TIMEOUT(!probe.errors.isEmpty(), 10000);
        // Leaves time for follow-up errors. The first one must name the cause, even when more
        // general ones come after it.
        QTest::qWait(300);
        QVERIFY2(
            probe.errors.first().contains(words, Qt::CaseInsensitive), qPrintable(probe.errors.join(u'\n')));
        QVERIFY(!probe.isPlayingFrames());
    }

    void headersArriveAtTheServer()
    {
        auto engine = makeEngine();
        EngineProbe probe(engine.get());
        // Empties the server's list so that the first request found afterwards belongs to the open
        // that follows; the same is done before the second open.
        m_server->clearRequests();
        openOrFail(*engine, m_server->url(QStringLiteral("/media/radio.aac")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty(), 10000);
        QCOMPARE(m_server->requests().first().headers.value(QStringLiteral("user-agent")),
            QStringLiteral("Mozilla/5.0 OrvoPlayer"));

        m_server->clearRequests();
        // Commas, quotes and an equals sign would split this value if headers were joined into one
        // option list, and its tail would then pass for another user agent. It has to arrive
        // unchanged as a single header.
        const QString tricky = QStringLiteral("a, b=\"c\", user-agent=x");
        openOrFail(*engine, m_server->url(QStringLiteral("/media/radio.aac")),
            streamRequestHeaders({ { QStringLiteral("user-agent"), QStringLiteral("Box/1.0") },
                { QStringLiteral("Referer"), QStringLiteral("http://portal.example/") },
                { QStringLiteral("X-Note"), tricky } }));
        QTRY_VERIFY_WITH_TIMEOUT(!m_server->requests().isEmpty(), 10000);
        const auto headers = m_server->requests().first().headers;
        QCOMPARE(headers.value(QStringLiteral("user-agent")), QStringLiteral("Box/1.0"));
        QCOMPARE(headers.value(QStringLiteral("referer")), QStringLiteral("http://portal.example/"));
        QCOMPARE(headers.value(QStringLiteral("x-note")), tricky);
    }

    void refusesLocalAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("path") << QStringLiteral("/etc/hostname");
        QTest::newRow("engine protocol") << QStringLiteral("lavfi://testsrc");
        QTest::newRow("memory") << QStringLiteral("memory://abc");
        QTest::newRow("empty") << QString();
    }

    void refusesLocalAddresses()
    {
        QFETCH(QString, url);
        auto engine = makeEngine();
        // Asks twice: the static check must say no, and open must return a failure by itself for a
        // caller that skipped the check. openOrFail cannot be used here because it demands
        // success.
        QVERIFY(!MpvMediaEngine::isAllowedAddress(url));
        QVERIFY(awaitTask(engine->open(url, streamRequestHeaders({}), false)));
    }

    void closingWhilePlayingReleasesAwaiters()
    {
        auto engine = makeEngine();
        EngineProbe probe(engine.get());
        openOrFail(*engine, m_server->url(QStringLiteral("/media/live.ts")), {}, true);
        QTRY_VERIFY2_WITH_TIMEOUT(probe.isPlayingFrames(), qPrintable(probe.describe()), 10000);
        // A stop still waiting for its reply when the engine goes resumes with a failure.
        auto pending = engine->stop();
        // The task is held outside the engine and has already begun, so destroying the engine must
        // complete it. If the engine went without answering, the wait on the next line would not
        // get its failure.
        engine.reset();
        QVERIFY(awaitTask(std::move(pending)));
    }
};

QTEST_GUILESS_MAIN(TestMediaEngine)
#include "tst_mediaengine.moc"
