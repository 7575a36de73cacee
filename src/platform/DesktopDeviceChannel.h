#pragma once

#include "platform/DeviceChannel.h"
#include "platform/ExternalPlayer.h"

// The host channel of a desktop session:
// - "stableIdentity": derived from the operating system's machine identifier through a keyed hash
//   (the raw identifier never leaves this class); nothing when the system has none;
// - "isTV": true on a kiosk platform that draws straight to the screen (eglfs, linuxfb), else false;
// - "externalPlayer": hands the stream to an installed player (mpv, VLC, ...).
// Any other method fails as not implemented.
class DesktopDeviceChannel : public DeviceChannel
{
public:
    // `platformName` is the window system's name; empty means the running application's.
    explicit DesktopDeviceChannel(QString platformName = {}, QList<PlayerProgram> players = ExternalPlayer::defaultPlayers());

    QCoro::Task<QVariant> call(QString method, QVariantMap arguments = {}) override;

    static bool isTvPlatform(const QString &platformName);

private:
    QString m_platformName;
    ExternalPlayer m_externalPlayer;
};
