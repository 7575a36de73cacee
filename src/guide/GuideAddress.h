#pragma once

#include "catalog/PlaylistEntry.h"

#include <QString>

#include <optional>

// The guide address a playlist entry gives by itself: a non-empty "epgUrl" string, else for an
// Xtream account (type "xtream") host + "/xmltv.php" with its user name and password. Nothing
// when the address has to be looked up in the M3U playlist's header.
std::optional<QString> declaredGuideAddress(const PlaylistEntry &entry);

// The guide address named in an M3U playlist: the first x-tvg-url="..." or url-tvg="..." anywhere
// in the text (any letter case, non-empty value), cut at its first comma. Nothing without one.
std::optional<QString> playlistGuideAddress(const QString &playlist);
