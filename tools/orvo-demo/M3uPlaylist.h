#pragma once

#include "DemoCatalog.h"

#include <QByteArray>
#include <QString>

namespace demo {

// The user agent and referrer that the demo's protected channel demands, announced to players
// by #EXTVLCOPT lines of the playlist.
inline const QByteArray protectedUserAgent = QByteArrayLiteral("OrvoDemo/1.0 (Set-Top Box)");
inline QString protectedReferrer(const QString &base)
{
    return base + QStringLiteral("/portal/");
}

// The demo's M3U playlist: every channel, film, episode and station with logos and groups, the
// guide address in the header, one channel that only plays with its own user agent and referrer,
// and replay attributes for the channels with an archive.
QByteArray m3uPlaylist(const DemoCatalog &catalog, const QString &base);

} // namespace demo
