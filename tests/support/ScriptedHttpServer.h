#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <memory>

class QSslCertificate;
class QSslKey;

// A byte-level HTTP server on 127.0.0.1 for tests that need control a real server never gives:
// answers trickled slowly, connections dropped in the middle of a body, bodies of an exact size or
// of a gigabyte streamed, redirects anywhere, no answer at all, or no server for a while. Each
// route (a path, query ignored) answers with a script; every request is recorded, and so is every
// byte written. Every answer closes its connection ("Connection: close").
class ScriptedHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // as sent on the request line: path and query, still percent-encoded
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray path() const; // target without its query
        QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
        bool hasHeader(const QByteArray &name) const;
    };

    struct Script
    {
        QByteArray head;   // status line and headers with their blank line, sent as they are
        QByteArray body;
        int chunkBytes = 0; // 0: everything at once; otherwise pieces of this size ...
        std::chrono::milliseconds interval { 0 }; // ... this far apart (the head goes first)
        qint64 dropAfterBodyBytes = -1; // close the connection once this many body bytes are out
        bool silent = false;            // read the request and never answer
        // Closes this long after the last byte rather than with it, as a server that fails in the
        // middle of an answer does.
        std::chrono::milliseconds closeDelay { 0 };
        // Instead of `body`: this many filler bytes, made piece by piece as the client takes them,
        // so that even a gigabyte is never held in memory.
        qint64 streamedBodyBytes = -1;
    };

    // A complete answer with Content-Length.
    static Script answer(int status, const QByteArray &body,
                         const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // `bytes` bytes of 'x'.
    static Script sized(qint64 bytes);
    static Script redirect(const QUrl &location, int status = 302);
    static Script trickle(const QByteArray &body, int chunkBytes, std::chrono::milliseconds interval);
    // Announces `declaredBytes` with Content-Length, sends `sentBytes` of them and closes.
    static Script dropMidBody(qint64 declaredBytes, qint64 sentBytes);
    static Script silence();
    // Anything at all, written as it is (broken heads, chunked encodings...).
    static Script raw(const QByteArray &bytes);
    // Status 200 and `bytes` filler bytes streamed (see `streamedBodyBytes`), announced with
    // Content-Length or, without it, ended only by closing the connection.
    static Script streamed(qint64 bytes, bool declared);

    explicit ScriptedHttpServer(QObject *parent = nullptr);
    // Serves https with this certificate (see TestCertificate); the scripts stay the same.
    ScriptedHttpServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent = nullptr);
    ~ScriptedHttpServer() override;

    void route(const QByteArray &path, const Script &script);
    void setFallback(const Script &script); // for every other path; a 404 by default

    quint16 port() const { return m_port; }
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;
    QList<Request> requests() const { return m_requests; }
    int requestCount() const { return int(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }
    // Bytes handed to the network by every connection so far, heads included.
    qint64 bytesWritten() const { return m_bytesWritten; }
    // Answers whose client hung up before the server had sent them whole (or, for a silent
    // script, at all).
    int abandonedAnswers() const { return m_abandonedAnswers; }

    // A server that goes away: connections to its port are refused until it listens again, on the
    // same port. Connections already open are not touched.
    void stopListening();
    bool listenAgain();

Q_SIGNALS:
    void requestReceived(const ScriptedHttpServer::Request &request);
    void answerAbandoned();

private:
    void accept();
    void serve(class QTcpSocket *socket);
    void play(class QTcpSocket *socket, const Script &script);
    static void stream(class QTcpSocket *socket, qint64 bytes);
    static void close(class QTcpSocket *socket, std::chrono::milliseconds delay);

    std::unique_ptr<QTcpServer> m_server;
    QHash<QByteArray, Script> m_routes;
    Script m_fallback;
    bool m_tls = false;
    quint16 m_port = 0;
    QList<Request> m_requests;
    qint64 m_bytesWritten = 0;
    int m_abandonedAnswers = 0;
};
Q_DECLARE_METATYPE(ScriptedHttpServer::Script)
