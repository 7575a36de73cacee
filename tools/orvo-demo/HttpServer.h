#pragma once

#include "HttpMessage.h"

#include <QObject>

#include <functional>

class QTcpServer;

namespace demo {

// A small HTTP/1.1 server on a QTcpServer: keep-alive, Content-Length bodies, HEAD, endless
// paced bodies for live channels. Every request is answered synchronously by the handler, then
// shown to the logger together with its answer.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<Response(const Request &)>;
    using Logger = std::function<void(const Request &, const Response &)>;

    explicit HttpServer(Handler handler, Logger logger, QObject *parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const;
    QString errorString() const;

private:
    void acceptConnections();

    Handler m_handler;
    Logger m_logger;
    QTcpServer *m_server;
};

} // namespace demo
