#pragma once

#include "catalog/CatalogItem.h"
#include "guide/GuideProgramme.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <optional>

class CatalogService;

// A programme of a channel's past, and whether its archive can play it.
struct ArchivedProgramme
{
    GuideProgramme programme;
    bool replayable = false;
};
using ArchivedProgrammeList = QList<ArchivedProgramme>;

// The programmes of an Xtream "get_simple_data_table" answer ("epg_listings": start_timestamp,
// stop_timestamp, Base64 title and description, has_archive) that ended by `now` within the
// channel's archive days, oldest first. Replayable when the listing says "has_archive" 1 and
// the archive covers it.
ArchivedProgrammeList simpleDataTableProgrammes(
    const QJsonValue &answer, const CatalogItem &channel, const QDateTime &now);

// The past programmes of a live channel with an archive, oldest first, up to `now`: from the
// Xtream server's data table, or from the playlist's guide document for an M3U channel. Empty for
// an item without a usable archive. Fails as the download fails.
QCoro::Task<ArchivedProgrammeList> archiveProgrammes(
    CatalogService &service, CatalogItem channel, QDateTime now);

// What the live preview lists of a live channel: what is on now and next, and the past before it.
// Either is missing when it could not be read.
struct PresentAndPast
{
    std::optional<QStringList> lines;
    std::optional<ArchivedProgrammeList> past; // empty for a channel without an archive
    QDateTime now; // where the past ends
};

// Both for a live channel; never fails. A channel of an M3U playlist that keeps an archive has both
// from one download of the playlist's guide, read with the archive's days: the past as
// `archiveProgrammes` gives it, and the lines as `nowNextLines` makes them from the 24-hour guide
// (the programmes that had not ended when the guide was read). Others have the lines from
// `nowNextLines` and the past, when they keep one, from `archiveProgrammes`.
QCoro::Task<PresentAndPast> presentAndPast(CatalogService &service, CatalogItem channel);

// The time zone an Xtream server writes its timeshift addresses in: "server_info" → "timezone"
// of the account answer, UTC when it names none or an unknown one. The account's hosts are asked
// in turn, and the one that answers is written into `entry` ("host"), which must stay alive until
// the task ends; fails as the last request fails.
QCoro::Task<QTimeZone> serverTimeZone(CatalogService &service, PlaylistEntry &entry);

constexpr auto replayUnavailableText = "Este programa não está disponível para rever.";

// A playable item for an archived programme of `channel` (catalog/CatchupAddress.h), with the
// server's time zone asked for an Xtream channel (the host that answers is recorded in the channel
// and leads the replay's addresses). Fails with "Este programa não está disponível
// para rever." when the archive does not cover it.
QCoro::Task<CatalogItem> openReplay(CatalogService &service, CatalogItem channel, GuideProgramme programme);
