#include "app/DeviceIdentity.h"

#include "app/SecureRandom.h"
#include "catalog/PlaylistEntry.h"
#include "net/Failure.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

Failure invalidIdentity()
{
    return Failure(QStringLiteral("the stored device identity is not valid"));
}

} // namespace

QString DeviceIdentity::toJson() const
{
    // QJsonObject sorts its members, and "mac" < "secret" keeps the required order.
    const QJsonObject object { { QStringLiteral("mac"), mac }, { QStringLiteral("secret"), secret } };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

DeviceIdentity DeviceIdentity::fromJson(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw invalidIdentity();
    const QJsonObject object = document.object();
    const QJsonValue mac = object.value(QStringLiteral("mac"));
    const QJsonValue secret = object.value(QStringLiteral("secret"));
    if (!mac.isString() || !secret.isString())
        throw invalidIdentity();
    return { mac.toString(), secret.toString() };
}

DeviceIdentity DeviceIdentity::create(const std::optional<QString> &mac)
{
    // The random identifier is drawn even when the host offered one, as every first start does.
    const QString random = randomDeviceMac();
    return { mac.value_or(random), randomHex(32) };
}

bool isDeviceMac(const QString &text)
{
    // Anchored on the whole text: "$" alone would also accept a trailing line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:[A-F0-9]{2}:){5}[A-F0-9]{2}")));
    return pattern.match(text).hasMatch();
}

bool isRecoveryKey(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{64}")));
    return pattern.match(text).hasMatch();
}

QString deviceMacFromBytes(const QByteArray &sixBytes)
{
    Q_ASSERT(sixBytes.size() == 6);
    QByteArray bytes = sixBytes;
    bytes[0] = char((quint8(bytes[0]) | 0x02) & 0xFE);
    return QString::fromLatin1(bytes.toHex(':').toUpper());
}

QString randomDeviceMac()
{
    QByteArray bytes(6, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(QRandomGenerator::system()->bounded(256u));
    return deviceMacFromBytes(bytes);
}

std::optional<HostIdentity> acceptHostIdentity(const QVariant &answer)
{
    if (answer.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = answer.toMap();
    // The text form of a member, as for any outside JSON value ("null" when missing).
    const auto text = [&map](const QString &name) {
        return jsonText(QJsonValue::fromVariant(map.value(name)));
    };
    HostIdentity identity { text(QStringLiteral("recoveryKey")), text(QStringLiteral("mac")) };
    if (!isRecoveryKey(identity.recoveryKey) || !isDeviceMac(identity.mac))
        return std::nullopt;
    return identity;
}
