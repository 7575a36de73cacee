/*
 * Records each request that Qt's HTTP server has parsed and writes a scripted reply to the socket
 * by hand. The constructors bind a free loopback port, and tests then register routes by path. For
 * a request, handleRequest stores a copy, emits the signal, picks an answer and sends it at once,
 * later or not at all. A route's queued answers go before its handler, and the fallback covers
 * what is left.
 */
#include "RecordingHttpServer.h"

#include <QHttpServerRequest>
#include <QSslCertificate>
#include <QSslKey>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The flag tells an absent header from one sent with an empty value, which the returned bytes
// alone cannot show. When a header is repeated, the first one wins.
QByteArray findHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name, bool *found)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            *found = true;
            return value;
        }
    }
    *found = false;
    return {};
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

} // namespace

QByteArray RecordingHttpServer::Request::header(const QByteArray &name) const
{
    bool found = false;
    return findHeader(headers, name, &found);
}

bool RecordingHttpServer::Request::hasHeader(const QByteArray &name) const
{
    bool found = false;
    findHeader(headers, name, &found);
    return found;
}

QJsonObject RecordingHttpServer::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

RecordingHttpServer::Answer RecordingHttpServer::Answer::json(const QJsonObject &object, int status)
{
    return json(QJsonDocument(object), status);
}

RecordingHttpServer::Answer RecordingHttpServer::Answer::json(const QJsonDocument &document, int status)
{
    Answer answer;
    answer.status = status;
    answer.body = document.toJson(QJsonDocument::Compact);
    return answer;
}

RecordingHttpServer::Answer RecordingHttpServer::Answer::text(const QByteArray &body, int status,
                                                              const QByteArray &contentType)
{
    Answer answer;
    answer.status = status;
    answer.body = body;
    answer.headers.append({ "Content-Type", contentType });
    return answer;
}

RecordingHttpServer::Answer RecordingHttpServer::Answer::withStatus(int status)
{
    Answer answer;
    answer.status = status;
    return answer;
}

RecordingHttpServer::Answer RecordingHttpServer::Answer::redirect(const QUrl &location, int status)
{
    Answer answer;
    answer.status = status;
    // The encoded form keeps the header plain ASCII, whatever characters the URL holds.
    answer.headers.append({ "Location", location.toEncoded() });
    return answer;
}

RecordingHttpServer::Answer RecordingHttpServer::Answer::silence()
{
    Answer answer;
    answer.never = true;
    return answer;
}

RecordingHttpServer::RecordingHttpServer(QObject *parent)
    : QAbstractHttpServer(parent)
    , m_fallback(Answer::text("not found", 404))
{
    // No port is named, so the system picks a free one; 0 means that listening failed, and qFatal
    // then ends the program.
    m_port = listen(QHostAddress::LocalHost);
    if (m_port == 0)
        qFatal("RecordingHttpServer: cannot listen on 127.0.0.1");
}

RecordingHttpServer::RecordingHttpServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_fallback(Answer::text("not found", 404))
    , m_tls(true)
{
    // The TLS setup has to come before listen, which creates the listening socket according to it.
    sslSetup(certificate, key);
    m_port = listen(QHostAddress::LocalHost);
    if (m_port == 0)
        qFatal("RecordingHttpServer: cannot listen on 127.0.0.1");
}

RecordingHttpServer::~RecordingHttpServer() = default;

void RecordingHttpServer::answer(const QString &path, const Answer &answer)
{
    // Replaces the route's handler but leaves its queued one-time answers, which are still used up
    // first.
    m_routes[path].handler = [answer](const Request &) { return answer; };
}

void RecordingHttpServer::answerOnce(const QString &path, const Answer &answer)
{
    // This creates the route if the path is new. Such a route has no handler, so once its queue is
    // empty the path gets the fallback, even if a star route would also match it.
    m_routes[path].once.enqueue(answer);
}

void RecordingHttpServer::handle(const QString &path, Handler handler)
{
    m_routes[path].handler = std::move(handler);
}

void RecordingHttpServer::setFallback(const Answer &answer)
{
    m_fallback = answer;
}

QUrl RecordingHttpServer::url(const QString &pathAndQuery) const
{
    const QString scheme = m_tls ? QStringLiteral("https") : QStringLiteral("http");
    // The text is appended right after the port, so a path has to begin with a slash.
    return QUrl(scheme + QStringLiteral("://127.0.0.1:") + QString::number(m_port) + pathAndQuery);
}

QList<RecordingHttpServer::Request> RecordingHttpServer::requestsTo(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : m_requests) {
        // Compares the whole encoded path without the query; a star has no special meaning here.
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

RecordingHttpServer::Route *RecordingHttpServer::routeFor(const QString &path)
{
    // An exact key beats every star route. The returned pointer leads into m_routes, so it holds
    // only until that hash is changed.
    auto exact = m_routes.find(path);
    if (exact != m_routes.end())
        return &exact.value();
    Route *best = nullptr;
    qsizetype bestLength = -1;
    for (auto it = m_routes.begin(); it != m_routes.end(); ++it) {
        const QString &key = it.key();
        if (key.endsWith(QLatin1Char('*')) && path.startsWith(QStringView(key).chopped(1))
            && key.size() > bestLength) {
            best = &it.value();
            bestLength = key.size();
        }
    }
    return best;
}

bool RecordingHttpServer::handleRequest(const QHttpServerRequest &httpRequest, QTcpSocket *socket)
{
    Request request;
    request.method = methodName(httpRequest.method());
    request.path = httpRequest.url().path(QUrl::FullyEncoded);
    request.query = httpRequest.query();
    request.headers = httpRequest.headers();
    request.body = httpRequest.body();
    m_requests.append(request);
    // Emitted before an answer is chosen, so a directly connected slot can still script the reply
    // to this very request. The index is the request's place in m_requests.
    Q_EMIT requestReceived(int(m_requests.size()) - 1);

    Answer answer = m_fallback;
    if (Route *route = routeFor(request.path)) {
        if (!route->once.isEmpty())
            answer = route->once.dequeue();
        else if (route->handler)
            answer = route->handler(request);
    }

    // The answer is written straight to the socket: Qt's responder refers to the request, which
    // does not outlive this call, so it cannot answer later.
    if (answer.never)
        return true;
    QPointer<QTcpSocket> connection(socket);
    if (answer.delay.count() > 0) {
        // The lambda owns a copy of the answer. With the socket as context, the call is dropped if
        // the connection is destroyed before the delay ends.
        QTimer::singleShot(answer.delay, socket, [connection, answer] {
            if (connection)
                write(connection, answer);
        });
    } else {
        write(socket, answer);
    }
    // Returning true tells Qt that the request is taken care of, as it also does above for an
    // answer that is never sent.
    return true;
}

// The base class requires this override but calls it only when handleRequest returns false, which
// it does not do here.
void RecordingHttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *)
{
}

void RecordingHttpServer::write(QTcpSocket *socket, const Answer &answer)
{
    // Every status gets the same reason word, since clients go by the number.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
    bool hasType = false;
    findHeader(answer.headers, "Content-Type", &hasType);
    for (const auto &[name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    if (!hasType)
        head += "Content-Type: application/json\r\n";
    // The connection is left open, so the length is what tells the client where the body ends: 9
    // for the default "not found".
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    socket->write(head + answer.body);
}
