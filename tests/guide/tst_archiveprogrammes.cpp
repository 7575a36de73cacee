/*
 * Checks how the past programmes of a channel with an archive are listed and how one of them is
 * opened for replay. The parsers for the Xtream data table and the XMLTV guide are called directly
 * with a fixed noon in December 2026, so their limits can be tested to the minute. The service
 * tests use the real clock and local HTTP servers, and also check which requests were made, or
 * that none were. Small builders supply listings, channels and accounts, and a test varies only
 * the part it is about.
 */
#include "catalog/CatalogService.h"
#include "catalog/CatchupAddress.h"
#include "guide/ArchiveProgrammes.h"
#include "guide/XmltvReader.h"
#include "support/AwaitTask.h"
#include "support/RecordingHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Answer = RecordingHttpServer::Answer;

namespace {

// Encoded as UTF-8 first so that accents survive; the Base64 text itself is plain ASCII.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// A fixed month and an explicit UTC zone keep the expected lines independent of the machine's
// clock and zone.
QDateTime utc(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), QTimeZone::utc());
}

// The description is built from the title as given, so an already encoded title appears in it
// still encoded; the tests check only its opening words.
QJsonObject listing(
    const QDateTime &start, const QDateTime &stop, const QJsonValue &title, const QJsonValue &hasArchive = 1)
{
    // The start is sent as text and the stop as a number, so each listing makes the parser read
    // both forms.
    return QJsonObject { { u"start_timestamp"_s, QString::number(start.toSecsSinceEpoch()) },
        { u"stop_timestamp"_s, stop.toSecsSinceEpoch() }, { u"title"_s, title },
        { u"description"_s, base64(u"Descrição de "_s + title.toString()) },
        { u"has_archive"_s, hasArchive } };
}

// The stream number 77 appears in the id and the address, and again as _streamId in xtreamAccount;
// keep them in step. The archive and the guide id are what the tests vary.
CatalogItem channel(const QJsonObject &playlist, const ArchiveInfo &archive, const QString &epgId = {})
{
    CatalogItem::Fields fields;
    fields.id = u"p1:live:77"_s;
    fields.title = u"Canal Um"_s;
    fields.url = u"http://s.example/live/77.ts"_s;
    fields.kind = u"live"_s;
    fields.playlist = playlist;
    fields.epgChannelId = epgId;
    fields.archive = archive;
    return CatalogItem(fields);
}

// The user "u", the password "p" and the stream "77" reappear in the replay address that
// openReplay expects.
QJsonObject xtreamAccount(const QString &host, const QString &otherHost = {})
{
    QJsonObject account { { u"id"_s, u"p1"_s }, { u"type"_s, u"xtream"_s }, { u"host"_s, host },
        { u"username"_s, u"u"_s }, { u"password"_s, u"p"_s }, { u"_streamId"_s, u"77"_s },
        { u"_generatedUrl"_s, true } };
    // Without a second host the key is left out altogether, so the account has just the one
    // address.
    if (!otherHost.isEmpty())
        account.insert(u"hosts"_s, QJsonArray { otherHost });
    return account;
}

// Seen from noon on the 16th, two days reach back to noon on the 14th.
const ArchiveInfo twoDays { ArchiveInfo::Form::Xtream, 2, {} };

// "HH:MM title" in UTC, and a star when the archive plays it.
QStringList described(const ArchivedProgrammeList &programmes)
{
    // The day leads each line, as in "15 20:00 Telejornal *". The order of the list is kept, so
    // comparing the lines also checks the sorting.
    QStringList lines;
    for (const ArchivedProgramme &p : programmes)
        lines << p.programme.start().toUTC().toString(u"dd HH:mm "_s) + p.programme.title()
                + (p.replayable ? u" *"_s : u""_s);
    return lines;
}

} // namespace

class TestArchiveProgrammes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Seen at noon on the 16th with an archive of two days.
    void dataTable_data()
    {
        QTest::addColumn<QJsonArray>("listings");
        QTest::addColumn<QStringList>("programmes");
        const QString news = base64(u"Telejornal"_s);
        QTest::newRow("ended, archived") << QJsonArray { listing(utc(15, 20), utc(15, 21), news) }
                                         << QStringList { u"15 20:00 Telejornal *"_s };
        // Together with the number 1 in the row above, these are the three forms of has_archive
        // that count as archived.
        QTest::newRow("has_archive as text and as true") << QJsonArray {
            listing(utc(15, 20), utc(15, 21), news, u"1"_s), listing(utc(15, 21), utc(15, 22), news, true)
        } << QStringList { u"15 20:00 Telejornal *"_s, u"15 21:00 Telejornal *"_s };
        // The programme stays in the list and only loses its star: has_archive decides whether it
        // can be replayed, not whether it is shown.
        QTest::newRow("not in the archive") << QJsonArray { listing(utc(15, 20), utc(15, 21), news, 0) }
                                            << QStringList { u"15 20:00 Telejornal"_s };
        // The first runs from 11:30 to 12:30 across noon, the second starts at 13:00; neither has
        // ended, so has_archive does not help them.
        QTest::newRow("on the air and to come are not past") << QJsonArray {
            listing(utc(16, 11, 30), utc(16, 12, 30), news), listing(utc(16, 13), utc(16, 14), news)
        } << QStringList();
        // The limit is inclusive: a stop equal to the present moment already counts as ended.
        QTest::newRow("ends at noon") << QJsonArray { listing(utc(16, 11), utc(16, 12), news) }
                                      << QStringList { u"16 11:00 Telejornal *"_s };
        // Ends exactly 48 hours before noon on the 16th, having started an hour earlier, and is
        // already left out.
        QTest::newRow("older than the archive")
            << QJsonArray { listing(utc(14, 11), utc(14, 12), news) } << QStringList();
        // The input runs 16th, 15th, 16th. Of the two that start at 09:00 on the 16th the first
        // one given stays, so "B" wins over "B again".
        QTest::newRow("oldest first, one per start")
            << QJsonArray { listing(utc(16, 9), utc(16, 10), base64(u"B"_s)),
                   listing(utc(15, 9), utc(15, 10), base64(u"A"_s)),
                   listing(utc(16, 9), utc(16, 10), base64(u"B again"_s)) }
            << QStringList { u"15 09:00 A *"_s, u"16 09:00 B *"_s };
        // The accent and the spaces lie outside the Base64 alphabet, so the text cannot be taken
        // for an encoded title.
        QTest::newRow("a title that is not Base64 is shown as it came")
            << QJsonArray { listing(utc(15, 20), utc(15, 21), u"Notícias às 20h"_s) }
            << QStringList { u"15 20:00 Notícias às 20h *"_s };
        QJsonObject noTimes = listing(utc(15, 20), utc(15, 21), news);
        // A word where seconds are expected, in a listing that is valid otherwise.
        noTimes.insert(u"start_timestamp"_s, u"ontem"_s);
        // Stops an hour before it starts.
        QJsonObject backwards = listing(utc(15, 21), utc(15, 20), news);
        // The number and the null are not objects at all; they must be passed over like the two
        // bad listings, without an error.
        QTest::newRow("unreadable or backward times are skipped")
            << QJsonArray { noTimes, backwards, QJsonValue(7), QJsonValue() } << QStringList();
    }
    void dataTable()
    {
        QFETCH(QJsonArray, listings);
        QFETCH(QStringList, programmes);
        const CatalogItem item = channel(xtreamAccount(u"http://x.example"_s), twoDays, u"um.pt"_s);
        // The present is passed in as noon on the 16th, the moment the rows are written for.
        const ArchivedProgrammeList read
            = simpleDataTableProgrammes(QJsonObject { { u"epg_listings"_s, listings } }, item, utc(16, 12));
        QCOMPARE(described(read), programmes);
        // The names come from the channel item, not from the listing, which carries neither. The
        // description check shows that it was decoded.
        for (const ArchivedProgramme &p : read) {
            QCOMPARE(p.programme.channelName(), u"Canal Um"_s);
            QCOMPARE(p.programme.channelId(), u"um.pt"_s);
            QVERIFY(p.programme.description().startsWith(u"Descrição de "_s));
        }
    }

    void dataTableWithoutListingsOrArchive()
    {
        const QDateTime now = utc(16, 12);
        const CatalogItem item = channel(xtreamAccount(u"http://x.example"_s), twoDays);
        // Three malformed answers: no listings key, listings that are text, and an array where an
        // object belongs. Each gives an empty list.
        QVERIFY(simpleDataTableProgrammes(QJsonObject {}, item, now).isEmpty());
        QVERIFY(
            simpleDataTableProgrammes(QJsonObject { { u"epg_listings"_s, u"x"_s } }, item, now).isEmpty());
        QVERIFY(simpleDataTableProgrammes(QJsonArray {}, item, now).isEmpty());
        // The same hour as the first row of the data table, so only the missing archive can empty
        // the result.
        const QJsonObject answer { { u"epg_listings"_s,
            QJsonArray { listing(utc(15, 20), utc(15, 21), u"T"_s) } } };
        QVERIFY(simpleDataTableProgrammes(answer, channel(xtreamAccount(u"http://x.example"_s), {}), now)
                    .isEmpty());
    }

    // The guide keeps the days of an archive only when asked: its 24-hour list is unchanged.
    void guideKeepsPastDaysWhenAsked()
    {
        // Seen from noon on the 16th, "Antigo" ended 49 hours ago, "Ontem" 15 hours ago, and
        // "Agora" is on the air.
        const QByteArray guide = "<tv><channel id=\"um\"><display-name>Canal Um</display-name></channel>"
                                 "<programme channel=\"um\" start=\"20261214100000 +0000\" "
                                 "stop=\"20261214110000 +0000\"><title>Antigo</title></programme>"
                                 "<programme channel=\"um\" start=\"20261215200000 +0000\" "
                                 "stop=\"20261215210000 +0000\"><title>Ontem</title></programme>"
                                 "<programme channel=\"um\" start=\"20261216113000 +0000\" "
                                 "stop=\"20261216123000 +0000\"><title>Agora</title></programme>"
                                 "</tv>";
        const auto titles = [](const GuideProgrammeList &list) {
            QStringList t;
            for (const GuideProgramme &p : list)
                t << p.title();
            return t;
        };
        // Without the last argument programmes that have ended are dropped, even one from the
        // evening before.
        QCOMPARE(titles(parseXmltv(guide, TextEncoding::Utf8, utc(16, 12))), QStringList { u"Agora"_s });
        // 86400 seconds reach back to noon on the 15th: "Ontem" comes in, "Antigo" stays out.
        QCOMPARE(titles(parseXmltv(guide, TextEncoding::Utf8, utc(16, 12), 86400)),
            (QStringList { u"Ontem"_s, u"Agora"_s }));
        // Three days reach back to noon on the 13th, before all of them.
        QCOMPARE(titles(parseXmltv(guide, TextEncoding::Utf8, utc(16, 12), 3 * 86400)),
            (QStringList { u"Antigo"_s, u"Ontem"_s, u"Agora"_s }));
    }

    // The data table is asked on the hosts in turn; the one that answers leads the channel's list.
    void xtreamProgrammesComeFromTheServer()
    {
        RecordingHttpServer dead;
        // This host can be reached but answers every request with an error, which must be enough
        // to move on to the next one.
        dead.setFallback(Answer::withStatus(500));
        RecordingHttpServer server;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The first listing ended an hour ago after 30 minutes; the second began then and runs for
        // another 30 minutes, so only the first is past.
        const QDateTime hourAgo = now.addSecs(-3600);
        server.answer(u"/player_api.php"_s,
            Answer::json(QJsonObject { { u"epg_listings"_s,
                QJsonArray { listing(hourAgo.addSecs(-1800), hourAgo, base64(u"Telejornal"_s)),
                    listing(hourAgo, now.addSecs(1800), base64(u"Agora"_s)) } } }));
        const CatalogItem item
            = channel(xtreamAccount(dead.url().toString(), server.url().toString()), twoDays);
        // Declared after the servers, so it is destroyed before them even when a failed check
        // leaves the function early.
        CatalogService service;
        const auto read = awaitTask(archiveProgrammes(service, item, now), 30s);
        QVERIFY2(read.ok(), qPrintable(read.failure.value_or(QString())));
        QCOMPARE(read.value->size(), 1);
        QCOMPARE(read.value->first().programme.title(), u"Telejornal"_s);
        QVERIFY(read.value->first().replayable);
        // The data table is the first thing this host is asked; no account request goes ahead of
        // it.
        const QUrlQuery query = server.requests().first().query;
        QCOMPARE(query.queryItemValue(u"action"_s), u"get_simple_data_table"_s);
        QCOMPARE(query.queryItemValue(u"stream_id"_s), u"77"_s);
        // The item was built with the failing host first. Though it is const, its playlist now
        // names the host that answered, so later requests for this channel start there.
        QCOMPARE(item.playlist()->value(u"host"_s).toString(), server.url().toString());
        service.close();
    }

    void m3uProgrammesComeFromTheGuide()
    {
        RecordingHttpServer server;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // XMLTV time with a fixed +0000 offset, which is why the time is turned into UTC first.
        const auto stamp = [](const QDateTime &t) -> QString {
            return t.toUTC().toString(u"yyyyMMddHHmmss"_s) + u" +0000"_s;
        };
        // The title goes into the XML unescaped, so it must not hold markup characters.
        const auto programme = [&](const QString &channelId, const QDateTime &start, int minutes,
                                   const QString &title) -> QString {
            return u"<programme channel=\""_s + channelId + u"\" start=\""_s + stamp(start) + u"\" stop=\""_s
                + stamp(start.addSecs(minutes * 60)) + u"\"><title>"_s + title + u"</title></programme>"_s;
        };
        const QDateTime yesterday = now.addDays(-1);
        // One entry should pass and three should not: another channel's, one from three days ago
        // against an archive of two, and one that began ten minutes ago and is still running.
        const QString guide = u"<tv>"_s + programme(u"um"_s, yesterday, 60, u"Ontem"_s)
            + programme(u"dois"_s, yesterday, 60, u"Outro canal"_s)
            + programme(u"um"_s, now.addDays(-3), 60, u"Velho"_s)
            + programme(u"um"_s, now.addSecs(-600), 60, u"Agora"_s) + u"</tv>"_s;
        server.answer(u"/guide.xml"_s, Answer::text(guide.toUtf8(), 200, "application/xml"));
        const QJsonObject playlist { { u"id"_s, u"m1"_s }, { u"type"_s, u"m3u"_s },
            { u"epgUrl"_s, server.url(u"/guide.xml"_s).toString() } };
        // The guide id "um" is what ties this channel to the programmes of the guide.
        const CatalogItem item = channel(playlist, ArchiveInfo { ArchiveInfo::Form::Shift, 2, {} }, u"um"_s);
        CatalogService service;
        const auto read = awaitTask(archiveProgrammes(service, item, now), 30s);
        QVERIFY2(read.ok(), qPrintable(read.failure.value_or(QString())));
        QCOMPARE(read.value->size(), 1);
        QCOMPARE(read.value->first().programme.title(), u"Ontem"_s);
        // The guide has no has_archive flag; a past programme within the archive's days can be
        // replayed.
        QVERIFY(read.value->first().replayable);
        service.close();
    }

    void nothingWithoutAnArchive()
    {
        RecordingHttpServer server;
        CatalogService service;
        const auto read
            = awaitTask(archiveProgrammes(service, channel(xtreamAccount(server.url().toString()), {}),
                            QDateTime::currentDateTimeUtc()),
                30s);
        // No archive is a success with an empty list, not a failure, and it is settled before any
        // request is sent.
        QVERIFY(read.ok());
        QVERIFY(read.value->isEmpty());
        QCOMPARE(server.requestCount(), 0);
        service.close();
    }

    // The start of a timeshift address is written in the zone the account answer names.
    void openReplay_data()
    {
        QTest::addColumn<QJsonObject>("accountAnswer");
        QTest::addColumn<QByteArray>("zone"); // empty: the request fails
        QTest::newRow("Lisbon") << QJsonObject { { u"user_info"_s, QJsonObject {} },
            { u"server_info"_s, QJsonObject { { u"timezone"_s, u"Europe/Lisbon"_s } } } }
                                << QByteArray("Europe/Lisbon");
        // Nine hours ahead of UTC, so an evening start also moves to the next date: 20:00 on the
        // 15th becomes 05:00 on the 16th.
        QTest::newRow("far east") << QJsonObject {
            { u"server_info"_s, QJsonObject { { u"timezone"_s, u"Asia/Tokyo"_s } } }
        } << QByteArray("Asia/Tokyo");
        // In this row and the two after it the answer arrives but names no usable zone, and UTC is
        // taken. openReplayRefusals covers the case where no answer can be had.
        QTest::newRow("no zone named")
            << QJsonObject { { u"server_info"_s, QJsonObject {} } } << QByteArray("UTC");
        QTest::newRow("an unknown zone")
            << QJsonObject { { u"server_info"_s, QJsonObject { { u"timezone"_s, u"Lua/Mar"_s } } } }
            << QByteArray("UTC");
        QTest::newRow("zone of another type")
            << QJsonObject { { u"server_info"_s, QJsonObject { { u"timezone"_s, 3 } } } }
            << QByteArray("UTC");
    }
    void openReplay()
    {
        QFETCH(QJsonObject, accountAnswer);
        QFETCH(QByteArray, zone);
        RecordingHttpServer server;
        server.answer(u"/player_api.php"_s, Answer::json(accountAnswer));
        const CatalogItem item = channel(xtreamAccount(server.url().toString()), twoDays);
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        const GuideProgramme programme = GuideProgramme::make(
            u"Canal Um"_s, u"Telejornal"_s, QString(), QString(), start, start.addSecs(45 * 60));
        CatalogService service;
        // The leading :: is needed because this test function has the same name and would hide the
        // free function.
        const auto opened = awaitTask(::openReplay(service, item, programme), 30s);
        QVERIFY2(opened.ok(), qPrintable(opened.failure.value_or(QString())));
        // User, password, length in minutes, local start, stream. With Tokyo and a start at 20:00
        // UTC on 15 December 2026 the path is /timeshift/u/p/45/2026-12-16:05-00/77.ts.
        const QString expected = server.url().toString() + u"/timeshift/u/p/45/"_s
            + start.toTimeZone(QTimeZone(zone)).toString(u"yyyy-MM-dd:HH-mm"_s) + u"/77.ts"_s;
        QCOMPARE(opened.value->url(), expected);
        QCOMPARE(opened.value->kind(), u"replay"_s);
        QCOMPARE(opened.value->title(), u"Telejornal"_s);
        QCOMPARE(opened.value->category(), u"Canal Um"_s);
        // The zone comes from the plain account request, which has no action parameter, unlike the
        // data table request.
        QVERIFY(!server.requests().first().query.hasQueryItem(u"action"_s));
        service.close();
    }

    void openReplayRefusals()
    {
        RecordingHttpServer server;
        // An error for every request, which matters only for the last case; the ones before it
        // must not reach the server.
        server.setFallback(Answer::withStatus(503));
        const CatalogItem item = channel(xtreamAccount(server.url().toString()), twoDays);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto programme = [](const QDateTime &start, int minutes) {
            return GuideProgramme::make(
                u"Canal Um"_s, u"T"_s, QString(), QString(), start, start.addSecs(minutes * 60));
        };
        CatalogService service;
        const QString unavailable = QString::fromUtf8(replayUnavailableText);
        // Began ten minutes ago and lasts an hour, so 50 minutes are still to come.
        QCOMPARE(awaitTask(::openReplay(service, item, programme(now.addSecs(-600), 60)), 30s).failure,
            unavailable);
        // Ended long ago, but three days back is beyond the two-day archive.
        QCOMPARE(
            awaitTask(::openReplay(service, item, programme(now.addDays(-3), 60)), 30s).failure, unavailable);
        // An empty programme has no times to build an address from.
        QCOMPARE(awaitTask(::openReplay(service, item, GuideProgramme()), 30s).failure, unavailable);
        // The programme would qualify, but this channel has no archive.
        QCOMPARE(awaitTask(::openReplay(service, channel(xtreamAccount(server.url().toString()), {}),
                               programme(now.addDays(-1), 60)),
                     30s)
                     .failure,
            unavailable);
        // All four refusals were decided from the item and the programme alone.
        QCOMPARE(server.requestCount(), 0);
        // The server's zone cannot be learnt: the replay does not open at a guessed time.
        const auto failed = awaitTask(::openReplay(service, item, programme(now.addDays(-1), 60)), 30s);
        QVERIFY(!failed.ok());
        // The text must differ, so that a server in trouble is not reported as a programme that
        // cannot be replayed.
        QVERIFY(failed.failure != unavailable);
        service.close();
    }
};

QTEST_GUILESS_MAIN(TestArchiveProgrammes)
#include "tst_archiveprogrammes.moc"
