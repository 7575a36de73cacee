#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// One HTTP exchange with a plain Qt client, for tests whose subject is the server (the demo
// server, a test server): every status comes back as it was sent, redirects are not followed,
// nothing is added to the request but the given headers. Runs the event loop until the answer is
// complete or 10 seconds have passed.
struct PlainHttpAnswer
{
    int status = 0; // 0: no answer came, see `failure`
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString failure;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    QJsonObject object() const;                       // the body as a JSON object, or empty
    QJsonArray array() const;                         // the body as a JSON array, or empty
};

PlainHttpAnswer plainHttp(const QUrl &url, const QByteArray &method = "GET", const QByteArray &body = {},
    const QList<QPair<QByteArray, QByteArray>> &headers = {});
