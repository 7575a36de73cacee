/*
 * Keeps a filtered copy of the tracks for one kind of sheet and serves it as rows. setTracks()
 * filters first and resets the model only when the outcome differs, so handing in the same tracks
 * again leaves attached views undisturbed. data() words the rows from that copy.
 */
#include "player/TrackListModel.h"

TrackListModel::TrackListModel(Kind kind, QObject *parent)
    : QAbstractListModel(parent)
    , m_kind(kind)
{
}

int TrackListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QString TrackListModel::label(const MediaTrack &track)
{
    // An empty title or language counts as absent, so a track with id "2" and neither reads "Faixa
    // 2".
    if (track.title && !track.title->isEmpty())
        return *track.title;
    if (track.language && !track.language->isEmpty())
        return *track.language;
    return QStringLiteral("Faixa ") + track.id;
}

QVariant TrackListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const MediaTrack &track = m_tracks.at(index.row());
    switch (role) {
    case IdRole:
        return track.id;
    case LabelRole:
        if (track.id == QLatin1String("auto"))
            return QStringLiteral("Automático / original");
        return label(track);
    case DetailRole:
        if (m_kind == Kind::Audio)
            return QString();
        return track.language ? *track.language : QStringLiteral("Idioma não identificado");
    }
    return {};
}

QHash<int, QByteArray> TrackListModel::roleNames() const
{
    return { { IdRole, "trackId" }, { LabelRole, "label" }, { DetailRole, "detail" } };
}

void TrackListModel::setTracks(const MediaTrackList &tracks)
{
    MediaTrackList shown;
    for (const MediaTrack &track : tracks) {
        // Audio drops just "no", which keeps "auto" as a row; subtitles drop every pseudo track.
        const bool keep = m_kind == Kind::Audio ? track.id != QLatin1String("no") : !track.isPseudo();
        if (keep)
            shown.append(track);
    }
    if (shown == m_tracks)
        return;
    // Compared before the move overwrites the old list.
    const bool countChange = shown.size() != m_tracks.size();
    beginResetModel();
    m_tracks = std::move(shown);
    endResetModel();
    if (countChange)
        Q_EMIT countChanged();
}
