/*
 * Listens for TCP clients and gives each accepted socket its own HttpConnection, which does the
 * HTTP work. The connections refer to this server's handler and logger instead of copying them, so
 * both must stay in place while connections use them.
 */
#include "HttpServer.h"

#include "HttpConnection.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace demo {

HttpServer::HttpServer(Handler handler, Logger logger, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_logger(std::move(logger))
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::acceptConnections);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 HttpServer::port() const
{
    return m_server->serverPort();
}

QString HttpServer::errorString() const
{
    return m_server->errorString();
}

void HttpServer::acceptConnections()
{
    // One signal can stand for several waiting clients, so the queue is emptied each time.
    while (QTcpSocket *socket = m_server->nextPendingConnection())
        new HttpConnection(socket, m_handler, m_logger, this);
}

} // namespace demo
