/*
 * Plays prepared HTTP answers over loopback TCP or TLS, among them slow, cut short,
 * endless-looking and absent ones. accept() wires up each connection, serve() gathers bytes until
 * one full request is in, records it and passes the route's script to play(), which writes the
 * head and then the body whole, in timed pieces or as a generated stream. The state of a
 * connection lives in dynamic properties on its socket: the bytes so far, whether a request was
 * taken and whether its answer has ended.
 */
#include "ScriptedHttpServer.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

QByteArray headOf(int status, qint64 contentLength, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : headers)
        head += name + ": " + value + "\r\n";
    // The server takes one request per connection, so the client is told not to reuse it.
    head += "Content-Length: " + QByteArray::number(contentLength) + "\r\nConnection: close\r\n\r\n";
    return head;
}

} // namespace

QByteArray ScriptedHttpServer::Request::path() const
{
    // For "/list?id=3" this gives "/list", the form in which routes are looked up.
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray ScriptedHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool ScriptedHttpServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

ScriptedHttpServer::Script ScriptedHttpServer::answer(int status, const QByteArray &body,
                                                      const QList<QPair<QByteArray, QByteArray>> &headers)
{
    Script script;
    // The length is fixed in the head here, so changing the script's body afterwards does not
    // update it.
    script.head = headOf(status, body.size(), headers);
    script.body = body;
    return script;
}

ScriptedHttpServer::Script ScriptedHttpServer::sized(qint64 bytes)
{
    return answer(200, QByteArray(bytes, 'x'));
}

ScriptedHttpServer::Script ScriptedHttpServer::redirect(const QUrl &location, int status)
{
    return answer(status, QByteArray(), { { "Location", location.toEncoded() } });
}

ScriptedHttpServer::Script ScriptedHttpServer::trickle(const QByteArray &body, int chunkBytes,
                                                       std::chrono::milliseconds interval)
{
    Script script = answer(200, body);
    script.chunkBytes = chunkBytes;
    script.interval = interval;
    return script;
}

ScriptedHttpServer::Script ScriptedHttpServer::dropMidBody(qint64 declaredBytes, qint64 sentBytes)
{
    // The head declares the full size while play() cuts the body: with 1000 declared and 300 sent,
    // the client sees the connection close 700 bytes early.
    Script script = answer(200, QByteArray(declaredBytes, 'x'));
    script.dropAfterBodyBytes = sentBytes;
    return script;
}

ScriptedHttpServer::Script ScriptedHttpServer::silence()
{
    Script script;
    script.silent = true;
    return script;
}

ScriptedHttpServer::Script ScriptedHttpServer::raw(const QByteArray &bytes)
{
    Script script;
    // The bytes go out unchanged, with no status line, header or length added, so malformed
    // answers can be scripted too.
    script.head = bytes;
    return script;
}

ScriptedHttpServer::Script ScriptedHttpServer::streamed(qint64 bytes, bool declared)
{
    Script script;
    // Without a declared length, the closing of the connection is the client's one sign that the
    // body is complete.
    script.head = "HTTP/1.1 200 OK\r\n"
        + (declared ? "Content-Length: " + QByteArray::number(bytes) + "\r\n" : QByteArray())
        + "Connection: close\r\n\r\n";
    // A value of 0 or more sends play() down the streaming branch, which ignores the script's
    // body.
    script.streamedBodyBytes = bytes;
    return script;
}

ScriptedHttpServer::ScriptedHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QTcpServer>())
    , m_fallback(answer(404, "not found"))
{
    connect(m_server.get(), &QTcpServer::newConnection, this, &ScriptedHttpServer::accept);
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("ScriptedHttpServer: cannot listen on 127.0.0.1");
    // Kept so that listenAgain() can return to the same port and URLs already handed out stay
    // valid.
    m_port = m_server->serverPort();
}

ScriptedHttpServer::ScriptedHttpServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent)
    : QObject(parent)
    , m_fallback(answer(404, "not found"))
{
    // Held by its own type until it is configured, because m_server is used as a plain QTcpServer.
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    // Clients are not asked for a certificate of their own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(configuration);
    // A TLS connection is handed over once its handshake is done.
    connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, &ScriptedHttpServer::accept);
    m_server = std::move(server);
    m_tls = true;
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("ScriptedHttpServer: cannot listen on 127.0.0.1");
    m_port = m_server->serverPort();
}

ScriptedHttpServer::~ScriptedHttpServer() = default;

void ScriptedHttpServer::route(const QByteArray &path, const Script &script)
{
    m_routes.insert(path, script);
}

void ScriptedHttpServer::setFallback(const Script &script)
{
    m_fallback = script;
}

void ScriptedHttpServer::stopListening()
{
    // Stops new connections only; sockets already accepted carry on with their scripts.
    m_server->close();
}

bool ScriptedHttpServer::listenAgain()
{
    // Already listening counts as success; false means that the old port could not be bound again.
    return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, m_port);
}

QUrl ScriptedHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl((m_tls ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:"))
                + QString::number(port()) + pathAndQuery);
}

void ScriptedHttpServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Counts a client that left after its full request was taken but before the answer
            // ended. A silent script never sets the second flag, so its connections count here
            // when they close. The properties can still be read because deleteLater waits for the
            // event loop.
            if (socket->property("orvoAnswered").toBool() && !socket->property("orvoAnswerEnded").toBool()) {
                ++m_abandonedAnswers;
                Q_EMIT answerAbandoned();
            }
        });
        // Counts what reaches the network: for TLS the encrypted bytes, since a TLS socket takes
        // plaintext (and reports it written) even after the peer has gone.
        const auto count = [this](qint64 bytes) { m_bytesWritten += bytes; };
        if (auto *tls = qobject_cast<QSslSocket *>(socket))
            connect(tls, &QSslSocket::encryptedBytesWritten, this, count);
        else
            connect(socket, &QTcpSocket::bytesWritten, this, count);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
    }
}

// Reads one request (head and Content-Length body) per connection, then plays the route's script.
void ScriptedHttpServer::serve(QTcpSocket *socket)
{
    // Anything sent after the first request is read and dropped.
    if (socket->property("orvoAnswered").toBool()) {
        socket->readAll();
        return;
    }
    // A request may arrive in several pieces, so the earlier bytes are kept on the socket and
    // parsing starts afresh with each new piece.
    QByteArray buffer = socket->property("orvoBuffer").toByteArray() + socket->readAll();
    socket->setProperty("orvoBuffer", buffer);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // value() gives an empty result when a part is missing, so a malformed request line leaves
    // empty fields instead of failing.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qint64 contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({ name, value });
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    const qsizetype bodyStart = headEnd + 4;
    // Nothing is recorded until the declared body is complete: with a length of 10 and 4 bytes
    // here, the next readyRead tries again.
    if (buffer.size() - bodyStart < contentLength)
        return;
    request.body = buffer.mid(bodyStart, contentLength);
    // Set before the signal and the script run, so that further data arriving meanwhile cannot
    // start a second answer.
    socket->setProperty("orvoAnswered", true);
    socket->setProperty("orvoBuffer", QByteArray());

    m_requests.append(request);
    Q_EMIT requestReceived(request);
    // The route is looked up after the signal, so a directly connected slot can still change it.
    // The path has to match exactly, and the method plays no part.
    play(socket, m_routes.value(request.path(), m_fallback));
}

void ScriptedHttpServer::play(QTcpSocket *socket, const Script &script)
{
    // The connection stays open without a byte sent, until the client gives up.
    if (script.silent)
        return;
    socket->write(script.head);
    if (script.streamedBodyBytes >= 0) {
        stream(socket, script.streamedBodyBytes);
        return;
    }
    QByteArray body = script.body;
    const bool drops = script.dropAfterBodyBytes >= 0;
    if (drops)
        body.truncate(script.dropAfterBodyBytes);

    if (script.chunkBytes <= 0 || body.isEmpty()) {
        socket->write(body);
        close(socket, script.closeDelay);
        return;
    }
    // As a child of the socket, the timer is destroyed along with it.
    auto timer = new QTimer(socket);
    timer->setTimerType(Qt::PreciseTimer);
    auto offset = std::make_shared<qsizetype>(0);
    const int chunk = script.chunkBytes;
    const std::chrono::milliseconds closeDelay = script.closeDelay;
    // The first piece goes out after one interval, not at once. For a body of 10 bytes and pieces
    // of 4, the ticks send 4, 4 and 2; the offset is then 12, past the end, and the connection
    // closes. The offset is shared because the lambda cannot change its own copies.
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, offset, chunk, closeDelay] {
        socket->write(body.mid(*offset, chunk));
        *offset += chunk;
        if (*offset >= body.size()) {
            timer->stop();
            close(socket, closeDelay);
        }
    });
    timer->start(script.interval);
}

// Keeps a little ahead of the network: a new piece goes out only when what is queued runs low, so
// a client that stops reading stops the stream too.
void ScriptedHttpServer::stream(QTcpSocket *socket, qint64 bytes)
{
    // One block serves every stream, so a huge body needs no memory of its own size.
    static const QByteArray filler(64 * 1024, 'x');
    constexpr qint64 queuedBytes = 256 * 1024;
    auto *tls = qobject_cast<QSslSocket *>(socket);
    auto remaining = std::make_shared<qint64>(bytes);
    auto feed = [socket, tls, remaining] {
        // TLS data waits in two places, as plain text and then encrypted, and both count towards
        // the limit. On an empty plain socket, four 64 KiB pieces reach it.
        const auto queued = [socket, tls] { return socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0); };
        while (*remaining > 0 && socket->state() == QAbstractSocket::ConnectedState && queued() < queuedBytes) {
            const qint64 piece = std::min<qint64>(*remaining, filler.size());
            socket->write(filler.constData(), piece);
            *remaining -= piece;
        }
        // Moving on to -1 makes this run once, though the signals below keep calling feed while
        // the queue drains. If the client leaves earlier, the count stays above 0 and the answer
        // is reported as abandoned.
        if (*remaining == 0) {
            *remaining = -1;
            socket->setProperty("orvoAnswerEnded", true);
            socket->disconnectFromHost(); // once the queue is out
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    if (tls)
        connect(tls, &QSslSocket::encryptedBytesWritten, socket, feed);
    // Starts the flow; later calls come from the write signals.
    feed();
}

void ScriptedHttpServer::close(QTcpSocket *socket, std::chrono::milliseconds delay)
{
    // Set before the delay, so a client that leaves while the connection is held open is not
    // counted as abandoning the answer. disconnectFromHost() sends what is still queued before it
    // closes.
    socket->setProperty("orvoAnswerEnded", true);
    if (delay.count() <= 0)
        socket->disconnectFromHost();
    else
        QTimer::singleShot(delay, socket, [socket] { socket->disconnectFromHost(); });
}
