#pragma once

#include "catalog/CatalogItem.h"
#include "guide/GuideProgramme.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QTimeZone>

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

// The time zone an Xtream server writes its timeshift addresses in: "server_info" → "timezone"
// of the account answer, UTC when it names none or an unknown one. Fails as the request fails.
QCoro::Task<QTimeZone> serverTimeZone(CatalogService &service, PlaylistEntry entry);

constexpr auto replayUnavailableText = "Este programa não está disponível para rever.";

// A playable item for an archived programme of `channel` (catalog/CatchupAddress.h), with the
// server's time zone asked for an Xtream channel. Fails with "Este programa não está disponível
// para rever." when the archive does not cover it.
QCoro::Task<CatalogItem> openReplay(CatalogService &service, CatalogItem channel, GuideProgramme programme);
