/*
 * A small HTTP server on the loopback address that gives tests both good and broken streams.
 * accept() gathers the bytes of a connection until the request head is complete; serve() then logs
 * the request and chooses by the first path part: media sends a file, drop cuts it off halfway,
 * status returns a chosen code and silent leaves the client waiting. Whatever is answered, the
 * connection is closed afterwards.
 */
#include "MediaServer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

MediaServer::MediaServer(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
    connect(&m_server, &QTcpServer::newConnection, this, &MediaServer::accept);
    // Without a port number the system picks a free one, which url() then puts into the address.
    m_server.listen(QHostAddress::LocalHost);
}

QString MediaServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void MediaServer::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The server is the context: when it goes, its sockets (children) close after these
        // connections are gone, so nothing reaches the buffers it no longer has.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // The socket is still emitting this signal, so it must not be deleted on the spot.
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray &buffer = m_buffers[socket];
            buffer += socket->readAll();
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            // A head can arrive in pieces; the bytes stay in the buffer until the blank line
            // comes.
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            // The reference is last used here, before serve() closes the socket and its buffer
            // entry is dropped.
            buffer.remove(0, end + 4);
            serve(socket, head);
        });
    }
}

void MediaServer::serve(QTcpSocket *socket, const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    // Keeps the query: "GET /media/a.ts?x=1 HTTP/1.1" is logged as /media/a.ts?x=1. value() gives
    // an empty path for a malformed line.
    request.path = QString::fromUtf8(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a name before the colon are skipped. Names are stored in lower case, so
        // look-ups must use lower case too.
        if (colon > 0)
            request.headers.insert(QString::fromUtf8(lines[i].left(colon).trimmed()).toLower(),
                QString::fromUtf8(lines[i].mid(colon + 1).trimmed()));
    }
    m_requests.append(request);

    const auto reply = [socket](int status, const QByteArray &reason, const QByteArray &body,
                           const QByteArray &extra = {}) {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" + body);
        // Closes only after the pending bytes have been written.
        socket->disconnectFromHost();
    };

    const QString path = request.path.section(u'?', 0, 0);
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    // The socket stays open without a byte sent, which lets a test reach the client's timeout.
    if (parts.value(0) == QLatin1String("silent"))
        return;
    if (parts.value(0) == QLatin1String("status")) {
        const int status = parts.value(1).toInt();
        reply(status, status == 403 ? "Forbidden" : status == 404 ? "Not Found" : "Error", "refused\n");
        return;
    }
    QFile file(m_folder + u'/' + parts.value(1));
    // Exactly two parts are accepted, so subfolders give 404. The file is opened last, once the
    // path has passed.
    if ((parts.value(0) != QLatin1String("media") && parts.value(0) != QLatin1String("drop")) || parts.size() != 2
        || parts.value(1).contains(QLatin1String("..")) || !file.open(QIODevice::ReadOnly)) {
        reply(404, "Not Found", "no such file\n");
        return;
    }
    const QByteArray data = file.readAll();
    const QByteArray type = path.endsWith(QLatin1String(".m3u8")) ? "application/vnd.apple.mpegurl"
                                                                   : "application/octet-stream";
    if (parts.value(0) == QLatin1String("drop")) {
        // No Content-Length is sent, so the client is not told the full size: of 1000 bytes it
        // gets 500 and then the close.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nConnection: close\r\n\r\n");
        socket->write(data.left(data.size() / 2));
        socket->disconnectFromHost();
        return;
    }
    // Other forms, such as bytes=-500 or several ranges, do not match and get the whole file with
    // 200.
    static const QRegularExpression rangePattern(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    const auto range = rangePattern.match(request.headers.value(QStringLiteral("range")));
    if (range.hasMatch()) {
        const qint64 first = range.captured(1).toLongLong();
        // For 1000 bytes, bytes=900- and bytes=900-5000 both end at 999, giving 100 bytes and
        // "bytes 900-999/1000".
        const qint64 last = range.captured(2).isEmpty() ? data.size() - 1
                                                        : qMin<qint64>(range.captured(2).toLongLong(), data.size() - 1);
        // An empty file ends here for every matching range, as even 0 is past its end.
        if (first >= data.size()) {
            reply(416, "Range Not Satisfiable", {}, "Content-Range: bytes */" + QByteArray::number(data.size()) + "\r\n");
            return;
        }
        reply(206, "Partial Content", data.mid(first, last - first + 1),
            "Content-Type: " + type + "\r\nAccept-Ranges: bytes\r\nContent-Range: bytes " + QByteArray::number(first)
                + '-' + QByteArray::number(last) + '/' + QByteArray::number(data.size()) + "\r\n");
        return;
    }
    reply(200, "OK", data, "Content-Type: " + type + "\r\nAccept-Ranges: bytes\r\n");
}
