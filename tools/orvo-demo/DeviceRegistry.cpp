/*
 * Keeps the panel's devices in a hash keyed by their identifier and mirrors it to one JSON file.
 * load() fills the hash from the file, and save() rewrites the whole file after a registration.
 * registerDevice() decides between recovery, a known device and a new one. authenticate() hands
 * out a pointer into the hash, and changes made through it reach the disk with the next save().
 * Secrets and recovery keys are turned into digests on entry and compared as such.
 */
#include "DeviceRegistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace demo {
namespace {

QByteArray hashOf(const QString &secret)
{
    return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// Compares two digests without stopping at the first difference.
bool sameDigest(const QByteArray &a, const QByteArray &b)
{
    // An empty digest matches nothing, not even another empty one, so a device stored without a
    // recovery key cannot be recovered.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

DeviceRegistry::DeviceRegistry(const QString &dataFolder)
    : m_file(QDir(dataFolder).absoluteFilePath(QStringLiteral("devices.json")))
{
}

bool DeviceRegistry::load(QString *error)
{
    QFile file(m_file);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(m_file, file.errorString());
        return false;
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Broken JSON also lands here, as a null document. Starting with an empty list instead would
    // let the next save() overwrite the file.
    if (!document.isArray()) {
        *error = QStringLiteral("%1 is not a list of devices; move it away to start afresh").arg(m_file);
        return false;
    }
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        Device device;
        device.mac = object.value(QStringLiteral("mac")).toString();
        device.secretHash = object.value(QStringLiteral("secretSha256")).toString().toLatin1();
        device.recoveryHash = object.value(QStringLiteral("recoverySha256")).toString().toLatin1();
        device.platform = object.value(QStringLiteral("platform")).toString();
        device.version = object.value(QStringLiteral("version")).toString();
        device.registeredAt = QDateTime::fromString(object.value(QStringLiteral("registeredAt")).toString(), Qt::ISODate);
        device.readAt = object.value(QStringLiteral("readAt")).toObject();
        device.ownMessages = object.value(QStringLiteral("ownMessages")).toArray();
        device.paymentRequests = object.value(QStringLiteral("paymentRequests")).toInt();
        // Absent fields read as empty or 0. An entry without identifier or secret digest is left
        // out, and so disappears from the file at the next save().
        if (!device.mac.isEmpty() && !device.secretHash.isEmpty())
            m_devices.insert(device.mac, device);
    }
    return true;
}

void DeviceRegistry::save()
{
    QJsonArray array;
    for (const Device &device : std::as_const(m_devices)) {
        array.append(QJsonObject {
            { QStringLiteral("mac"), device.mac },
            { QStringLiteral("secretSha256"), QString::fromLatin1(device.secretHash) },
            { QStringLiteral("recoverySha256"), QString::fromLatin1(device.recoveryHash) },
            { QStringLiteral("platform"), device.platform },
            { QStringLiteral("version"), device.version },
            { QStringLiteral("registeredAt"), device.registeredAt.toString(Qt::ISODate) },
            { QStringLiteral("readAt"), device.readAt },
            { QStringLiteral("ownMessages"), device.ownMessages },
            { QStringLiteral("paymentRequests"), device.paymentRequests },
        });
    }
    // QSaveFile writes beside the target and replaces it in commit(), so a write cut short leaves
    // the former list whole.
    QSaveFile file(m_file);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(array).toJson());
        file.commit();
    }
}

DeviceRegistry::Registration DeviceRegistry::registerDevice(const QString &mac, const QString &secret,
    const QString &recoveryKey, const QString &platform, const QString &version)
{
    const QByteArray secretHash = hashOf(secret);
    // No key must stay an empty digest: hashing the empty text would give the devices without a
    // key one digest in common, and one could claim another's entry.
    const QByteArray recoveryHash = recoveryKey.isEmpty() ? QByteArray() : hashOf(recoveryKey);

    // A reinstalled device proves with its recovery key that it owns its former identifier and
    // gets it back, bound to its new secret.
    if (!recoveryHash.isEmpty()) {
        for (Device &device : m_devices) {
            // Example: B sends the key stored for A, so A's entry takes B's secret digest, the
            // reply names A, and no entry is made for B. When the identifiers are equal, the
            // secret is checked below instead.
            if (device.mac != mac && sameDigest(device.recoveryHash, recoveryHash)) {
                device.secretHash = secretHash;
                device.platform = platform;
                device.version = version;
                save();
                return { Outcome::Recovered, device.mac };
            }
        }
    }
    const auto found = m_devices.find(mac);
    if (found != m_devices.end()) {
        if (!sameDigest(found->secretHash, secretHash))
            return { Outcome::WrongSecret, mac };
        found->platform = platform;
        found->version = version;
        // A request without a key leaves the stored one in place.
        if (!recoveryHash.isEmpty())
            found->recoveryHash = recoveryHash;
        save();
        return { Outcome::Known, mac };
    }
    Device device;
    device.mac = mac;
    device.secretHash = secretHash;
    device.recoveryHash = recoveryHash;
    device.platform = platform;
    device.version = version;
    device.registeredAt = QDateTime::currentDateTimeUtc();
    m_devices.insert(mac, device);
    save();
    return { Outcome::Registered, mac };
}

// An unknown identifier and a wrong secret give the same null. The pointer leads into m_devices,
// so do not keep it across a registration, which may move the entries.
Device *DeviceRegistry::authenticate(const QString &mac, const QString &secret)
{
    const auto found = m_devices.find(mac);
    if (found == m_devices.end() || !sameDigest(found->secretHash, hashOf(secret)))
        return nullptr;
    return &*found;
}

// The list follows the hash's order, which is not that of registration, and its pointers are as
// short-lived as the one from authenticate().
QList<const Device *> DeviceRegistry::devices() const
{
    QList<const Device *> list;
    for (const Device &device : m_devices)
        list.append(&device);
    return list;
}

} // namespace demo
