#pragma once

#include "DemoCatalog.h"
#include "HttpMessage.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace demo {

// The demo's media: generated once with ffmpeg into a cache folder (live channels as looping
// MPEG-TS and as HLS in two variants, films with several audio and subtitle tracks, episodes,
// radio stations, logos) and served from memory afterwards.
class MediaLibrary
{
public:
    explicit MediaLibrary(const QString &cacheFolder);

    // Generates whatever is missing; false with a message when ffmpeg is absent or fails.
    bool prepare(const DemoCatalog &catalog, QString *error, const std::function<void(const QString &)> &progress);
    QString folder() const { return m_folder; }

    // A generated file by its path inside the media folder ("vod/o-farol.mp4"); nothing for any
    // path that is not a plain relative name of an existing file.
    std::optional<QByteArray> file(const QString &relativePath) const;

    // A live channel or a station, sent endlessly at its own pace.
    std::shared_ptr<LoopingBody> looping(const QString &relativePath, int loopSeconds) const;

    // HLS: the master playlist of a channel (root-relative variant addresses) and the sliding
    // live playlist of one variant at the given moment.
    QByteArray hlsMaster(const QString &slug) const;
    std::optional<QByteArray> hlsVariant(const QString &slug, const QString &variant, qint64 nowMs) const;

    static QByteArray contentType(const QString &path);

private:
    QString m_folder;
    mutable QHash<QString, QByteArray> m_files;
    mutable QHash<QString, std::shared_ptr<LoopingBody>> m_loops;
};

} // namespace demo
