/*
 * Turns the bytes of a panel answer into a checked value in two stages. `decodePanelAnswer`
 * accepts or rejects the text as a whole, while `readDeviceConfiguration` takes the configuration
 * member by member. The helpers throw Failure on a wrong shape, and the reader turns that into a
 * failure text next to the count of members already read.
 */
#include "panel/PanelAnswer.h"

#include "catalog/JsonNumber.h"
#include "catalog/TextDecoding.h"
#include "net/Failure.h"
#include "net/HttpTransport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QList<QJsonObject> objectList(const QJsonValue &value, const char *member)
{
    // A missing member arrives as undefined, which is not an array, so it fails here as well;
    // callers for which absence is fine must test for it first.
    if (!value.isArray())
        throw Failure(QStringLiteral("configuration member is not a list: ") + QLatin1String(member));
    QList<QJsonObject> objects;
    const QJsonArray array = value.toArray();
    objects.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            throw Failure(QStringLiteral("configuration list holds a non-object: ") + QLatin1String(member));
        objects.append(element.toObject());
    }
    return objects;
}

std::optional<QJsonObject> optionalObject(const QJsonValue &value, const char *member)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        throw Failure(QStringLiteral("configuration member is not an object: ") + QLatin1String(member));
    return value.toObject();
}

} // namespace

std::optional<QJsonValue> decodePanelAnswer(const QByteArray &body)
{
    const std::optional<QString> text = decodeUtf8Strict(body);
    if (!text || startsWithByteOrderMark(body)) // the decoder drops the mark; the answer keeps it
        return std::nullopt;
    // A top-level scalar ("true", "3") is valid JSON too; QJsonDocument only reads containers.
    QJsonParseError error;
    const QJsonDocument document
        = readJsonKeepingIntegers(QString(QLatin1Char('[') + *text + QLatin1Char(']')).toUtf8(), &error);
    // The size test catches what the added brackets would let through: an empty body becomes "[]"
    // with no element, and "1,2" becomes "[1,2]" with two.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

DeviceConfiguration readDeviceConfiguration(const QJsonValue &answer)
{
    DeviceConfiguration configuration;
    if (!answer.isObject()) {
        configuration.failure = QStringLiteral("configuration answer is not an object");
        return configuration;
    }
    configuration.isObject = true;
    const QJsonObject object = answer.toObject();
    try {
        const QJsonValue promotion = object.value(QStringLiteral("promotion"));
        if (promotion.isObject())
            configuration.promotion = promotion.toObject();
        // The count goes up only after a member is stored, and `has` relies on that. If "messages"
        // is the number 5, reading stops with a count of 2: `has(Playlists)` is true,
        // `has(Messages)` is false. New members must keep this order in step with the enum.
        ++configuration.readMembers;
        configuration.playlists = objectList(object.value(QStringLiteral("playlists")), "playlists");
        ++configuration.readMembers;
        const QJsonValue messages = object.value(QStringLiteral("messages"));
        // Absent or null messages leave the list empty and still count as read, so the controller
        // can tell "no messages" from "not readable".
        if (!messages.isUndefined() && !messages.isNull())
            configuration.messages = objectList(messages, "messages");
        ++configuration.readMembers;
        configuration.update = optionalObject(object.value(QStringLiteral("update")), "update");
        ++configuration.readMembers;
        configuration.vpn = optionalObject(object.value(QStringLiteral("vpn")), "vpn");
        ++configuration.readMembers;
    } catch (const Failure &failure) {
        configuration.failure = failure.text();
    }
    return configuration;
}
