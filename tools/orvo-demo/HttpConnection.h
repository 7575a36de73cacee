#pragma once

#include "HttpServer.h"

#include <QHash>
#include <QObject>

class QTcpSocket;
class QTimer;

namespace demo {

// One client connection: reads requests one after another, answers each, and closes on a
// malformed request, on "Connection: close", after an endless body, or when idle for a minute.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, const HttpServer::Handler &handler, const HttpServer::Logger &logger,
        QObject *parent);

private:
    enum class Parse { Incomplete, Complete, Malformed };

    void readRequests();
    Parse parseRequest(Request &request, bool &keepAlive);
    void send(const Request &request, const Response &response, bool keepAlive);
    void refuse(int status, const QString &message);
    void startLooping(const std::shared_ptr<LoopingBody> &looping);
    void pumpLoop();
    QByteArray renumbered(QByteArray packets);

    QTcpSocket *m_socket;
    const HttpServer::Handler &m_handler;
    const HttpServer::Logger &m_logger;
    QByteArray m_buffer;
    QTimer *m_idle;
    QTimer *m_pump = nullptr;
    std::shared_ptr<LoopingBody> m_looping;
    qint64 m_loopOffset = 0;
    qint64 m_loopSentSince = 0;
    qint64 m_loopStartedMs = 0;
    QHash<int, int> m_continuity; // MPEG-TS: last continuity counter sent, by packet id
    bool m_closing = false;
};

} // namespace demo
