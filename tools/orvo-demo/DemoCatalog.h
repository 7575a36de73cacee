#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace demo {

struct Category
{
    QString id;
    QString name;
};

// A live channel or a radio station of the demo account. Radio stations are live streams whose
// category names radio or whose stream type is "radio".
struct Channel
{
    int id;
    QString slug; // media and logo file names
    QString name;
    QString categoryId;
    QString epgId;         // empty: the guide knows the channel only by its name
    QString streamType;    // as the provider reports it: "live" or "radio"
    bool radio;            // sound only (stations in the radio category report "live")
    bool directSource;     // the account gives the station's own address
    int hue;               // picture colour shift, so every channel looks different
    int toneHz;            // sound
    QStringList programmes; // titles the guide cycles through
    int archiveDays = 0; // days of past programmes the account keeps for replay
};

struct Film
{
    int id;
    QString slug;
    QString name;
    QString categoryId;
    QString extension; // "mp4" or "mkv"
    int seconds;
    QString rating;
    QString plot;
    int hue;
};

struct Episode
{
    int id;
    int season;
    int number;
    QString title;
    QString slug;
    int seconds;
};

struct Series
{
    int id;
    QString slug;
    QString name;
    QString categoryId;
    QString plot;
    QList<Episode> episodes;
    int hue;
};

// Everything the demo provider offers; the media files are generated from this list.
struct DemoCatalog
{
    QList<Category> liveCategories;
    QList<Category> vodCategories;
    QList<Category> seriesCategories;
    QList<Channel> channels; // live channels and radio stations, in the provider's order
    QList<Film> films;
    QList<Series> series;

    static const DemoCatalog &builtIn();

    const Channel *channel(int id) const;
    const Film *film(int id) const;
    const Episode *episode(int id, const Series **series = nullptr) const;
    const Series *findSeries(int id) const;
    QString categoryName(const QList<Category> &categories, const QString &id) const;
};

constexpr int liveLoopSeconds = 8;
constexpr int hlsSegmentSeconds = 2;
constexpr int radioLoopSeconds = 10;
// A replayed programme is served as a clip of this length that stands for the whole programme.
constexpr int archiveClipSeconds = 60;

// The media name of the clip that stands for the channel's programmes with the title at `titleIndex`.
inline QString archiveClipName(const Channel &channel, int titleIndex)
{
    return QStringLiteral("archive-") + channel.slug + QLatin1Char('-') + QString::number(titleIndex);
}

} // namespace demo
