// Which lines of the engine's log end an attempt: lines that ffmpeg and the engine print for
// streams served on 127.0.0.1 that cannot be played, and for streams that play on regardless.
#include "player/EngineLogLine.h"

#include <QTest>

// Feeds single log lines to the free function namesStreamFailure and compares its verdict with the
// one written beside each line. The data function lists the lines with true for those that end an
// attempt and false for those a playing stream survives, and Qt Test runs the test once per row.
// Only text goes in: no engine, server or network is involved, so the addresses inside the lines
// are never contacted.
class TestEngineLogLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesStreamFailure_data()
    {
        // The values streamed into a row must follow the order of these columns, the text first
        // and then the verdict; Qt Test turns a plain string literal into the QString the column
        // asks for.
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("failure");

        // The stream cannot be reached or read.
        QTest::newRow("404") << "http: HTTP error 404 Not Found" << true;
        QTest::newRow("404, other reason text") << "http: HTTP error 404 File not found" << true;
        QTest::newRow("403") << "http: HTTP error 403 Forbidden" << true;
        QTest::newRow("500") << "http: HTTP error 500 Internal Server Error" << true;
        QTest::newRow("503") << "http: HTTP error 503 Service Unavailable" << true;
        QTest::newRow("ffmpeg's status text")
            << "http://127.0.0.1:18766/x.ts: Server returned 404 Not Found" << true;
        QTest::newRow("refused") << "tcp: Connection to tcp://127.0.0.1:1 failed: Connection refused" << true;
        QTest::newRow("reset") << "http://127.0.0.1:18766/midreset/x.ts: Connection reset by peer" << true;
        QTest::newRow("connect timed out")
            << "tcp: Connection to tcp://192.0.2.1:80 failed: Connection timed out" << true;
        QTest::newRow("unknown host")
            << "tcp: Failed to resolve hostname no-such-host.invalid: Name or service not known" << true;
        QTest::newRow("failed to open") << "Failed to open http://127.0.0.1:18766/reset/x.ts." << true;
        QTest::newRow("not a media file") << "Failed to recognize file format." << true;
        // The byte counts show a real loss: 263576 were announced and 150000 came, so 113576 are
        // missing and the stream cannot go on.
        QTest::newRow("cut short") << "http: Stream ends prematurely at 150000, should be 263576" << true;

        // Passing defects of a stream that goes on playing.
        QTest::newRow("corrupt packet") << "mpegts: Packet corrupt (stream = 0, dts = 392400)." << false;
        QTest::newRow("PES size") << "mpegts: PES packet size mismatch" << false;
        QTest::newRow("damaged picture") << "mpeg2video: ac-tex damaged at 6 5" << false;
        QTest::newRow("no motion vectors") << "mpeg2video: Warning MVs not available" << false;
        QTest::newRow("audio timestamp") << "Invalid audio PTS: 3.004082 -> 0.000000" << false;
        QTest::newRow("video timestamp") << "Invalid video timestamp: 2.970911 -> 0.010911" << false;
        QTest::newRow("invalid timestamps")
            << "mpegts: Invalid timestamps stream=0, pts=NOPTS, dts=126000, size=4500" << false;
        QTest::newRow("desynchronisation")
            << "Audio/Video desynchronisation detected! Possible reasons include too slow" << false;
        QTest::newRow("estimated duration")
            << "aac: Estimating duration from bitrate, this may be inaccurate" << false;
        QTest::newRow("non-monotonous DTS")
            << "mp4: Non-monotonous DTS in output stream 0:0; previous: 392400, current: 126000; changing to "
               "392401. This may result in incorrect timestamps in the output file."
            << false;
        QTest::newRow("no seeking") << "Cannot seek in this stream." << false;
        // This line holds the same words "Connection reset by peer" as the "reset" row above, yet
        // expects false, because ffmpeg announces that it will reconnect. Searching for the phrase
        // alone would end a stream that is about to recover.
        QTest::newRow("reconnecting by itself")
            << "http: Will reconnect at 150000 in 0 second(s), error=Connection reset by peer." << false;
        // An empty line names no failure, so the function has to cope with text that has nothing
        // to match.
        QTest::newRow("empty") << "" << false;
    }

    void namesStreamFailure()
    {
        QFETCH(QString, line);
        QFETCH(bool, failure);
        // The leading colons are needed: inside the class the plain name means this test slot,
        // which takes no arguments and hides the free function.
        QCOMPARE(::namesStreamFailure(line), failure);
    }
};

QTEST_GUILESS_MAIN(TestEngineLogLine)
#include "tst_enginelogline.moc"
