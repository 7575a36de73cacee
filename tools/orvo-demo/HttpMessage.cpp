/*
 * Looks up values in a parsed request and builds the answers that go back to the client. The
 * lookups walk the stored pairs in order, so the first of several equal names wins. The JSON and
 * error answers end in the plain text builder, which sets status, content type and body in one
 * place, and the file answer starts from the same base before narrowing it to the requested bytes.
 */
#include "HttpMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace demo {

// The comparison is exact, so a name with capitals finds nothing.
QByteArray Request::header(const QByteArray &lowerCaseName) const
{
    for (const auto &[name, value] : headers) {
        if (name == lowerCaseName)
            return value;
    }
    return {};
}

QString Request::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

// Tells an item that is present but empty from one that is absent, which queryValue can't do.
bool Request::hasQueryItem(const QString &name) const
{
    for (const auto &item : query) {
        if (item.first == name)
            return true;
    }
    return false;
}

Response Response::json(int status, const QJsonValue &value)
{
    QByteArray body;
    // A value that is neither an array nor an object comes out as {}.
    if (value.isArray())
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return text(status, QByteArrayLiteral("application/json; charset=utf-8"), body);
}

Response Response::text(int status, const QByteArray &contentType, const QByteArray &body)
{
    Response response;
    response.status = status;
    response.headers.append({ QByteArrayLiteral("Content-Type"), contentType });
    response.body = body;
    return response;
}

Response Response::error(int status, const QString &message)
{
    return json(status, QJsonObject { { QStringLiteral("error"), message } });
}

Response Response::file(const Request &request, const QByteArray &content, const QByteArray &contentType)
{
    const qint64 size = content.size();
    Response response = text(200, contentType, content);
    response.headers.append({ QByteArrayLiteral("Accept-Ranges"), QByteArrayLiteral("bytes") });
    const QByteArray range = request.header("range").trimmed();
    if (range.isEmpty())
        return response;

    // One range only, in any of its three forms: a-b, a- and -n.
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("bytes=(\\d*)-(\\d*)")));
    const auto match = form.match(QString::fromLatin1(range));
    qint64 first = -1;
    qint64 last = size - 1;
    bool valid = match.hasMatch() && !(match.captured(1).isEmpty() && match.captured(2).isEmpty());
    if (valid && match.captured(1).isEmpty()) {
        // With 1000 bytes, "bytes=-200" gives first 800 and last 999; a suffix longer than the
        // content starts at 0.
        const qint64 suffix = match.captured(2).toLongLong(&valid);
        first = qMax<qint64>(0, size - suffix);
        valid = valid && suffix > 0;
    } else if (valid) {
        first = match.captured(1).toLongLong(&valid);
        // An end past the content is cut back to the last byte, so "bytes=900-2000" of 1000
        // becomes 900-999.
        if (valid && !match.captured(2).isEmpty())
            last = qMin(last, match.captured(2).toLongLong(&valid));
    }
    // Malformed ranges, reversed ones such as 5-2 and any range on empty content end here.
    if (!valid || first >= size || first > last) {
        Response refused = text(416, contentType, {});
        refused.headers.append({ QByteArrayLiteral("Content-Range"), "bytes */" + QByteArray::number(size) });
        return refused;
    }
    response.status = 206;
    // Both ends are inclusive, hence the + 1: 900-999 is 100 bytes.
    response.body = content.mid(first, last - first + 1);
    response.headers.append({ QByteArrayLiteral("Content-Range"),
        "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(size) });
    return response;
}

} // namespace demo
