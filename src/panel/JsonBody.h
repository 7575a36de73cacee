#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// A JSON object written with its members in the order they were added. The panel reads bodies
// whose member order is part of the protocol, and QJsonObject sorts its keys.
class JsonBody
{
public:
    JsonBody() = default;

    JsonBody &add(const QString &key, const QJsonValue &value);
    JsonBody &add(const QString &key, const JsonBody &object);
    // The members of `object`: first those named in `order` (when present), then the others.
    static JsonBody fromObject(const QJsonObject &object, const QStringList &order = {});

    bool isEmpty() const { return m_members.isEmpty(); }
    QStringList keys() const;
    QByteArray toJson() const; // compact UTF-8 JSON text

private:
    QList<QPair<QString, QByteArray>> m_members; // key, the value's JSON text
};
