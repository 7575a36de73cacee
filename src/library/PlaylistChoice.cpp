/*
 * Tells playlist lists apart and picks an entry from them, without keeping state. Ids are compared
 * as text from `jsonText` throughout, so an id chosen by `reselectPlaylist` is found by
 * `playlistWithId` in the same list.
 */
#include "library/PlaylistChoice.h"

#include <QJsonDocument>

QString playlistsSignature(const QList<PlaylistEntry> &playlists)
{
    QString signature;
    for (const PlaylistEntry &entry : playlists) {
        // Compact JSON with its members in key order: equal entries always give equal text.
        signature += QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
        // Entry order counts: the same playlists in another order give a different signature.
        signature += u'\n';
    }
    return signature;
}

std::optional<QString> reselectPlaylist(const QList<PlaylistEntry> &playlists,
                                        const std::optional<QString> &selected, const QString &lastPlaylistId)
{
    if (playlists.isEmpty())
        return std::nullopt;
    // With ids 1, 2, 3 and last 2, a selected 3 stays 3, a selected 9 falls back to 2, and if the
    // last is missing too the first, 1, is taken.
    bool selectedFound = false;
    bool lastFound = false;
    for (const PlaylistEntry &entry : playlists) {
        const QString id = jsonText(entry.value(QLatin1String("id")));
        selectedFound = selectedFound || (selected && id == *selected);
        lastFound = lastFound || id == lastPlaylistId;
    }
    if (selectedFound)
        return selected;
    if (lastFound)
        return lastPlaylistId;
    return jsonText(playlists.first().value(QLatin1String("id")));
}

std::optional<PlaylistEntry> playlistWithId(const QList<PlaylistEntry> &playlists, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const PlaylistEntry &entry : playlists) {
        if (jsonText(entry.value(QLatin1String("id"))) == *id)
            return entry;
    }
    return std::nullopt;
}
