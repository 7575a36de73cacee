/*
 * Writes the catalog as M3U text in one pass: channels and radio stations first, then films, then
 * the episodes of each series. An entry is an #EXTINF line with its attributes and title, optional
 * player options, and last the media address. Players tie the address to the lines above it, so
 * that order must hold. All addresses are built from the base and the slugs, and so must match the
 * paths the media is served under.
 */
#include "M3uPlaylist.h"

#include "DemoGuide.h"

namespace demo {
namespace {

// The channel whose stream demands the playlist's user agent and referrer.
const QString protectedSlug = QStringLiteral("desporto");

QString extinf(const QString &attributes, const QString &title)
{
    // A duration of -1 means unknown or endless; films and episodes carry it too.
    return QStringLiteral("#EXTINF:-1 ") + attributes + QLatin1Char(',') + title + QLatin1Char('\n');
}

QString attribute(const QString &name, const QString &value)
{
    // The trailing space lets attributes be joined by plain appending; callers trim the last one
    // before the comma.
    return name + QStringLiteral("=\"") + value + QStringLiteral("\" ");
}

} // namespace

QByteArray m3uPlaylist(const DemoCatalog &catalog, const QString &base)
{
    const QString logos = base + QStringLiteral("/media/logos/");
    // The base must come without a trailing slash, since each path appended to it starts with one.
    QString text = QStringLiteral("#EXTM3U x-tvg-url=\"%1/epg.xml.gz\"\n").arg(base);
    for (const Channel &channel : catalog.channels) {
        const QString group = catalog.categoryName(catalog.liveCategories, channel.categoryId);
        QString attributes;
        // A channel without a guide id gets no tvg-id at all, rather than an empty one.
        if (!channel.epgId.isEmpty())
            attributes += attribute(QStringLiteral("tvg-id"), channel.epgId);
        attributes += attribute(QStringLiteral("tvg-name"), channel.name);
        attributes += attribute(QStringLiteral("tvg-logo"), logos + channel.slug + QStringLiteral(".png"));
        // Stations share one fixed group in place of their category and skip the replay and player
        // option lines below.
        if (channel.radio) {
            attributes += attribute(QStringLiteral("radio"), QStringLiteral("true"));
            attributes += attribute(QStringLiteral("group-title"), QStringLiteral("Rádios"));
            text += extinf(attributes.trimmed(), channel.name);
            text += base + QStringLiteral("/media/radio/") + channel.slug + QStringLiteral(".aac\n");
            continue;
        }
        attributes += attribute(QStringLiteral("group-title"), group);
        if (channel.archiveDays > 0) {
            // The guide's times are UTC instants, so replays ask the live address for a moment in
            // seconds since 1970 rather than for a clock time of the server's zone.
            attributes += attribute(QStringLiteral("catchup"), QStringLiteral("append"));
            // Tells the player how many days back it may offer replays; channels with 0 days get
            // none of these attributes.
            attributes += attribute(QStringLiteral("catchup-days"), QString::number(channel.archiveDays));
            attributes
                += attribute(QStringLiteral("catchup-source"), QStringLiteral("?utc={utc}&lutc={lutc}"));
        }
        text += extinf(attributes.trimmed(), channel.name);
        // The slug picks the kind of address: the protected stream with its two option lines, an
        // HLS master playlist, or a plain transport stream.
        if (channel.slug == protectedSlug) {
            text += QStringLiteral("#EXTVLCOPT:http-user-agent=") + QString::fromLatin1(protectedUserAgent) + QLatin1Char('\n');
            text += QStringLiteral("#EXTVLCOPT:http-referrer=") + protectedReferrer(base) + QLatin1Char('\n');
            text += base + QStringLiteral("/media/protected/") + channel.slug + QStringLiteral(".ts\n");
        } else if (channel.slug == QLatin1String("musica")) {
            text += base + QStringLiteral("/media/hls/") + channel.slug + QStringLiteral("/master.m3u8\n");
        } else {
            text += base + QStringLiteral("/media/live/") + channel.slug + QStringLiteral(".ts\n");
        }
    }
    for (const Film &film : catalog.films) {
        // The attributes are trimmed as a whole, because the call applies to the bracketed sum.
        text += extinf(attribute(QStringLiteral("tvg-type"), QStringLiteral("movie"))
                + attribute(QStringLiteral("tvg-logo"), logos + film.slug + QStringLiteral(".png"))
                + attribute(QStringLiteral("group-title"), catalog.categoryName(catalog.vodCategories, film.categoryId)).trimmed(),
            film.name);
        text += base + QStringLiteral("/media/vod/") + film.slug + QLatin1Char('.') + film.extension + QLatin1Char('\n');
    }
    for (const Series &series : catalog.series) {
        for (const Episode &episode : series.episodes) {
            // Each series is its own group, and season 1, episode 2 is titled "Name T1E2 · Title".
            text += extinf(attribute(QStringLiteral("tvg-type"), QStringLiteral("series"))
                    + attribute(QStringLiteral("tvg-logo"), logos + series.slug + QStringLiteral(".png"))
                    + attribute(QStringLiteral("group-title"), series.name).trimmed(),
                QStringLiteral("%1 T%2E%3 · %4").arg(series.name).arg(episode.season).arg(episode.number).arg(episode.title));
            text += base + QStringLiteral("/media/series/") + episode.slug + QStringLiteral(".mp4\n");
        }
    }
    // Group names and titles hold accents and a middle dot, so the text goes out as UTF-8.
    return text.toUtf8();
}

} // namespace demo
