#include "net/HttpTransport.h"
#include "support/AwaitTask.h"
#include "support/RecordingHttpServer.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestCertificate.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(RedirectPolicy)

namespace {

HttpRequest get(const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

TaskOutcome<HttpResponse> fetch(HttpRequest request)
{
    HttpTransport transport;
    return awaitTask(transport.send(std::move(request)));
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort(); // closed again when `probe` goes
}

} // namespace

class TestHttpTransport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersEveryStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("403") << 403;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    void answersEveryStatus()
    {
        QFETCH(int, status);
        ScriptedHttpServer server;
        server.route("/x", ScriptedHttpServer::answer(status, "payload", { { "X-Extra", "yes" } }));
        const auto outcome = fetch(get(server.url(QStringLiteral("/x?q=1"))));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure.value_or(QString())));
        QCOMPARE(outcome.value->status, status);
        QCOMPARE(outcome.value->body, QByteArray("payload"));
        QCOMPARE(outcome.value->header("x-extra"), QByteArray("yes"));
        QCOMPARE(outcome.value->finalUrl, server.url(QStringLiteral("/x?q=1")));
    }

    void sendsMethodHeadersAndBodyAsGiven()
    {
        RecordingHttpServer server;
        server.answer(QStringLiteral("/api/thing"), RecordingHttpServer::Answer::json(QJsonObject { { QStringLiteral("ok"), true } }));
        HttpRequest request = get(server.url(QStringLiteral("/api/thing")));
        request.method = "POST";
        request.headers = { { "Content-Type", "application/json" }, { "X-Device-Secret", "s3cret" } };
        request.body = R"({"a":1})";
        const auto outcome = fetch(request);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->status, 200);
        QCOMPARE(server.requestCount(), 1);
        const auto recorded = server.requests().first();
        QCOMPARE(recorded.method, QByteArray("POST"));
        QCOMPARE(recorded.path, QStringLiteral("/api/thing"));
        QCOMPARE(recorded.body, QByteArray(R"({"a":1})"));
        QCOMPARE(recorded.header("content-type"), QByteArray("application/json"));
        QCOMPARE(recorded.header("X-Device-Secret"), QByteArray("s3cret"));
        // Bodies are never inflated behind the size limit's back.
        QCOMPARE(recorded.header("Accept-Encoding"), QByteArray("identity"));
    }

    void callerChosenEncodingIsDeliveredAsSent()
    {
        const QByteArray compressed = qCompress(QByteArray(1000, 'a')).mid(4);
        ScriptedHttpServer server;
        server.route("/g", ScriptedHttpServer::answer(200, compressed, { { "Content-Encoding", "deflate" } }));
        HttpRequest request = get(server.url(QStringLiteral("/g")));
        request.headers = { { "Accept-Encoding", "gzip, deflate" } };
        const auto outcome = fetch(request);
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->body, compressed);
        QCOMPARE(server.requests().first().header("Accept-Encoding"), QByteArray("gzip, deflate"));
    }

    void deadlineCoversTheWholeExchange_data()
    {
        QTest::addColumn<ScriptedHttpServer::Script>("script");
        // 40 bytes every 100 ms for four seconds: every byte is in time, the whole is not.
        QTest::newRow("trickle") << ScriptedHttpServer::trickle(QByteArray(1600, 'x'), 40, 100ms);
        QTest::newRow("silence") << ScriptedHttpServer::silence();
    }
    void deadlineCoversTheWholeExchange()
    {
        QFETCH(ScriptedHttpServer::Script, script);
        ScriptedHttpServer server;
        server.route("/slow", script);
        HttpRequest request = get(server.url(QStringLiteral("/slow")));
        request.deadline = 400ms;
        QElapsedTimer clock;
        clock.start();
        const auto outcome = fetch(request);
        QCOMPARE(outcome.failure, QStringLiteral("timed out"));
        QVERIFY2(clock.elapsed() >= 390 && clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    }

    void connectionDroppedMidBodyFails()
    {
        ScriptedHttpServer server;
        server.route("/cut", ScriptedHttpServer::dropMidBody(10000, 4000));
        const auto outcome = fetch(get(server.url(QStringLiteral("/cut"))));
        QVERIFY(outcome.failure);
        QVERIFY2(outcome.failure->startsWith(QLatin1String("socket error"))
                     || outcome.failure->startsWith(QLatin1String("network error")),
                 qPrintable(*outcome.failure));
    }

    // A body cut short of its announced length is a broken connection. Qt itself now and then
    // finishes such a reply without an error (about once in a hundred when the close follows the
    // data by a moment), so the cut is made many times over, and every time must fail.
    void bodyShorterThanItsLengthAlwaysFails()
    {
        ScriptedHttpServer server;
        ScriptedHttpServer::Script cut = ScriptedHttpServer::dropMidBody(200, 100);
        cut.closeDelay = 2ms;
        server.route("/cut", cut);
        for (int i = 0; i < 400; ++i) {
            HttpTransport transport;
            const auto outcome = awaitTask(transport.send(get(server.url(QStringLiteral("/cut")))));
            QCOMPARE(outcome.failure, QStringLiteral("socket error: connection closed by the server"));
        }
    }

    void bodyLimit_data()
    {
        QTest::addColumn<ScriptedHttpServer::Script>("script");
        QTest::addColumn<bool>("accepted");
        const qint64 limit = 5000;
        const QByteArray exact(limit, 'x');
        const QByteArray over(limit + 1, 'x');
        QTest::newRow("exactly at the limit") << ScriptedHttpServer::sized(limit) << true;
        QTest::newRow("one byte over") << ScriptedHttpServer::sized(limit + 1) << false;
        // Without a length the count of arrived bytes decides.
        QTest::newRow("unannounced, exactly at it")
            << ScriptedHttpServer::raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + exact) << true;
        QTest::newRow("unannounced, one over")
            << ScriptedHttpServer::raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + over) << false;
        QTest::newRow("chunked, one over")
            << ScriptedHttpServer::raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                                       + QByteArray::number(limit + 1, 16) + "\r\n" + over + "\r\n0\r\n\r\n")
            << false;
    }
    void bodyLimit()
    {
        QFETCH(ScriptedHttpServer::Script, script);
        QFETCH(bool, accepted);
        ScriptedHttpServer server;
        server.route("/body", script);
        HttpRequest request = get(server.url(QStringLiteral("/body")));
        request.maxBodyBytes = 5000;
        const auto outcome = fetch(request);
        if (accepted) {
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure.value_or(QString())));
            QCOMPARE(outcome.value->body.size(), 5000);
        } else {
            QCOMPARE(outcome.failure, QStringLiteral("body too large"));
        }
    }

    void oversizedDownloadStopsAtOnce()
    {
        // 100 bytes every 50 ms for two seconds, no length announced: the limit is passed after
        // about three pieces, and the transport must not wait for the rest.
        ScriptedHttpServer server;
        ScriptedHttpServer::Script script
            = ScriptedHttpServer::raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        script.body = QByteArray(4000, 'x');
        script.chunkBytes = 100;
        script.interval = 50ms;
        server.route("/big", script);
        HttpRequest request = get(server.url(QStringLiteral("/big")));
        request.maxBodyBytes = 250;
        QElapsedTimer clock;
        clock.start();
        const auto outcome = fetch(request);
        QCOMPARE(outcome.failure, QStringLiteral("body too large"));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }

    void failuresNameTheirCause_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("failure");
        QTest::newRow("refused") << QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()))
                                 << QStringLiteral("connection refused");
        QTest::newRow("unknown host") << QUrl(QStringLiteral("http://no-such-host.invalid/list.m3u"))
                                      << QStringLiteral("host lookup failed: no-such-host.invalid");
        QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/hostname"))
                              << QStringLiteral("invalid address: not an http or https address");
        QTest::newRow("data") << QUrl(QStringLiteral("data:text/plain,hello"))
                              << QStringLiteral("invalid address: not an http or https address");
        QTest::newRow("qrc") << QUrl(QStringLiteral("qrc:/qt/qml/Orvo/RootApp.qml"))
                             << QStringLiteral("invalid address: not an http or https address");
        QTest::newRow("ftp") << QUrl(QStringLiteral("ftp://127.0.0.1/x")) << QStringLiteral("invalid address: not an http or https address");
        QTest::newRow("no server") << QUrl(QStringLiteral("http:///list.m3u")) << QStringLiteral("invalid address: it names no server");
        QTest::newRow("relative") << QUrl(QStringLiteral("/only/a/path")) << QStringLiteral("invalid address: not an http or https address");
    }
    void failuresNameTheirCause()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, failure);
        const auto outcome = fetch(get(url));
        QCOMPARE(outcome.failure, failure);
    }

    void redirectLimit_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<int>("maxRedirects");
        QTest::addColumn<bool>("followed");
        QTest::newRow("five of five") << 5 << 5 << true;
        QTest::newRow("six of five") << 6 << 5 << false;
        QTest::newRow("one of zero") << 1 << 0 << false;
        QTest::newRow("two of two") << 2 << 2 << true;
    }
    void redirectLimit()
    {
        QFETCH(int, hops);
        QFETCH(int, maxRedirects);
        QFETCH(bool, followed);
        ScriptedHttpServer server;
        for (int i = 0; i < hops; ++i) {
            server.route("/hop" + QByteArray::number(i),
                         ScriptedHttpServer::redirect(server.url(QStringLiteral("/hop%1").arg(i + 1)), i % 2 ? 301 : 302));
        }
        server.route("/hop" + QByteArray::number(hops), ScriptedHttpServer::answer(200, "arrived"));
        HttpRequest request = get(server.url(QStringLiteral("/hop0")));
        request.maxRedirects = maxRedirects;
        const auto outcome = fetch(request);
        if (followed) {
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure.value_or(QString())));
            QCOMPARE(outcome.value->body, QByteArray("arrived"));
            QCOMPARE(outcome.value->finalUrl, server.url(QStringLiteral("/hop%1").arg(hops)));
        } else {
            QCOMPARE(outcome.failure, QStringLiteral("too many redirects"));
            QCOMPARE(server.requestCount(), maxRedirects + 1);
        }
    }

    void redirectToAnotherSchemeIsRefused()
    {
        ScriptedHttpServer server;
        server.route("/", ScriptedHttpServer::redirect(QUrl(QStringLiteral("file:///etc/hostname"))));
        const auto outcome = fetch(get(server.url()));
        QVERIFY(outcome.failure);
        QVERIFY2(*outcome.failure == QLatin1String("redirect not followed: invalid or foreign address")
                     || *outcome.failure == QLatin1String("invalid address: not an http or https address"),
                 qPrintable(*outcome.failure));
    }

    void redirectPolicies_data()
    {
        QTest::addColumn<RedirectPolicy>("policy");
        QTest::addColumn<bool>("crossOrigin");
        QTest::addColumn<bool>("followed");
        QTest::newRow("follow, other port") << RedirectPolicy::Follow << true << true;
        QTest::newRow("same origin only, other port") << RedirectPolicy::SameOriginOnly << true << false;
        QTest::newRow("same origin only, same origin") << RedirectPolicy::SameOriginOnly << false << true;
    }
    void redirectPolicies()
    {
        QFETCH(RedirectPolicy, policy);
        QFETCH(bool, crossOrigin);
        QFETCH(bool, followed);
        ScriptedHttpServer origin;
        ScriptedHttpServer elsewhere;
        elsewhere.route("/landing", ScriptedHttpServer::answer(200, "elsewhere"));
        origin.route("/landing", ScriptedHttpServer::answer(200, "home"));
        origin.route("/start", ScriptedHttpServer::redirect((crossOrigin ? elsewhere : origin).url(QStringLiteral("/landing"))));
        HttpRequest request = get(origin.url(QStringLiteral("/start")));
        request.headers = { { "Authorization", "Bearer secret-value" } };
        request.redirectPolicy = policy;
        const auto outcome = fetch(request);
        if (followed) {
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure.value_or(QString())));
            QCOMPARE(outcome.value->body, crossOrigin ? QByteArray("elsewhere") : QByteArray("home"));
        } else {
            QCOMPARE(outcome.failure, QStringLiteral("redirect not followed: invalid or foreign address"));
            QCOMPARE(elsewhere.requestCount(), 0);
        }
        for (const auto &seen : elsewhere.requests())
            QVERIFY(policy == RedirectPolicy::Follow || !seen.hasHeader("Authorization"));
    }

    void redirectMethods_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("303") << 303 << QByteArray("GET") << QByteArray();
        QTest::newRow("302") << 302 << QByteArray("GET") << QByteArray();
        QTest::newRow("307") << 307 << QByteArray("POST") << QByteArray("{\"x\":1}");
        QTest::newRow("308") << 308 << QByteArray("POST") << QByteArray("{\"x\":1}");
    }
    void redirectMethods()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        RecordingHttpServer server;
        // A relative Location is resolved against the address that gave it.
        server.answer(QStringLiteral("/form"), RecordingHttpServer::Answer::redirect(QUrl(QStringLiteral("done?a=1")), status));
        server.answer(QStringLiteral("/done"), RecordingHttpServer::Answer::text("ok"));
        HttpRequest request = get(server.url(QStringLiteral("/form")));
        request.method = "POST";
        request.headers = { { "Content-Type", "application/json" } };
        request.body = "{\"x\":1}";
        const auto outcome = fetch(request);
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure.value_or(QString())));
        QCOMPARE(outcome.value->finalUrl, server.url(QStringLiteral("/done?a=1")));
        QCOMPARE(server.requestCount(), 2);
        const auto second = server.requests().at(1);
        QCOMPARE(second.method, method);
        QCOMPARE(second.body, body);
        QCOMPARE(second.query.queryItemValue(QStringLiteral("a")), QStringLiteral("1"));
    }

    void recordingServerKeepsThePathAsSent()
    {
        RecordingHttpServer server;
        server.answer(QStringLiteral("/api/device/*"), RecordingHttpServer::Answer::text("ok"));
        const auto outcome = fetch(get(QUrl(server.url().toString() + QStringLiteral("/api/device/AA%3ABB%2F..%3Fx/config"))));
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->status, 200);
        QCOMPARE(server.requests().first().path, QStringLiteral("/api/device/AA%3ABB%2F..%3Fx/config"));
    }

    void tlsIsVerifiedAndNeverDowngradedWithASecret()
    {
        const TestCertificate certificate;
        if (!certificate.isValid())
            QSKIP("openssl could not make a certificate");
        RecordingHttpServer secure(certificate.certificate(), certificate.key());
        RecordingHttpServer plain;
        plain.answer(QStringLiteral("/landing"), RecordingHttpServer::Answer::text("plain"));
        secure.answer(QStringLiteral("/ok"), RecordingHttpServer::Answer::text("secure"));
        secure.answer(QStringLiteral("/down"), RecordingHttpServer::Answer::redirect(plain.url(QStringLiteral("/landing"))));

        // An unknown issuer is refused: verification is never switched off.
        const auto untrusted = fetch(get(secure.url(QStringLiteral("/ok"))));
        QCOMPARE(untrusted.failure, QStringLiteral("network error: TLS handshake failed"));
        QCOMPARE(secure.requestCount(), 0);

        certificate.trustForThisProcess();
        const auto trusted = fetch(get(secure.url(QStringLiteral("/ok"))));
        QVERIFY2(trusted.ok(), qPrintable(trusted.failure.value_or(QString())));
        QCOMPARE(trusted.value->body, QByteArray("secure"));

        HttpRequest withSecret = get(secure.url(QStringLiteral("/down")));
        withSecret.headers = { { "Authorization", "Bearer secret-value" } };
        withSecret.redirectPolicy = RedirectPolicy::SameOriginOnly;
        const auto refused = fetch(withSecret);
        QCOMPARE(refused.failure, QStringLiteral("redirect not followed: invalid or foreign address"));
        QCOMPARE(plain.requestCount(), 0);

        withSecret.redirectPolicy = RedirectPolicy::Follow;
        withSecret.headers.clear();
        const auto followed = fetch(withSecret);
        QVERIFY(followed.ok());
        QCOMPARE(followed.value->body, QByteArray("plain"));
    }

    void abortAllEndsEveryPendingSend()
    {
        ScriptedHttpServer server;
        server.route("/wait", ScriptedHttpServer::silence());
        HttpTransport transport;
        HttpRequest request = get(server.url(QStringLiteral("/wait")));
        QTimer::singleShot(100ms, &transport, [&transport] { transport.abortAll(); });
        const auto outcome = awaitTask(transport.send(request));
        QCOMPARE(outcome.failure, QStringLiteral("network error: request aborted"));
        // Still usable afterwards.
        server.route("/now", ScriptedHttpServer::answer(200, "fine"));
        const auto again = awaitTask(transport.send(get(server.url(QStringLiteral("/now")))));
        QVERIFY(again.ok());
    }

    void destroyingTheTransportEndsItsSends()
    {
        ScriptedHttpServer server;
        server.route("/wait", ScriptedHttpServer::silence());
        QPointer<HttpTransport> transport = new HttpTransport;
        QTimer::singleShot(100ms, transport.data(), [&transport] { delete transport.data(); });
        const auto outcome = awaitTask(transport->send(get(server.url(QStringLiteral("/wait")))));
        QVERIFY(transport.isNull());
        QCOMPARE(outcome.failure, QStringLiteral("network error: request aborted"));
    }

    void strictUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("abc") << true << QStringLiteral("abc");
        QTest::newRow("accents") << QByteArray("Informa\xc3\xa7\xc3\xa3o") << true << QStringLiteral("Informação");
        QTest::newRow("bom dropped") << QByteArray("\xef\xbb\xbfok") << true << QStringLiteral("ok");
        QTest::newRow("empty") << QByteArray() << true << QString();
        QTest::newRow("latin-1 byte") << QByteArray("caf\xe9") << false << QStringLiteral("café");
        QTest::newRow("truncated at end") << QByteArray("ab\xc3") << false << QStringLiteral("ab\u00c3");
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << false << QStringLiteral("\u00c0\u00af");
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false << QStringLiteral("\u00ed\u00a0\u0080");
    }
    void strictUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        const auto strict = decodeUtf8Strict(bytes);
        QCOMPARE(strict.has_value(), valid);
        if (valid)
            QCOMPARE(*strict, text);
        QCOMPARE(decodeUtf8OrLatin1(bytes), text);
    }
};

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_httptransport.moc"
