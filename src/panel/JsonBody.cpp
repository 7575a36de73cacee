/*
 * Builds a JSON object as a list of members whose values are already text. Both `add` forms turn
 * the value into JSON at once, so `toJson` only joins finished pieces with commas and colons, and
 * nesting works by adding one finished body to another.
 */
#include "panel/JsonBody.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

namespace {

// QJsonDocument writes only objects and arrays: a value is written inside a one-element array
// and taken out of its brackets.
QByteArray valueText(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    // The brackets take one character at each end: 3 is written as "[3]", and `mid(1, 1)` leaves
    // "3".
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

JsonBody &JsonBody::add(const QString &key, const QJsonValue &value)
{
    m_members.append({ key, valueText(value) });
    return *this;
}

JsonBody &JsonBody::add(const QString &key, const JsonBody &object)
{
    m_members.append({ key, object.toJson() });
    return *this;
}

JsonBody JsonBody::fromObject(const QJsonObject &object, const QStringList &order)
{
    JsonBody body;
    for (const QString &key : order) {
        if (object.contains(key))
            body.add(key, object.value(key));
    }
    // QJsonObject iterates in key order, so members a, b, c with `order` { c } come out as c, a,
    // b.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!order.contains(it.key()))
            body.add(it.key(), it.value());
    }
    return body;
}

QStringList JsonBody::keys() const
{
    QStringList keys;
    for (const auto &member : m_members)
        keys.append(member.first);
    return keys;
}

QByteArray JsonBody::toJson() const
{
    QByteArray text = "{";
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        if (i > 0)
            text += ',';
        // The key passes through `valueText` too, which adds its quotes and escapes special
        // characters inside it.
        text += valueText(QJsonValue(m_members.at(i).first)) + ':' + m_members.at(i).second;
    }
    return text + '}';
}
