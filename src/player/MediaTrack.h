#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// One audio or subtitle track as the engine lists it. Every list also holds the two pseudo-tracks
// "auto" (the engine's own choice) and "no" (none), in front of the real ones.
struct MediaTrack
{
    QString id;
    std::optional<QString> title;
    std::optional<QString> language;

    bool isPseudo() const { return id == QLatin1String("auto") || id == QLatin1String("no"); }
    friend bool operator==(const MediaTrack &, const MediaTrack &) = default;
};

using MediaTrackList = QList<MediaTrack>;

Q_DECLARE_METATYPE(MediaTrack)
