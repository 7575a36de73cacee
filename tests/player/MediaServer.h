#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QTcpServer>

// A small HTTP/1.1 server on 127.0.0.1 for playback tests. It serves the files of one folder with
// byte ranges, and a few paths that misbehave on purpose:
//   /media/NAME          the file NAME (Range requests answered with 206)
//   /status/CODE/NAME    the status CODE with a short body
//   /silent/NAME         accepts the connection and never answers
//   /drop/NAME           the file's headers and its first half, then the connection is closed
// Every request is recorded with its headers (names in lower case).
class MediaServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString path;
        QMap<QString, QString> headers;
    };

    explicit MediaServer(const QString &folder, QObject *parent = nullptr);

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path) const;
    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    void accept();
    void serve(QTcpSocket *socket, const QByteArray &head);

    QString m_folder;
    QTcpServer m_server;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
