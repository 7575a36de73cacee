#pragma once

#include "catalog/ArchiveInfo.h"
#include "catalog/CatalogItem.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Where a past programme of a channel with an archive is played from.
struct ReplayWindow
{
    QDateTime start; // the programme's start (UTC)
    QDateTime stop; // its end (UTC)
    QDateTime now; // the present moment, for the placeholders that name it
};

// The address of `window` in the archive of an M3U channel whose live address is `channelUrl`,
// with the placeholders of the source template replaced ({utc}, {start}, {lutc}, {now}, {end},
// {utcend}, {duration}, {offset}, {Y} {m} {d} {H} {M} {S} of the start in UTC, ${start}, ${end},
// ${timestamp}, ${offset}, ${duration}). Empty when the archive has no usable form or the
// address cannot be built.
QString m3uCatchupUrl(const ArchiveInfo &archive, const QString &channelUrl, const ReplayWindow &window);

// {host}/timeshift/{username}/{password}/{minutes}/{YYYY-MM-DD:HH-MM}/{streamId}.ts: the start
// written in the server's time zone, the duration in whole minutes rounded up.
QString xtreamTimeshiftUrl(const QString &host, const QString &username, const QString &password,
    const QString &streamId, const ReplayWindow &window, const QTimeZone &serverZone);

// A playable item for a past programme of a live channel: kind "replay", titled with the
// programme, its category the channel's title, the channel's playlist, headers and logo; adult
// when the channel is adult or stands in an adult category. An Xtream
// replay's address is the timeshift .ts address on the channel's host; its alternatives are the
// .m3u8 form and the account's other servers, as for a live stream. Nothing when the channel has
// no usable archive.
std::optional<CatalogItem> replayItem(const CatalogItem &channel, const QString &programmeTitle,
    const ReplayWindow &window, const QTimeZone &serverZone);

// The programme lies inside the channel's archive: it has ended by `now` and began at most the
// archive's days before `now`.
bool archiveCovers(
    const ArchiveInfo &archive, const QDateTime &start, const QDateTime &stop, const QDateTime &now);
