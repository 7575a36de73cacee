#pragma once

#include "DemoCatalog.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace demo {

// Writes every media file of the catalogue into a folder with ffmpeg: a few seconds each, small
// pictures with the item's name drawn on them, so that generation takes seconds.
class MediaGenerator
{
public:
    MediaGenerator(const DemoCatalog &catalog, const QString &folder);

    bool run(QString *error, const std::function<void(const QString &)> &progress);

private:
    // Commands that must run in order (an HLS variant is cut from its channel's stream); chains
    // run side by side.
    struct Chain
    {
        QString label;
        QList<QStringList> commands;
    };

    QList<Chain> chains() const;
    QStringList liveChannel(const Channel &channel) const;
    QStringList hlsVariant(const Channel &channel, const QString &variant, const QString &scale) const;
    QStringList hlsCut(const QString &input, const QString &out, const QString &scale, bool finished) const;
    QStringList archiveClip(const Channel &channel, int titleIndex) const;
    QStringList radioStation(const Channel &channel) const;
    QStringList film(const QString &slug, const QString &extension, int seconds, int hue,
        const QString &output) const;
    QStringList picture(const QString &slug, const QString &size, int hue, const QString &output) const;
    QString drawTitle(const QString &slug, int fontSize) const;
    QString drawClock() const;
    bool writeTexts(QString *error) const;

    const DemoCatalog &m_catalog;
    QString m_folder;
    QString m_boldFont;
    QString m_font;
};

} // namespace demo
