/*
 * Checks the "start – stop · title" lines that a channel shows for its programmes, from reading
 * one answer up to whole requests against local HTTP servers. The first tests call the formatting
 * functions directly; the later ones start a task on a CatalogService, wait for it with awaitTask,
 * look at its value or failure and close the service as the last step. The item's kind and the
 * playlist's type decide the source: a live xtream channel asks the provider's short guide, a live
 * m3u channel reads an XMLTV guide, and the other kinds tried here get an empty list without any
 * request. The time zone belongs to the whole process, so it is set anew before each test.
 */
#include "catalog/CatalogService.h"
#include "guide/ClockText.h"
#include "guide/NowNext.h"
#include "guide/ShortEpg.h"

#include "support/AwaitTask.h"
#include "support/RecordingHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <ctime>

using namespace std::chrono_literals;
using Answer = RecordingHttpServer::Answer;

namespace {

// 2024-06-01 09:00 and 10:00 UTC.
constexpr qint64 nine = 1717232400;
constexpr qint64 ten = 1717236000;

// Encodes the UTF-8 bytes, so that accented titles come back whole after decoding.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Changing the variable alone isn't enough: tzset() makes the C library read it again. The change
// stays in force for the process until the next call.
void setZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

// The defaults give a "Canal Um" item without a guide id, which has to be matched by its title.
// Pass epgChannelId to have it matched by id instead.
CatalogItem item(const QString &kind, const QJsonObject &playlist, const QString &title = u"Canal Um"_qs,
                 const QString &epgChannelId = QString())
{
    CatalogItem::Fields fields;
    fields.id = u"p1:"_qs + kind + u":7"_qs;
    fields.title = title;
    fields.url = u"http://s/1.ts"_qs;
    fields.category = u"Geral"_qs;
    fields.kind = kind;
    fields.playlist = playlist;
    fields.epgChannelId = epgChannelId;
    return CatalogItem(fields);
}

// No offset follows the 14 digits. The test that uses this runs with the zone set to UTC, so
// reading them as UTC or as local time gives the same instant.
QByteArray stamp(const QDateTime &instant)
{
    return instant.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
}

} // namespace

// There are no members: each test builds the servers and the service it needs, so request counts
// start at zero and can be compared exactly.
class TestNowNext : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and each data row, which undoes the zone left behind by a test that
    // switched to Asia/Kolkata.
    void init() { setZone("UTC"); }
    void cleanupTestCase() { setZone("UTC"); }

    void clockTextIsLocalTime()
    {
        QCOMPARE(clockText(QDateTime::fromSecsSinceEpoch(nine, Qt::UTC)), u"09:00"_qs);
        // Seconds are cut, not rounded: 07:05:59 stays 07:05. The hour keeps its leading zero.
        QCOMPARE(clockText(QDateTime(QDate(2024, 6, 1), QTime(7, 5, 59), Qt::UTC)), u"07:05"_qs);
        QCOMPARE(clockText(QDateTime(QDate(2024, 6, 1), QTime(21, 30), Qt::UTC)), u"21:30"_qs);
        setZone("Asia/Kolkata");
        QCOMPARE(clockText(QDateTime::fromSecsSinceEpoch(nine, Qt::UTC)), u"14:30"_qs);
        QCOMPARE(clockText(QDateTime(QDate(2024, 6, 1), QTime(20, 0), Qt::UTC)), u"01:30"_qs);
    }

    void shortGuideLines_data()
    {
        // Each row holds one listing and the line expected from it. A start or stop that can't be
        // read leaves its place empty while the separators stay, hence expected texts such as " –
        // · B".
        QTest::addColumn<QJsonObject>("listing");
        QTest::addColumn<QString>("line");

        QTest::newRow("timestamps and Base64 title")
            << QJsonObject { { u"start_timestamp"_qs, nine }, { u"stop_timestamp"_qs, ten }, { u"title"_qs, base64(u"Notícias da manhã"_qs) } }
            << u"09:00 – 10:00 · Notícias da manhã"_qs;
        // Numbers sent as text count too, with or without spaces around them.
        QTest::newRow("timestamps as text")
            << QJsonObject { { u"start_timestamp"_qs, QString::number(nine) }, { u"stop_timestamp"_qs, u" %1 "_qs.arg(ten) }, { u"title"_qs, base64(u"A"_qs) } }
            << u"09:00 – 10:00 · A"_qs;
        // The 18:00 in "start" is ignored because the timestamp can be read.
        QTest::newRow("timestamp wins over date")
            << QJsonObject { { u"start_timestamp"_qs, nine }, { u"start"_qs, u"2024-06-01 18:00:00"_qs }, { u"stop_timestamp"_qs, ten }, { u"title"_qs, base64(u"A"_qs) } }
            << u"09:00 – 10:00 · A"_qs;
        // Neither "x" nor 1.5 is a whole number, so both ends fall back to the dates. 10:30 at
        // +02:00 is 08:30 UTC, which puts the stop before the start: the line is still written, as
        // the two ends aren't compared.
        QTest::newRow("dates when timestamps are not numbers")
            << QJsonObject { { u"start_timestamp"_qs, u"x"_qs }, { u"start"_qs, u"2024-06-01 09:00:00"_qs },
                             { u"stop_timestamp"_qs, 1.5 }, { u"end"_qs, u"2024-06-01T10:30:00+02:00"_qs }, { u"title"_qs, base64(u"B"_qs) } }
            << u"09:00 – 08:30 · B"_qs;
        // White space around a number is allowed; a date is read only as a whole text.
        QTest::newRow("timestamps with line breaks")
            << QJsonObject { { u"start_timestamp"_qs, QString(QString::number(nine) + u"\n"_qs) },
                   { u"stop_timestamp"_qs, u"\n%1\n"_qs.arg(ten) }, { u"title"_qs, base64(u"A"_qs) } }
            << u"09:00 – 10:00 · A"_qs;
        // The trailing line break spoils both dates, though the same break around a number in the
        // row above does no harm.
        QTest::newRow("dates with a line break")
            << QJsonObject { { u"start"_qs, u"2024-06-01 09:00:00\n"_qs },
                   { u"end"_qs, u"2024-06-01T10:30:00Z\n"_qs }, { u"title"_qs, base64(u"B"_qs) } }
            << u" –  · B"_qs;
        // A date without a time counts as midnight, so the stop reads 00:00.
        QTest::newRow("Z date is UTC clock time")
            << QJsonObject { { u"start"_qs, u"2024-06-01T23:45:00Z"_qs }, { u"end"_qs, u"2024-06-02"_qs }, { u"title"_qs, base64(u"C"_qs) } }
            << u"23:45 – 00:00 · C"_qs;
        // The two ends are read independently: a start that is no date doesn't cost the line its
        // stop time.
        QTest::newRow("no usable start")
            << QJsonObject { { u"start"_qs, u"amanhã"_qs }, { u"stop_timestamp"_qs, ten }, { u"title"_qs, base64(u"D"_qs) } }
            << u" – 10:00 · D"_qs;
        QTest::newRow("nothing usable at all") << QJsonObject { { u"title"_qs, base64(u"E"_qs) } } << u" –  · E"_qs;
        // A title that can't be decoded is shown as it came instead of being dropped.
        QTest::newRow("title that is not Base64") << QJsonObject { { u"start_timestamp"_qs, nine }, { u"title"_qs, u"Jornal da Noite"_qs } } << u"09:00 –  · Jornal da Noite"_qs;
        // Decoding isn't enough by itself: the bytes must also be valid UTF-8, otherwise the
        // original text is kept.
        QTest::newRow("Base64 of bytes that are not UTF-8") << QJsonObject { { u"title"_qs, u"/w=="_qs } } << u" –  · /w=="_qs;
        // The length must be a multiple of four. These three characters lack their padding, so
        // they are taken as a plain title.
        QTest::newRow("Base64 without padding") << QJsonObject { { u"title"_qs, u"QUI"_qs } } << u" –  · QUI"_qs;
        QTest::newRow("non-ASCII title as it came") << QJsonObject { { u"title"_qs, u"Ação"_qs } } << u" –  · Ação"_qs;
        // A listing without a title shows the word "null", not an empty text, and it still gets
        // its line.
        QTest::newRow("missing title") << QJsonObject {} << u" –  · null"_qs;
    }
    void shortGuideLines()
    {
        QFETCH(QJsonObject, listing);
        QFETCH(QString, line);
        QCOMPARE(shortEpgLinesFromAnswer(QJsonObject { { u"epg_listings"_qs, QJsonArray { listing } } }), QStringList { line });
    }

    void shortGuideDatesIgnoreTheDeviceZone()
    {
        // With the zone five and a half hours ahead, dates given as text still print their UTC
        // clock time, 09:00 and 10:00. The unreadable stop_timestamp makes the stop come from
        // "end".
        setZone("Asia/Kolkata");
        const QJsonObject listing { { u"start"_qs, u"2024-06-01 09:00:00"_qs }, { u"end"_qs, u"2024-06-01T10:00:00Z"_qs },
                                    { u"stop_timestamp"_qs, u"no"_qs }, { u"title"_qs, base64(u"A"_qs) } };
        QCOMPARE(shortEpgLinesFromAnswer(QJsonObject { { u"epg_listings"_qs, QJsonArray { listing } } }),
                 QStringList { u"09:00 – 10:00 · A"_qs });
        // A timestamp, unlike a date text, is turned into local time: the same 09:00 UTC prints as
        // 14:30.
        const QJsonObject stamped { { u"start_timestamp"_qs, nine }, { u"title"_qs, base64(u"A"_qs) } };
        QCOMPARE(shortEpgLinesFromAnswer(QJsonObject { { u"epg_listings"_qs, QJsonArray { stamped } } }),
                 QStringList { u"14:30 –  · A"_qs });
    }

    void answersWithoutListings_data()
    {
        // The column is a QJsonValue because an answer may also be an array at the top level, not
        // only an object.
        QTest::addColumn<QJsonValue>("answer");
        QTest::newRow("no member") << QJsonValue(QJsonObject { { u"x"_qs, 1 } });
        QTest::newRow("not an array") << QJsonValue(QJsonObject { { u"epg_listings"_qs, QJsonObject {} } });
        QTest::newRow("array answer") << QJsonValue(QJsonArray { 1 });
        QTest::newRow("empty array") << QJsonValue(QJsonObject { { u"epg_listings"_qs, QJsonArray {} } });
    }
    void answersWithoutListings()
    {
        QFETCH(QJsonValue, answer);
        // An answer without usable listings is no failure; it gives an empty list.
        QCOMPARE(shortEpgLinesFromAnswer(answer), QStringList());
    }

    void channelLinesFromTheGuide()
    {
        const QDateTime at = QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC);
        // The names differ in case and spacing and the ids in case, to tell the two ways of
        // matching apart. D ends at 09:01, so it is already over at the later moment used in the
        // last comparison.
        const GuideProgrammeList guide {
            GuideProgramme::make(u"canal um"_qs, u"A"_qs, {}, u"outro"_qs, at, at.addSecs(3600)),
            GuideProgramme::make(u"CanalUm"_qs, u"B"_qs, {}, u"canal-um"_qs, at, at.addSecs(1800)),
            GuideProgramme::make(u"CANAL UM"_qs, u"C"_qs, {}, u"canal-um"_qs, at.addSecs(3600), at.addSecs(7200)),
            GuideProgramme::make(u"Canal Um"_qs, u"D"_qs, {}, u"Canal-Um"_qs, at, at.addSecs(60)),
        };
        const QJsonObject m3u { { u"type"_qs, u"m3u"_qs } };
        // With a guide id only the id counts, and it must match exactly: A has the right name but
        // another id, and D's "Canal-Um" differs in case, so B and C remain.
        QCOMPARE(channelGuideLines(guide, item(u"live"_qs, m3u, u"Canal Um"_qs, u"canal-um"_qs)),
                 (QStringList { u"09:00 – 09:30 · B"_qs, u"10:00 – 11:00 · C"_qs }));
        // Without an id the name decides. Case is ignored but spaces count, so "CanalUm" (B) drops
        // out. The order is that of the guide: D, at 09:00, stays behind C, at 10:00.
        QCOMPARE(channelGuideLines(guide, item(u"live"_qs, m3u, u"Canal Um"_qs)),
                 (QStringList { u"09:00 – 10:00 · A"_qs, u"10:00 – 11:00 · C"_qs, u"09:00 – 09:01 · D"_qs }));
        // From a guide read with past days, the 24-hour lines: a programme ending at the moment stays.
        QCOMPARE(channelGuideLines(guide, item(u"live"_qs, m3u, u"Canal Um"_qs), at.addSecs(3600)),
            (QStringList { u"09:00 – 10:00 · A"_qs, u"10:00 – 11:00 · C"_qs }));
    }

    void xtreamChannelAsksTheShortGuide()
    {
        // This server is the playlist's main host and answers each request with 500, which forces
        // the request on to the address in "hosts".
        RecordingHttpServer dead;
        dead.setFallback(Answer::withStatus(500));
        RecordingHttpServer server;
        const QJsonObject answer { { u"epg_listings"_qs,
                                     QJsonArray { QJsonObject { { u"start_timestamp"_qs, nine }, { u"stop_timestamp"_qs, ten },
                                                                { u"title"_qs, base64(u"Telejornal"_qs) } } } } };
        server.answer(u"/player_api.php"_qs, Answer::json(answer));
        const QJsonObject playlist { { u"id"_qs, u"p1"_qs }, { u"type"_qs, u"xtream"_qs }, { u"host"_qs, dead.url().toString() },
                                     { u"hosts"_qs, QJsonArray { server.url().toString() } }, { u"username"_qs, u"u"_qs },
                                     { u"password"_qs, u"p"_qs }, { u"_streamId"_qs, u"77"_qs }, { u"_generatedUrl"_qs, true } };
        // Kept in a variable because the request changes the host in the item's playlist, and the
        // second request below must start from that changed item.
        const CatalogItem channel = item(u"live"_qs, playlist);
        CatalogService service;
        const auto lines = awaitTask(nowNextLines(service, channel), 30s);
        QVERIFY2(lines.ok(), qPrintable(lines.failure.value_or(QString())));
        QCOMPARE(*lines.value, QStringList { u"09:00 – 10:00 · Telejornal"_qs });
        // One request is enough for the host that works. Its stream_id comes from the playlist's
        // "_streamId".
        QCOMPARE(server.requestCount(), 1);
        const QUrlQuery query = server.requests().first().query;
        QCOMPARE(query.queryItemValue(u"action"_qs), u"get_short_epg"_qs);
        QCOMPARE(query.queryItemValue(u"stream_id"_qs), u"77"_qs);
        QCOMPARE(query.queryItemValue(u"limit"_qs), u"12"_qs);
        // The host that answered is the item's first choice from now on.
        QCOMPARE(channel.playlist()->value(u"host"_qs).toString(), server.url().toString());
        // Emptying the log first makes the count cover the second request alone; zero then proves
        // that the failing host is no longer tried first.
        dead.clearRequests();
        QVERIFY(awaitTask(shortEpgLines(service, channel), 30s).ok());
        QCOMPARE(dead.requestCount(), 0);
        service.close();
    }

    void xtreamFailureIsTheRequestsFailure()
    {
        RecordingHttpServer dead;
        dead.setFallback(Answer::withStatus(404));
        // There is a single address and no "hosts", so nothing is left to try after the 404.
        const QJsonObject playlist { { u"type"_qs, u"xtream"_qs }, { u"host"_qs, dead.url().toString() }, { u"_streamId"_qs, u"1"_qs } };
        CatalogService service;
        const auto lines = awaitTask(nowNextLines(service, item(u"live"_qs, playlist)), 30s);
        // The request's own message must arrive unchanged as the task's failure, not turn into an
        // empty list.
        QCOMPARE(lines.failure, std::optional<QString>(u"Nenhum endereço do grupo respondeu corretamente. Tenta novamente."_qs));
        service.close();
    }

    void m3uChannelReadsTheXmltvGuide()
    {
        RecordingHttpServer server;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The file lists "Depois" before "Agora", yet "Agora" is expected first, so the lines
        // follow the start time and not the file's order. "Outro" belongs to another channel and
        // must not appear.
        const QByteArray guide = "<tv><channel id=\"canal-um\"><display-name>Canal Um</display-name></channel>"
                                 "<programme start=\"" + stamp(now.addSecs(3600)) + "\" stop=\"" + stamp(now.addSecs(7200))
            + "\" channel=\"canal-um\"><title>Depois</title></programme>"
              "<programme start=\"" + stamp(now.addSecs(-600)) + "\" stop=\"" + stamp(now.addSecs(3600))
            + "\" channel=\"canal-um\"><title>Agora</title></programme>"
              "<programme start=\"" + stamp(now.addSecs(-600)) + "\" stop=\"" + stamp(now.addSecs(3600))
            + "\" channel=\"outro\"><title>Outro</title></programme></tv>";
        server.answer(u"/guide.xml"_qs, Answer::text(guide));
        const QJsonObject playlist { { u"type"_qs, u"m3u"_qs }, { u"epgUrl"_qs, server.url(u"/guide.xml"_qs).toString() } };
        CatalogService service;
        const auto lines = awaitTask(nowNextLines(service, item(u"live"_qs, playlist, u"Canal Um"_qs, u"canal-um"_qs)), 30s);
        QVERIFY2(lines.ok(), qPrintable(lines.failure.value_or(QString())));
        // Built from the same "now" as the guide and cut to whole seconds, as the stamps are, so
        // both give the same minute.
        const QString start = clockText(QDateTime::fromSecsSinceEpoch(now.addSecs(-600).toSecsSinceEpoch(), Qt::UTC));
        QCOMPARE(lines.value->size(), 2);
        QVERIFY(lines.value->at(0).startsWith(start) && lines.value->at(0).endsWith(u" · Agora"_qs));
        QVERIFY(lines.value->at(1).endsWith(u" · Depois"_qs));
        // Through the service as well, and without an address: the guide's failure.
        QCOMPARE(awaitTask(service.nowNextLines(item(u"live"_qs, { { u"type"_qs, u"m3u"_qs }, { u"epgUrl"_qs, server.url(u"/guide.xml"_qs).toString() } },
                                                    u"Canal Um"_qs, u"canal-um"_qs)), 30s).value->size(), 2);
        // This list has nothing but its header line and names no guide, and the item has no epgUrl
        // either, so no address can be found and the task fails.
        server.answer(u"/list.m3u"_qs, Answer::text("#EXTM3U\n"));
        QCOMPARE(awaitTask(service.nowNextLines(item(u"live"_qs, { { u"type"_qs, u"m3u"_qs }, { u"url"_qs, server.url(u"/list.m3u"_qs).toString() } })), 30s).failure,
                 std::optional<QString>(u"Esta lista não disponibiliza informação de EPG."_qs));
        service.close();
    }

    void otherItemsGetNoLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        // None of these kinds is "live". Both playlist types appear, so the kind alone must be
        // enough to rule an item out.
        QTest::newRow("film") << u"vod"_qs << u"xtream"_qs;
        QTest::newRow("series") << u"series"_qs << u"xtream"_qs;
        QTest::newRow("radio") << u"radio"_qs << u"xtream"_qs;
        QTest::newRow("m3u film") << u"vod"_qs << u"m3u"_qs;
    }
    void otherItemsGetNoLines()
    {
        QFETCH(QString, kind);
        QFETCH(QString, type);
        RecordingHttpServer server;
        // Holds both a host and a guide address on the server, so a request to either source would
        // show up in the count at the end.
        const QJsonObject playlist { { u"type"_qs, type }, { u"host"_qs, server.url().toString() },
                                     { u"epgUrl"_qs, server.url(u"/g.xml"_qs).toString() } };
        CatalogService service;
        const auto lines = awaitTask(nowNextLines(service, item(kind, playlist)), 30s);
        QVERIFY(lines.ok());
        QCOMPARE(*lines.value, QStringList());
        QCOMPARE(awaitTask(shortEpgLines(service, item(kind, playlist)), 30s).value, std::optional<QStringList>(QStringList()));
        // An item built with no fields at all must also give an empty list, not a failure.
        QCOMPARE(awaitTask(nowNextLines(service, CatalogItem()), 30s).value, std::optional<QStringList>(QStringList()));
        QCOMPARE(server.requestCount(), 0);
        service.close();
    }
};

// Runs with a core application only: the network tasks need an event loop, but no test here needs
// a display.
QTEST_GUILESS_MAIN(TestNowNext)
#include "tst_nownext.moc"
