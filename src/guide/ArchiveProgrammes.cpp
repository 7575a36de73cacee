/*
 * Lists the past programmes of a channel and turns one of them into a playable item. Xtream
 * channels ask the server for its data table, others read the playlist's guide document; both ways
 * keep only the archive's days, mark what can be replayed and end in `sortByStart`.
 * `presentAndPast` adds the lines for now and next, and turns failures into missing values.
 * `openReplay` checks the archive against its own clock reading, and for Xtream asks
 * `serverTimeZone` before the item is built.
 */
#include "guide/ArchiveProgrammes.h"

#include "catalog/CatalogService.h"
#include "catalog/CatchupAddress.h"
#include "guide/NowNext.h"
#include "guide/ShortEpg.h"
#include "net/Failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

// Epoch seconds written as a whole number (a string or a number); nothing otherwise.
std::optional<QDateTime> timestampOf(const QJsonValue &value)
{
    bool ok = false;
    // `ok` is false for text that is not a whole number: "12.5" gives nothing, as do zero and
    // negative numbers.
    const qint64 seconds = jsonText(value).trimmed().toLongLong(&ok);
    // Beyond the years a date can hold, the number is not a date.
    if (!ok || seconds <= 0 || seconds > 8640000000000LL)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

bool isSet(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    const QString text = jsonText(value).trimmed();
    // The text is compared exactly: "1" and "true" count, "True" does not.
    return text == u"1" || text == u"true";
}

// Oldest first; one programme per start.
void sortByStart(ArchivedProgrammeList &programmes)
{
    // `std::unique` drops only neighbours, so the sort comes first; being stable, it keeps the
    // first listed of two programmes with the same start.
    std::stable_sort(programmes.begin(), programmes.end(),
        [](const auto &a, const auto &b) { return a.programme.startSeconds() < b.programme.startSeconds(); });
    const auto sameStart = [](const auto &a, const auto &b) {
        return a.programme.startSeconds() == b.programme.startSeconds();
    };
    programmes.erase(std::unique(programmes.begin(), programmes.end(), sameStart), programmes.end());
}

bool isXtream(const CatalogItem &channel)
{
    return channel.archive().form == ArchiveInfo::Form::Xtream;
}

// The channel's programmes of a guide read with its archive's days that ended by `now`.
ArchivedProgrammeList pastInGuide(
    const GuideProgrammeList &guide, const CatalogItem &channel, const QDateTime &now)
{
    const ArchiveInfo archive = channel.archive();
    const ChannelMatch match(channel);
    // The start decides what is too old: with 3 days and `now` on Friday 20:00, a programme from
    // Tuesday 19:30 to 20:30 is left out. One that ends exactly at `now` is already past.
    const QDateTime oldest = now.addDays(-archive.days);
    ArchivedProgrammeList programmes;
    for (const GuideProgramme &programme : guide) {
        if (programme.stop() <= now && programme.start() >= oldest && match.matches(programme))
            programmes.append(
                { programme, archiveCovers(archive, programme.start(), programme.stop(), now) });
    }
    sortByStart(programmes);
    return programmes;
}

} // namespace

ArchivedProgrammeList simpleDataTableProgrammes(
    const QJsonValue &answer, const CatalogItem &channel, const QDateTime &now)
{
    const ArchiveInfo archive = channel.archive();
    // An answer that is not an object turns into an empty one here, so it gives an empty list and
    // no failure.
    const QJsonValue listings = answer.toObject().value(QLatin1String("epg_listings"));
    if (!archive.isUsable() || !listings.isArray())
        return {};
    const QDateTime oldest = now.addDays(-archive.days);
    ArchivedProgrammeList programmes;
    for (const QJsonValue &element : listings.toArray()) {
        const QJsonObject listing = element.toObject();
        const std::optional<QDateTime> start = timestampOf(listing.value(QLatin1String("start_timestamp")));
        const std::optional<QDateTime> stop = timestampOf(listing.value(QLatin1String("stop_timestamp")));
        // A bad listing is skipped by itself: one with an unreadable time, no length, an end still
        // to come or a start before the archive's days.
        if (!start || !stop || *stop <= *start || *stop > now || *start < oldest)
            continue;
        const GuideProgramme programme
            = GuideProgramme::make(channel.title(), decodedListingText(listing.value(QLatin1String("title"))),
                decodedListingText(listing.value(QLatin1String("description"))), channel.epgChannelId(),
                *start, *stop);
        // A programme the archive cannot play is still listed, only not as replayable.
        programmes.append({ programme,
            isSet(listing.value(QLatin1String("has_archive")))
                && archiveCovers(archive, *start, *stop, now) });
    }
    sortByStart(programmes);
    return programmes;
}

// `channel` is a copy that lives as long as the coroutine; `service` is a reference and must
// outlive the task.
QCoro::Task<ArchivedProgrammeList> archiveProgrammes(
    CatalogService &service, CatalogItem channel, QDateTime now)
{
    const ArchiveInfo archive = channel.archive();
    const std::optional<PlaylistEntry> playlist = channel.playlist();
    if (!archive.isUsable() || !playlist)
        co_return ArchivedProgrammeList();

    if (isXtream(channel)) {
        PlaylistEntry entry = *playlist;
        const QString hostBefore = jsonText(entry.value(QLatin1String("host")));
        QueryParameters parameters;
        parameters.append({ QStringLiteral("stream_id"), jsonText(entry.value(QLatin1String("_streamId"))) });
        const QJsonValue answer
            = co_await service.xtreamRequest(entry, QStringLiteral("get_simple_data_table"), parameters);
        const QString hostAfter = jsonText(entry.value(QLatin1String("host")));
        // A failed request throws before this point, so a new host is recorded only after an
        // answer.
        if (hostAfter != hostBefore)
            channel.recordHost(hostAfter);
        co_return simpleDataTableProgrammes(answer, channel, now);
    }

    const GuideProgrammeList guide = co_await service.loadGuide(*playlist, archive.days);
    co_return pastInGuide(guide, channel, now);
}

QCoro::Task<PresentAndPast> presentAndPast(CatalogService &service, CatalogItem channel)
{
    PresentAndPast both;
    const ArchiveInfo archive = channel.archive();
    const std::optional<PlaylistEntry> playlist = channel.playlist();
    if (archive.isUsable() && !isXtream(channel) && playlist) {
        try {
            const GuideProgrammeList guide = co_await service.loadGuide(*playlist, archive.days);
            // The moment the guide was read, or a moment after it.
            both.now = QDateTime::currentDateTimeUtc();
            // Both lists are cut at the same `now`, so a programme that ended during the download
            // counts as past.
            both.lines = channelGuideLines(guide, channel, both.now);
            both.past = pastInGuide(guide, channel, both.now);
        } catch (...) {
            both.now = QDateTime::currentDateTimeUtc();
        }
        co_return both;
    }
    // The lines and the past have a `try` each, so losing one does not lose the other.
    try {
        both.lines = co_await service.nowNextLines(channel);
    } catch (...) { }
    both.now = QDateTime::currentDateTimeUtc();
    if (!archive.isUsable()) {
        // Empty rather than unset: unset means the past could not be read.
        both.past = ArchivedProgrammeList();
        co_return both;
    }
    try {
        both.past = co_await archiveProgrammes(service, channel, both.now);
    } catch (...) { }
    co_return both;
}

QCoro::Task<QTimeZone> serverTimeZone(CatalogService &service, PlaylistEntry &entry)
{
    // The account's hosts in turn, the one that last answered first; the last failure is the
    // failure of the whole.
    const QStringList hosts = hostList(entry);
    QString text;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        // Each host is tried on a copy, so `entry` changes only once one has answered.
        PlaylistEntry attempt = entry;
        attempt.insert(QStringLiteral("host"), hosts[i]);
        try {
            text = co_await service.fetchText(accountInfoUri(attempt));
            entry = std::move(attempt);
            break;
        } catch (const Failure &) {
            // With three hosts, failures at `i` 0 and 1 move on to the next host and the one at 2
            // is rethrown. Exceptions other than `Failure` end the task at once.
            if (i + 1 == hosts.size())
                throw;
        }
    }
    // Without a host list the loop made no request, so the entry is asked as it stands.
    if (hosts.isEmpty())
        text = co_await service.fetchText(accountInfoUri(entry));
    // Text that is not JSON, or lacks a field, yields empty objects on the way down instead of a
    // failure; no further host is asked for a zone.
    const QJsonValue zone = QJsonDocument::fromJson(text.toUtf8())
                                .object()
                                .value(QLatin1String("server_info"))
                                .toObject()
                                .value(QLatin1String("timezone"));
    const QTimeZone named(jsonText(zone).trimmed().toUtf8());
    co_return named.isValid() ? named : QTimeZone::utc();
}

QCoro::Task<CatalogItem> openReplay(CatalogService &service, CatalogItem channel, GuideProgramme programme)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const ArchiveInfo archive = channel.archive();
    // Checked before any request, so a programme outside the archive fails without waiting for the
    // server.
    if (programme.isNull() || !archiveCovers(archive, programme.start(), programme.stop(), now))
        throw Failure(QString::fromUtf8(replayUnavailableText));
    QTimeZone zone = QTimeZone::utc();
    if (isXtream(channel)) {
        // The host that names the zone is the one the replay tries first.
        PlaylistEntry entry = channel.playlist().value_or(PlaylistEntry());
        const QString hostBefore = jsonText(entry.value(QLatin1String("host")));
        zone = co_await serverTimeZone(service, entry);
        const QString hostAfter = jsonText(entry.value(QLatin1String("host")));
        // Recorded before `replayItem` reads the channel, so the item is built with the host that
        // answered.
        if (hostAfter != hostBefore)
            channel.recordHost(hostAfter);
    }
    const std::optional<CatalogItem> item
        = replayItem(channel, programme.title(), { programme.start(), programme.stop(), now }, zone);
    if (!item)
        throw Failure(QString::fromUtf8(replayUnavailableText));
    co_return *item;
}
