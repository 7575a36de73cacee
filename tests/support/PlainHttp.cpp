/*
 * Sends one request with Qt's network client, waits in a local event loop until the reply
 * finishes, and copies status, headers and body into a plain struct. The struct's helpers then
 * work on that copy, after the network objects are gone.
 */
#include "PlainHttp.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

QByteArray PlainHttpAnswer::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QJsonObject PlainHttpAnswer::object() const
{
    // Bytes that do not parse give a null document, whose object is empty.
    return QJsonDocument::fromJson(body).object();
}

QJsonArray PlainHttpAnswer::array() const
{
    return QJsonDocument::fromJson(body).array();
}

PlainHttpAnswer plainHttp(const QUrl &url, const QByteArray &method, const QByteArray &body,
    const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // On timeout Qt aborts the reply, which also emits finished, so the loop below still ends.
    request.setTransferTimeout(10000);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    // A custom "HEAD" would wait for a body that never comes.
    QNetworkReply *reply = method == "HEAD" ? manager.head(request) : manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    PlainHttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        answer.headers.append({ name, value });
    // Without an HTTP response the status attribute is unset and reads as 0; a 404 leaves failure
    // empty.
    if (answer.status == 0)
        answer.failure = reply->errorString();
    delete reply;
    return answer;
}
