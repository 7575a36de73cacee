#include "net/HttpTransport.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace {

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

int defaultPort(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

bool hasHeader(const HttpRequest &request, QByteArrayView name)
{
    for (const auto &[key, value] : request.headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Why a reply ended early, as decided by the transport itself. Qt reports all of these as
// "Operation canceled", so the flag is what names the cause.
enum class StopReason { None, Deadline, TooLarge };

// The text of a failure. Qt's own error strings are not used: some of them quote the full address,
// and a provider's address carries the account's password in its query.
QString failureText(QNetworkReply::NetworkError error, StopReason reason, const QUrl &url)
{
    switch (reason) {
    case StopReason::Deadline:
        return QStringLiteral("timed out");
    case StopReason::TooLarge:
        return QStringLiteral("body too large");
    case StopReason::None:
        break;
    }
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host lookup failed: ") + url.host();
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("timed out");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("socket error: connection closed by the server");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("network error: request aborted");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("network error: TLS handshake failed");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("network error: network unavailable");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return QString::fromLatin1(redirectRefusedText);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("network error: proxy failed");
    case QNetworkReply::ProtocolUnknownError:
        return QString::fromLatin1(notWebAddressText);
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("network error: invalid HTTP answer");
    default:
        return QStringLiteral("network error: code ") + QString::number(int(error));
    }
}

// Errors that Qt derives from an HTTP status: the answer itself is delivered and the caller judges
// its status.
bool isStatusError(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return true;
    if (error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError)
        return false;
    const int code = int(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499) || (code >= 501 && code <= 599);
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Whether an answer carries the body its Content-Length announces (HEAD, 1xx, 204 and 304 do not).
bool carriesBody(const QByteArray &method, int status)
{
    return method != "HEAD" && status >= 200 && status != 204 && status != 304;
}

constexpr qint64 readBufferBytes = 1024 * 1024;

// Appends what the reply holds to `body`, read straight into its end.
void appendAvailable(QNetworkReply &reply, QByteArray &body)
{
    for (qint64 available = reply.bytesAvailable(); available > 0; available = reply.bytesAvailable()) {
        const qsizetype before = body.size();
        body.resize(before + qsizetype(available));
        const qint64 read = reply.read(body.data() + before, available);
        body.resize(before + qsizetype(std::max<qint64>(read, 0)));
        if (read <= 0)
            break;
    }
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpTransport::HttpTransport(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager)
{
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

HttpTransport::~HttpTransport()
{
    // A coroutine awaiting a reply resumes through a queued call to the reply, and never resumes
    // once the reply is deleted. So every reply is aborted now, and the manager with its replies
    // goes only after those calls have run: each pending `send` ends with its failure, later, on
    // the event loop, and never inside this destructor.
    abortAll();
    m_manager->deleteLater();
}

void HttpTransport::abortAll()
{
    const auto replies = m_manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        if (reply->isRunning())
            reply->abort();
    }
}

void HttpTransport::close()
{
    m_closed = true;
    abortAll();
}

QNetworkReply *HttpTransport::start(
    const HttpRequest &request, const QUrl &url, const QByteArray &method, const QByteArray &body)
{
    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Qt asks for gzip by itself and then inflates behind our back; asking for the body as it is
    // keeps the size limit on the bytes the caller really gets.
    if (!hasHeader(request, "Accept-Encoding"))
        networkRequest.setRawHeader("Accept-Encoding", "identity");

    if (method == "GET" && body.isEmpty())
        return m_manager->get(networkRequest);
    if (method == "HEAD" && body.isEmpty())
        return m_manager->head(networkRequest);
    if (method == "POST")
        return m_manager->post(networkRequest, body);
    return m_manager->sendCustomRequest(networkRequest, method, body);
}

// Redirects are followed here, one request per hop, rather than by Qt: Qt carries every header
// (the panel's bearer secret included) to wherever a redirect points, and its own user-verified
// mode loses the answer after a second redirect. Each hop is judged before anything is sent there.
QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request)
{
    if (!request.url.isValid() || !isWebScheme(request.url))
        throw Failure(QString::fromLatin1(notWebAddressText));
    if (request.url.host().isEmpty())
        throw Failure(QString::fromLatin1(noServerText));
    if (m_closed)
        throw Failure(failureText(QNetworkReply::OperationCanceledError, StopReason::None, request.url));

    // What the connections below share with this frame. They hold it too, so a signal that comes
    // late never reaches into a frame that has gone.
    struct Exchange
    {
        StopReason reason = StopReason::None;
        QPointer<QNetworkReply> reply;
        QByteArray body;
        qint64 limit = 0;

        void stop(StopReason why)
        {
            if (reason == StopReason::None)
                reason = why;
            if (reply && reply->isRunning())
                reply->abort();
        }
    };
    const auto exchange = std::make_shared<Exchange>();
    exchange->limit = request.maxBodyBytes;
    // Every connection below also ends with this frame: `watch` disconnects them when it goes.
    QObject watch;

    QTimer deadline;
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setSingleShot(true);
    QObject::connect(
        &deadline, &QTimer::timeout, &watch, [exchange] { exchange->stop(StopReason::Deadline); });
    deadline.start(request.deadline);

    QUrl url = request.url;
    QByteArray method = request.method;
    QByteArray requestBody = request.body;
    int redirects = 0;
    for (;;) {
        QNetworkReply *reply = start(request, url, method, requestBody);
        exchange->reply = reply;
        exchange->body = QByteArray();
        // Qt keeps what has arrived in many small pieces and reading a large heap of them at once
        // takes long enough to freeze the window; a small read buffer keeps each read short (the
        // network thread waits while it is full).
        reply->setReadBufferSize(readBufferBytes);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &watch, [exchange, reply] {
            bool known = false;
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && declared > exchange->limit)
                exchange->stop(StopReason::TooLarge);
            else if (known && declared > exchange->body.capacity())
                exchange->body.reserve(qsizetype(declared)); // one allocation, not a copy at every growth
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &watch, [exchange, reply] {
            appendAvailable(*reply, exchange->body);
            if (exchange->body.size() > exchange->limit)
                exchange->stop(StopReason::TooLarge);
        });

        // From here on nothing touches `this`: a transport destroyed meanwhile aborts the reply
        // and this coroutine ends with that failure.
        if (!reply->isFinished())
            co_await qCoro(reply).waitForFinished();
        QObject::disconnect(reply, nullptr, &watch, nullptr);
        reply->deleteLater();

        QByteArray &body = exchange->body;
        StopReason &reason = exchange->reason;
        if (reason == StopReason::None) {
            if (reply->isOpen())
                appendAvailable(*reply, body);
            if (body.size() > exchange->limit)
                reason = StopReason::TooLarge;
        }
        const QNetworkReply::NetworkError error = reply->error();
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reason != StopReason::None || !statusAttribute.isValid() || !isStatusError(error))
            throw Failure(failureText(error, reason, url));

        const int status = statusAttribute.toInt();
        const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (isRedirectStatus(status) && target.isValid()) {
            const QUrl next = url.resolved(target.toUrl());
            if (++redirects > request.maxRedirects)
                throw Failure(QStringLiteral("too many redirects"));
            if (!next.isValid() || !isWebScheme(next) || next.host().isEmpty()
                || (request.redirectPolicy == RedirectPolicy::SameOriginOnly && !sameOrigin(url, next)))
                throw Failure(QString::fromLatin1(redirectRefusedText));
            // As browsers do: 303, and 301/302 after anything but GET or HEAD, continue with GET.
            if (status == 303 || ((status == 301 || status == 302) && method != "GET" && method != "HEAD")) {
                if (method != "HEAD")
                    method = "GET";
                requestBody.clear();
            }
            url = next;
            continue;
        }

        // Qt now and then finishes a reply without an error when the server closes the connection
        // before the body it announced is complete: the announced length decides. (A chunked body
        // cut the same way cannot be told from a whole one here: Qt keeps the chunking to itself.)
        bool announced = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
        if (announced && body.size() < length && carriesBody(method, status))
            throw Failure(failureText(QNetworkReply::RemoteHostClosedError, StopReason::None, url));

        HttpResponse response;
        response.status = status;
        response.body = std::move(body);
        response.finalUrl = url;
        response.headers = reply->rawHeaderPairs();
        co_return response;
    }
}

std::optional<QString> decodeUtf8Strict(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString decodeUtf8OrLatin1(const QByteArray &bytes)
{
    if (auto text = decodeUtf8Strict(bytes))
        return *std::move(text);
    return QString::fromLatin1(bytes);
}
