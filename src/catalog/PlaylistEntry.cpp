#include "catalog/PlaylistEntry.h"

#include "catalog/JsonNumber.h"

#include <QJsonArray>
#include <QJsonDocument>

QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Integers are held as 64-bit integers, exactly: the same answer for either default
        // means the value is one (or a whole double within that range).
        const qint64 whole = value.toInteger(0);
        if (whole == value.toInteger(1))
            return QString::number(whole);
        return QString::fromStdString(jsonDoubleText(value.toDouble()));
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}
