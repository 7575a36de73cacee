#pragma once

#include "net/Failure.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>

// The transport's own texts for addresses it will not fetch, worded so that the failure classifier
// reads them as "invalid".
inline constexpr char notWebAddressText[] = "invalid address: not an http or https address";
inline constexpr char noServerText[] = "invalid address: it names no server";
inline constexpr char redirectRefusedText[] = "redirect not followed: invalid or foreign address";

class QNetworkAccessManager;
class QNetworkReply;

// Which redirects a request may follow. Qt carries every request header across a redirect, so a
// request that holds a secret only follows redirects that keep it on the same origin over https
// (or plain http when the request itself was plain http to that same origin).
enum class RedirectPolicy {
    Follow,         // up to `maxRedirects`, to any http or https address
    SameOriginOnly, // a redirect to another origin or from https to http fails the request
};

struct HttpRequest
{
    QUrl url;
    QByteArray method = QByteArrayLiteral("GET");
    QList<QPair<QByteArray, QByteArray>> headers; // sent in this order
    QByteArray body;                              // sent when not empty (or for POST)
    std::chrono::milliseconds deadline { 30000 }; // the whole exchange, body included
    qint64 maxBodyBytes = 41943040;               // a body of exactly this size is accepted
    int maxRedirects = 5;
    RedirectPolicy redirectPolicy = RedirectPolicy::Follow;
};

struct HttpResponse
{
    int status = 0; // HTTP status of the final answer
    QByteArray body;
    QUrl finalUrl;  // after redirects
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
};

// The one HTTP client of a screen or of the controller, over a QNetworkAccessManager it owns.
// `send` answers every HTTP status (the caller judges it) and throws Failure for everything else:
//   "timed out"                      the deadline passed (the request is aborted)
//   "host lookup failed: <host>"     name resolution failed
//   "connection refused"             nothing listens there
//   "socket error: ..." / "network error: ..."   the connection broke (mid-body included)
//   "body too large"                 more than maxBodyBytes arrived (the download stops at once)
//   "invalid address: ..."           anything but http and https (file:, data:, qrc: never read),
//                                    or no server named (the texts above this class)
//   "too many redirects" / "redirect not followed: ..."
//   "network error: request aborted"   abortAll(), close() or the transport's destruction stopped
//                                      it, or it was sent after close()
// TLS certificates are always verified. Bodies arrive as the server sent them: the transport asks
// for "Accept-Encoding: identity" unless the request names an encoding itself, so the size limit
// always counts the bytes the caller receives.
class HttpTransport : public QObject
{
    Q_OBJECT
public:
    explicit HttpTransport(QObject *parent = nullptr);
    ~HttpTransport() override;

    QCoro::Task<HttpResponse> send(HttpRequest request);

    // Aborts every request in flight: each pending `send` then fails. The transport stays usable.
    void abortAll();
    // Aborts every request in flight and refuses every later one: work that was abandoned
    // between two requests starts no new download.
    void close();
    bool isClosed() const { return m_closed; }

private:
    QNetworkReply *start(const HttpRequest &request, const QUrl &url, const QByteArray &method,
                         const QByteArray &body);

    QNetworkAccessManager *m_manager;
    bool m_closed = false;
};

// Strict UTF-8: the text, or nullopt when the bytes are not valid UTF-8. A leading BOM is dropped.
std::optional<QString> decodeUtf8Strict(const QByteArray &bytes);
// Strict UTF-8, and Latin-1 when the bytes are not valid UTF-8.
QString decodeUtf8OrLatin1(const QByteArray &bytes);
