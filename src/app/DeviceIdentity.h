#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The device's identity towards the panel: an identifier written like a network MAC address and a
// secret, kept together in the secure store under "orvo_identity".
struct DeviceIdentity
{
    QString mac;
    QString secret;

    // {"mac": …, "secret": …}, in that order.
    QString toJson() const;
    // Throws Failure unless `json` is an object with text "mac" and "secret".
    static DeviceIdentity fromJson(const QString &json);
    // A new identity: `mac` when given, else a random locally administered identifier; a random
    // 32-byte secret.
    static DeviceIdentity create(const std::optional<QString> &mac);
};

// What a host may answer for "stableIdentity".
struct HostIdentity
{
    QString recoveryKey;
    QString mac;
};

inline constexpr auto identityKey = "orvo_identity";

// Whole-value, case-sensitive pattern tests.
bool isDeviceMac(const QString &text);    // "^(?:[A-F0-9]{2}:){5}[A-F0-9]{2}$"
bool isRecoveryKey(const QString &text);  // "^[a-f0-9]{64}$"

// Six random bytes, the first with the locally administered bit set and the multicast bit clear,
// as upper-case hexadecimal pairs joined by ":".
QString randomDeviceMac();
// The same form for six given bytes (the first byte adjusted the same way).
QString deviceMacFromBytes(const QByteArray &sixBytes);

// The host's answer, accepted only when it is a map whose "recoveryKey" and "mac" (in their text
// form) both match their patterns.
std::optional<HostIdentity> acceptHostIdentity(const QVariant &answer);
