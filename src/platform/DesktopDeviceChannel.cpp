/*
 * Answers the device methods on a desktop by comparing the method name with each known one in
 * turn. Identity requests go to the machine identity functions and player requests to
 * `m_externalPlayer`; the TV question is settled here from the platform name. A name that matches
 * nothing reaches the throw at the end.
 */
#include "platform/DesktopDeviceChannel.h"

#include "net/Failure.h"
#include "platform/MachineIdentity.h"

#include <QCoreApplication>

DesktopDeviceChannel::DesktopDeviceChannel(QString platformName, QList<PlayerProgram> players)
    : m_platformName(std::move(platformName))
    , m_externalPlayer(std::move(players))
{
}

bool DesktopDeviceChannel::isTvPlatform(const QString &platformName)
{
    return platformName == QLatin1String("eglfs") || platformName == QLatin1String("linuxfb");
}

QCoro::Task<QVariant> DesktopDeviceChannel::call(QString method, QVariantMap arguments)
{
    if (method == QLatin1String("stableIdentity")) {
        const std::optional<StableIdentity> identity = stableIdentityFor(machineIdentifier());
        // An invalid QVariant is the channel's way of answering nothing, which callers can tell
        // from a map.
        if (!identity)
            co_return QVariant();
        co_return QVariantMap { { QStringLiteral("recoveryKey"), identity->recoveryKey },
                                { QStringLiteral("mac"), identity->mac } };
    }
    if (method == QLatin1String("isTV")) {
        QString platform = m_platformName;
        // QGuiApplication has the "platformName" property; a plain QCoreApplication lacks it, so
        // the text stays empty and the answer is false.
        if (platform.isEmpty() && QCoreApplication::instance())
            platform = QCoreApplication::instance()->property("platformName").toString();
        co_return isTvPlatform(platform);
    }
    if (method == QLatin1String("externalPlayer")) {
        // Missing arguments turn into empty strings, and an empty "url" makes `open` return false.
        co_return m_externalPlayer.open(arguments.value(QStringLiteral("url")).toString(),
                                       arguments.value(QStringLiteral("title")).toString(),
                                       arguments.value(QStringLiteral("mime")).toString());
    }
    throw Failure(QStringLiteral("device channel method not implemented: ") + method);
}
