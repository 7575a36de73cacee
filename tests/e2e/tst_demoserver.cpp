/*
 * Drives one real demo server process over HTTP and checks its device panel, its Xtream account,
 * its playlist and guides, and the media behind them. initTestCase starts the server and registers
 * macA with secretA, which later tests rely on; tests that rebind secrets, read messages or ask
 * for payment use identifiers of their own. Answers that end are fetched with call, to which panel
 * and registerDevice add the device's secret, while endless streams are read by openStream and
 * malformed or pipelined requests are written to a raw socket. Qt Test runs the slots in the order
 * they are declared, so the test that restarts the shared server has to stay last.
 */
#include "net/HttpTransport.h"
#include "support/AwaitTask.h"
#include "support/DemoServerProcess.h"
#include "support/PlainHttp.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <zlib.h>

using Headers = QList<QPair<QByteArray, QByteArray>>;

namespace {

using Answer = PlainHttpAnswer;

Answer call(const QUrl &url, const QByteArray &method = "GET", const QByteArray &body = {}, const Headers &headers = {})
{
    return plainHttp(url, method, body, headers);
}

// The first bytes of an endless body: status, head and up to `wanted` bytes of the body.
struct StreamStart
{
    // Stays 0 when no connection was made or no complete head arrived, so a comparison with a real
    // HTTP status fails.
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// Reads a stream that has no end, where waiting for the complete answer would not finish. The
// connection is dropped when the socket goes out of scope on return.
StreamStart openStream(const QUrl &url, const Headers &headers, qsizetype wanted)
{
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    StreamStart start;
    if (!socket.waitForConnected(5000))
        return start;
    // Without scheme and authority only the path and query are left, which is what the request
    // line takes.
    QByteArray request = "GET " + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + " HTTP/1.1\r\nHost: "
        + url.host().toLatin1() + "\r\n";
    for (const auto &[name, value] : headers)
        request += name + ": " + value + "\r\n";
    socket.write(request + "\r\n");
    QByteArray received;
    // Bounds the whole read. When it runs out, the function returns what has arrived, so the body
    // can be shorter than wanted and callers that need the full amount compare its size.
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        // The result is not needed: after a timeout the loop looks at the received bytes and the
        // deadline again.
        socket.waitForReadyRead(100);
        received += socket.readAll();
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0)
            continue;
        // A refusal has a length; a stream has none and goes on.
        const QRegularExpression length(QStringLiteral("\r\ncontent-length: *(\\d+)"), QRegularExpression::CaseInsensitiveOption);
        const auto declared = length.match(QString::fromLatin1(received.left(end)));
        // With 1880 bytes wanted and a refusal that declares 20, the read stops after 20 instead
        // of waiting for bytes that will not come. Without a declared length the full amount is
        // expected.
        const qsizetype expected = declared.hasMatch() ? qMin(wanted, declared.captured(1).toLongLong()) : wanted;
        // The 4 stands for the blank line that ends the head. A connection closed by the server
        // ends the read as well.
        if (received.size() - end - 4 >= expected || socket.state() != QAbstractSocket::ConnectedState)
            break;
    }
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return start;
    start.head = received.left(end);
    // The second word of a status line such as "HTTP/1.1 200 OK". A line without one gives 0.
    start.status = start.head.split(' ').value(1).toInt();
    // The last read can bring more than was asked for; the surplus is cut off here.
    start.body = received.mid(end + 4, wanted);
    return start;
}

// Unpacks a complete gzip stream in memory, and returns an empty array when the data is not gzip,
// is damaged or stops early. Callers therefore need only check for emptiness.
QByteArray gunzip(const QByteArray &data)
{
    // The zeroed structure leaves the allocator pointers null, which makes zlib use its own.
    z_stream stream {};
    // 15 selects the largest window, and adding 16 makes zlib expect a gzip header and trailer
    // instead of its own format.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return {};
    QByteArray out;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    int result = Z_OK;
    // Z_OK means there is more to do. Input that is cut short ends the loop too, because inflate
    // reports an error once it can make no progress.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_out is the room left over: with 60000 left of 65536, this pass produced 5536
        // bytes.
        out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    // Only Z_STREAM_END shows that the gzip trailer was reached and its checksum matched.
    return result == Z_STREAM_END ? out : QByteArray();
}

// Looks for the sync byte 0x47 at the start of each 188-byte packet. At least three packets are
// required, so that a chance match at the start is not enough; a partial packet at the end is
// ignored, so 600 bytes are judged by their first three packets.
bool isTransportStream(const QByteArray &bytes)
{
    if (bytes.size() < 188 * 3)
        return false;
    for (int packet = 0; packet < bytes.size() / 188; ++packet) {
        if (bytes[packet * 188] != 0x47)
            return false;
    }
    return true;
}

// Reads times such as "20250101120000 +0000": the first 14 characters are the time, and the zone
// begins at index 15. Any other zone gives an invalid time, which the caller rejects.
QDateTime xmltvTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text.left(14), QStringLiteral("yyyyMMddHHmmss"));
    // Labels the parsed clock time as UTC without shifting it. Otherwise it would count as local
    // time and be wrong on machines in other zones.
    time.setTimeSpec(Qt::UTC);
    return text.mid(15) == QLatin1String("+0000") ? time : QDateTime();
}

// Registered in initTestCase and expected to stay bound to secretA through the last test.
const QString macA = QStringLiteral("0A:1B:2C:3D:4E:5F");
// The last test searches the stored file and the printed lines for this text, so it must be
// something that would not turn up there by chance.
const QString secretA = QStringLiteral("5ec7e75ec7e75ec7e75ec7e75ec7e7aa");

} // namespace

class TestDemoServer : public QObject
{
    Q_OBJECT

private:
    // One process serves all the tests, so what a test registers is still there for the ones after
    // it.
    DemoServerProcess m_demo;

    // An empty path gives the base address itself, from which the raw socket tests take the port.
    QUrl url(const QString &pathAndQuery) const { return QUrl(m_demo.base() + pathAndQuery); }
    // Without an action the server answers with the account information. The extra text is
    // appended as it stands, so it has to begin with an ampersand.
    QUrl playerApi(const QString &action, const QString &extra = {}) const
    {
        QString query = QStringLiteral("/player_api.php?username=demo&password=orvo-demo");
        if (!action.isEmpty())
            query += QStringLiteral("&action=") + action;
        return url(query + extra);
    }
    QUrl stream(const QString &kind, const QString &file) const
    {
        return url(QStringLiteral("/%1/demo/orvo-demo/%2").arg(kind, file));
    }
    // Encodes the colons of the identifier as %3A; the rest is appended unchanged and must already
    // be fit for a path.
    static QString devicePath(const QString &mac, const QString &rest)
    {
        return QStringLiteral("/api/device/") + QString::fromLatin1(QUrl::toPercentEncoding(mac)) + rest;
    }
    // The body pointer chooses the method: null sends a GET, and a pointer to an empty object
    // still sends a POST, with {} as its body. A null secret leaves out the Authorization header,
    // whereas an empty but non-null one would send a bearer header with nothing in it.
    Answer panel(const QString &path, const QString &secret, const QJsonObject *body = nullptr) const
    {
        Headers headers { { "Content-Type", "application/json" } };
        if (!secret.isNull())
            headers.append({ "Authorization", "Bearer " + secret.toUtf8() });
        if (!body)
            return call(url(path), "GET", {}, headers);
        return call(url(path), "POST", QJsonDocument(*body).toJson(QJsonDocument::Compact), headers);
    }
    // The secret goes into both the body and the bearer header. The two must agree, as a
    // registration whose header names another secret is answered with 401.
    Answer registerDevice(const QString &mac, const QString &secret, const QString &recoveryKey = {}) const
    {
        QJsonObject body { { QStringLiteral("mac"), mac }, { QStringLiteral("secret"), secret } };
        if (!recoveryKey.isEmpty())
            body.insert(QStringLiteral("recoveryKey"), recoveryKey);
        body.insert(QStringLiteral("platform"), QStringLiteral("Windows"));
        body.insert(QStringLiteral("version"), QStringLiteral("1.0.19"));
        return panel(QStringLiteral("/api/device/register"), secret, &body);
    }

private Q_SLOTS:
    // Qt Test runs none of the other tests when this one fails, so they can take a running server
    // and a registered macA for granted.
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.output().join(QLatin1Char('\n'))));
        // If the two were equal, firstHostIsDown would be asking a host that answers.
        QVERIFY(m_demo.deadHost() != m_demo.base());
        QCOMPARE(registerDevice(macA, secretA).status, 200);
    }

    // Panel

    void registrationBindsTheSecret()
    {
        const QString mac = QStringLiteral("AA:00:00:00:00:01");
        const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef");
        Answer first = registerDevice(mac, secret);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.object().value(QStringLiteral("mac")).toString(), mac);
        QCOMPARE(registerDevice(mac, secret).status, 200); // the same device again

        // Registering a known identifier with another secret gives 403, while using a wrong secret
        // on the device's own addresses gives 401, as the last line of this test shows.
        const Answer other = registerDevice(mac, QStringLiteral("ffffffffffffffffffffffffffffffff"));
        QCOMPARE(other.status, 403);
        QVERIFY(!other.object().value(QStringLiteral("error")).toString().isEmpty());
        // The refused attempt must not have replaced the first secret.
        QCOMPARE(panel(devicePath(mac, QStringLiteral("/config")), secret).status, 200);
        QCOMPARE(panel(devicePath(mac, QStringLiteral("/config")), QStringLiteral("ffffffffffffffffffffffffffffffff")).status, 401);
    }

    // The rows aim at AA:00:00:00:00:02, an identifier that no test registers, so that the test
    // can check afterwards that it is still unknown.
    void registrationRefusesMalformedBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("bearer");
        QTest::addColumn<int>("status");
        const QByteArray secret = "0123456789abcdef0123456789abcdef";
        QTest::newRow("not JSON") << QByteArray("mac=AA") << secret << 400;
        QTest::newRow("lower-case mac") << QByteArray("{\"mac\":\"aa:00:00:00:00:02\",\"secret\":\"" + secret + "\"}")
                                        << secret << 400;
        // The bearer is the same short text, so the 400 comes from the secret's form and not from
        // a mismatch.
        QTest::newRow("short secret") << QByteArray("{\"mac\":\"AA:00:00:00:00:02\",\"secret\":\"abc\"}") << QByteArray("abc")
                                      << 400;
        QTest::newRow("bad recovery key")
            << QByteArray("{\"mac\":\"AA:00:00:00:00:02\",\"secret\":\"" + secret + "\",\"recoveryKey\":\"XYZ\"}") << secret << 400;
        // The doubled backslash puts a JSON escape into the body, and the decoded identifier ends
        // in a real line break. A pattern check whose $ also matches before a final line break
        // would let it through.
        QTest::newRow("mac and a line break") << QByteArray("{\"mac\":\"AA:00:00:00:00:02\\n\",\"secret\":\"" + secret + "\"}")
                                              << secret << 400;
        QTest::newRow("recovery key and a line break")
            << QByteArray("{\"mac\":\"AA:00:00:00:00:02\",\"secret\":\"" + secret + "\",\"recoveryKey\":\"" + QByteArray(64, '7')
                          + "\\n\"}")
            << secret << 400;
        // Body and header are each well formed but disagree, hence 401 instead of 400.
        QTest::newRow("header names another secret")
            << QByteArray("{\"mac\":\"AA:00:00:00:00:02\",\"secret\":\"" + secret + "\"}")
            << QByteArray("ffffffffffffffffffffffffffffffff") << 401;
    }

    void registrationRefusesMalformedBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, bearer);
        QFETCH(int, status);
        const Answer answer = call(url(QStringLiteral("/api/device/register")), "POST", body,
            { { "Content-Type", "application/json" }, { "Authorization", "Bearer " + bearer } });
        QVERIFY2(answer.failure.isEmpty(), qPrintable(answer.failure));
        QCOMPARE(answer.status, status);
        QVERIFY(answer.object().value(QStringLiteral("error")).isString());
        // Nothing was registered: the device is unknown afterwards.
        QCOMPARE(panel(devicePath(QStringLiteral("AA:00:00:00:00:02"), QStringLiteral("/config")), QString::fromLatin1(bearer)).status, 401);
    }

    // Plays a reinstallation: the second registration brings a new identifier and a new secret but
    // the old recovery key. The server answers with the old identifier, ...03 and not ...04, and
    // binds the new secret to it, so the old secret stops working.
    void recoveryKeyGivesBackTheIdentifier()
    {
        const QString recovery(64, QLatin1Char('7'));
        const QString oldMac = QStringLiteral("AA:00:00:00:00:03");
        const QString newMac = QStringLiteral("AA:00:00:00:00:04");
        const QString oldSecret(32, QLatin1Char('1'));
        const QString newSecret(32, QLatin1Char('2'));
        QCOMPARE(registerDevice(oldMac, oldSecret, recovery).status, 200);
        const Answer reinstalled = registerDevice(newMac, newSecret, recovery);
        QCOMPARE(reinstalled.status, 200);
        QCOMPARE(reinstalled.object().value(QStringLiteral("mac")).toString(), oldMac);
        QCOMPARE(panel(devicePath(oldMac, QStringLiteral("/config")), newSecret).status, 200);
        QCOMPARE(panel(devicePath(oldMac, QStringLiteral("/config")), oldSecret).status, 401);
    }

    void requestsNeedTheRegisteredSecret_data()
    {
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<int>("status");
        QTest::newRow("registered secret") << macA << secretA << 200;
        // The null string makes panel send no header at all, which differs from sending a wrong
        // secret.
        QTest::newRow("no Authorization header") << macA << QString() << 401;
        QTest::newRow("another secret") << macA << QString(32, QLatin1Char('e')) << 401;
        QTest::newRow("unknown device") << QStringLiteral("AA:00:00:00:00:99") << secretA << 401;
        // Identifiers in the path must match exactly. This is stricter than the device list of a
        // configuration file, which matches in any letter case.
        QTest::newRow("identifier in lower case") << macA.toLower() << secretA << 401;
    }

    void requestsNeedTheRegisteredSecret()
    {
        QFETCH(QString, mac);
        QFETCH(QString, secret);
        QFETCH(int, status);
        const Answer answer = panel(devicePath(mac, QStringLiteral("/config")), secret);
        QCOMPARE(answer.status, status);
        // A refusal has to carry a readable error text as well as the status.
        if (status != 200)
            QVERIFY(!answer.object().value(QStringLiteral("error")).toString().isEmpty());
        // The same rule is checked on a second address and with POST, so that reading the
        // configuration and reporting activity are protected alike.
        const QJsonObject activity { { QStringLiteral("session"), QStringLiteral("s") }, { QStringLiteral("state"), QStringLiteral("idle") } };
        QCOMPARE(panel(devicePath(mac, QStringLiteral("/activity")), secret, &activity).status, status);
    }

    void configurationAssignsTheDemoPlaylists()
    {
        const Answer answer = panel(devicePath(macA, QStringLiteral("/config")), secretA);
        QCOMPARE(answer.status, 200);
        const QJsonObject config = answer.object();
        const QJsonArray playlists = config.value(QStringLiteral("playlists")).toArray();
        QCOMPARE(playlists.size(), 2);

        const QJsonObject xtream = playlists[0].toObject();
        QCOMPARE(xtream.value(QStringLiteral("type")).toString(), QStringLiteral("xtream"));
        // The playlist's main host is the one that is down, and the working address stands only in
        // the list of further hosts. A player has to move on to that list to reach the account.
        QCOMPARE(xtream.value(QStringLiteral("host")).toString(), m_demo.deadHost());
        QCOMPARE(xtream.value(QStringLiteral("hosts")).toArray(), QJsonArray { m_demo.base() });
        QCOMPARE(xtream.value(QStringLiteral("username")).toString(), m_demo.username());
        QCOMPARE(xtream.value(QStringLiteral("password")).toString(), m_demo.password());
        QVERIFY(!xtream.value(QStringLiteral("id")).toString().isEmpty());
        QVERIFY(!xtream.contains(QStringLiteral("expires"))); // the end date comes from the provider

        const QJsonObject m3u = playlists[1].toObject();
        QCOMPARE(m3u.value(QStringLiteral("type")).toString(), QStringLiteral("m3u"));
        QCOMPARE(m3u.value(QStringLiteral("url")).toString(), m_demo.base() + QStringLiteral("/demo.m3u"));

        const QJsonArray messages = config.value(QStringLiteral("messages")).toArray();
        QVERIFY(!messages.isEmpty());
        QVERIFY(messages[0].toObject().value(QStringLiteral("id")).isString());
        QVERIFY(config.value(QStringLiteral("promotion")).isObject());
        QCOMPARE(config.value(QStringLiteral("promotion")).toObject().value(QStringLiteral("enabled")), QJsonValue(true));
        const QJsonObject update = config.value(QStringLiteral("update")).toObject();
        // isDouble() is how Qt tells a JSON number from text, so a version code in quotes would
        // fail.
        QVERIFY(update.value(QStringLiteral("windowsVersionCode")).isDouble());
        // 64 hexadecimal digits are the 32 bytes of a SHA-256 digest.
        QVERIFY(QRegularExpression(QStringLiteral("^[a-fA-F0-9]{64}$")).match(update.value(QStringLiteral("windowsSha256")).toString()).hasMatch());
        QVERIFY(config.value(QStringLiteral("vpn")).isObject());

        // The promotion picture is served relative to the panel.
        const QString image = config.value(QStringLiteral("promotion")).toObject().value(QStringLiteral("imageUrl")).toString();
        // Resolving against the base turns a relative picture address into a full one.
        const Answer picture = call(QUrl(m_demo.base()).resolved(QUrl(image)));
        QCOMPARE(picture.status, 200);
        QVERIFY(picture.body.startsWith("\x89PNG"));
    }

    void activityIsPrintedAsOneLine()
    {
        // The number of lines printed so far is taken before the report is sent, so that the wait
        // below concerns the lines this report brings.
        const qsizetype mark = m_demo.output().size();
        const QJsonObject report {
            { QStringLiteral("session"), QStringLiteral("0123456789abcdef0123456789abcdef") },
            { QStringLiteral("state"), QStringLiteral("playing") },
            { QStringLiteral("playback"), QStringLiteral("fedcba9876543210fedcba9876543210") },
            { QStringLiteral("title"), QStringLiteral("Orvo Notícias") },
            { QStringLiteral("kind"), QStringLiteral("live") },
            { QStringLiteral("diagnostic"),
                QJsonObject { { QStringLiteral("code"), QStringLiteral("catalog_ok") }, { QStringLiteral("host"), m_demo.base() },
                    { QStringLiteral("stage"), QStringLiteral("catalog") }, { QStringLiteral("attempt"), 2 },
                    { QStringLiteral("playlist"), QStringLiteral("demo-xtream") } } },
        };
        QCOMPARE(panel(devicePath(macA, QStringLiteral("/activity")), secretA, &report).status, 200);
        // The line is printed by another process and may come after the HTTP answer, hence a wait
        // of up to five seconds instead of a direct look at the output.
        const QString line = m_demo.waitForLine(QRegularExpression(QStringLiteral("activity ") + QRegularExpression::escape(macA)), 5000, mark);
        QVERIFY2(line.contains(QStringLiteral("playing · live “Orvo Notícias”")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("diagnostic catalog_ok (catalog) host ") + m_demo.base()
                     + QStringLiteral(" attempt 2 playlist demo-xtream")),
            qPrintable(line));

        const QJsonObject status = call(url(QStringLiteral("/demo/status"))).object();
        // Without this flag the test would pass when macA is missing from the list, because the
        // comparison inside the loop would not run.
        bool seen = false;
        for (const QJsonValue &device : status.value(QStringLiteral("devices")).toArray()) {
            if (device.toObject().value(QStringLiteral("mac")).toString() == macA) {
                seen = true;
                QCOMPARE(device.toObject().value(QStringLiteral("lastActivity")).toObject().value(QStringLiteral("state")).toString(),
                    QStringLiteral("playing"));
            }
        }
        QVERIFY(seen);
    }

    // Follows one message from unread to read. The device is registered just for this test, so
    // that macA's message stays unread and can serve as the comparison at the end.
    void messagesAreMarkedRead()
    {
        const QString mac = QStringLiteral("AA:00:00:00:00:05");
        const QString secret(40, QLatin1Char('5'));
        QCOMPARE(registerDevice(mac, secret).status, 200);
        const QJsonObject before = panel(devicePath(mac, QStringLiteral("/config")), secret).object();
        const QJsonObject message = before.value(QStringLiteral("messages")).toArray().first().toObject();
        // isNull() is false for a missing key, so an unread message must carry read_at with the
        // value null.
        QVERIFY(message.value(QStringLiteral("read_at")).isNull());
        const QString id = message.value(QStringLiteral("id")).toString();

        // Its only purpose is to make panel send a POST; the address already says which message
        // was read.
        const QJsonObject empty;
        QCOMPARE(panel(devicePath(mac, QStringLiteral("/messages/") + id + QStringLiteral("/read")), secret, &empty).status, 200);
        const QJsonObject after = panel(devicePath(mac, QStringLiteral("/config")), secret).object();
        QVERIFY(after.value(QStringLiteral("messages")).toArray().first().toObject().value(QStringLiteral("read_at")).isString());
        // An unknown message id is an error, not a silent success.
        QCOMPARE(panel(devicePath(mac, QStringLiteral("/messages/nope/read")), secret, &empty).status, 404);
        // Another device still has the message unread.
        const QJsonObject other = panel(devicePath(macA, QStringLiteral("/config")), secretA).object();
        QVERIFY(other.value(QStringLiteral("messages")).toArray().first().toObject().value(QStringLiteral("read_at")).isNull());
    }

    // Sends two requests with a look at the configuration in between. The first is still
    // unanswered, the configuration then holds the answer as a second message, and the second
    // request reports that the answer has been given.
    void paymentRequestsAreAnswered()
    {
        const QString mac = QStringLiteral("AA:00:00:00:00:06");
        const QString secret(40, QLatin1Char('6'));
        QCOMPARE(registerDevice(mac, secret).status, 200);
        const QJsonObject request { { QStringLiteral("playlistId"), QStringLiteral("demo-xtream") } };
        const Answer first = panel(devicePath(mac, QStringLiteral("/payment-request")), secret, &request);
        QCOMPARE(first.status, 200);
        // value() cannot be trusted to show a missing key clearly in a failure, so the presence of
        // "answered" is checked before its null value.
        QVERIFY(first.object().contains(QStringLiteral("answered")));
        QVERIFY(first.object().value(QStringLiteral("answered")).isNull());
        // The answer arrives as a message of the configuration.
        const QJsonArray messages = panel(devicePath(mac, QStringLiteral("/config")), secret).object().value(QStringLiteral("messages")).toArray();
        // The count holds because the device is new and has no messages from earlier tests; the
        // answer is expected at index 1, still unread.
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[1].toObject().value(QStringLiteral("read_at")).isNull());
        const QJsonObject empty;
        const Answer second = panel(devicePath(mac, QStringLiteral("/payment-request")), secret, &empty);
        QCOMPARE(second.status, 200);
        QVERIFY(!second.object().value(QStringLiteral("answered")).isNull());
    }

    // Xtream provider

    void accountEndsInFourDays()
    {
        const Answer answer = call(playerApi(QString()));
        QCOMPARE(answer.status, 200);
        const QJsonObject user = answer.object().value(QStringLiteral("user_info")).toObject();
        QCOMPARE(user.value(QStringLiteral("auth")).toInt(), 1);
        // toLongLong returns 0 for text that is not a number, and this flag tells that case from a
        // real 0.
        bool numeric = false;
        const qint64 end = user.value(QStringLiteral("exp_date")).toString().toLongLong(&numeric);
        QVERIFY(numeric);
        const qint64 left = end - QDateTime::currentSecsSinceEpoch();
        // Four days are 345600 seconds. The end was set before this moment, so no more than that
        // can be left; the lower bound of 345000 allows ten minutes for the time the server has
        // already been running.
        QVERIFY2(left > 4 * 86400 - 600 && left <= 4 * 86400, qPrintable(QString::number(left)));
    }

    // The minimum counts the entries of an array, or the top-level keys of an object when "array"
    // is false.
    void playerApiAnswers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("array");
        QTest::addColumn<int>("minimum");
        QTest::newRow("live categories") << "get_live_categories" << "" << true << 5;
        QTest::newRow("live streams") << "get_live_streams" << "" << true << 7;
        QTest::newRow("live streams of one category") << "get_live_streams" << "&category_id=3" << true << 3;
        QTest::newRow("vod categories") << "get_vod_categories" << "" << true << 2;
        QTest::newRow("vod streams") << "get_vod_streams" << "" << true << 3;
        QTest::newRow("series categories") << "get_series_categories" << "" << true << 1;
        QTest::newRow("series") << "get_series" << "" << true << 1;
        QTest::newRow("series info") << "get_series_info" << "&series_id=301" << false << 3;
        // An unknown series is still answered with 200 and an object of at least three keys, not
        // with 404.
        QTest::newRow("unknown series") << "get_series_info" << "&series_id=999" << false << 3;
        QTest::newRow("short guide") << "get_short_epg" << "&stream_id=101&limit=12" << false << 1;
        QTest::newRow("film information") << "get_vod_info" << "&vod_id=201" << false << 2;
    }

    void playerApiAnswers()
    {
        QFETCH(QString, action);
        QFETCH(QString, extra);
        QFETCH(bool, array);
        QFETCH(int, minimum);
        const Answer answer = call(playerApi(action, extra));
        QCOMPARE(answer.status, 200);
        const QJsonDocument document = QJsonDocument::fromJson(answer.body);
        QCOMPARE(document.isArray(), array);
        // Text that is not JSON parses to a document that is neither an array nor an object. For
        // the rows that expect an object, the comparison above would let it pass.
        QVERIFY(document.isArray() || document.isObject());
        QVERIFY(int(array ? document.array().size() : document.object().size()) >= minimum);
    }

    void catalogueHasEverySection()
    {
        // One adult category, named so that the player's adult rule finds it.
        const QRegularExpression adult(
            QStringLiteral("(^|[^a-z0-9])(xxx|adultos?|adults?|adultes?|porn(?:o|ografia|ography)?|18\\s*\\+)([^a-z0-9]|$)"),
            QRegularExpression::CaseInsensitiveOption);
        // Maps category ids to names, so that the streams below, which carry only the id, can be
        // judged by their category's name.
        QHash<QString, QString> names;
        int adultCategories = 0;
        for (const QJsonValue &category : call(playerApi(QStringLiteral("get_live_categories"))).array()) {
            const QString name = category.toObject().value(QStringLiteral("category_name")).toString();
            names.insert(category.toObject().value(QStringLiteral("category_id")).toString(), name);
            // The pattern wants the word to stand alone between characters that are not a-z or
            // 0-9, so a longer word that merely contains it does not count.
            adultCategories += adult.match(name).hasMatch() ? 1 : 0;
        }
        QCOMPARE(adultCategories, 1);

        // Radio stations: one by its category's name, one by its stream type, with its own address.
        int radioByCategory = 0;
        int radioByType = 0;
        for (const QJsonValue &value : call(playerApi(QStringLiteral("get_live_streams"))).array()) {
            const QJsonObject stream = value.toObject();
            // Stream ids must be JSON numbers, while category ids are read as text and would come
            // out empty if they were numbers.
            QVERIFY(stream.value(QStringLiteral("stream_id")).isDouble());
            QVERIFY(stream.value(QStringLiteral("stream_icon")).toString().startsWith(m_demo.base()));
            const QString category = names.value(stream.value(QStringLiteral("category_id")).toString());
            // The word boundaries around "fm" keep it from matching inside another word.
            if (QRegularExpression(QStringLiteral("rádio|radio|\\bfm\\b"), QRegularExpression::CaseInsensitiveOption).match(category).hasMatch())
                ++radioByCategory;
            if (stream.value(QStringLiteral("stream_type")).toString() == QLatin1String("radio")) {
                ++radioByType;
                QVERIFY(stream.value(QStringLiteral("direct_source")).toString().startsWith(m_demo.base()));
            }
        }
        // The two counts are kept apart because the player's data has two ways of marking a radio
        // station, and the catalogue must offer one example of each.
        QCOMPARE(radioByCategory, 1);
        QCOMPARE(radioByType, 1);

        // A set, because only the kinds of container matter and not how many films use each.
        QSet<QString> extensions;
        for (const QJsonValue &film : call(playerApi(QStringLiteral("get_vod_streams"))).array())
            extensions.insert(film.toObject().value(QStringLiteral("container_extension")).toString());
        QCOMPARE(extensions, (QSet<QString> { QStringLiteral("mp4"), QStringLiteral("mkv") }));

        const QJsonObject episodes = call(playerApi(QStringLiteral("get_series_info"), QStringLiteral("&series_id=301")))
                                         .object()
                                         .value(QStringLiteral("episodes"))
                                         .toObject();
        // The episodes are grouped under season numbers written as text; keys() returns them
        // sorted, so the comparison does not depend on their order in the answer.
        QCOMPARE(episodes.keys(), (QStringList { QStringLiteral("1"), QStringLiteral("2") }));
        QCOMPARE(episodes.value(QStringLiteral("1")).toArray().size(), 2);
        const QJsonObject episode = episodes.value(QStringLiteral("1")).toArray().first().toObject();
        // The id must be text: it is joined to the file name below, where a number would be read
        // as an empty string.
        QVERIFY(episode.value(QStringLiteral("id")).isString());
        QCOMPARE(episode.value(QStringLiteral("container_extension")).toString(), QStringLiteral("mp4"));
        // Every episode plays at its Xtream address.
        const Answer media = call(stream(QStringLiteral("series"), episode.value(QStringLiteral("id")).toString() + QStringLiteral(".mp4")), "HEAD");
        QCOMPARE(media.status, 200);
    }

    void shortGuideHasBase64Titles()
    {
        const QJsonArray listings = call(playerApi(QStringLiteral("get_short_epg"), QStringLiteral("&stream_id=101&limit=12")))
                                        .object()
                                        .value(QStringLiteral("epg_listings"))
                                        .toArray();
        QCOMPARE(listings.size(), 12);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // 0 means that no programme has been seen yet, so the first one is not compared with a
        // predecessor.
        qint64 previousStop = 0;
        for (const QJsonValue &value : listings) {
            const QJsonObject listing = value.toObject();
            const qint64 start = listing.value(QStringLiteral("start_timestamp")).toString().toLongLong();
            const qint64 stop = listing.value(QStringLiteral("stop_timestamp")).toString().toLongLong();
            QVERIFY(start < stop);
            // Each programme begins at the very second the one before it ends, which rules out
            // both gaps and overlaps.
            QVERIFY(previousStop == 0 || start == previousStop);
            previousStop = stop;
            // With this option a single invalid character gives an empty result, which the next
            // check catches. By default Qt would skip the character and decode the rest.
            const QByteArray title = QByteArray::fromBase64(listing.value(QStringLiteral("title")).toString().toLatin1(),
                QByteArray::AbortOnBase64DecodingErrors);
            QVERIFY(!title.isEmpty());
            // Invalid UTF-8 is decoded to replacement characters, which encode to other bytes, so
            // only valid text survives the round trip unchanged.
            QVERIFY(QString::fromUtf8(title).toUtf8() == title);
            QVERIFY(listing.value(QStringLiteral("start")).toString().contains(QLatin1Char(':')));
        }
        const qint64 firstStart = listings.first().toObject().value(QStringLiteral("start_timestamp")).toString().toLongLong();
        const qint64 firstStop
            = listings.first().toObject().value(QStringLiteral("stop_timestamp")).toString().toLongLong();
        // The list begins with the programme on air: its start is included and its end is not.
        QVERIFY(firstStart <= now && now < firstStop);
    }

    // The rows cover both places where credentials travel: the query of the API and the guide, and
    // the path of films and live channels.
    void wrongCredentialsAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("player API") << "/player_api.php?username=demo&password=wrong&action=get_live_streams";
        QTest::newRow("account information") << "/player_api.php?username=nobody&password=orvo-demo";
        QTest::newRow("XMLTV export") << "/xmltv.php?username=demo&password=wrong";
        QTest::newRow("film") << "/movie/demo/wrong/201.mp4";
        QTest::newRow("live channel") << "/live/demo/wrong/101.m3u8";
    }

    void wrongCredentialsAreRefused()
    {
        QFETCH(QString, path);
        QCOMPARE(call(url(path)).status, 401);
    }

    void firstHostIsDown()
    {
        // What the player's transport reports for the account's first host.
        HttpTransport transport;
        HttpRequest request;
        request.url = QUrl(m_demo.deadHost() + QStringLiteral("/player_api.php?username=demo&password=orvo-demo"));
        const auto outcome = awaitTask(transport.send(request));
        QVERIFY(!outcome.ok());
        // A refused connection is reported at once, whereas a silent host would have to time out,
        // so the reason matters and not just the failure.
        QVERIFY2(outcome.failure->contains(QStringLiteral("connection refused")), qPrintable(*outcome.failure));
    }

    void guidesAreGzipXmltv_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("Xtream export") << "/xmltv.php?username=demo&password=orvo-demo";
        QTest::newRow("playlist guide") << "/epg.xml.gz";
    }

    void guidesAreGzipXmltv()
    {
        QFETCH(QString, path);
        const Answer answer = call(url(path));
        QCOMPARE(answer.status, 200);
        // The two bytes that open a gzip file. They show that the body itself is compressed.
        QVERIFY(answer.body.startsWith("\x1f\x8b"));
        const QByteArray xml = gunzip(answer.body);
        QVERIFY(!xml.isEmpty());

        QXmlStreamReader reader(xml);
        QHash<QString, QString> channels;
        QHash<QString, int> onNow;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        int programmes = 0;
        // A display-name element does not repeat the id of its channel, so the id is kept from the
        // enclosing element until the name is read.
        QString channelId;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto attributes = reader.attributes();
            if (reader.name() == QLatin1String("channel")) {
                channelId = attributes.value(QStringLiteral("id")).toString();
            } else if (reader.name() == QLatin1String("display-name")) {
                channels.insert(channelId, reader.readElementText());
            } else if (reader.name() == QLatin1String("programme")) {
                ++programmes;
                const QDateTime start = xmltvTime(attributes.value(QStringLiteral("start")).toString());
                const QDateTime stop = xmltvTime(attributes.value(QStringLiteral("stop")).toString());
                QVERIFY(start.isValid() && stop.isValid() && start < stop);
                const QString channel = attributes.value(QStringLiteral("channel")).toString();
                // The news channel's archive reaches two days back; the others, two hours.
                const int hoursBack = channel == QLatin1String("orvo.noticias") ? 49 : 3;
                // One hour is added to each reach, 48 to 49 and 2 to 3, so that a programme at the
                // edge does not fail the check. Ahead, a programme may start up to 25 hours from
                // now.
                QVERIFY(stop >= now.addSecs(-hoursBack * 3600) && start <= now.addSecs(25 * 3600));
                // Names are collected during the same pass, so this also requires the channels to
                // come before their programmes in the document.
                QVERIFY2(channels.contains(channel), qPrintable(channel));
                // The end is excluded: at 12:00 sharp a programme from 11:00 to 12:00 is over and
                // the one starting at 12:00 counts, so the moment of change gives one hit and not
                // two.
                if (start <= now && now < stop)
                    ++onNow[channel];
            }
        }
        // A syntax error also ends the reading loop, and without this check a broken guide would
        // look like a short one.
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(channels.size(), 5);
        QVERIFY(channels.values().contains(QStringLiteral("Orvo Notícias")));
        // More than 40 programmes for each of the five channels on average.
        QVERIFY(programmes > 5 * 40);
        // Goes through the channels and not through the hits, so that a channel with nothing on
        // air fails with 0. Two overlapping programmes would give 2.
        for (auto it = channels.cbegin(); it != channels.cend(); ++it)
            QCOMPARE(onNow.value(it.key()), 1);
    }

    // M3U playlist and media

    void m3uPlaylistHasLogosGroupsAndGuide()
    {
        const Answer answer = call(url(QStringLiteral("/demo.m3u")));
        QCOMPARE(answer.status, 200);
        const QStringList lines = QString::fromUtf8(answer.body).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The first line names the guide's full address, built on the port this run of the server
        // uses.
        QCOMPARE(lines.first(), QStringLiteral("#EXTM3U x-tvg-url=\"%1/epg.xml.gz\"").arg(m_demo.base()));
        int entries = 0;
        QSet<QString> logos;
        const QRegularExpression logo(QStringLiteral("tvg-logo=\"([^\"]+)\""));
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1String("#EXTINF:")))
                continue;
            ++entries;
            QVERIFY2(line.contains(QStringLiteral("group-title=\"")), qPrintable(line));
            // An entry without a logo adds an empty address, which changes the count or fails when
            // it is fetched below.
            logos.insert(logo.match(line).captured(1));
        }
        QCOMPARE(entries, 13);
        QCOMPARE(logos.size(), 11); // the episodes share their series' poster
        // as_const keeps the loop from detaching the shared set, which would copy it.
        for (const QString &address : std::as_const(logos)) {
            const Answer picture = call(QUrl(address));
            QCOMPARE(picture.status, 200);
            QVERIFY(picture.body.startsWith("\x89PNG\r\n\x1a\n"));
        }
        // These two lines carry the values that the protected channel asks for;
        // protectedChannelChecksItsHeaders sends the same ones.
        QVERIFY(lines.contains(QStringLiteral("#EXTVLCOPT:http-user-agent=OrvoDemo/1.0 (Set-Top Box)")));
        QVERIFY(lines.contains(QStringLiteral("#EXTVLCOPT:http-referrer=%1/portal/").arg(m_demo.base())));
    }

    // Each header is tried alone and together with the other, so a server that checked only one of
    // them would fail a row.
    void protectedChannelChecksItsHeaders_data()
    {
        QTest::addColumn<bool>("agent");
        QTest::addColumn<bool>("referrer");
        QTest::addColumn<int>("status");
        QTest::newRow("neither") << false << false << 403;
        QTest::newRow("user agent only") << true << false << 403;
        QTest::newRow("referrer only") << false << true << 403;
        QTest::newRow("both") << true << true << 200;
    }

    void protectedChannelChecksItsHeaders()
    {
        QFETCH(bool, agent);
        QFETCH(bool, referrer);
        QFETCH(int, status);
        // A User-Agent is sent in either case. The rows without the right one therefore test a
        // wrong value, while a missing referrer is really left out.
        Headers headers { { "User-Agent", agent ? "OrvoDemo/1.0 (Set-Top Box)" : "Mozilla/5.0 OrvoPlayer" } };
        if (referrer)
            headers.append({ "Referer", (m_demo.base() + QStringLiteral("/portal/")).toUtf8() });
        // Ten packets are wanted. A 403 with a declared length ends the read sooner.
        const StreamStart start = openStream(url(QStringLiteral("/media/protected/desporto.ts")), headers, 188 * 10);
        QCOMPARE(start.status, status);
        if (status == 200)
            QVERIFY(isTransportStream(start.body));
    }

    void liveChannelsStreamEndlessly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("transportStream");
        QTest::newRow("Xtream channel") << "/live/demo/orvo-demo/101.ts" << true;
        QTest::newRow("Xtream radio by category") << "/live/demo/orvo-demo/151.ts" << true;
        QTest::newRow("M3U channel") << "/media/live/cinema.ts" << true;
        QTest::newRow("M3U radio") << "/media/radio/orvo-fm.aac" << false;
    }

    void liveChannelsStreamEndlessly()
    {
        QFETCH(QString, path);
        QFETCH(bool, transportStream);
        // More than the first write, less than the two-second burst of a sound-only station.
        const StreamStart start = openStream(url(path), {}, 188 * 40);
        QCOMPARE(start.status, 200);
        // A declared length would tell the player where the stream ends, and a live channel has no
        // end.
        QVERIFY(!start.head.toLower().contains("content-length"));
        QCOMPARE(start.body.size(), 188 * 40);
        if (transportStream)
            QVERIFY(isTransportStream(start.body));
        else
            QVERIFY(uchar(start.body[0]) == 0xff && (uchar(start.body[1]) & 0xf0) == 0xf0); // ADTS sync word
    }

    void liveLoopsJoinWithoutLostPackets()
    {
        // A little more than one pass of the loop: the continuity counter of every packet with
        // payload follows the last one of its packet id, across the join too.
        const QFileInfo loop(
            QDir(DemoServerProcess::cacheFolder()).filePath(QStringLiteral("media-2/live/noite.ts")));
        // The loop's length is taken from the file in the server's cache folder, so a change of
        // that folder's layout has to be followed here.
        QVERIFY(loop.exists());
        // Reads 200 packets beyond the end of the file, so the join lies inside the data that is
        // checked.
        const StreamStart start = openStream(url(QStringLiteral("/media/live/noite.ts")), {}, loop.size() + 188 * 200);
        QCOMPARE(start.status, 200);
        // Fails when openStream's fifteen seconds were not enough, so a short read is not mistaken
        // for an unbroken one.
        QCOMPARE(start.body.size(), loop.size() + 188 * 200);
        QHash<int, int> last;
        int checked = 0;
        for (qsizetype at = 0; at + 188 <= start.body.size(); at += 188) {
            const char *packet = start.body.constData() + at;
            QCOMPARE(int(packet[0]), 0x47);
            // The packet id has 13 bits: the low five of the second byte and all of the third. The
            // bytes 0x41 and 0x00 give 0x100, which is 256.
            const int pid = ((uchar(packet[1]) & 0x1f) << 8) | uchar(packet[2]);
            // Null packets are mere filling, and packets without payload do not advance the
            // counter, so neither can be compared.
            if (pid == 0x1fff || !(uchar(packet[3]) & 0x10))
                continue;
            const int counter = uchar(packet[3]) & 0x0f;
            if (last.contains(pid)) {
                // The counter has four bits and wraps: after 15 comes (15 + 1) & 0x0f, which is 0.
                QCOMPARE(counter, (last.value(pid) + 1) & 0x0f);
                ++checked;
            }
            last.insert(pid, counter);
        }
        // Guards against a stream of mostly skipped packets, for which the loop would have
        // compared next to nothing.
        QVERIFY(checked > 1000);
    }

    void hlsHasTwoLiveVariants()
    {
        const Answer master = call(stream(QStringLiteral("live"), QStringLiteral("103.m3u8")));
        QCOMPARE(master.status, 200);
        const QStringList lines = QString::fromUtf8(master.body).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList variants;
        // Stops one line early, because the address of a variant is the line after its tag.
        for (int i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].startsWith(QLatin1String("#EXT-X-STREAM-INF:"))) {
                QVERIFY(lines[i].contains(QStringLiteral("RESOLUTION=")));
                variants.append(lines[i + 1]);
            }
        }
        QCOMPARE(variants.size(), 2);
        for (const QString &variant : std::as_const(variants)) {
            // Resolving works for an address relative to the server as well as for a full one.
            const QUrl variantUrl = url(QString()).resolved(QUrl(variant));
            const Answer playlist = call(variantUrl);
            QCOMPARE(playlist.status, 200);
            const QString text = QString::fromUtf8(playlist.body);
            QVERIFY(text.contains(QStringLiteral("#EXT-X-MEDIA-SEQUENCE:")));
            QVERIFY(!text.contains(QStringLiteral("#EXT-X-ENDLIST"))); // live: the list slides on
            // Lines that do not begin with # are the segment addresses.
            const QStringList segments = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("^[^#]")));
            QCOMPARE(segments.size(), 3);
            // Segments are resolved against their own playlist, as HLS requires, and not against
            // the server's base. The last one is the newest.
            const Answer segment = call(variantUrl.resolved(QUrl(segments.last())));
            QCOMPARE(segment.status, 200);
            QVERIFY(isTransportStream(segment.body));
        }
    }

    void filmsAnswerRanges_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("MP4 film") << "/movie/demo/orvo-demo/201.mp4";
        QTest::newRow("Matroska film") << "/movie/demo/orvo-demo/202.mkv";
        QTest::newRow("episode") << "/series/demo/orvo-demo/3012.mp4";
        QTest::newRow("M3U film") << "/media/vod/mar-portugues.mp4";
    }

    // Fetches the film whole once and then compares each partial answer with the matching bytes of
    // that copy.
    void filmsAnswerRanges()
    {
        QFETCH(QString, path);
        const Answer whole = call(url(path));
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.header("Accept-Ranges"), QByteArray("bytes"));
        const qsizetype size = whole.body.size();
        QVERIFY(size > 10000);

        // Both ends of a range are included, so 100-199 is 100 bytes, the same as mid(100, 100).
        const Answer middle = call(url(path), "GET", {}, { { "Range", "bytes=100-199" } });
        QCOMPARE(middle.status, 206);
        QCOMPARE(middle.body, whole.body.mid(100, 100));
        QCOMPARE(middle.header("Content-Range"), "bytes 100-199/" + QByteArray::number(size));
        // A range without a start counts from the end: the last 10 bytes.
        const Answer tail = call(url(path), "GET", {}, { { "Range", "bytes=-10" } });
        QCOMPARE(tail.status, 206);
        QCOMPARE(tail.body, whole.body.right(10));
        const Answer open = call(url(path), "GET", {}, { { "Range", "bytes=" + QByteArray::number(size - 5) + "-" } });
        QCOMPARE(open.body, whole.body.right(5));
        // The last byte has the index size - 1, so a range that starts at size begins just past
        // the end. The 416 answer still tells the full size, after an asterisk in place of the
        // range.
        const Answer beyond = call(url(path), "GET", {}, { { "Range", "bytes=" + QByteArray::number(size) + "-" } });
        QCOMPARE(beyond.status, 416);
        QCOMPARE(beyond.header("Content-Range"), "bytes */" + QByteArray::number(size));
    }

    void filmsHaveThreeAudioAndSubtitleTracks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QStringList>("titles");
        const QStringList titles { QStringLiteral("Português (Portugal)"), QStringLiteral("Português (Brasil)"), QStringLiteral("English") };
        QTest::newRow("Matroska keeps full tags") << "/movie/demo/orvo-demo/202.mkv"
                                                  << QStringList { QStringLiteral("pt-PT"), QStringLiteral("pt-BR"), QStringLiteral("en") }
                                                  << titles;
        // Here both Portuguese tracks carry the same language code, por, and only their titles
        // tell Portugal from Brazil.
        QTest::newRow("MP4 names the region") << "/movie/demo/orvo-demo/201.mp4"
                                              << QStringList { QStringLiteral("por"), QStringLiteral("por"), QStringLiteral("eng") }
                                              << titles;
    }

    void filmsHaveThreeAudioAndSubtitleTracks()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, languages);
        QFETCH(QStringList, titles);
        const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
        if (ffprobe.isEmpty())
            QSKIP("ffprobe is not installed");
        QProcess probe;
        // ffprobe opens the address itself, so the film is examined as the server delivers it and
        // not from the cache folder.
        probe.start(ffprobe, { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"), QStringLiteral("json"),
                                 QStringLiteral("-show_streams"), url(path).toString() });
        QVERIFY(probe.waitForFinished(20000));
        QCOMPARE(probe.exitCode(), 0);
        QStringList audio, subtitles, audioTitles;
        double duration = 0;
        for (const QJsonValue &value : QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray()) {
            const QJsonObject stream = value.toObject();
            const QJsonObject tags = stream.value(QStringLiteral("tags")).toObject();
            const QString type = stream.value(QStringLiteral("codec_type")).toString();
            if (type == QLatin1String("audio")) {
                audio.append(tags.value(QStringLiteral("language")).toString());
                // Takes the handler name when a track has no title tag, so that either place can
                // supply the name.
                audioTitles.append(tags.value(QStringLiteral("title")).toString(tags.value(QStringLiteral("handler_name")).toString()));
            } else if (type == QLatin1String("subtitle")) {
                subtitles.append(tags.value(QStringLiteral("language")).toString());
            } else if (type == QLatin1String("video")) {
                duration = stream.value(QStringLiteral("duration")).toString().toDouble();
            }
        }
        // The lists are compared in order, so the tracks must also come in the expected sequence.
        QCOMPARE(audio, languages);
        QCOMPARE(subtitles, languages);
        QCOMPARE(audioTitles, titles);
        // The length is checked only for the MP4 row. A stream without a duration would read as 0.
        if (path.endsWith(QLatin1String(".mp4")))
            QVERIFY(duration >= 9);
    }

    void unknownAddressesAnswer404_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("nothing there") << "/nothing";
        QTest::newRow("unknown channel") << "/live/demo/orvo-demo/999.ts";
        // Film 201 exists, but as MP4; the extension is part of the address and is not ignored.
        QTest::newRow("film with the wrong extension") << "/movie/demo/orvo-demo/201.mkv";
        // devices.json is where the server keeps its registrations in the data folder, and it must
        // not be reachable through a media address.
        QTest::newRow("climbing out of the media folder") << "/media/../devices.json";
        // %2E is an encoded dot, so this climb shows itself only after the path has been decoded.
        QTest::newRow("encoded climb") << "/media/%2E%2E/%2E%2E/etc/passwd";
        QTest::newRow("drawing texts") << "/media/titles/noticias.txt";
    }

    void unknownAddressesAnswer404()
    {
        QFETCH(QString, path);
        QCOMPARE(call(url(path)).status, 404);
    }

    void malformedRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("not HTTP") << QByteArray("HELLO\r\n\r\n") << 400;
        QTest::newRow("header line without a colon") << QByteArray("GET / HTTP/1.1\r\nnonsense\r\n\r\n") << 400;
        QTest::newRow("huge head") << QByteArray("GET / HTTP/1.1\r\nX-Long: " + QByteArray(70000, 'a') + "\r\n\r\n") << 431;
        QTest::newRow("chunked body") << QByteArray("POST /api/device/register HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") << 501;
        // Only the head is sent, so the server has to refuse on the declared length without
        // waiting for five million bytes.
        QTest::newRow("body too large") << QByteArray("POST /api/device/register HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n") << 413;
        QTest::newRow("negative length") << QByteArray("POST /api/device/register HTTP/1.1\r\nContent-Length: -4\r\n\r\n") << 400;
        QTest::newRow("method the panel does not know") << QByteArray("DELETE /api/device/register HTTP/1.1\r\n\r\n") << 405;
    }

    // Writes the bytes straight to a socket, since an HTTP client would not send requests as
    // broken as these.
    void malformedRequestsAreRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(url(QString()).port()));
        QVERIFY(socket.waitForConnected(5000));
        socket.write(request);
        QByteArray answer;
        QDeadlineTimer deadline(5000);
        // Reads only until the head is complete. If nothing arrives within five seconds, the
        // status below comes out as 0 and the row fails.
        while (!answer.contains("\r\n\r\n") && !deadline.hasExpired()) {
            socket.waitForReadyRead(100);
            answer += socket.readAll();
        }
        QCOMPARE(answer.split(' ').value(1).toInt(), status);
        // The server goes on serving.
        QCOMPARE(call(url(QStringLiteral("/demo.m3u"))).status, 200);
    }

    // Sends two requests in one write and checks that the answers come back one after the other on
    // the same connection.
    void pipelinedRequestsAreAnsweredInOrder()
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(url(QString()).port()));
        QVERIFY(socket.waitForConnected(5000));
        // HTTP/1.1 keeps a connection open by default, so the 404 must not close it. The second
        // request asks for closing, which lets the read loop end with the connection.
        socket.write("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\nGET /demo.m3u HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            answer += socket.readAll();
        // Collects bytes that arrived together with the disconnection, after which the loop no
        // longer runs.
        answer += socket.readAll();
        QVERIFY(answer.startsWith("HTTP/1.1 404 "));
        const qsizetype second = answer.indexOf("HTTP/1.1 200 ");
        QVERIFY(second > 0);
        // The playlist's text must follow the second head; before it, the text would belong to the
        // wrong answer.
        QVERIFY(answer.indexOf("#EXTM3U") > second);
    }

    // Last: restarts the server on the same data folder.
    void registrationsSurviveARestartWithoutSecretsOnDisk()
    {
        // The first run's lines are copied before the stop, so that the check at the end covers
        // both runs whatever the restart does to the output.
        const QStringList printed = m_demo.output();
        m_demo.stop();
        QVERIFY2(m_demo.start(), qPrintable(m_demo.output().join(QLatin1Char('\n'))));
        // Nothing was registered since the restart, so this answer can only rest on what was
        // stored.
        QCOMPARE(panel(devicePath(macA, QStringLiteral("/config")), secretA).status, 200);
        // The binding itself survived too: another secret is refused as it was before the restart.
        QCOMPARE(registerDevice(macA, QString(32, QLatin1Char('9'))).status, 403);

        QFile devices(m_demo.dataFolder() + QStringLiteral("/devices.json"));
        QVERIFY(devices.open(QIODevice::ReadOnly));
        const QByteArray stored = devices.readAll();
        // Finding the identifier shows that this is the right file and that it is not empty;
        // otherwise the absence of the secret would prove nothing.
        QVERIFY(stored.contains(macA.toLatin1()));
        QVERIFY(!stored.contains(secretA.toLatin1()));
        // Nor does any secret reach the printed lines.
        for (const QString &line : printed + m_demo.output())
            QVERIFY2(!line.contains(secretA) && !line.contains(QStringLiteral("orvo-demo&")), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
