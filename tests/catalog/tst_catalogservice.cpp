/*
 * Drives the catalog code against HTTP servers on the loopback address and checks the values or
 * failure texts it returns, the status reports it emits and the requests that arrive. Tests that
 * need a provider start their servers, register answers by path, then take a CatalogService from
 * service(), which empties m_statuses and routes host reports into it. The catalog calls are
 * asynchronous, so awaitTask turns each into a finished outcome before anything is compared. Slots
 * ending in _data supply the rows for the slot of the same name. The expiry text tests call
 * parseExpiryText directly and use no server.
 */
#include "support/AwaitTask.h"
#include "support/RecordingHttpServer.h"
#include "catalog/CatalogService.h"
#include "catalog/FailureKind.h"
#include "catalog/XtreamCatalog.h"
#include "guide/ShortEpg.h"
#include "net/Failure.h"

#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using Answer = RecordingHttpServer::Answer;

namespace {

// One call of onHostStatus, kept so that a test can compare whole report sequences. The defaulted
// equality compares all three fields, so a right code with a wrong attempt number still fails.
struct Status
{
    QString code;
    QString origin;
    int attempt;
    bool operator==(const Status &other) const = default;
};

// Has no trailing slash: tests append paths to it, and it must equal the host text stored in an
// entry character for character.
QString originOf(const RecordingHttpServer &server)
{
    return u"http://127.0.0.1:"_s + QString::number(server.port());
}

// Builds a provider entry whose first address is in host and whose optional second address is in
// hosts, which is also the order in which they are tried. The space and the plus in the
// credentials are deliberate: they come out differently in a query (a+b, x%2By) and in a path
// (a%20b, x%2By), so a wrong encoding shows up. Without a second server the hosts key is absent,
// not empty.
PlaylistEntry account(const RecordingHttpServer &first, const RecordingHttpServer *second = nullptr)
{
    PlaylistEntry entry { { u"id"_s, u"p1"_s },     { u"type"_s, u"xtream"_s }, { u"host"_s, originOf(first) },
                          { u"username"_s, u"a b"_s }, { u"password"_s, u"x+y"_s } };
    if (second)
        entry.insert(u"hosts"_s, QJsonArray { originOf(*second) });
    return entry;
}

// Category 2 is the one whose streams are expected under radio instead of live.
const QByteArray liveCategories = "[{\"category_id\": \"1\", \"category_name\": \"Notícias\"}, {\"category_id\": \"2\", \"category_name\": \"Rádios\"}]";
// One stream for each case: 10 has a normal category, 11 sits in the radio category, and 12 names
// category 9, which liveCategories does not contain.
const QByteArray liveStreams = "[{\"stream_id\": 10, \"name\": \"A\", \"category_id\": \"1\"}, {\"stream_id\": 11, \"name\": \"R\", \"category_id\": \"2\"}, {\"stream_id\": 12, \"name\": \"B\", \"category_id\": \"9\"}]";

// Plays a provider whose answer depends on the action parameter alone, so live, film and series
// requests share the same two bodies.
void answerXtream(RecordingHttpServer &server, const QByteArray &categories, const QByteArray &streams)
{
    // Captures by value because the handler runs later, when the arguments, often temporaries made
    // from literals, are already gone.
    server.handle(u"/player_api.php"_s, [=](const RecordingHttpServer::Request &request) {
        const QString action = request.query.queryItemValue(u"action"_s);
        if (action.endsWith(u"_categories"_s))
            return Answer::text(categories, 200, "application/json");
        // get_series is the series list but lacks the _streams suffix, hence its own test.
        // get_series_info matches neither branch and gets 404, so a test that loads episodes must
        // install another handler.
        if (action.endsWith(u"_streams"_s) || action == u"get_series"_s)
            return Answer::text(streams, 200, "application/json");
        return Answer::withStatus(404);
    });
}

} // namespace

// Qt Test runs all slots on one object, so m_statuses carries over from one test to the next until
// service() clears it.
class TestCatalogService : public QObject
{
    Q_OBJECT
private:
    // Reports in order of arrival. Tests also clear it midway when only the reports of the next
    // call matter.
    QList<Status> m_statuses;
    // Gives a service with no history. The callback captures this and writes to a member of the
    // fixture, which outlives the services held as locals in the tests. A second call would also
    // drop the reports of an earlier service.
    std::unique_ptr<CatalogService> service()
    {
        m_statuses.clear();
        auto made = std::make_unique<CatalogService>();
        made->onHostStatus = [this](const QString &code, const QString &origin, int attempt) {
            m_statuses.append({ code, origin, attempt });
        };
        return made;
    }

private Q_SLOTS:
    void fetchTextSendsTheUserAgentAndDecodes()
    {
        // Declared before the service, so it is destroyed after it; the other tests keep the same
        // order.
        RecordingHttpServer server;
        server.answer(u"/utf8"_s, Answer::text("\xEF\xBB\xBFOl\xC3\xA1"));
        // Byte E1 would open a three-byte UTF-8 sequence, but a space follows, so the body is not
        // valid UTF-8. The expected text is what the bytes mean as Latin-1.
        server.answer(u"/latin1"_s, Answer::text("Ol\xE1 Informa\xE7\xE3o"));
        // Points at the first path, so getting its text back proves that the redirect was
        // followed.
        server.answer(u"/moved"_s, Answer::redirect(server.url(u"/utf8"_s)));
        auto catalog = service();
        const auto first = awaitTask(catalog->fetchText(server.url(u"/utf8"_s)));
        QVERIFY2(first.ok(), qPrintable(first.failure.value_or(QString())));
        // The byte-order mark survives decoding as U+FEFF. The test of marked JSON answers further
        // down depends on this.
        QCOMPARE(first.value.value_or(QString()), u"\ufeffOlá"_s);
        QCOMPARE(server.requests().first().header("User-Agent"), QByteArray("Mozilla/5.0 OrvoPlayer"));
        QCOMPARE(awaitTask(catalog->fetchText(server.url(u"/latin1"_s))).value.value_or(QString()), u"Olá Informação"_s);
        QCOMPARE(awaitTask(catalog->fetchText(server.url(u"/moved"_s))).value.value_or(QString()), u"\ufeffOlá"_s);
    }

    void fetchTextFailures()
    {
        RecordingHttpServer server;
        server.answer(u"/silent"_s, Answer::silence());
        auto catalog = service();
        // No answer is registered for this path, and the server then replies with 404, whose
        // number appears in the message.
        QCOMPARE(awaitTask(catalog->fetchText(server.url(u"/missing"_s))).failure,
                 u"O fornecedor não respondeu corretamente (404)."_s);
        // Shortened only now, so the 404 case above runs with the default deadline. The silent
        // path never answers, so this value is also how long the next call takes.
        catalog->setRequestDeadline(std::chrono::milliseconds(300));
        const auto timedOut = awaitTask(catalog->fetchText(server.url(u"/silent"_s)));
        QCOMPARE(classifyFailure(timedOut.failure.value()), u"timeout"_s);
        // Neither address needs a web server, and both must end as a failure instead of returning
        // content.
        QVERIFY(awaitTask(catalog->fetchText(QUrl(u"file:///etc/hostname"_s))).failure.has_value());
        QVERIFY(awaitTask(catalog->fetchText(QUrl(u"data:text/plain,hello"_s))).failure.has_value());
        catalog->close();
    }

    // The limit is 40 * 1024 * 1024 = 41943040 bytes and is inclusive: a body of that size is
    // returned whole, one byte more is refused with its own message.
    void theSizeLimitIsExact()
    {
        RecordingHttpServer server;
        server.answer(u"/exact"_s, Answer::text(QByteArray(41943040, 'x')));
        server.answer(u"/over"_s, Answer::text(QByteArray(41943041, 'x')));
        auto catalog = service();
        const auto exact = awaitTask(catalog->fetchText(server.url(u"/exact"_s)));
        QVERIFY2(exact.ok(), qPrintable(exact.failure.value_or(QString())));
        QCOMPARE(exact.value->size(), 41943040);
        QCOMPARE(awaitTask(catalog->fetchText(server.url(u"/over"_s))).failure, u"Lista demasiado grande."_s);
    }

    // A host that stays silent costs one attempt, then the next address is tried. The reports
    // number the attempts from 1 across the hosts of one request.
    void xtreamRequestFailsOverAndRemembersTheHost()
    {
        RecordingHttpServer dead, alive;
        dead.answer(u"/player_api.php"_s, Answer::silence());
        alive.answer(u"/player_api.php"_s, Answer::text("{\"info\": {}}", 200, "application/json"));
        auto catalog = service();
        // Attempt 1 has to run into this deadline before the second host gets its turn.
        catalog->setRequestDeadline(std::chrono::milliseconds(300));
        PlaylistEntry entry = account(dead, &alive);
        const auto outcome = awaitTask(catalog->xtreamRequest(entry, u"get_series_info"_s, { { u"series_id"_s, u"5"_s } }));
        QVERIFY(outcome.ok());
        QVERIFY(outcome.value->isObject());
        QCOMPARE(m_statuses, (QList<Status> { { u"timeout"_s, originOf(dead), 1 }, { u"catalog_ok"_s, originOf(alive), 2 } }));
        // xtreamRequest writes the answering host back into the entry it was given, so callers
        // that must keep their entry have to pass a copy.
        QCOMPARE(entry.value(u"host"_s), QJsonValue(originOf(alive)));
        const RecordingHttpServer::Request request = alive.requests().first();
        // Fixes the order as well as the encoding: credentials, then the action, then the extra
        // parameters.
        QCOMPARE(request.query.toString(QUrl::FullyEncoded),
                 u"username=a+b&password=x%2By&action=get_series_info&series_id=5"_s);
        QCOMPARE(request.header("User-Agent"), QByteArray("Mozilla/5.0 OrvoPlayer"));
        catalog->close();
    }

    // List actions need a JSON array and get_series_info needs an object. The rows swap these
    // shapes or send text that is no JSON at all, always with status 200, so only the body can
    // cause the failure.
    void answersOfTheWrongShapeFailTheAttempt_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("kind");
        QTest::newRow("html for streams") << "get_live_streams" << QByteArray("<html>oops</html>") << "invalid";
        QTest::newRow("object for streams") << "get_vod_streams" << QByteArray("{}") << "invalid";
        QTest::newRow("array for series info") << "get_series_info" << QByteArray("[]") << "invalid";
        QTest::newRow("object for get_series") << "get_series" << QByteArray("{}") << "invalid";
    }
    void answersOfTheWrongShapeFailTheAttempt()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, body);
        QFETCH(QString, kind);
        RecordingHttpServer first, second;
        first.answer(u"/player_api.php"_s, Answer::text(body, 200, "application/json"));
        // The second host fails too, for another reason, so the request runs out of addresses. The
        // caller sees the general message, while the separate causes remain visible in the
        // reports.
        second.answer(u"/player_api.php"_s, Answer::withStatus(403));
        auto catalog = service();
        PlaylistEntry entry = account(first, &second);
        const auto outcome = awaitTask(catalog->xtreamRequest(entry, action));
        QCOMPARE(outcome.failure, u"Nenhum endereço do grupo respondeu corretamente. Tenta novamente."_s);
        QCOMPARE(m_statuses, (QList<Status> { { kind, originOf(first), 1 }, { u"auth"_s, originOf(second), 2 } }));
        // The stored host changes only on success; after a total failure the next request starts
        // from the same address again.
        QCOMPARE(entry.value(u"host"_s), QJsonValue(originOf(first))); // unchanged
    }

    // One rule for every JSON answer of the provider: a leading byte-order mark stays in the
    // decoded text and makes it malformed, whichever reader reads that answer. Each row is read
    // once without the mark (it must work) and once with it.
    void aByteOrderMarkMakesAnyAnswerMalformed_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("live categories") << "live"
                                         << "get_live_categories" << liveCategories;
        QTest::newRow("live streams") << "live"
                                      << "get_live_streams" << liveStreams;
        QTest::newRow("film categories") << "vod"
                                         << "get_vod_categories" << QByteArray("[]");
        QTest::newRow("film streams") << "vod"
                                      << "get_vod_streams" << QByteArray("[{\"stream_id\": 1}]");
        QTest::newRow("series") << "series"
                                << "get_series" << QByteArray("[{\"series_id\": 7}]");
        QTest::newRow("episodes") << "episodes"
                                  << "get_series_info"
                                  << QByteArray("{\"episodes\": {\"1\": [{\"id\": 991}]}}");
        QTest::newRow("account information")
            << "expiry"
            << "" << QByteArray("{\"user_info\": {\"exp_date\": \"1767225600\"}}");
        QTest::newRow("short guide") << "guide"
                                     << "get_short_epg" << QByteArray("{\"epg_listings\": []}");
    }
    void aByteOrderMarkMakesAnyAnswerMalformed()
    {
        QFETCH(QString, request);
        QFETCH(QString, action);
        QFETCH(QByteArray, answer);
        // The unmarked pass proves that the row's answer is acceptable, so the failure in the
        // second pass can only come from the three added bytes.
        for (const bool marked : { false, true }) {
            RecordingHttpServer server;
            const QByteArray body = marked ? "\xEF\xBB\xBF" + answer : answer;
            // Only the action under test gets the row's body. The other requests of the same load
            // get good answers, so they cannot be the cause of a failure.
            server.handle(u"/player_api.php"_s, [=](const RecordingHttpServer::Request &asked) {
                const QString asking = asked.query.queryItemValue(u"action"_s);
                if (asking == action)
                    return Answer::text(body, 200, "application/json");
                if (asking.endsWith(u"_categories"_s))
                    return Answer::text(liveCategories, 200, "application/json");
                // Carries both ids, so the same element serves as a stream and as a series.
                return Answer::text("[{\"stream_id\": 1, \"series_id\": 7}]", 200, "application/json");
            });
            auto catalog = service();
            PlaylistEntry entry = account(server);
            entry.insert(u"_streamId"_s, u"7"_s);
            std::optional<QString> failure;
            // Episodes and the short guide are asked for through a catalog item, so a list is
            // loaded first. That load must succeed even in the marked pass, and its reports are
            // cleared so that only those of the request under test are checked.
            if (request == u"episodes"_s) {
                const auto series = awaitTask(catalog->loadCatalog(entry, u"series"_s));
                QVERIFY2(series.ok(), qPrintable(series.failure.value_or(QString())));
                m_statuses.clear();
                failure = awaitTask(catalog->loadEpisodes(series.value->first())).failure;
            } else if (request == u"expiry"_s) {
                failure = awaitTask(catalog->accountExpiry(entry)).failure;
            } else if (request == u"guide"_s) {
                const auto live = awaitTask(catalog->loadCatalog(entry, u"live"_s));
                QVERIFY2(live.ok(), qPrintable(live.failure.value_or(QString())));
                m_statuses.clear();
                failure = awaitTask(shortEpgLines(*catalog, live.value->first())).failure;
            } else {
                failure = awaitTask(catalog->loadCatalog(entry, request)).failure;
            }
            // Holds for both passes: no failure without the mark, a failure with it.
            QCOMPARE(failure.has_value(), marked);
            // The expiry request is judged by the class of its failure text, the other requests by
            // the host report.
            if (marked && request == u"expiry"_s)
                QCOMPARE(classifyFailure(*failure), u"invalid"_s);
            else if (marked)
                QVERIFY(m_statuses.contains(Status { u"invalid"_s, originOf(server), 1 }));
        }
    }

    // A streams answer that is JSON but no list ends the attempt as any answer of the wrong shape.
    void aStreamListThatIsNoListIsAWrongShape_data()
    {
        // Each body is valid JSON whose top level is not an array. The text row is a string that
        // merely contains brackets, so a reader looking for the characters [] would be misled.
        QTest::addColumn<QByteArray>("streams");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("null among blanks") << QByteArray(" \n null \n");
        QTest::newRow("true") << QByteArray("true");
        QTest::newRow("number") << QByteArray("0");
        QTest::newRow("text") << QByteArray("\"[]\"");
        QTest::newRow("object") << QByteArray("{\"user_info\": {\"auth\": 0}}");
    }
    void aStreamListThatIsNoListIsAWrongShape()
    {
        QFETCH(QByteArray, streams);
        RecordingHttpServer server;
        answerXtream(server, liveCategories, streams);
        auto catalog = service();
        // With one host the streams request has nowhere else to go, so its wrong shape fails the
        // whole load.
        QCOMPARE(awaitTask(catalog->loadCatalog(account(server), u"live"_s)).failure,
            u"Nenhum endereço do grupo respondeu corretamente. Tenta novamente."_s);
        // Categories and streams are separate requests, each counting its attempts from 1. The
        // categories request succeeds and the streams request does not, which makes two reports;
        // their order is left open.
        QVERIFY(m_statuses.contains(Status { u"invalid"_s, originOf(server), 1 }));
        QVERIFY(m_statuses.contains(Status { u"catalog_ok"_s, originOf(server), 1 }));
        QCOMPARE(m_statuses.size(), 2);
        // Reads the same bytes directly. The scanner must not throw a Failure here, because the
        // text is well-formed JSON and only its shape is wrong.
        try {
            scanStreamList(streams, ItemKind::Live);
        } catch (const Failure &failure) {
            QFAIL(qPrintable(u"read as no JSON: "_s + failure.text()));
        }
    }

    // With no address there is no attempt, so nothing is reported, yet the caller still gets the
    // usual failure text.
    void noHostsFailAtOnceWithoutReports()
    {
        auto catalog = service();
        PlaylistEntry entry { { u"type"_s, u"xtream"_s } };
        QCOMPARE(awaitTask(catalog->xtreamRequest(entry, u"get_live_streams"_s)).failure,
                 u"Nenhum endereço do grupo respondeu corretamente. Tenta novamente."_s);
        QVERIFY(m_statuses.isEmpty());
        // A number is no usable address. It is passed over without an attempt, so the entry counts
        // as having no hosts.
        entry.insert(u"hosts"_s, QJsonArray { 5 });
        QVERIFY(awaitTask(catalog->xtreamRequest(entry, u"get_live_streams"_s)).failure.has_value());
        QVERIFY(m_statuses.isEmpty());
    }

    // Stream 10 is live under its own category, 11 moves to radio because of category 2, and 12
    // stays live under the fallback category. That leaves two live items and one radio item.
    void xtreamCatalogSplitsRadioAndUsesTheAnsweringHost()
    {
        RecordingHttpServer dead, alive;
        dead.setFallback(Answer::withStatus(500));
        answerXtream(alive, liveCategories, liveStreams);
        auto catalog = service();
        const PlaylistEntry entry = account(dead, &alive);
        const auto live = awaitTask(catalog->loadCatalog(entry, u"live"_s));
        QVERIFY2(live.ok(), qPrintable(live.failure.value_or(QString())));
        QCOMPARE(live.value->size(), 2);
        // The address is built on the host that answered, not on the entry's first one. In a path
        // the space becomes %20, whereas the query uses a plus.
        QCOMPARE(live.value->at(0).url(), originOf(alive) + u"/live/a%20b/x%2By/10.ts"_s);
        QCOMPARE(live.value->at(0).category(), u"Notícias"_s);
        QCOMPARE(live.value->at(1).category(), u"Geral"_s);
        // The two received categories take 0 and 1, so the fallback for the unknown category 9
        // sorts after them.
        QCOMPARE(live.value->at(1).categoryIndex(), 2);
        QCOMPARE(m_statuses.size(), 4); // two requests, each failing on the first host
        QCOMPARE(entry.value(u"host"_s), QJsonValue(originOf(dead))); // the caller's entry is untouched
        const auto radio = awaitTask(catalog->loadCatalog(entry, u"radio"_s));
        QCOMPARE(radio.value->size(), 1);
        // Item ids join the playlist id, the kind and the stream id.
        QCOMPARE(radio.value->first().id(), u"p1:radio:11"_s);
    }

    // The streams answer is an empty but valid list, so the failure comes from the categories
    // alone. A load needs both requests and does not fall back to streams without categories.
    void aFailedCategoriesRequestFailsTheLoad()
    {
        RecordingHttpServer server;
        server.handle(u"/player_api.php"_s, [](const RecordingHttpServer::Request &request) {
            if (request.query.queryItemValue(u"action"_s) == u"get_vod_streams"_s)
                return Answer::text("[]", 200, "application/json");
            return Answer::withStatus(404);
        });
        auto catalog = service();
        QCOMPARE(awaitTask(catalog->loadCatalog(account(server), u"vod"_s)).failure,
                 u"Nenhum endereço do grupo respondeu corretamente. Tenta novamente."_s);
        // One report for each request, looked up by content because the test does not fix which
        // arrives first.
        QVERIFY(m_statuses.contains(Status { u"http"_s, originOf(server), 1 }));
        QVERIFY(m_statuses.contains(Status { u"catalog_ok"_s, originOf(server), 1 }));
    }

    // The first element is good, yet the 7 after it fails the load: a bad element is not skipped
    // and no partial list is returned.
    void aStreamElementThatIsNoObjectFailsTheLoad()
    {
        RecordingHttpServer server;
        answerXtream(server, "[]", "[{\"stream_id\": 1}, 7]");
        auto catalog = service();
        QVERIFY(awaitTask(catalog->loadCatalog(account(server), u"vod"_s)).failure.has_value());
    }

    // An M3U list is one download, so a load gives one report, numbered 1, with only the origin of
    // the list address.
    void m3uCatalogReportsOneAttempt()
    {
        RecordingHttpServer server;
        server.answer(u"/list.m3u"_s, Answer::text("#EXTM3U\n#EXTINF:-1,A\nlive/1.ts\n#EXTINF:-1,F\nhttp://s/f.mp4\n"));
        auto catalog = service();
        const PlaylistEntry entry { { u"type"_s, u"m3u"_s }, { u"url"_s, server.url(u"/list.m3u"_s).toString() } };
        const auto live = awaitTask(catalog->loadCatalog(entry, u"live"_s));
        QCOMPARE(live.value->size(), 1);
        // The relative line live/1.ts is resolved against the address of the list. The mp4 entry
        // is left out of live, hence the size of 1.
        QCOMPARE(live.value->first().url(), originOf(server) + u"/live/1.ts"_s);
        QCOMPARE(live.value->first().playlist(), std::optional<PlaylistEntry>(entry));
        QCOMPARE(m_statuses, (QList<Status> { { u"catalog_ok"_s, originOf(server), 1 } }));
        // A kind that does not occur in the list gives an empty result, not a failure.
        QCOMPARE(awaitTask(catalog->loadCatalog(entry, u"series"_s)).value->size(), 0);

        m_statuses.clear();
        const PlaylistEntry missing { { u"type"_s, u"m3u"_s }, { u"url"_s, server.url(u"/gone.m3u"_s).toString() } };
        // Here the message of the download itself reaches the caller, unlike the general group
        // message of an Xtream request.
        QCOMPARE(awaitTask(catalog->loadCatalog(missing, u"live"_s)).failure,
                 u"O fornecedor não respondeu corretamente (404)."_s);
        QCOMPARE(m_statuses, (QList<Status> { { u"http"_s, originOf(server), 1 } }));
    }

    // An address that is no web address is a bad address, and is reported so.
    void m3uAddressesThatCannotBeFetched_data()
    {
        QTest::addColumn<QJsonValue>("url");
        // Undefined stands for a missing key: the test then leaves url out of the entry instead of
        // inserting a value.
        QTest::newRow("no address") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("empty") << QJsonValue(u""_s);
        QTest::newRow("file") << QJsonValue(u"file:///etc/hostname"_s);
        QTest::newRow("ftp") << QJsonValue(u"ftp://127.0.0.1/list.m3u"_s);
        // The scheme is right but the host part is empty, so checking the scheme alone would not
        // catch it.
        QTest::newRow("no server") << QJsonValue(u"http:///list.m3u"_s);
    }
    // No download can start, but one report is still expected, and the report and the failure text
    // must agree on the same code.
    void m3uAddressesThatCannotBeFetched()
    {
        QFETCH(QJsonValue, url);
        auto catalog = service();
        PlaylistEntry entry { { u"type"_s, u"m3u"_s } };
        if (!url.isUndefined())
            entry.insert(u"url"_s, url);
        const auto outcome = awaitTask(catalog->loadCatalog(entry, u"live"_s));
        QVERIFY(outcome.failure.has_value());
        QCOMPARE(m_statuses.size(), 1);
        QCOMPARE(m_statuses.first().code, u"invalid"_s);
        QCOMPARE(classifyFailure(*outcome.failure), u"invalid"_s);
    }

    // Covers the three outcomes of the call: a date, success without a date, and failure. The
    // value is therefore an optional inside an optional, and the tests read the outer one before
    // the inner one.
    void accountExpiry()
    {
        RecordingHttpServer server;
        // These seven answers are used up in order, one for each call below. Adding or moving a
        // call shifts every later expectation.
        server.answerOnce(u"/player_api.php"_s, Answer::text("{\"user_info\": {\"exp_date\": \"1767225600\"}}"));
        // The doubled backslash leaves a JSON escape in the body, so the decoded string ends in a
        // real line break.
        server.answerOnce(u"/player_api.php"_s, Answer::text("{\"user_info\": {\"exp_date\": \"1767225600\\n\"}}"));
        server.answerOnce(u"/player_api.php"_s, Answer::text("{\"user_info\": {\"exp_date\": null}}"));
        server.answerOnce(u"/player_api.php"_s, Answer::text("{\"user_info\": {\"exp_date\": \"0\"}}"));
        server.answerOnce(u"/player_api.php"_s, Answer::text("{\"user_info\": {}}"));
        server.answerOnce(u"/player_api.php"_s, Answer::text("{\"user_info\": 5}"));
        server.answerOnce(u"/player_api.php"_s, Answer::text("[]"));
        auto catalog = service();
        PlaylistEntry entry = account(server);
        // 1767225600 seconds after the epoch is midnight UTC on 1 January 2026.
        QCOMPARE(awaitTask(catalog->accountExpiry(entry)).value->value(),
                 QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()));
        QCOMPARE(server.requests().first().query.toString(QUrl::FullyEncoded), u"username=a+b&password=x%2By"_s);
        // White space around the number is allowed, a final line break included.
        QCOMPARE(awaitTask(catalog->accountExpiry(entry)).value->value(),
                 QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()));
        // Takes the answers with null, "0" and no exp_date. All three succeed with an empty inner
        // value, meaning that no expiry is known.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!awaitTask(catalog->accountExpiry(entry)).value.value().has_value());
        // A user_info that is no object and a top level that is no object are failures, not a
        // missing date.
        QVERIFY(awaitTask(catalog->accountExpiry(entry)).failure.has_value());
        QVERIFY(awaitTask(catalog->accountExpiry(entry)).failure.has_value());

        // Resets the count so that the check below covers only the calls made after expires is
        // set.
        server.clearRequests();
        // A date written in the entry wins over the provider and is read as local midnight.
        entry.insert(u"expires"_s, u"2030-05-04"_s);
        QCOMPARE(awaitTask(catalog->accountExpiry(entry)).value->value(), QDateTime(QDate(2030, 5, 4), QTime(0, 0)));
        // Text that is no date gives success without a date. It does not fall back to asking the
        // server, as the request count of 0 confirms.
        entry.insert(u"expires"_s, u"soon"_s);
        QVERIFY(!awaitTask(catalog->accountExpiry(entry)).value.value().has_value());
        QCOMPARE(server.requestCount(), 0);
        // A value of the wrong type is a failure, unlike text that cannot be read.
        entry.insert(u"expires"_s, 5);
        QVERIFY(awaitTask(catalog->accountExpiry(entry)).failure.has_value());
        QVERIFY(!awaitTask(catalog->accountExpiry(PlaylistEntry { { u"type"_s, u"m3u"_s } })).value.value().has_value());
    }

    // An invalid QDateTime marks a text that must be rejected. Rows without a zone expect the
    // local time of the machine, so they hold wherever the test runs.
    void expiryTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("instant");
        QTest::newRow("date") << "2030-05-04" << QDateTime(QDate(2030, 5, 4), QTime(0, 0));
        QTest::newRow("space") << "2030-05-04 10:20:30" << QDateTime(QDate(2030, 5, 4), QTime(10, 20, 30));
        QTest::newRow("utc") << "2030-05-04T10:20:30.5Z" << QDateTime(QDate(2030, 5, 4), QTime(10, 20, 30, 500), QTimeZone::utc());
        // 10:20 at one hour ahead of UTC is 09:20 UTC.
        QTest::newRow("offset") << "2030-05-04T10:20+01:00" << QDateTime(QDate(2030, 5, 4), QTime(9, 20), QTimeZone::utc());
        QTest::newRow("bad day") << "2030-02-30" << QDateTime();
        QTest::newRow("words") << "amanhã" << QDateTime();
        // Trailing line breaks are rejected here, although the numeric exp_date of an account
        // answer accepts one.
        QTest::newRow("date and a line break") << "2030-05-04\n" << QDateTime();
        QTest::newRow("time and a line break") << "2030-05-04T10:20:30Z\n" << QDateTime();
    }
    void expiryTexts()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, instant);
        const std::optional<QDateTime> parsed = parseExpiryText(text);
        QCOMPARE(parsed.has_value(), instant.isValid());
        // Compares instants, so a result held in another zone or offset still matches.
        if (parsed)
            QCOMPARE(parsed->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
    }

    // A local time without a zone, read in an explicit zone: one the clocks skip is the first
    // instant after it, one they show twice is the first of the two.
    void expiryTextsInAZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("instant"); // UTC
        // At 01:00 UTC the clocks in Lisbon jump from 01:00 to 02:00. 01:30 never appears, so it
        // becomes the first instant after the gap, 01:00 UTC.
        QTest::newRow("Lisbon, skipped hour") << "Europe/Lisbon"
                                              << "2030-03-31 01:30"
                                              << "2030-03-31T01:00:00Z";
        QTest::newRow("Lisbon, start of the skipped hour") << "Europe/Lisbon"
                                                           << "2030-03-31T01:00:00"
                                                           << "2030-03-31T01:00:00Z";
        QTest::newRow("Lisbon, before the skipped hour") << "Europe/Lisbon"
                                                         << "2030-03-31 00:59"
                                                         << "2030-03-31T00:59:00Z";
        // 02:00 is a real local time and gives the same instant as the skipped times above it.
        QTest::newRow("Lisbon, after the skipped hour") << "Europe/Lisbon"
                                                        << "2030-03-31 02:00"
                                                        << "2030-03-31T01:00:00Z";
        // 01:30 occurs first in summer time, one hour ahead, which is 00:30 UTC; the second
        // occurrence would be 01:30 UTC.
        QTest::newRow("Lisbon, repeated hour") << "Europe/Lisbon"
                                               << "2030-10-27 01:30"
                                               << "2030-10-27T00:30:00Z";
        QTest::newRow("Lisbon, summer") << "Europe/Lisbon"
                                        << "2030-06-01 12:00"
                                        << "2030-06-01T11:00:00Z";
        // The gap opens at 02:00 local time, five hours behind UTC, so the result is 07:00 UTC.
        QTest::newRow("New York, skipped hour") << "America/New_York"
                                                << "2030-03-10 02:30"
                                                << "2030-03-10T07:00:00Z";
        // The first 01:30 still has the summer offset of minus four hours, which gives 05:30 UTC
        // and not 06:30.
        QTest::newRow("New York, repeated hour") << "America/New_York"
                                                 << "2030-11-03 01:30"
                                                 << "2030-11-03T05:30:00Z";
        // A date alone means midnight, and here midnight itself is skipped. The day begins at
        // 01:00 local time, which is 03:00 UTC.
        QTest::newRow("São Paulo, skipped midnight") << "America/Sao_Paulo"
                                                     << "2018-11-04"
                                                     << "2018-11-04T03:00:00Z";
        // The whole of 30 December was left out, so noon moves to the start of 31 December, 14
        // hours ahead of UTC: 10:00 UTC on the 30th.
        QTest::newRow("Apia, skipped day") << "Pacific/Apia"
                                           << "2011-12-30 12:00"
                                           << "2011-12-30T10:00:00Z";
        // The Z overrides the zone passed in; read as Lisbon time, the same text would give 01:00
        // UTC.
        QTest::newRow("written zone wins") << "Europe/Lisbon"
                                           << "2030-03-31 01:30Z"
                                           << "2030-03-31T01:30:00Z";
    }
    void expiryTextsInAZone()
    {
        QFETCH(QString, zone);
        QFETCH(QString, text);
        QFETCH(QString, instant);
        const QTimeZone timeZone(zone.toUtf8());
        // Needs the zone database of the system. Where a zone is missing the row stops here,
        // before the parser can be blamed.
        QVERIFY(timeZone.isValid());
        const std::optional<QDateTime> parsed = parseExpiryText(text, timeZone);
        QVERIFY(parsed.has_value());
        QVERIFY(parsed->isValid());
        QCOMPARE(parsed->toUTC(), QDateTime::fromString(instant, Qt::ISODate));
    }

    void episodesFollowTheHostThatAnswered()
    {
        RecordingHttpServer dead, alive;
        dead.setFallback(Answer::withStatus(502));
        answerXtream(alive, "[]", "[{\"series_id\": 7, \"name\": \"S\"}]");
        auto catalog = service();
        // The working host comes first, so the list loads at once. The item is copied out before
        // the temporary outcome is destroyed.
        const auto series = awaitTask(catalog->loadCatalog(account(alive, &dead), u"series"_s)).value->first();
        QCOMPARE(series.playlist()->value(u"host"_s), QJsonValue(originOf(alive)));

        // The series item now lists the dead host first; the episodes request moves past it.
        PlaylistEntry swapped = account(dead, &alive);
        swapped.insert(u"_streamId"_s, u"7"_s);
        swapped.insert(u"_generatedUrl"_s, true);
        // Rebuilds the item from its own fields with only the playlist exchanged, so the episodes
        // request starts at the dead host.
        CatalogItem::Fields fields = series.fields();
        fields.playlist = swapped;
        const CatalogItem item(fields);
        // Replaces the handler of answerXtream, which gives 404 for get_series_info. The 400 makes
        // the load fail unless the right series id is sent.
        alive.handle(u"/player_api.php"_s, [](const RecordingHttpServer::Request &request) {
            if (request.query.queryItemValue(u"series_id"_s) != u"7"_s)
                return Answer::withStatus(400);
            return Answer::text("{\"episodes\": {\"1\": [{\"id\": 991, \"container_extension\": \"mkv\", \"title\": \"Um\"}]}}");
        });
        m_statuses.clear();
        const auto episodes = awaitTask(catalog->loadEpisodes(item));
        QVERIFY2(episodes.ok(), qPrintable(episodes.failure.value_or(QString())));
        // Combines the answering host, the episode id and its container_extension, with the
        // credentials in path encoding.
        QCOMPARE(episodes.value->first().url(), originOf(alive) + u"/series/a%20b/x%2By/991.mkv"_s);
        QCOMPARE(m_statuses.size(), 2);
        // The item is const, yet its playlist now names the live host: loadEpisodes records the
        // host that answered where the item can see it. The second load therefore succeeds on
        // attempt 1 without touching the dead host.
        QCOMPARE(item.playlist()->value(u"host"_s), QJsonValue(originOf(alive)));
        m_statuses.clear();
        QVERIFY(awaitTask(catalog->loadEpisodes(item)).ok());
        QCOMPARE(m_statuses, (QList<Status> { { u"catalog_ok"_s, originOf(alive), 1 } }));
    }
};

// Supplies main with a core application and no GUI, so the tests run without a display. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestCatalogService)
#include "tst_catalogservice.moc"
