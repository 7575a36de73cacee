/*
 * Checks how the address of a past programme is built from a channel's archive settings, and how a
 * playable item is made from that address. Tables of rows feed m3uCatchupUrl, xtreamTimeshiftUrl
 * and archiveCovers directly, while the later tests send a channel through the M3U or Xtream
 * parser and then through replayItem, so that parsing and address building are checked together.
 * All times are constants, taken from `evening` or written in the rows, so the expected numbers
 * are constants too. An empty string, or an empty optional from replayItem, means that there is no
 * replay.
 */
#include "catalog/CatchupAddress.h"
#include "catalog/M3uParser.h"
#include "catalog/XtreamCatalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets an ArchiveInfo travel as a column of test data, through addColumn and QFETCH. The macro has
// to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ArchiveInfo)

namespace {

// Builds the instant in UTC explicitly, so the epoch seconds expected below do not depend on the
// time zone of the machine that runs the tests.
QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// A programme from 20:00 to 21:30 UTC yesterday, asked for at noon today.
const ReplayWindow evening { utc(2026, 12, 15, 20, 0), utc(2026, 12, 15, 21, 30), utc(2026, 12, 16, 12, 0) };

// Three days is the default that the coverage test counts on for its edge rows; pass 0 for an
// archive that keeps nothing.
ArchiveInfo archive(ArchiveInfo::Form form, const QString &source = {}, int days = 3)
{
    return ArchiveInfo { form, days, source };
}

// The user name holds a space and the password a plus sign on purpose: both must be
// percent-encoded in a path, as a%20b and x%2By. The two hosts let the replay test see that each
// server gets its own addresses.
PlaylistEntry account()
{
    return PlaylistEntry { { u"id"_s, u"p1"_s }, { u"type"_s, u"xtream"_s },
        { u"host"_s, u"http://a.example:8080"_s },
        { u"hosts"_s, QJsonArray { u"http://a.example:8080"_s, u"http://b.example"_s } },
        { u"username"_s, u"a b"_s }, { u"password"_s, u"x+y"_s } };
}

// The text in `members` is pasted straight after the last JSON member, so it must be empty or
// begin with a comma. A list that yields no item would break the call to first().
CatalogItem xtreamChannel(const QByteArray &members)
{
    const QByteArray streams
        = "[{\"stream_id\": 17, \"name\": \"RTP 1\", \"epg_channel_id\": \"rtp1.pt\"" + members + "}]";
    return buildXtreamItems(
        scanStreamList(streams, ItemKind::Live), CategoryTable(), ItemKind::Live, account())
        .first();
}

} // namespace

// Qt Test calls the private slots by way of the meta object. A slot whose name ends in _data fills
// the table for the slot of the same name, which then runs once for each row.
class TestCatchupAddress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the archive, the live address of the channel and the address expected for
    // `evening`. An empty expected address means that the function must refuse.
    void m3uAddresses_data()
    {
        using Form = ArchiveInfo::Form;
        QTest::addColumn<ArchiveInfo>("archive");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("url");
        const QString live = u"http://s.example/live/canal1.ts"_s;
        QTest::newRow("default: {utc} {lutc} {duration}")
            << archive(Form::Default, u"http://a.example/c1?s={utc}&n={lutc}&d={duration}"_s) << live
            << u"http://a.example/c1?s=1797364800&n=1797422400&d=5400"_s;
        // {end} and {utcend} are two names for the same instant, the stop: 1797364800 + 5400 =
        // 1797370200.
        QTest::newRow("default: {start} {end} {now} {utcend}")
            << archive(Form::Default, u"http://a.example/{start}/{end}/{now}/{utcend}"_s) << live
            << u"http://a.example/1797364800/1797370200/1797422400/1797370200"_s;
        // The offset is the age of the start, now minus start: 1797422400 - 1797364800 = 57600
        // seconds, or 16 hours.
        QTest::newRow("default: dollar forms")
            << archive(Form::Default, u"http://a.example/x?b=${start}&e=${end}&t=${timestamp}&o=${offset}"_s)
            << live << u"http://a.example/x?b=1797364800&e=1797370200&t=1797422400&o=57600"_s;
        QTest::newRow("default: date parts of the start in UTC")
            << archive(Form::Default, u"http://a.example/{Y}/{m}/{d}/{H}-{M}-{S}.ts"_s) << live
            << u"http://a.example/2026/12/15/20-00-00.ts"_s;
        // The number after the colon divides the seconds: 5400 / 60 = 90 and 57600 / 60 = 960.
        QTest::newRow("default: divided duration and offset")
            << archive(Form::Default, u"http://a.example/x?min={duration:60}&ago={offset:60}"_s) << live
            << u"http://a.example/x?min=90&ago=960"_s;
        // After {utc: comes a pattern of date letters. Its other characters, including the second
        // colon, are copied as they are.
        QTest::newRow("default: formatted start")
            << archive(Form::Default, u"http://a.example/{utc:Y-m-d_H:M}.ts"_s) << live
            << u"http://a.example/2026-12-15_20:00.ts"_s;
        // An unknown placeholder stays as written, and braces make no address.
        QTest::newRow("default: unknown placeholder")
            << archive(Form::Default, u"http://a.example/{what}/{utc}"_s) << live << QString();
        // A divisor that is not a number leaves the placeholder unexpanded, and the braces left
        // over make the whole address unusable, even though {utc} was fine.
        QTest::newRow("default: a divisor that is none")
            << archive(Form::Default, u"http://a.example/{utc}/{duration:zero}"_s) << live << QString();
        // Read once however many braces open before the first that closes (each opening brace
        // used to send the reader to the end of the text again).
        QTest::newRow("default: a flood of opening braces")
            << archive(Form::Default, u"http://a.example/"_s + QString(2000000, u'{') + u"x}/{utc}"_s) << live
            << QString();
        // 200000 openings of ten characters each share a single closing brace at the very end, so
        // a reader that searched afresh from each opening would do quadratic work.
        QTest::newRow("default: a flood of placeholders with a bad divisor")
            << archive(Form::Default, u"http://a.example/"_s + u"{duration:"_s.repeated(200000) + u"x}"_s)
            << live << QString();
        // The placeholder can be filled in here, but the result has no scheme and is therefore
        // refused.
        QTest::newRow("default: not an address")
            << archive(Form::Default, u"arquivo {utc}"_s) << live << QString();
        QTest::newRow("default: a scheme for no stream")
            << archive(Form::Default, u"file:///etc/{utc}"_s) << live << QString();
        // The source of this form is only a tail: it is expanded and then joined to the live
        // address of the channel.
        QTest::newRow("append") << archive(Form::Append, u"?utc={utc}&lutc={lutc}"_s) << live
                                << u"http://s.example/live/canal1.ts?utc=1797364800&lutc=1797422400"_s;
        // This form needs no source. It adds the start as utc and the present as lutc, opening the
        // query with a question mark.
        QTest::newRow("shift") << archive(Form::Shift) << live
                               << u"http://s.example/live/canal1.ts?utc=1797364800&lutc=1797422400"_s;
        // The live address already has a query, so the pair is joined with an ampersand and the
        // token is kept.
        QTest::newRow("shift after a query")
            << archive(Form::Shift) << u"http://s.example/c?token=ab"_s
            << u"http://s.example/c?token=ab&utc=1797364800&lutc=1797422400"_s;
        // The last segment, mpegts, is replaced by one that carries the start alone; the length of
        // the programme does not appear.
        QTest::newRow("flussonic MPEG-TS") << archive(Form::Flussonic) << u"http://f.example/canal1/mpegts"_s
                                           << u"http://f.example/canal1/timeshift_abs-1797364800.ts"_s;
        // For HLS the start and the length in seconds go between the file name and its extension,
        // and the query with the token stays behind them.
        QTest::newRow("flussonic HLS with a token")
            << archive(Form::Flussonic) << u"https://f.example/tv/canal1/index.m3u8?token=ab"_s
            << u"https://f.example/tv/canal1/index-1797364800-5400.m3u8?token=ab"_s;
        // The name of the playlist is kept, so video.m3u8 gives video-… and not index-….
        QTest::newRow("flussonic HLS named")
            << archive(Form::Flussonic) << u"http://f.example/canal1/video.m3u8"_s
            << u"http://f.example/canal1/video-1797364800-5400.m3u8"_s;
        // The live address ends neither in mpegts nor in an .m3u8 name, so there is no pattern to
        // rewrite and the answer is empty.
        QTest::newRow("flussonic: another address")
            << archive(Form::Flussonic) << u"http://f.example/canal1.ts"_s << QString();
        // A source given by the playlist wins over the rewriting of the live address, which would
        // have given timeshift_abs here.
        QTest::newRow("flussonic with its own source")
            << archive(Form::Flussonic, u"http://f.example/c/archive-{utc}-{duration}.ts"_s)
            << u"http://f.example/c/mpegts"_s << u"http://f.example/c/archive-1797364800-5400.ts"_s;
        QTest::newRow("no archive") << ArchiveInfo() << live << QString();
    }
    void m3uAddresses()
    {
        QFETCH(ArchiveInfo, archive);
        QFETCH(QString, channel);
        QFETCH(QString, url);
        QCOMPARE(m3uCatchupUrl(archive, channel, evening), url);
    }

    // The stop must come after the start and the start must be valid. A reversed window, one of no
    // length and one with a null start each give an empty address.
    void m3uAddressNeedsAProgrammeThatRuns()
    {
        const ArchiveInfo shift = archive(ArchiveInfo::Form::Shift);
        const QString live = u"http://s.example/c.ts"_s;
        QCOMPARE(m3uCatchupUrl(shift, live, { evening.stop, evening.start, evening.now }), QString());
        QCOMPARE(m3uCatchupUrl(shift, live, { evening.start, evening.start, evening.now }), QString());
        QCOMPARE(m3uCatchupUrl(shift, live, { QDateTime(), evening.stop, evening.now }), QString());
    }

    // The start is written in the server's zone: across a change of the clocks the same instant of
    // UTC gives another wall time, and an hour repeated in autumn gives the same text twice.
    void xtreamTimeshift_data()
    {
        // The path column holds only the part that varies: length in minutes, local start and
        // stream number.
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("stop");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("path");
        QTest::newRow("UTC") << utc(2026, 12, 15, 20, 0) << utc(2026, 12, 15, 21, 30) << QByteArray("UTC")
                             << u"90/2026-12-15:20-00/17.ts"_s;
        QTest::newRow("Lisbon in winter") << utc(2026, 12, 15, 20, 0) << utc(2026, 12, 15, 20, 30)
                                          << QByteArray("Europe/Lisbon") << u"30/2026-12-15:20-00/17.ts"_s;
        // Lisbon is an hour ahead of UTC until 01:00 UTC on 25 October, so 20:00 UTC is written
        // 21-00.
        QTest::newRow("Lisbon in summer time")
            << utc(2026, 10, 24, 20, 0) << utc(2026, 10, 24, 21, 0) << QByteArray("Europe/Lisbon")
            << u"60/2026-10-24:21-00/17.ts"_s;
        QTest::newRow("Lisbon: last summer hour")
            << utc(2026, 10, 25, 0, 30) << utc(2026, 10, 25, 1, 0) << QByteArray("Europe/Lisbon")
            << u"30/2026-10-25:01-30/17.ts"_s;
        // The clocks have just gone back, so 01:30 UTC reads 01:30, the same text as 00:30 UTC in
        // the row above.
        QTest::newRow("Lisbon: the hour again")
            << utc(2026, 10, 25, 1, 30) << utc(2026, 10, 25, 2, 0) << QByteArray("Europe/Lisbon")
            << u"30/2026-10-25:01-30/17.ts"_s;
        // At 01:00 UTC the clocks jump from 01:00 to 02:00. The next row starts one minute earlier
        // and still reads 00-59.
        QTest::newRow("Lisbon: spring forward")
            << utc(2026, 3, 29, 1, 0) << utc(2026, 3, 29, 2, 0) << QByteArray("Europe/Lisbon")
            << u"60/2026-03-29:02-00/17.ts"_s;
        QTest::newRow("Lisbon: before it") << utc(2026, 3, 29, 0, 59) << utc(2026, 3, 29, 1, 59)
                                           << QByteArray("Europe/Lisbon") << u"60/2026-03-29:00-59/17.ts"_s;
        // 06:00 UTC is the very instant at which New York returns to five hours behind UTC, so the
        // start reads 01-00 and not 02-00.
        QTest::newRow("New York: standard time again")
            << utc(2026, 11, 1, 6, 0) << utc(2026, 11, 1, 7, 0) << QByteArray("America/New_York")
            << u"60/2026-11-01:01-00/17.ts"_s;
        // Nine hours ahead, 23:00 UTC on the 15th is 08:00 on the 16th: the date has to be
        // converted along with the hour.
        QTest::newRow("east of UTC, the day before")
            << utc(2026, 12, 15, 23, 0) << utc(2026, 12, 16, 0, 0) << QByteArray("Asia/Tokyo")
            << u"60/2026-12-16:08-00/17.ts"_s;
        // 30 minutes and 1 second become 31 minutes; rounding down would cut off the end of the
        // programme.
        QTest::newRow("minutes rounded up") << utc(2026, 12, 15, 20, 0) << utc(2026, 12, 15, 20, 30, 1)
                                            << QByteArray("UTC") << u"31/2026-12-15:20-00/17.ts"_s;
        QTest::newRow("at least a minute") << utc(2026, 12, 15, 20, 0) << utc(2026, 12, 15, 20, 0, 10)
                                           << QByteArray("UTC") << u"1/2026-12-15:20-00/17.ts"_s;
        // QTimeZone built from an unknown name is invalid, and the function must then write the
        // start in UTC.
        QTest::newRow("an unknown zone is UTC")
            << utc(2026, 12, 15, 20, 0) << utc(2026, 12, 15, 21, 0) << QByteArray("Marte/Olympus")
            << u"60/2026-12-15:20-00/17.ts"_s;
    }
    void xtreamTimeshift()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, stop);
        QFETCH(QByteArray, zone);
        QFETCH(QString, path);
        // The account holds characters that need encoding, so every row also checks the escaped
        // user name and password in front of its path.
        QCOMPARE(xtreamTimeshiftUrl(u"http://a.example:8080"_s, u"a b"_s, u"x+y"_s, u"17"_s,
                     { start, stop, evening.now }, QTimeZone(zone)),
            u"http://a.example:8080/timeshift/a%20b/x%2By/"_s + path);
    }

    // The rows walk both edges of the archive. The start may lie exactly three days back and the
    // stop may equal the present, but one second further back is refused.
    void archiveCoversEndedProgrammesOfItsDays_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("stop");
        QTest::addColumn<bool>("covered");
        const QDateTime now = evening.now; // an archive of 3 days
        QTest::newRow("yesterday") << evening.start << evening.stop << true;
        QTest::newRow("ends right now") << now.addSecs(-3600) << now << true;
        QTest::newRow("still on the air") << now.addSecs(-600) << now.addSecs(600) << false;
        QTest::newRow("to come") << now.addSecs(600) << now.addSecs(1200) << false;
        QTest::newRow("starts on the archive's edge")
            << now.addDays(-3) << now.addDays(-3).addSecs(1800) << true;
        // The programme ends well inside the three days, yet it is refused because its start
        // decides.
        QTest::newRow("starts before it")
            << now.addDays(-3).addSecs(-1) << now.addDays(-3).addSecs(1800) << false;
        QTest::newRow("no length") << evening.start << evening.start << false;
    }
    void archiveCoversEndedProgrammesOfItsDays()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, stop);
        QFETCH(bool, covered);
        QCOMPARE(archiveCovers(archive(ArchiveInfo::Form::Shift), start, stop, evening.now), covered);
        // Whatever the row says, an archive without a form, and one of zero days, cover nothing.
        QVERIFY(!archiveCovers(ArchiveInfo(), start, stop, evening.now));
        QVERIFY(!archiveCovers(archive(ArchiveInfo::Form::Shift, {}, 0), start, stop, evening.now));
    }

    // A replay is played like the live stream it comes from: the same account, headers and
    // servers, the .m3u8 form as the next address.
    void xtreamReplayItem()
    {
        // The flag is a JSON number but the duration is a string; it must still be read as 3 days.
        const CatalogItem channel = xtreamChannel(", \"tv_archive\": 1, \"tv_archive_duration\": \"3\"");
        QCOMPARE(channel.archive(), archive(ArchiveInfo::Form::Xtream, {}, 3));
        const std::optional<CatalogItem> replay
            = replayItem(channel, u"Telejornal"_s, evening, QTimeZone(QByteArrayLiteral("Europe/Lisbon")));
        QVERIFY(replay);
        QCOMPARE(replay->kind(), u"replay"_s);
        QCOMPARE(replay->title(), u"Telejornal"_s);
        QCOMPARE(replay->category(), u"RTP 1"_s);
        // The start is added to the channel's id, so two programmes of one channel get different
        // ids.
        QCOMPARE(replay->id(), u"p1:live:17@1797364800"_s);
        QCOMPARE(replay->epgChannelId(), u"rtp1.pt"_s);
        // The replay must not carry the archive of its channel, or it would itself appear to offer
        // replays.
        QVERIFY(!replay->archive().isUsable());
        // The order matters, since these are tried as alternatives: both forms on the first
        // server, then both on the second. 20:00 UTC is also 20:00 in Lisbon in December.
        QCOMPARE(replay->alternativeUrls(),
            (QStringList { u"http://a.example:8080/timeshift/a%20b/x%2By/90/2026-12-15:20-00/17.ts"_s,
                u"http://a.example:8080/timeshift/a%20b/x%2By/90/2026-12-15:20-00/17.m3u8"_s,
                u"http://b.example/timeshift/a%20b/x%2By/90/2026-12-15:20-00/17.ts"_s,
                u"http://b.example/timeshift/a%20b/x%2By/90/2026-12-15:20-00/17.m3u8"_s }));
        QCOMPARE(replay->playlist()->value(u"_streamId"_s), QJsonValue(u"17"_s));
    }

    void m3uReplayItemKeepsTheChannelsHeaders()
    {
        // The user agent stands on its own line between the channel's entry and its address, so it
        // reaches the replay only if the parser stores it with the channel.
        const QList<CatalogItem> items
            = parseM3u(u"#EXTM3U\n#EXTINF:-1 catchup=\"shift\" catchup-days=\"2\" tvg-id=\"c1\","
                       "Canal 1\n#EXTVLCOPT:http-user-agent=Caixa\nhttp://s.example/c1.ts\n"_s,
                QUrl(u"http://s.example/list.m3u"_s));
        QCOMPARE(items.size(), 1);
        const std::optional<CatalogItem> replay
            = replayItem(items.first(), QString(), evening, QTimeZone::utc());
        QVERIFY(replay);
        QCOMPARE(replay->title(), u"Canal 1"_s); // a programme without a title is named by its channel
        QCOMPARE(replay->alternativeUrls(),
            QStringList { u"http://s.example/c1.ts?utc=1797364800&lutc=1797422400"_s });
        QCOMPARE(replay->headers().value(u"User-Agent"_s), u"Caixa"_s);
    }

    // A replay is named after its channel, so the protection of an adult channel must travel with
    // the item itself.
    void replayOfAnAdultChannelIsAdult()
    {
        // The catchup attribute stands on the header line alone and must hold for both channels.
        // They differ in their group, which is what marks the first as adult.
        const QList<CatalogItem> items = parseM3u(
            u"#EXTM3U catchup=\"shift\"\n#EXTINF:-1 group-title=\"Adultos 18+\",Canal X\nhttp://s.example/x.ts\n"
            "#EXTINF:-1 group-title=\"Notícias\",Canal N\nhttp://s.example/n.ts\n"_s,
            QUrl(u"http://s.example/list.m3u"_s));
        QCOMPARE(items.size(), 2);
        const std::optional<CatalogItem> adult = replayItem(items.at(0), u"T"_s, evening, QTimeZone::utc());
        const std::optional<CatalogItem> news = replayItem(items.at(1), u"T"_s, evening, QTimeZone::utc());
        // Both optionals are checked before they are dereferenced below.
        QVERIFY(adult && news);
        QVERIFY(adult->adult());
        QVERIFY(!news->adult());
    }

    void noReplayWithoutAnArchive()
    {
        // The flag decides: without it there is no replay, and a value of 0 refuses one even when
        // a duration of 3 days is given.
        QVERIFY(!replayItem(xtreamChannel({}), u"T"_s, evening, QTimeZone::utc()));
        QVERIFY(!replayItem(xtreamChannel(", \"tv_archive\": 0, \"tv_archive_duration\": 3"), u"T"_s, evening,
            QTimeZone::utc()));
        QVERIFY(!replayItem(CatalogItem(), u"T"_s, evening, QTimeZone::utc()));
        // A template that makes no address gives no item.
        const QList<CatalogItem> items = parseM3u(
            u"#EXTINF:-1 catchup=\"default\" catchup-source=\"{utc}\",C\nhttp://s.example/c.ts\n"_s,
            QUrl(u"http://s.example/l.m3u"_s));
        // The source expands to the bare number 1797364800, which is no address.
        QVERIFY(!replayItem(items.first(), u"T"_s, evening, QTimeZone::utc()));
    }
};

// Supplies main() with a core application only, so no display is needed. The .moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCatchupAddress)
#include "tst_catchupaddress.moc"
