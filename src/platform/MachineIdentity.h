#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the host offers as its stable identity: a recovery key (64 lower-case hexadecimal digits)
// and a MAC-form identifier with the locally administered bit, both derived from the machine.
struct StableIdentity
{
    QString recoveryKey;
    QString mac;
};

// The operating system's machine identifier (/etc/machine-id on Linux, MachineGuid on Windows),
// or empty when there is none. It stays inside the host layer.
QByteArray machineIdentifier();

// Derives the stable identity from a machine identifier through HMAC-SHA256 under the program's own
// key, so the raw identifier is never sent anywhere and cannot be recovered from what is sent.
// Nothing for an empty identifier.
std::optional<StableIdentity> stableIdentityFor(const QByteArray &machineId);
