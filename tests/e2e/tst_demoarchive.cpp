/*
 * Runs the demo server as a separate process on a fixed clock and checks, over HTTP, that its
 * two-day archive is described and served consistently. The archived channel's listings are
 * fetched once at the start and then serve as the reference: titles found there by start time are
 * compared with the replay lines in the server's log and with the XMLTV guides. Addresses carry
 * Lisbon clock time while the comparisons use UTC seconds, so the cases gather around the hour
 * that repeats. Tests that read the log note its length before the request, so that they match
 * that request's line.
 */
#include "guide/GzipInflate.h"
#include "guide/XmltvReader.h"
#include "support/DemoServerProcess.h"
#include "support/PlainHttp.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

using Answer = PlainHttpAnswer;

namespace {

// The server's clock starts a day after summer time ended in Lisbon (01:00 UTC on 25 October
// 2026: 02:00 summer time became 01:00 winter time), so its two-day archive spans the change.
// Ten minutes past a programme's start, so that no programme begins or ends while the test runs.
const QDateTime clockStart = QDateTime(QDate(2026, 10, 26), QTime(10, 10), Qt::UTC);
constexpr qint64 summerTimeEnds = 1792890000; // 2026-10-25T01:00:00Z

// The texts passed in end in Z, which makes Qt read them as UTC; without it they would be taken in
// the time zone of the machine that runs the test.
qint64 utc(const QString &isoText)
{
    return QDateTime::fromString(isoText, Qt::ISODate).toSecsSinceEpoch();
}

// Lisbon's clock time on these days, written out rather than asked of a time-zone library.
QString lisbonText(qint64 instant)
{
    // Shifts the instant and prints it as UTC, so the machine's own zone plays no part. 00:30Z on
    // 25 October prints 01:30 and 01:00Z prints 01:00, so the text runs backwards at the change;
    // 01:30Z prints 01:30 once more. Just this one change is known here, so it holds for dates
    // near it.
    const qint64 offset = instant < summerTimeEnds ? 3600 : 0;
    return QDateTime::fromSecsSinceEpoch(instant + offset, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Strict in both steps, with an empty string for a failure in either. Invalid Base64 gives no
// bytes, and invalid UTF-8 is replaced while decoding, so encoding the text again no longer yields
// the same bytes.
QString decoded(const QJsonValue &base64)
{
    const QByteArray bytes
        = QByteArray::fromBase64(base64.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QString text = QString::fromUtf8(bytes);
    return text.toUtf8() == bytes ? text : QString();
}

// An MPEG transport stream consists of 188-byte packets that start with the sync byte 0x47. The
// minimum of three packets (564 bytes) also turns away an empty body, which would pass the
// division and the loop.
bool isTransportStream(const QByteArray &bytes)
{
    if (bytes.size() < 188 * 3 || bytes.size() % 188 != 0)
        return false;
    // The size is a multiple of 188 by now, so the index stays inside the body.
    for (qsizetype packet = 0; packet < bytes.size(); packet += 188) {
        if (bytes[packet] != 0x47)
            return false;
    }
    return true;
}

const QStringList newsTitles { QStringLiteral("Jornal da Manhã"), QStringLiteral("Economia Hoje"),
    QStringLiteral("Meteorologia"), QStringLiteral("Grande Entrevista"), QStringLiteral("Jornal da Noite") };

} // namespace

// The server and the listings belong to the whole run, not to one test: initTestCase() fills both,
// and the tests after it just read them.
class TestDemoArchive : public QObject
{
    Q_OBJECT

private:
    DemoServerProcess m_demo;
    QJsonArray m_listings; // get_simple_data_table of the archived channel

    QUrl url(const QString &pathAndQuery) const { return QUrl(m_demo.base() + pathAndQuery); }
    // `query` is appended to the credentials and so has to begin with "&". An empty one asks for
    // the account reply, which holds the server's zone and clock.
    QUrl playerApi(const QString &query) const
    {
        return url(QStringLiteral("/player_api.php?username=demo&password=orvo-demo") + query);
    }
    // `rest` is minutes, start and stream, such as "60/2026-10-25:01-30/101.ts", with the start in
    // Lisbon's clock time.
    QUrl timeshift(const QString &rest) const
    {
        return url(QStringLiteral("/timeshift/demo/orvo-demo/") + rest);
    }
    // Looks the programme up by its exact start in UTC seconds, since a clock text can stand for
    // two instants in the repeated hour. The result is empty if no programme starts then or its
    // title does not decode.
    QString titleStartingAt(qint64 start) const
    {
        for (const QJsonValue &value : m_listings) {
            const QJsonObject listing = value.toObject();
            // The timestamps are JSON strings; a JSON number would give an empty text here and so
            // 0.
            if (listing.value(QStringLiteral("start_timestamp")).toString().toLongLong() == start)
                return decoded(listing.value(QStringLiteral("title")));
        }
        return {};
    }
    // The log line of the replay that the last request asked for, from line `from` on.
    QString replayLine(qsizetype from)
    {
        // `from` has to be taken before the request is sent. Taken later it could miss the line,
        // and without it the line of an earlier replay could match.
        return m_demo.waitForLine(QRegularExpression(QStringLiteral(" · replay ")), 5000, from);
    }
    // Returns the non-empty lines of ffprobe's output. `ran` is true only if the program was
    // found, ended within 30 seconds and returned 0, so an empty list can be told from a failed
    // run.
    static QStringList ffprobe(const QStringList &arguments, bool *ran)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        *ran = false;
        if (program.isEmpty())
            return {};
        QProcess probe;
        probe.start(program, QStringList { QStringLiteral("-v"), QStringLiteral("error") } + arguments);
        *ran = probe.waitForFinished(30000) && probe.exitCode() == 0;
        return QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    Answer call(const QString &query) const { return plainHttp(playerApi(query)); }

private Q_SLOTS:
    // If this fails, Qt Test runs none of the test functions, so they can rely on a running server
    // and filled listings.
    void initTestCase()
    {
        QVERIFY2(m_demo.start({ QStringLiteral("--clock"), clockStart.toString(Qt::ISODate) }),
            qPrintable(m_demo.output().join(QLatin1Char('\n'))));
        const Answer table = call(QStringLiteral("&action=get_simple_data_table&stream_id=101"));
        QCOMPARE(table.status, 200);
        m_listings = table.object().value(QStringLiteral("epg_listings")).toArray();
        // Three hours hold two hours of two half-hour programmes and one hour-long programme, five
        // in all. The 48 hours back make 16 such groups, or 80 programmes, and the six hours ahead
        // add 10.
        QVERIFY(
            m_listings.size() > 80); // two days with every third hour in one programme, and six hours ahead
    }

    // Xtream API

    void liveStreamsMarkTheArchivedChannel()
    {
        const QJsonArray streams = call(QStringLiteral("&action=get_live_streams")).array();
        QCOMPARE(streams.size(), 7);
        for (const QJsonValue &value : streams) {
            const QJsonObject stream = value.toObject();
            const bool archived = stream.value(QStringLiteral("stream_id")).toInt() == 101;
            // The default of -1 keeps a missing or non-numeric field apart from a real 0, which is
            // the expected value for the channels without an archive.
            QCOMPARE(stream.value(QStringLiteral("tv_archive")).toInt(-1), archived ? 1 : 0);
            QCOMPARE(stream.value(QStringLiteral("tv_archive_duration")).toInt(-1), archived ? 2 : 0);
        }
    }

    void accountNamesTheServerZone()
    {
        const QJsonObject server = call(QString()).object().value(QStringLiteral("server_info")).toObject();
        QCOMPARE(server.value(QStringLiteral("timezone")).toString(), QStringLiteral("Europe/Lisbon"));
        const qint64 now = server.value(QStringLiteral("timestamp_now")).toInteger();
        // The server's clock runs on from the given start, so an exact value cannot be expected;
        // up to ten minutes may have passed.
        QVERIFY2(now >= clockStart.toSecsSinceEpoch() && now < clockStart.toSecsSinceEpoch() + 600,
            qPrintable(QString::number(now)));
        // Compared with the timestamp of the same reply, so a second that ticks over between two
        // requests cannot make the fields differ.
        QCOMPARE(server.value(QStringLiteral("time_now")).toString(), lisbonText(now));
        QVERIFY(server.contains(QStringLiteral("url")) && server.contains(QStringLiteral("port")));
    }

    // Walks the listings once in their given order and checks each entry against its predecessor
    // and against the server's clock, then checks the totals and the two ends of the range.
    void archiveListingsCoverTwoDays()
    {
        // Asked anew, some time after the listings were fetched. The flags in them still fit
        // because the clock starts at 10:10 and programmes change on the half hour, so nothing
        // turns over before 10:30.
        const qint64 now = call(QString())
                               .object()
                               .value(QStringLiteral("server_info"))
                               .toObject()
                               .value(QStringLiteral("timestamp_now"))
                               .toInteger();
        const qint64 kept = now - 2 * 86400;
        // 0 means that there is no previous programme yet.
        qint64 previousStop = 0;
        int playing = 0;
        int archived = 0;
        for (const QJsonValue &value : std::as_const(m_listings)) {
            const QJsonObject listing = value.toObject();
            const QString context = QString::fromUtf8(QJsonDocument(listing).toJson(QJsonDocument::Compact));
            bool numeric = false;
            const qint64 start
                = listing.value(QStringLiteral("start_timestamp")).toString().toLongLong(&numeric);
            QVERIFY2(numeric, qPrintable(context));
            const qint64 stop
                = listing.value(QStringLiteral("stop_timestamp")).toString().toLongLong(&numeric);
            QVERIFY2(numeric, qPrintable(context));
            // Programmes start on a full or half hour and last 30 or 60 minutes.
            QVERIFY2(
                start % 1800 == 0 && (stop - start == 1800 || stop - start == 3600), qPrintable(context));
            // One comparison catches gaps, overlaps, duplicates and wrong order: each programme
            // has to start at the very second the one before it stopped.
            QVERIFY2(previousStop == 0 || start == previousStop, qPrintable(context));
            previousStop = stop;
            QCOMPARE(listing.value(QStringLiteral("start")).toString(), lisbonText(start));
            QCOMPARE(listing.value(QStringLiteral("end")).toString(), lisbonText(stop));
            const QString title = decoded(listing.value(QStringLiteral("title")));
            QVERIFY2(newsTitles.contains(title), qPrintable(context));
            // The title was just found among the known ones and so is not empty; with an empty
            // title startsWith() would accept any description.
            QVERIFY2(
                decoded(listing.value(QStringLiteral("description"))).startsWith(title), qPrintable(context));
            QVERIFY(!listing.value(QStringLiteral("id")).toString().isEmpty());
            QCOMPARE(listing.value(QStringLiteral("epg_id")).toString(), QStringLiteral("101"));
            QCOMPARE(listing.value(QStringLiteral("lang")).toString(), QStringLiteral("pt"));
            // The stop is excluded, so at the moment of a change just the later programme counts
            // as playing.
            const bool onNow = start <= now && now < stop;
            QCOMPARE(listing.value(QStringLiteral("now_playing")).toInt(-1), onNow ? 1 : 0);
            playing += onNow ? 1 : 0;
            // Replayable: ended, and begun after the archive's start.
            const bool replayable = start >= kept && stop <= now;
            // With the clock at 10:10 on the 26th, the programme running since 10:00 is not
            // replayable because it has not ended. The one that began at 10:00 on the 24th is not
            // either, because it began before the archive's edge at 10:10.
            QCOMPARE(listing.value(QStringLiteral("has_archive")).toInt(-1), replayable ? 1 : 0);
            archived += replayable ? 1 : 0;
        }
        QCOMPARE(playing, 1);
        QVERIFY(archived > 2 * 24);
        const qint64 firstStart
            = m_listings.first().toObject().value(QStringLiteral("start_timestamp")).toString().toLongLong();
        // The listings start with the programme that spans the archive's edge: 10:00 is not after
        // 10:10, and 10:10 lies less than an hour, the longest programme, after it.
        QVERIFY(firstStart <= kept && kept < firstStart + 3600);
        // After the loop previousStop holds the end of the last programme.
        QVERIFY(previousStop >= now + 4 * 3600);
    }

    // The starts are given in UTC and the expected texts in Lisbon time. 23:00Z on the 24th is
    // already midnight of the 25th in summer time, while 02:00Z on the 25th reads 02:00 in winter
    // time.
    void listingDatesFollowTheChangeOfTime_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight, summer time")
            << utc(QStringLiteral("2026-10-24T23:00:00Z")) << "2026-10-25 00:00:00";
        QTest::newRow("01:30, first time")
            << utc(QStringLiteral("2026-10-25T00:30:00Z")) << "2026-10-25 01:30:00";
        // This programme follows the one of the row above by half an hour, yet its text reads half
        // an hour earlier.
        QTest::newRow("01:00, winter time")
            << utc(QStringLiteral("2026-10-25T01:00:00Z")) << "2026-10-25 01:00:00";
        QTest::newRow("02:00, winter time")
            << utc(QStringLiteral("2026-10-25T02:00:00Z")) << "2026-10-25 02:00:00";
    }

    void listingDatesFollowTheChangeOfTime()
    {
        QFETCH(qint64, start);
        QFETCH(QString, text);
        QString found;
        for (const QJsonValue &value : std::as_const(m_listings)) {
            const QJsonObject listing = value.toObject();
            if (listing.value(QStringLiteral("start_timestamp")).toString().toLongLong() == start)
                found = listing.value(QStringLiteral("start")).toString();
        }
        // If no programme starts at that instant, `found` is still empty and the comparison fails.
        QCOMPARE(found, text);
    }

    void otherStreamsHaveNoListings_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("channel without archive") << "&action=get_simple_data_table&stream_id=102";
        QTest::newRow("unknown stream") << "&action=get_simple_data_table&stream_id=999";
        QTest::newRow("stream id not a number") << "&action=get_simple_data_table&stream_id=abc";
        QTest::newRow("no stream id") << "&action=get_simple_data_table";
    }

    void otherStreamsHaveNoListings()
    {
        QFETCH(QString, query);
        const Answer answer = call(query);
        QCOMPARE(answer.status, 200);
        // The whole object is compared: an empty list with no other field, and status 200 rather
        // than an error, even for a stream id that is unknown or not a number.
        QCOMPARE(answer.object(), (QJsonObject { { QStringLiteral("epg_listings"), QJsonArray() } }));
    }

    // Timeshift addresses

    void timeshiftServesTheProgramme_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("instant"); // the start read in Lisbon's clock
        QTest::addColumn<QString>("programme"); // the start of the programme on then
        QTest::newRow("summer time") << "2026-10-25:00-30"
                                     << "2026-10-24T23:30:00Z"
                                     << "2026-10-24T23:30:00Z";
        // 01:30 occurs twice that night, at 00:30Z and at 01:30Z; the address has to mean the
        // first.
        QTest::newRow("repeated hour: the earlier") << "2026-10-25:01-30"
                                                    << "2026-10-25T00:30:00Z"
                                                    << "2026-10-25T00:30:00Z";
        QTest::newRow("winter time") << "2026-10-25:02-00"
                                     << "2026-10-25T02:00:00Z"
                                     << "2026-10-25T02:00:00Z";
        // The moment asked for and the programme's start differ here, and the log is expected to
        // name both: 09:10 asked, 09:00 begun.
        QTest::newRow("within a programme") << "2026-10-26:09-10"
                                            << "2026-10-26T09:10:00Z"
                                            << "2026-10-26T09:00:00Z";
        QTest::newRow("programme on now") << "2026-10-26:10-05"
                                          << "2026-10-26T10:05:00Z"
                                          << "2026-10-26T10:00:00Z";
        // 11:30 in summer time is 10:30Z, twenty minutes inside the archive, whose edge is 10:10Z.
        // The programme began at 10:00Z, before the edge, and is served all the same: the moment
        // asked for decides.
        QTest::newRow("early in the archive") << "2026-10-24:11-30"
                                              << "2026-10-24T10:30:00Z"
                                              << "2026-10-24T10:00:00Z";
    }

    // Fetches one moment as a whole stream, as a byte range of it and as a playlist, and ties the
    // replies to the programme through the server's log, since the clip itself does not show which
    // programme was meant.
    void timeshiftServesTheProgramme()
    {
        QFETCH(QString, start);
        QFETCH(QString, instant);
        QFETCH(QString, programme);
        // Has to be non-empty for the log checks below: contains() with an empty title would
        // accept lines that name no programme.
        const QString title = titleStartingAt(utc(programme));
        QVERIFY(!title.isEmpty());

        const QString path = QStringLiteral("60/") + start + QStringLiteral("/101.ts");
        qsizetype from = m_demo.output().size();
        const Answer whole = plainHttp(timeshift(path));
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.header("Content-Type"), QByteArray("video/mp2t"));
        QCOMPARE(whole.header("Accept-Ranges"), QByteArray("bytes"));
        QVERIFY(isTransportStream(whole.body));
        const QString line = replayLine(from);
        QVERIFY2(line.contains(QStringLiteral("Orvo Notícias · ") + title + QStringLiteral(" · ") + instant
                     + QStringLiteral(" (programme ") + programme + QLatin1Char(')')),
            qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("orvo-demo/")), qPrintable(line)); // no password in the log

        const qsizetype size = whole.body.size();
        // A byte range includes both ends: 188000 to 188375 is 376 bytes, two packets from the
        // 1000th packet boundary on, which mid(188000, 376) cuts from the whole body.
        const Answer part = plainHttp(timeshift(path), "GET", {}, { { "Range", "bytes=188000-188375" } });
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body, whole.body.mid(188000, 376));
        QCOMPARE(part.header("Content-Range"), "bytes 188000-188375/" + QByteArray::number(size));

        // Noted again, because the .ts replay above has already logged this title and its line
        // would satisfy the check for the playlist.
        from = m_demo.output().size();
        const Answer playlist
            = plainHttp(timeshift(QStringLiteral("60/") + start + QStringLiteral("/101.m3u8")));
        QCOMPARE(playlist.status, 200);
        QVERIFY(replayLine(from).contains(title));
    }

    void timeshiftPlaylistIsFinishedHls()
    {
        const QUrl address = timeshift(QStringLiteral("30/2026-10-25:01-30/101.m3u8"));
        const Answer playlist = plainHttp(address);
        QCOMPARE(playlist.status, 200);
        QCOMPARE(playlist.header("Content-Type"), QByteArray("application/vnd.apple.mpegurl"));
        // Dropping empty parts also drops the one after the final line break, so last() is the
        // last real line.
        const QStringList lines
            = QString::fromUtf8(playlist.body).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("#EXTM3U"));
        QCOMPARE(lines.last(), QStringLiteral("#EXT-X-ENDLIST"));
        QVERIFY(lines.contains(QStringLiteral("#EXT-X-PLAYLIST-TYPE:VOD")));
        double seconds = 0;
        QStringList segments;
        for (const QString &line : lines) {
            // The tag is 8 characters long, and the duration runs from there to the comma:
            // "#EXTINF:6.0," gives 6.0. Lines without a leading # are the segment addresses.
            if (line.startsWith(QLatin1String("#EXTINF:")))
                seconds += line.mid(8).section(QLatin1Char(','), 0, 0).toDouble();
            else if (!line.startsWith(QLatin1Char('#')))
                segments.append(line);
        }
        // The clip is a minute long although the address asks for 30 minutes, so the length in the
        // address does not set the length of the playlist.
        QVERIFY2(seconds > 59 && seconds < 61, qPrintable(QString::number(seconds)));
        QVERIFY(segments.size() > 1);
        for (const QString &segment : { segments.first(), segments.last() }) {
            // Segment names may be relative; they are resolved against the playlist's own address,
            // as a player does it.
            const Answer media = plainHttp(address.resolved(QUrl(segment)));
            QCOMPARE(media.status, 200);
            QVERIFY(isTransportStream(media.body));
        }
    }

    // 403 stands for wrong credentials, 404 for a channel, form or moment that the archive does
    // not have, and 400 for a start or a length that cannot be read.
    void timeshiftRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        const QString good = QStringLiteral("/timeshift/demo/orvo-demo/");
        QTest::newRow("wrong password") << "/timeshift/demo/wrong/60/2026-10-25:01-30/101.ts" << 403;
        QTest::newRow("wrong user") << "/timeshift/nobody/orvo-demo/60/2026-10-25:01-30/101.m3u8" << 403;
        QTest::newRow("unknown stream") << good + QStringLiteral("60/2026-10-25:01-30/999.ts") << 404;
        QTest::newRow("channel without archive")
            << good + QStringLiteral("60/2026-10-25:01-30/102.ts") << 404;
        QTest::newRow("stream id not a number") << good + QStringLiteral("60/2026-10-25:01-30/abc.ts") << 404;
        QTest::newRow("other form") << good + QStringLiteral("60/2026-10-25:01-30/101.mp4") << 404;
        QTest::newRow("no form") << good + QStringLiteral("60/2026-10-25:01-30/101") << 404;
        QTest::newRow("older than the archive") << good + QStringLiteral("60/2026-10-24:10-30/101.ts") << 404;
        // 11:00 in summer time is 10:00Z, ten minutes before the edge at 10:10Z. The programme
        // running then still covers the edge, and the address for 11:30 is served.
        QTest::newRow("just before the archive's start")
            << good + QStringLiteral("60/2026-10-24:11-00/101.ts") << 404;
        QTest::newRow("years ago") << good + QStringLiteral("60/2001-01-01:10-00/101.ts") << 404;
        // Winter time by then, so 11:00 is 11:00Z, fifty minutes after the clock's start.
        QTest::newRow("in the future") << good + QStringLiteral("60/2026-10-26:11-00/101.ts") << 404;
        // The date stands in the place of the start but cannot be read, hence 400. In the next row
        // that part is absent, so the address does not have the timeshift form at all, hence 404.
        QTest::newRow("date without time") << good + QStringLiteral("60/2026-10-25/101.ts") << 400;
        QTest::newRow("start missing") << good + QStringLiteral("60/101.ts") << 404;
        QTest::newRow("no time") << good + QStringLiteral("60/2026-10-25:/101.ts") << 400;
        QTest::newRow("one-digit hour") << good + QStringLiteral("60/2026-10-25:1-30/101.ts") << 400;
        QTest::newRow("month 13") << good + QStringLiteral("60/2026-13-01:10-00/101.ts") << 400;
        QTest::newRow("30 February") << good + QStringLiteral("60/2026-02-30:10-00/101.ts") << 400;
        QTest::newRow("hour 24") << good + QStringLiteral("60/2026-10-25:24-00/101.ts") << 400;
        // On 29 March 2026 Lisbon's clocks go from 01:00 straight to 02:00, so 01:30 does not
        // exist. The date is also far older than the archive, so the 400 shows that the start is
        // judged as a clock time before its age matters.
        QTest::newRow("clock time that summer time skips")
            << good + QStringLiteral("60/2026-03-29:01-30/101.ts") << 400;
        QTest::newRow("day first") << good + QStringLiteral("60/25-10-2026:10-00/101.ts") << 400;
        QTest::newRow("zero minutes") << good + QStringLiteral("0/2026-10-25:01-30/101.ts") << 400;
        QTest::newRow("negative minutes") << good + QStringLiteral("-30/2026-10-25:01-30/101.ts") << 400;
        QTest::newRow("minutes not a number") << good + QStringLiteral("une/2026-10-25:01-30/101.ts") << 400;
        // Too large for a 64-bit integer, so it has to be refused as unreadable rather than wrap
        // round to some usable length.
        QTest::newRow("huge minutes")
            << good + QStringLiteral("99999999999999999999999/2026-10-25:01-30/101.ts") << 400;
        QTest::newRow("too many parts") << good + QStringLiteral("60/2026-10-25:01-30/101/101.ts") << 404;
    }

    void timeshiftRefusals()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const Answer answer = plainHttp(url(path));
        QCOMPARE(answer.status, status);
        // A refusal also has to explain itself: a JSON object with a non-empty "error".
        QVERIFY(!answer.object().value(QStringLiteral("error")).toString().isEmpty());
    }

    void servedClipPlaysAndSeeks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("MPEG-TS") << "60/2026-10-25:12-00/101.ts";
        QTest::newRow("HLS") << "60/2026-10-25:12-00/101.m3u8";
    }

    // Lets ffprobe open the address as a player would and checks three things in turn: the codecs,
    // the length, and a jump into the middle.
    void servedClipPlaysAndSeeks()
    {
        QFETCH(QString, path);
        const QString address = timeshift(path).toString();
        bool ran = false;
        QStringList streams
            = ffprobe({ QStringLiteral("-show_entries"), QStringLiteral("stream=codec_type,codec_name"),
                          QStringLiteral("-of"), QStringLiteral("csv=p=0"), address },
                &ran);
        // Skips the test only where ffprobe is absent. If it is installed and fails on the
        // address, the QVERIFY after this fails the test.
        if (!ran && QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            QSKIP("ffprobe is not installed");
        QVERIFY(ran);
        streams.removeDuplicates(); // MPEG-TS lists its streams once more under its program
        QCOMPARE(streams, (QStringList { QStringLiteral("h264,video"), QStringLiteral("aac,audio") }));
        const QStringList duration
            = ffprobe({ QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                          QStringLiteral("-of"), QStringLiteral("csv=p=0"), address },
                &ran);
        QVERIFY(ran);
        // An empty output reads as 0 seconds and fails the check. The margin of 1.5 seconds allows
        // for the container's rounding of a 60-second clip.
        QVERIFY2(qAbs(duration.value(0).toDouble() - 60) < 1.5, qPrintable(duration.join(QLatin1Char(' '))));
        // Decode three seconds from the 40th on: the reader seeks there (byte ranges for MPEG-TS,
        // the segment list for HLS) and the first picture it shows is a key frame near 40 s.
        const QStringList frames
            = ffprobe({ QStringLiteral("-select_streams"), QStringLiteral("v"),
                          QStringLiteral("-read_intervals"), QStringLiteral("40%+3"),
                          QStringLiteral("-show_entries"), QStringLiteral("frame=key_frame,pts_time"),
                          QStringLiteral("-of"), QStringLiteral("csv=p=0"), address },
                &ran);
        QVERIFY(ran);
        QVERIFY(!frames.isEmpty());
        // Each line is the key-frame flag, a comma and the time in seconds, such as "1,40.0"; the
        // first field has to be 1 for the picture to be decodable on its own.
        QCOMPARE(frames.first().section(QLatin1Char(','), 0, 0), QStringLiteral("1"));
        const double first = frames.first().section(QLatin1Char(','), 1, 1).toDouble();
        // A seek lands on a key frame near the target, not exactly on it, so four seconds either
        // side of 40 are accepted. A reader that could not seek would begin near 0.
        QVERIFY2(first > 36 && first < 44, qPrintable(frames.first()));
    }

    // The playlist's replay form

    void playlistChannelAppendsTheMoment()
    {
        const QStringList lines
            = QString::fromUtf8(plainHttp(url(QStringLiteral("/demo.m3u"))).body).split(QLatin1Char('\n'));
        const QStringList replayable = lines.filter(QStringLiteral("catchup="));
        QCOMPARE(replayable.size(), 1);
        QVERIFY(replayable.first().endsWith(QStringLiteral(",Orvo Notícias")));
        // "append" tells the player to put the source text behind the channel's address, with the
        // wanted start for {utc} and the present moment for {lutc}, both in seconds.
        QVERIFY(replayable.first().contains(QStringLiteral(
            "catchup=\"append\" catchup-days=\"2\" catchup-source=\"?utc={utc}&lutc={lutc}\"")));
        // The line after the entry is the plain live address. With the text above appended it
        // becomes the form that playlistReplayAnswers() requests,
        // /media/live/noticias.ts?utc=...&lutc=...
        QCOMPARE(lines.value(lines.indexOf(replayable.first()) + 1),
            m_demo.base() + QStringLiteral("/media/live/noticias.ts"));
    }

    void playlistReplayAnswers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        const qint64 programme = utc(QStringLiteral("2026-10-25T00:30:00Z"));
        const QString now = QString::number(clockStart.toSecsSinceEpoch());
        QTest::newRow("programme start")
            << QStringLiteral("/media/live/noticias.ts?utc=%1&lutc=%2").arg(programme).arg(now) << 200;
        // Ten minutes into the programme of 00:30Z, so the same title is expected in the log as
        // for its start.
        QTest::newRow("within the programme")
            << QStringLiteral("/media/live/noticias.ts?utc=%1&lutc=%2").arg(programme + 600).arg(now) << 200;
        // 09:00Z on the 24th lies 70 minutes before the archive's edge at 10:10Z.
        QTest::newRow("older than the archive") << QStringLiteral("/media/live/noticias.ts?utc=%1")
                                                       .arg(utc(QStringLiteral("2026-10-24T09:00:00Z")))
                                                << 404;
        QTest::newRow("in the future") << QStringLiteral("/media/live/noticias.ts?utc=%1")
                                              .arg(utc(QStringLiteral("2026-10-26T12:00:00Z")))
                                       << 404;
        QTest::newRow("not a number") << "/media/live/noticias.ts?utc=ontem" << 400;
        QTest::newRow("negative") << "/media/live/noticias.ts?utc=-1" << 400;
        QTest::newRow("huge") << "/media/live/noticias.ts?utc=99999999999999999999" << 400;
        QTest::newRow("channel without archive")
            << QStringLiteral("/media/live/cinema.ts?utc=%1").arg(programme) << 404;
    }

    void playlistReplayAnswers()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const qsizetype from = m_demo.output().size();
        const Answer answer = plainHttp(url(path), "GET", {}, { { "Range", "bytes=0-1879" } });
        // The request asks for a range, so a served replay answers 206 rather than 200. Bytes 0 to
        // 1879 are 1880 bytes, ten whole packets, which isTransportStream() can check.
        QCOMPARE(answer.status, status == 200 ? 206 : status);
        if (status != 200)
            return;
        QVERIFY(isTransportStream(answer.body));
        const QString title = titleStartingAt(utc(QStringLiteral("2026-10-25T00:30:00Z")));
        QVERIFY(replayLine(from).contains(title + QStringLiteral(" · ")));
    }

    // Guides

    void guidesKeepTheArchivedDays_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("playlist guide") << "/epg.xml";
        QTest::newRow("Xtream export") << "/xmltv.php?username=demo&password=orvo-demo";
    }

    // Reads the guide as a plain stream of XML rather than through the program's own reader, which
    // keeps a single day, and matches its past news programmes one by one with the listings.
    void guidesKeepTheArchivedDays()
    {
        QFETCH(QString, path);
        const Answer answer = plainHttp(url(path));
        QCOMPARE(answer.status, 200);
        const QByteArray xml = looksLikeGzip(answer.body) ? inflateGzip(answer.body, 64 << 20) : answer.body;
        QXmlStreamReader reader(xml);
        // The clock's start stands in for the present moment. The server is a little further on,
        // but no programme ends between 10:10 and 10:30, so the same ones count as ended.
        const qint64 now = clockStart.toSecsSinceEpoch();
        QHash<QString, qint64> earliest;
        int pastNews = 0;
        while (!reader.atEnd()) {
            // Reads on by one token per turn and passes over everything that is not the opening of
            // a programme.
            if (reader.readNext() != QXmlStreamReader::StartElement
                || reader.name() != QLatin1String("programme"))
                continue;
            const QString channel = reader.attributes().value(QStringLiteral("channel")).toString();
            const QString startText = reader.attributes().value(QStringLiteral("start")).toString();
            const QString stopText = reader.attributes().value(QStringLiteral("stop")).toString();
            // The next lines keep just the first 14 characters and drop the offset, which is
            // correct only if that offset is zero.
            QVERIFY(
                startText.endsWith(QLatin1String(" +0000")) && stopText.endsWith(QLatin1String(" +0000")));
            QDateTime start = QDateTime::fromString(startText.left(14), QStringLiteral("yyyyMMddHHmmss"));
            // fromString() without a zone yields local time. This relabels the same clock reading
            // as UTC without shifting it: "20261025003000 +0000" becomes 00:30Z.
            start.setTimeSpec(Qt::UTC);
            QDateTime stop = QDateTime::fromString(stopText.left(14), QStringLiteral("yyyyMMddHHmmss"));
            stop.setTimeSpec(Qt::UTC);
            // For a channel's first programme the default is its own start, so the minimum is
            // never taken with 0.
            earliest.insert(
                channel, qMin(earliest.value(channel, start.toSecsSinceEpoch()), start.toSecsSinceEpoch()));
            // Moves to the programme's first child, which is expected to be its title. The
            // attributes had to be read before this, as they belong to the element the reader
            // stands on.
            reader.readNextStartElement();
            const QString title = reader.readElementText();
            if (channel == QLatin1String("orvo.noticias") && stop.toSecsSinceEpoch() <= now) {
                ++pastNews;
                QCOMPARE(title, titleStartingAt(start.toSecsSinceEpoch()));
            }
        }
        // atEnd() is also true after a parse error, so without this check a guide cut off in the
        // middle would end the loop like a complete one.
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        // Every programme of the archive's listings that has ended, no fewer.
        int endedListings = 0;
        for (const QJsonValue &listing : std::as_const(m_listings))
            endedListings
                += listing.toObject().value(QStringLiteral("stop_timestamp")).toString().toLongLong() <= now
                ? 1
                : 0;
        // Keeps the next comparison from holding for two counts that are both near zero.
        QVERIFY(endedListings > 2 * 24);
        QCOMPARE(pastNews, endedListings);
        // A channel missing from the map would read as 0 and pass, but the equal counts above have
        // already shown that this one is in the guide.
        QVERIFY(earliest.value(QStringLiteral("orvo.noticias")) <= now - 2 * 86400);
        // The other channels still begin two hours back.
        QVERIFY(earliest.value(QStringLiteral("orvo.desporto")) >= now - 3 * 3600);
    }

    void guideReaderStillKeepsOneDay()
    {
        // The player's 24-hour reader, on the server's moment, passes over the archived days.
        const QJsonObject server = call(QString()).object().value(QStringLiteral("server_info")).toObject();
        // Uses the server's clock, not the machine's: the guide is centred on October 2026, and
        // the reader's day would otherwise fall outside it.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(
            server.value(QStringLiteral("timestamp_now")).toInteger(), Qt::UTC);
        const Answer answer = plainHttp(url(QStringLiteral("/epg.xml")));
        QCOMPARE(answer.status, 200);
        QList<GuideProgramme> news;
        for (const GuideProgramme &programme : parseXmltv(answer.body, TextEncoding::Utf8, now)) {
            if (programme.channelId() == QLatin1String("orvo.noticias"))
                news.append(programme);
        }
        // Programmes last an hour at most, so a full day holds at least 24.
        QVERIFY(news.size() >= 24);
        // Shows that the archived days are gone and that the list starts with the programme now
        // on, not with the next one.
        QVERIFY(news.first().start() <= now && now < news.first().stop());
        // A programme belongs to the day if it overlaps it; it may begin before now or end after
        // the 24 hours.
        for (const GuideProgramme &programme : std::as_const(news))
            QVERIFY(programme.stop() >= now && programme.start() <= now.addDays(1));
        QVERIFY(news.last().stop() >= now.addDays(1));
    }
};

// A core application is enough: the test opens no window, so it also runs where there is no
// display.
QTEST_GUILESS_MAIN(TestDemoArchive)
#include "tst_demoarchive.moc"
