/*
 * Answers requests for past programmes of the demo channels: a table of what can be replayed, and
 * the replay itself. A replay is asked for either by a clock time in the server's zone (timeshift)
 * or by seconds since 1970 (atUtc). Both lead to replay(), which has recorded() find the programme
 * at that moment and then serves a prepared clip as a transport stream or as an HLS list. The
 * current time is passed in by the caller throughout, so one request is judged against one moment.
 */
#include "DemoArchive.h"

#include "MediaLibrary.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace demo {
namespace {

// Longer than any programme, shorter than an overflow of the time arithmetic.
constexpr qint64 maxMinutes = 24 * 60;

// Describes a replay with both the moment asked for and the start of the programme found there.
// The first arg() call fills %1 to %5, which leaves %6 for the number.
QString replayNote(
    const Channel &channel, const Programme &programme, const QDateTime &start, const QString &form)
{
    return QStringLiteral("replay %1 · %2 · %3 (programme %4) · %5, a %6-second clip")
        .arg(channel.name, programme.title, start.toString(Qt::ISODate),
            programme.start.toString(Qt::ISODate), form)
        .arg(archiveClipSeconds);
}

} // namespace

DemoArchive::DemoArchive(const DemoCatalog &catalog, const DemoGuide &guide, const MediaLibrary &media)
    : m_catalog(catalog)
    , m_guide(guide)
    , m_media(media)
{ }

// Lists the programmes from the start of the archive to some hours ahead. An unknown channel or
// one without an archive gives an empty list, not an error.
QJsonObject DemoArchive::simpleDataTable(const QString &streamId, const QDateTime &now) const
{
    QJsonArray listings;
    bool numeric = false;
    const Channel *channel = m_catalog.channel(streamId.toInt(&numeric));
    // toInt() gives 0 for text that is not a number, so `numeric` is needed to keep such text from
    // being taken as channel 0.
    if (numeric && channel && channel->archiveDays > 0) {
        const QDateTime kept = now.addDays(-channel->archiveDays);
        for (const Programme &programme :
            m_guide.programmes(*channel, kept, now.addSecs(archiveListingHoursAhead * 3600))) {
            // A programme counts as archived when it lies wholly inside the kept window. With one
            // day kept and now at 12:00, one that ran from 11:30 to 12:30 yesterday began too
            // early, and one running from 11:30 to 12:30 today has not ended.
            const bool archived = programme.start >= kept && programme.stop <= now;
            listings.append(DemoGuide::listing(*channel, programme, now, archived));
        }
    }
    return { { QStringLiteral("epg_listings"), listings } };
}

// Turns a clock time of the server's zone into an instant, with care for the days on which the
// zone changes its offset.
std::optional<QDateTime> DemoArchive::parseStart(const QString &text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2}):(\\d{2})-(\\d{2})")));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks digits alone, so month 13 or hour 25 gets this far and is refused by the
    // validity test.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The clock time written as if it were UTC, less each offset the zone has around that day;
    // an offset counts when the zone really has it at the instant it gives.
    const QTimeZone zone = serverTimeZone();
    const qint64 wall = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
    QSet<int> offsets;
    // Looking a day to either side finds the offsets before and after a nearby change; the set
    // drops equal ones.
    for (const qint64 around : { wall - 86400, wall, wall + 86400 })
        offsets.insert(zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(around, Qt::UTC)));
    std::optional<qint64> earliest;
    for (const int offset : std::as_const(offsets)) {
        const qint64 instant = wall - offset;
        // Take a zone that goes from +2 to +1 hours at 01:00 UTC. The clock shows 02:30 twice, at
        // 00:30 and 01:30 UTC; both pass and the earlier is taken. When it goes from +1 to +2 at
        // 01:00 UTC, 02:30 never occurs: 01:30 UTC already has +2 and 00:30 UTC still has +1, so
        // neither passes and the result is empty.
        if (zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(instant, Qt::UTC)) == offset
            && (!earliest || instant < *earliest))
            earliest = instant;
    }
    if (!earliest)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*earliest, Qt::UTC);
}

std::optional<Programme> DemoArchive::recorded(
    const Channel &channel, const QDateTime &start, const QDateTime &now) const
{
    // The oldest kept moment is included, the present one is not.
    if (channel.archiveDays <= 0 || start < now.addDays(-channel.archiveDays) || start >= now)
        return std::nullopt;
    // A window of no length asks for what is on at that very moment. A programme still running can
    // thus be replayed from its past part, although simpleDataTable does not mark it as archived.
    const QList<Programme> on = m_guide.programmes(channel, start, start);
    if (on.isEmpty())
        return std::nullopt;
    return on.first();
}

// Expects at least three segments, which the caller must ensure. The duration is checked for its
// range but not passed on, so it does not change the clip that is sent.
Response DemoArchive::timeshift(
    const QStringList &segments, const Request &request, const QDateTime &now) const
{
    // <minutes>/<start>/<id>.<extension>
    bool numeric = false;
    const qint64 minutes = segments[0].toLongLong(&numeric);
    if (!numeric || minutes <= 0 || minutes > maxMinutes)
        return Response::error(
            400, QStringLiteral("The duration must be a number of minutes from 1 to %1.").arg(maxMinutes));
    const std::optional<QDateTime> start = parseStart(segments[1]);
    if (!start)
        return Response::error(
            400, QStringLiteral("The start must be written YYYY-MM-DD:HH-MM, a time of the server's zone."));
    // "12.m3u8" gives id 12 and form m3u8. Without a dot the position is -1, left() returns the
    // whole text and the empty extension is refused below.
    const qsizetype dot = segments[2].lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : segments[2].mid(dot + 1);
    const int id = segments[2].left(dot).toInt(&numeric);
    const Channel *channel = numeric ? m_catalog.channel(id) : nullptr;
    if (!channel || channel->archiveDays <= 0)
        return Response::error(404, QStringLiteral("This channel has no archive."));
    if (extension != QLatin1String("ts") && extension != QLatin1String("m3u8"))
        return Response::error(404, QStringLiteral("The archive has no such form."));
    return replay(*channel, *start, extension == QLatin1String("m3u8"), request, now);
}

// Checks just that the number is a usable time; moments outside the archive are refused by
// replay(). This way in serves the transport stream, never the list.
Response DemoArchive::atUtc(const Channel &channel, const Request &request, const QDateTime &now) const
{
    bool numeric = false;
    const qint64 utc = request.queryValue(QStringLiteral("utc")).toLongLong(&numeric);
    if (!numeric || utc < 0 || utc > 253402300799) // up to the end of the year 9999
        return Response::error(400, QStringLiteral("utc must be a time in seconds since 1970."));
    return replay(channel, QDateTime::fromSecsSinceEpoch(utc, Qt::UTC), false, request, now);
}

Response DemoArchive::replay(const Channel &channel, const QDateTime &start, bool playlist,
    const Request &request, const QDateTime &now) const
{
    const std::optional<Programme> programme = recorded(channel, start, now);
    if (!programme)
        return Response::error(404, QStringLiteral("The archive does not keep that moment."));
    // The clip depends on the channel and the title, not on `start`, so any moment within one
    // programme gives the same media.
    const QString name = archiveClipName(channel, programme->titleIndex);
    if (playlist) {
        // The clip cut into segments, as a finished (VOD) list with absolute segment addresses.
        const auto generated
            = m_media.file(QStringLiteral("archive/") + name + QStringLiteral("/index.m3u8"));
        if (!generated)
            return Response::error(404, QStringLiteral("The archive's media are missing."));
        QByteArray text;
        for (const QByteArray &line : generated->split('\n')) {
            if (line.isEmpty())
                continue;
            // Lines starting with '#' are tags and stay as they are; the others name segments. A
            // relative name would be resolved against the address of the replay request, so
            // seg0.ts becomes /media/archive/, the clip's name and /seg0.ts.
            text += line.startsWith('#') ? line : "/media/archive/" + name.toUtf8() + '/' + line;
            text += '\n';
        }
        Response response = Response::text(200, MediaLibrary::contentType(QStringLiteral("x.m3u8")), text);
        response.note = replayNote(channel, *programme, start, QStringLiteral("HLS"));
        return response;
    }
    const QString path = QStringLiteral("archive/") + name + QStringLiteral(".ts");
    const auto content = m_media.file(path);
    if (!content)
        return Response::error(404, QStringLiteral("The archive's media are missing."));
    Response response = Response::file(request, *content, MediaLibrary::contentType(path));
    response.note = replayNote(channel, *programme, start, QStringLiteral("MPEG-TS"));
    return response;
}

} // namespace demo
