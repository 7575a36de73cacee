/*
 * Reads the system's machine identifier and derives two values from it with a keyed hash. The same
 * identifier gives the same pair on every call, so nothing needs to be stored here. Changing the
 * key, a label or the trimming would give existing machines a new identity.
 */
#include "platform/MachineIdentity.h"

#include "app/DeviceIdentity.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QSettings>

namespace {

// Fixed for the program: the same machine always gives the same identity, and other programs
// that read the same machine identifier derive unrelated values.
const QByteArray applicationKey = QByteArrayLiteral("pt.orvo/device stable identity v1");

QByteArray keyedHash(const QByteArray &label, const QByteArray &machineId)
{
    // The label separates the two uses, so the MAC bytes are not a piece of the recovery key. The
    // zero byte marks where the label ends.
    return QMessageAuthenticationCode::hash(label + '\0' + machineId, applicationKey, QCryptographicHash::Sha256);
}

} // namespace

QByteArray machineIdentifier()
{
#ifdef Q_OS_WIN
    const QSettings cryptography(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Cryptography"),
                                 QSettings::Registry64Format);
    return cryptography.value(QStringLiteral("MachineGuid")).toString().trimmed().toUtf8();
#else
    for (const auto path : { "/etc/machine-id", "/var/lib/dbus/machine-id" }) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            // Trimming drops the line end, which would otherwise enter the hash. An empty file
            // counts as absent and the next path is tried.
            const QByteArray id = file.read(256).trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return {};
#endif
}

std::optional<StableIdentity> stableIdentityFor(const QByteArray &machineId)
{
    if (machineId.isEmpty())
        return std::nullopt;
    const QByteArray recovery = keyedHash(QByteArrayLiteral("recovery key"), machineId);
    const QByteArray mac = keyedHash(QByteArrayLiteral("mac"), machineId);
    // SHA-256 gives 32 bytes, hence 64 hexadecimal digits, and the first 6 bytes of the other hash
    // fill a MAC.
    return StableIdentity { QString::fromLatin1(recovery.toHex()), deviceMacFromBytes(mac.left(6)) };
}
