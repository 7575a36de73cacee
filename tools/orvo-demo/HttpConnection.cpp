/*
 * Serves one client socket: collects its bytes, cuts complete requests out of them, has them
 * answered by the handler and writes the responses. readRequests() loops over m_buffer through
 * parseRequest(), the handler, the logger and send(); a request that cannot be accepted is
 * answered by refuse() instead. The connection takes further requests until m_closing or m_looping
 * is set, and a looping response hands the socket to a timer that calls pumpLoop() until the
 * client leaves. The object deletes itself once the socket is disconnected.
 */
#include "HttpConnection.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace demo {
namespace {

constexpr qsizetype maxHeadBytes = 64 * 1024;
constexpr qsizetype maxBodyBytes = 1024 * 1024;
constexpr int idleMs = 60000;
constexpr int pumpIntervalMs = 100;
constexpr qint64 loopBurstSeconds = 2; // sent at once so a player starts without waiting
constexpr qint64 maxQueuedBytes = 512 * 1024;
constexpr qint64 transportPacket = 188;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, const HttpServer::Handler &handler,
    const HttpServer::Logger &logger, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handler(handler)
    , m_logger(logger)
    , m_idle(new QTimer(this))
{
    // The socket becomes a child and dies with this object, which goes through deleteLater()
    // because the signals below arrive while the socket is still at work.
    socket->setParent(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(idleMs);
    connect(m_idle, &QTimer::timeout, m_socket, &QTcpSocket::disconnectFromHost);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    });
    // Started here already, so a client that connects and stays silent is dropped after 60
    // seconds.
    m_idle->start();
}

void HttpConnection::readRequests()
{
    if (m_looping || m_closing) {
        m_socket->readAll(); // a streaming or closing connection takes no further requests
        return;
    }
    m_buffer.append(m_socket->readAll());
    m_idle->start();
    // One read may bring several requests, or half of one. What is complete is answered in order;
    // a partial request stays in m_buffer and is parsed again from its start when more bytes come.
    while (!m_closing && !m_looping) {
        Request request;
        bool keepAlive = true;
        const Parse parsed = parseRequest(request, keepAlive);
        if (parsed == Parse::Incomplete)
            return;
        if (parsed == Parse::Malformed)
            return;
        Response response;
        // An exception must not travel on into Qt's event loop, so it ends as a 500 for this one
        // request.
        try {
            response = m_handler(request);
        } catch (const std::exception &failure) {
            response = Response::error(500, QString::fromUtf8(failure.what()));
        }
        m_logger(request, response);
        send(request, response, keepAlive);
    }
}

HttpConnection::Parse HttpConnection::parseRequest(Request &request, bool &keepAlive)
{
    const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (m_buffer.size() > maxHeadBytes) {
            refuse(431, QStringLiteral("Request head too large."));
            return Parse::Malformed;
        }
        return Parse::Incomplete;
    }
    if (headEnd > maxHeadBytes) {
        refuse(431, QStringLiteral("Request head too large."));
        return Parse::Malformed;
    }
    const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.") || !requestLine[1].startsWith('/')) {
        refuse(400, QStringLiteral("Malformed request line."));
        return Parse::Malformed;
    }
    request.method = requestLine[0];
    request.target = requestLine[1];
    request.peer = m_socket->peerAddress();
    keepAlive = requestLine[2] != "HTTP/1.0";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            refuse(400, QStringLiteral("Malformed header line."));
            return Parse::Malformed;
        }
        request.headers.append({ line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed() });
    }
    const QByteArray connection = request.header("connection").toLower();
    if (connection == "close")
        keepAlive = false;
    else if (connection == "keep-alive")
        keepAlive = true;
    // Without a length the end of such a body would be unknown here, and its bytes would be read
    // as the next request.
    if (!request.header("transfer-encoding").isEmpty()) {
        refuse(501, QStringLiteral("Chunked request bodies are not accepted."));
        return Parse::Malformed;
    }
    qsizetype bodySize = 0;
    const QByteArray length = request.header("content-length");
    if (!length.isEmpty()) {
        bool ok = false;
        bodySize = length.toLongLong(&ok);
        if (!ok || bodySize < 0) {
            refuse(400, QStringLiteral("Malformed Content-Length."));
            return Parse::Malformed;
        }
        if (bodySize > maxBodyBytes) {
            refuse(413, QStringLiteral("Request body too large."));
            return Parse::Malformed;
        }
    }
    if (request.header("expect").toLower() == "100-continue" && m_buffer.size() < headEnd + 4 + bodySize)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    if (m_buffer.size() < headEnd + 4 + bodySize)
        return Parse::Incomplete;
    request.body = m_buffer.mid(headEnd + 4, bodySize);
    // Cuts exactly this request: with the head ending at 100 and a body of 20, 124 bytes go, 4 of
    // them for the line ends that close the head. What follows is the next request.
    m_buffer.remove(0, headEnd + 4 + bodySize);

    const qsizetype question = request.target.indexOf('?');
    const QByteArray path = question < 0 ? request.target : request.target.left(question);
    if (question >= 0) {
        // Plus signs turn into spaces before percent decoding, so an encoded plus survives:
        // "a+b%2Bc" gives "a b+c". Items are split before decoding too, which keeps an encoded
        // ampersand inside its value.
        const auto decode = [](QByteArray text) { return QUrl::fromPercentEncoding(text.replace('+', ' ')); };
        for (const QByteArray &item : request.target.mid(question + 1).split('&')) {
            if (item.isEmpty())
                continue;
            const qsizetype equals = item.indexOf('=');
            request.query.append({ decode(equals < 0 ? item : item.left(equals)), equals < 0 ? QString() : decode(item.mid(equals + 1)) });
        }
    }
    // Empty parts are dropped, so "/live//a.ts" and "/live/a.ts/" give the same two segments, and
    // "/" gives none.
    for (const QByteArray &segment : path.split('/')) {
        if (!segment.isEmpty())
            request.segments.append(QUrl::fromPercentEncoding(segment));
    }
    return Parse::Complete;
}

void HttpConnection::send(const Request &request, const Response &response, bool keepAlive)
{
    // An endless body has no Content-Length; the client learns of its end from the closing of the
    // connection.
    if (response.looping)
        keepAlive = false;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (!response.looping)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    m_socket->write(head);
    if (request.method == "HEAD") {
        // the head alone
    } else if (response.looping) {
        startLooping(response.looping);
        return;
    } else {
        m_socket->write(response.body);
    }
    if (!keepAlive) {
        // Set before disconnecting so that readRequests() stops, even with requests left in the
        // buffer. disconnectFromHost() still sends what is queued.
        m_closing = true;
        m_socket->disconnectFromHost();
    }
}

void HttpConnection::refuse(int status, const QString &message)
{
    Request request;
    // Parsing failed, so the logger gets a request made here, which DemoServer prints as "ERROR /
    // → 431" or the like.
    request.method = "ERROR";
    request.peer = m_socket->peerAddress();
    Response response = Response::error(status, message);
    response.note = message;
    m_logger(request, response);
    m_buffer.clear();
    send(request, response, false);
}

void HttpConnection::startLooping(const std::shared_ptr<LoopingBody> &looping)
{
    // pumpLoop() takes a remainder by the loop's size, so an empty loop has to end here.
    if (looping->loop.isEmpty() || looping->bytesPerSecond <= 0) {
        m_closing = true;
        m_socket->disconnectFromHost();
        return;
    }
    // A player may send nothing more while it plays, and the idle timer would then cut it off
    // after a minute.
    m_idle->stop();
    m_looping = looping;
    m_loopStartedMs = QDateTime::currentMSecsSinceEpoch();
    // A negative start is credit for the first burst: at 100000 bytes per second it is -200000, so
    // pumpLoop() finds 200000 bytes due at once.
    m_loopSentSince = -loopBurstSeconds * looping->bytesPerSecond;
    m_pump = new QTimer(this);
    m_pump->setTimerType(Qt::PreciseTimer);
    connect(m_pump, &QTimer::timeout, this, &HttpConnection::pumpLoop);
    m_pump->start(pumpIntervalMs);
    pumpLoop();
}

// Every pass of the loop restarts the packets' continuity counters, which a demuxer takes for lost
// packets; numbering them on keeps each pass joined to the last (the time stamps still restart,
// as they do when a live channel is cut over to another feed).
QByteArray HttpConnection::renumbered(QByteArray packets)
{
    for (qsizetype at = 0; at + transportPacket <= packets.size(); at += transportPacket) {
        char *packet = packets.data() + at;
        // The packet id has 13 bits, the low five of the first byte on top: 0x41 0x00 gives 0x100.
        const int pid = ((uchar(packet[1]) & 0x1f) << 8) | uchar(packet[2]);
        if (pid == 0x1fff || !(uchar(packet[3]) & 0x10))
            continue; // null packets and packets without payload keep their counter
        const auto last = m_continuity.constFind(pid);
        // The first packet of an id keeps its own counter; later ones count on modulo 16, so 15 is
        // followed by 0. The upper four bits of the byte are kept below.
        const int next = last == m_continuity.cend() ? (uchar(packet[3]) & 0x0f) : (*last + 1) & 0x0f;
        packet[3] = char((uchar(packet[3]) & 0xf0) | next);
        m_continuity.insert(pid, next);
    }
    return packets;
}

void HttpConnection::pumpLoop()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        m_pump->stop();
        return;
    }
    // Pace to real time; a reader that stops reading only lets the queue grow to a bound.
    const qint64 elapsedMs = QDateTime::currentMSecsSinceEpoch() - m_loopStartedMs;
    qint64 due = elapsedMs * m_looping->bytesPerSecond / 1000 - m_loopSentSince;
    due = qMin(due, maxQueuedBytes - m_socket->bytesToWrite());
    const QByteArray &loop = m_looping->loop;
    // Whole packets only, as renumbered() expects to begin on one. The remainder stays due: of
    // 200000 bytes 199844 go out, and 156 wait for the next turn.
    if (m_looping->transportStream)
        due -= due % transportPacket;
    // The loop can wrap within one turn: with size 1880, offset 1692 and 376 bytes due, it writes
    // 188 up to the end and 188 from the start.
    while (due > 0) {
        const qint64 chunk = qMin<qint64>(due, loop.size() - m_loopOffset);
        if (m_looping->transportStream)
            m_socket->write(renumbered(loop.mid(m_loopOffset, chunk)));
        else
            m_socket->write(loop.constData() + m_loopOffset, chunk);
        m_loopOffset = (m_loopOffset + chunk) % loop.size();
        m_loopSentSince += chunk;
        due -= chunk;
    }
}

} // namespace demo
