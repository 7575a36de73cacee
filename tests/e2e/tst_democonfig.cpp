// orvo-demo with a configuration of its own, and the configurations and options it refuses.
#include "support/DemoServerProcess.h"
#include "support/PlainHttp.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Answer = PlainHttpAnswer;

// The bearer header is added only when a secret is given, so the panel requests can carry one
// while the player API and film requests below go out without it. The JSON content type is sent
// either way.
Answer call(const QUrl &url, const QByteArray &method = "GET", const QByteArray &body = {}, const QByteArray &secret = {})
{
    QList<QPair<QByteArray, QByteArray>> headers { { "Content-Type", "application/json" } };
    if (!secret.isEmpty())
        headers.append({ "Authorization", "Bearer " + secret });
    return plainHttp(url, method, body, headers);
}

// The texts in braces are filled in by the server: the test expects {base} to become the running
// server's address and {username} to become "ana maria". The password holds a space, a plus, a
// slash and a non-ASCII letter, which query and path encoding write differently. The device key is
// in lower case while the test registers it in upper case.
const QByteArray customConfiguration = R"json({
  "account": { "username": "ana maria", "password": "p w+1/ç", "daysLeft": 0 },
  "playlists": [
    { "id": "only-m3u", "name": "Só M3U", "type": "m3u", "url": "{base}/demo.m3u" },
    { "id": "other", "name": "Outra", "type": "xtream", "host": "{base}", "username": "{username}", "password": "{password}" }
  ],
  "devices": {
    "cc:00:00:00:00:01": { "playlists": ["only-m3u"], "messages": ["hello"] },
    "*": { "playlists": ["other"] }
  },
  "messages": [ { "id": "hello", "title": "Olá", "body": "Mensagem de {base}", "persistent": true } ],
  "promotion": null,
  "update": null
})json";

} // namespace

class TestDemoConfiguration : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests for their configuration files and for the refused runs' data folder; it
    // goes away with the test object.
    QTemporaryDir m_folder;

    // Opening for writing empties an older file of the same name, so the rows of
    // refusedConfigurations can reuse bad.json. The file is closed when the function returns,
    // which puts its content on disk before the server is told to read it.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(m_folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

    // Registers first, because the configuration is then asked for with the secret bound here. A
    // refused registration returns an empty object, which makes the callers' size comparisons
    // fail.
    static QJsonObject registerAndConfigure(const QString &base, const QByteArray &mac, const QByteArray &secret)
    {
        const Answer registered = call(QUrl(base + QStringLiteral("/api/device/register")), "POST",
            "{\"mac\":\"" + mac + "\",\"secret\":\"" + secret + "\",\"platform\":\"Windows\",\"version\":\"1.0.19\"}", secret);
        if (registered.status != 200)
            return {};
        // Percent-encoding turns the colons into %3A, so CC:00 begins the path segment as CC%3A00.
        const QString path = QStringLiteral("/api/device/") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(mac)))
            + QStringLiteral("/config");
        return call(QUrl(base + path), "GET", {}, secret).object();
    }

private Q_SLOTS:
    void devicesGetWhatTheConfigurationAssigns()
    {
        DemoServerProcess demo;
        QVERIFY2(demo.start({ QStringLiteral("--config"), writeFile(QStringLiteral("custom.json"), customConfiguration) }),
            qPrintable(demo.output().join(QLatin1Char('\n'))));

        // Listed by identifier (in any letter case): its own playlist and message.
        const QJsonObject listed = registerAndConfigure(demo.base(), "CC:00:00:00:00:01", QByteArray(32, 'a'));
        const QJsonArray playlists = listed.value(QStringLiteral("playlists")).toArray();
        QCOMPARE(playlists.size(), 1);
        QCOMPARE(playlists[0].toObject().value(QStringLiteral("url")).toString(), demo.base() + QStringLiteral("/demo.m3u"));
        const QJsonObject message = listed.value(QStringLiteral("messages")).toArray().first().toObject();
        QCOMPARE(message.value(QStringLiteral("body")).toString(), QStringLiteral("Mensagem de ") + demo.base());
        QCOMPARE(message.value(QStringLiteral("persistent")), QJsonValue(true));
        // A missing key would be undefined, which isNull() does not accept, so these three keys
        // must be present with the value null.
        QVERIFY(listed.value(QStringLiteral("promotion")).isNull());
        QVERIFY(listed.value(QStringLiteral("update")).isNull());
        QVERIFY(listed.value(QStringLiteral("vpn")).isNull());

        // Anyone else: the "*" assignment, without messages.
        const QJsonObject other = registerAndConfigure(demo.base(), "CC:00:00:00:00:02", QByteArray(32, 'b'));
        // This device is not listed, and the "*" entry names no messages, so the message count
        // below must be 0.
        const QJsonArray otherPlaylists = other.value(QStringLiteral("playlists")).toArray();
        QCOMPARE(otherPlaylists.size(), 1);
        const QJsonObject account = otherPlaylists[0].toObject();
        QCOMPARE(account.value(QStringLiteral("username")).toString(), QStringLiteral("ana maria"));
        QCOMPARE(other.value(QStringLiteral("messages")).toArray().size(), 0);

        // The account's credentials work form-encoded in the query and percent-encoded in paths.
        const QString user = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("ana maria")));
        // Gives p%20w%2B1%2F%C3%A7. The slash has to be encoded, or it would split the password
        // into two path segments.
        const QString password = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("p w+1/ç")));
        // The form encoding of the same password: the space becomes a plus, the real plus %2B, the
        // slash %2F and the ç its two UTF-8 bytes.
        const QString formPassword = QStringLiteral("p+w%2B1%2F%C3%A7");
        const Answer info = call(QUrl(demo.base() + QStringLiteral("/player_api.php?username=ana+maria&password=") + formPassword));
        QCOMPARE(info.status, 200);
        // The date comes as text. A missing or unreadable one becomes 0, which is far from the
        // present and fails the next check.
        const qint64 end = info.object().value(QStringLiteral("user_info")).toObject().value(QStringLiteral("exp_date")).toString().toLongLong();
        QVERIFY(qAbs(end - QDateTime::currentSecsSinceEpoch()) < 600); // "daysLeft": 0
        // One arg call puts in both values without searching the inserted text for markers, so the
        // %20 in ana%20maria stays as it is. HEAD is enough, as only the status matters.
        QCOMPARE(call(QUrl(demo.base() + QStringLiteral("/movie/%1/%2/201.mp4").arg(user, password)), "HEAD").status, 200);
        // Decodes to "p w 1", a different password from the configured one.
        QCOMPARE(call(QUrl(demo.base() + QStringLiteral("/player_api.php?username=ana+maria&password=p+w+1"))).status, 401);
    }

    // Each row pairs a configuration with a fragment that the error text must contain, so that a
    // refusal for some other reason fails the row.
    void refusedConfigurations_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << QByteArray("{ playlists: ") << "not JSON";
        QTest::newRow("a list") << QByteArray("[]") << "must be a JSON object";
        QTest::newRow("no playlists") << QByteArray("{}") << "\"playlists\"";
        QTest::newRow("playlist without id") << QByteArray("{\"playlists\":[{\"name\":\"x\"}]}") << "\"id\"";
        QTest::newRow("message without id") << QByteArray("{\"playlists\":[],\"messages\":[{}]}") << "message";
        QTest::newRow("device not an object") << QByteArray("{\"playlists\":[],\"devices\":{\"*\":3}}") << "device \"*\"";
        QTest::newRow("promotion as text") << QByteArray("{\"playlists\":[],\"promotion\":\"x\"}") << "\"promotion\"";
        QTest::newRow("empty password") << QByteArray("{\"playlists\":[],\"account\":{\"password\":\"\"}}") << "\"account\"";
    }

    // Runs the server directly, since here it has to end by itself. If it accepted the file and
    // kept serving, waitForFinished would give up after 30 seconds and fail the row.
    void refusedConfigurations()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QProcess demo;
        demo.start(DemoServerProcess::binary(),
            { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), m_folder.filePath(QStringLiteral("data")),
                QStringLiteral("--cache"), DemoServerProcess::cacheFolder(), QStringLiteral("--config"),
                writeFile(QStringLiteral("bad.json"), content) });
        QVERIFY(demo.waitForFinished(30000));
        QCOMPARE(demo.exitCode(), 1);
        const QString error = QString::fromUtf8(demo.readAllStandardError());
        // Both the fixed prefix and the row's fragment are required; the whole error text is shown
        // when either is missing.
        QVERIFY2(error.startsWith(QStringLiteral("orvo-demo: configuration: ")) && error.contains(message), qPrintable(error));
    }

    void refusedOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("port not a number") << QStringList { QStringLiteral("--port"), QStringLiteral("http") };
        // The highest TCP port is 65535.
        QTest::newRow("port too large") << QStringList { QStringLiteral("--port"), QStringLiteral("70000") };
        QTest::newRow("missing configuration file") << QStringList { QStringLiteral("--config"), QStringLiteral("/nonexistent/demo.json") };
    }

    void refusedOptions()
    {
        QFETCH(QStringList, arguments);
        QProcess demo;
        demo.start(DemoServerProcess::binary(), arguments);
        QVERIFY(demo.waitForFinished(30000));
        QCOMPARE(demo.exitCode(), 1);
        QVERIFY(demo.readAllStandardError().startsWith("orvo-demo: "));
    }

    // The printed text must be JSON alone: anything else parses to an empty object, and the
    // playlist count would be 0 instead of 2.
    void builtInConfigurationIsPrinted()
    {
        QProcess demo;
        demo.start(DemoServerProcess::binary(), { QStringLiteral("--print-config") });
        QVERIFY(demo.waitForFinished(30000));
        QCOMPARE(demo.exitCode(), 0);
        const QJsonObject config = QJsonDocument::fromJson(demo.readAllStandardOutput()).object();
        QCOMPARE(config.value(QStringLiteral("playlists")).toArray().size(), 2);
        QVERIFY(config.value(QStringLiteral("devices")).toObject().contains(QStringLiteral("*")));
    }
};

QTEST_GUILESS_MAIN(TestDemoConfiguration)
#include "tst_democonfig.moc"
