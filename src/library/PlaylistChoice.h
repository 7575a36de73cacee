#pragma once

#include "catalog/PlaylistEntry.h"

#include <QList>
#include <QString>

#include <optional>

// The text that changes whenever any field of any assigned playlist changes.
QString playlistsSignature(const QList<PlaylistEntry> &playlists);

// The playlist to browse after the playlists changed: the one browsed before when it is still
// assigned, else the last one played, else the first; nothing without playlists.
std::optional<QString> reselectPlaylist(const QList<PlaylistEntry> &playlists,
                                        const std::optional<QString> &selected, const QString &lastPlaylistId);

// The playlist whose "id" (in text form) is `id`.
std::optional<PlaylistEntry> playlistWithId(const QList<PlaylistEntry> &playlists, const std::optional<QString> &id);
