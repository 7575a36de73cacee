#pragma once

#include "player/MediaTrack.h"

#include <QAbstractListModel>
#include <QtQml/qqml.h>

// The entries of a track sheet: the audio tracks (the engine's own choice first, "Automático /
// original") or the subtitle tracks with their language, in the engine's order.
class TrackListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the player screen.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Kind { Audio, Subtitles };
    enum Role { IdRole = Qt::UserRole + 1, LabelRole, DetailRole };

    explicit TrackListModel(Kind kind, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_tracks.size()); }

    void setTracks(const MediaTrackList &tracks);
    const MediaTrackList &tracks() const { return m_tracks; }

    // Title, else language, else "Faixa " and the id.
    static QString label(const MediaTrack &track);

Q_SIGNALS:
    void countChanged();

private:
    Kind m_kind;
    MediaTrackList m_tracks;
};
