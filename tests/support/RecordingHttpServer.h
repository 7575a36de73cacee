#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QQueue>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>

class QSslCertificate;
class QSslKey;

// An HTTP server on 127.0.0.1 (QtHttpServer) that records every request it receives - method,
// path, query, headers, body - and answers each path from a script: a fixed answer, a queue of
// one-time answers, or a function of the request. Tests assert what a client sent; the demo server
// serves its panel, playlists and guides with it.
class RecordingHttpServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;   // "GET", "POST", ...
        QString path;        // still percent-encoded, exactly as it arrived ("/api/device/AA%3ABB")
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
        bool hasHeader(const QByteArray &name) const;
        QJsonObject json() const; // the body as a JSON object; empty when it is not one
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // Content-Type defaults to application/json
        std::chrono::milliseconds delay { 0 };        // answer this much later
        bool never = false;                            // keep the request open and never answer

        static Answer json(const QJsonObject &object, int status = 200);
        static Answer json(const QJsonDocument &document, int status = 200);
        static Answer text(const QByteArray &body, int status = 200,
                           const QByteArray &contentType = "text/plain; charset=utf-8");
        static Answer withStatus(int status);
        static Answer redirect(const QUrl &location, int status = 302);
        static Answer silence();
    };
    using Handler = std::function<Answer(const Request &)>;

    explicit RecordingHttpServer(QObject *parent = nullptr);
    // Serves https (see TestCertificate for a certificate a client can be made to accept).
    RecordingHttpServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent = nullptr);
    ~RecordingHttpServer() override;

    // A path is matched as it arrives, percent-encoded; a path ending in '*' matches every path
    // that starts with what precedes the star (the longest such prefix wins).
    void answer(const QString &path, const Answer &answer);
    void answerOnce(const QString &path, const Answer &answer); // queued; taken before the fixed one
    void handle(const QString &path, Handler handler);
    void setFallback(const Answer &answer); // 404 by default

    quint16 port() const { return m_port; }
    QUrl url(const QString &pathAndQuery = QString()) const; // "http(s)://127.0.0.1:<port>" + it
    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &path) const;
    int requestCount() const { return int(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requestReceived(int index);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route
    {
        Handler handler;
        QQueue<Answer> once;
    };
    Route *routeFor(const QString &path);
    static void write(QTcpSocket *socket, const Answer &answer);

    QHash<QString, Route> m_routes;
    Answer m_fallback;
    QList<Request> m_requests;
    quint16 m_port = 0;
    bool m_tls = false;
};
