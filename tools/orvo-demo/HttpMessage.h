#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace demo {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One parsed request. Header names are kept in lower case; the path is split into segments that
// are already percent-decoded, so "/api/device/AA%3ABB/config" gives {"api","device","AA:BB","config"}.
struct Request
{
    QByteArray method;
    QByteArray target; // as sent: path and query
    QStringList segments;
    QList<QPair<QString, QString>> query; // decoded in the form style: "+" is a space

    HeaderList headers;
    QByteArray body;
    QHostAddress peer;

    QByteArray header(const QByteArray &lowerCaseName) const;
    QString queryValue(const QString &name) const; // empty when absent
    bool hasQueryItem(const QString &name) const;
    QString path() const { return QLatin1Char('/') + segments.join(QLatin1Char('/')); }
};

// An endless body: `loop` is sent again and again at about `bytesPerSecond`, as a live channel
// that never ends.
struct LoopingBody
{
    QByteArray loop;
    qint64 bytesPerSecond = 0;
    bool transportStream = false; // MPEG-TS: sent in whole packets with continuity counters that go on
};

struct Response
{
    int status = 200;
    HeaderList headers;
    QByteArray body;
    std::shared_ptr<LoopingBody> looping; // set for live streams: the body is ignored
    QString note;                          // what the request meant, for the request log

    static Response json(int status, const QJsonValue &value);
    static Response text(int status, const QByteArray &contentType, const QByteArray &body);
    static Response error(int status, const QString &message); // {"error": message}
    // A whole file, or the part that the request's Range header asks for (206, or 416).
    static Response file(const Request &request, const QByteArray &content, const QByteArray &contentType);
};

} // namespace demo
