#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace demo {

struct Device
{
    QString mac;
    QByteArray secretHash;   // SHA-256 of the secret, hexadecimal: the secret itself is never kept
    QByteArray recoveryHash; // same for the recovery key; empty when the device sent none
    QString platform;
    QString version;
    QDateTime registeredAt;
    QJsonObject readAt;      // message id -> when the device reported it read
    QJsonArray ownMessages;  // messages for this device alone (answers to payment requests)
    int paymentRequests = 0;
    QJsonObject lastActivity; // in memory only
};

// Devices known to the demo panel, kept in devices.json of the data folder. A device is bound to
// the secret it registered with; every later request must carry that secret.
class DeviceRegistry
{
public:
    enum class Outcome { Registered, Known, Recovered, WrongSecret };
    struct Registration
    {
        Outcome outcome;
        QString mac; // the identifier the device must use from now on
    };

    explicit DeviceRegistry(const QString &dataFolder);
    bool load(QString *error);

    Registration registerDevice(const QString &mac, const QString &secret, const QString &recoveryKey,
        const QString &platform, const QString &version);
    // The device when `secret` is the one it registered with, else null.
    Device *authenticate(const QString &mac, const QString &secret);
    void save();
    QList<const Device *> devices() const;

private:
    QString m_file;
    QHash<QString, Device> m_devices;
};

} // namespace demo
