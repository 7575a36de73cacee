#pragma once

#include "catalog/ArchiveInfo.h"
#include "catalog/CatalogItem.h"
#include "guide/GuideProgramme.h"
#include "guide/GuideProgrammeModel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The live channels of a playlist that keep an archive, as the guide screen matches them to the
// guide's channels: by the item's guide channel id, or, for an item without one, by its title
// (letter case aside), as the now/next lines do.
class GuideArchiveChannels
{
public:
    GuideArchiveChannels() = default;
    explicit GuideArchiveChannels(const QList<CatalogItem> &items);

    bool isEmpty() const { return m_items.isEmpty(); }
    // How far back the longest archive reaches, whole days (0 without any).
    int maxDays() const { return m_maxDays; }

    // The channel of a programme, when it has an archive.
    std::optional<CatalogItem> channelOf(const GuideProgramme &programme) const;
    // Its archive (none when the channel has no archive).
    ArchiveInfo archiveOf(const GuideProgramme &programme) const;

private:
    qsizetype rowOf(const GuideProgramme &programme) const;

    QList<CatalogItem> m_items;
    QList<ArchiveInfo> m_archives;
    QHash<QString, qsizetype> m_byGuideId;
    QHash<QString, qsizetype> m_byTitle;
    int m_maxDays = 0;
};

// A loaded guide as the screen shows it: programmes that ended before `now` stay only for the
// channels whose archive reaches back to them, and are marked (past, or playable again).
struct GuideWithArchive
{
    GuideProgrammeList programmes;
    QList<GuideProgrammeModel::Archived> archived; // one per programme
};
// Pure: safe beside the event loop (the channels only read their copied archives).
GuideWithArchive keepArchivedProgrammes(
    const GuideProgrammeList &guide, const GuideArchiveChannels &channels, const QDateTime &now);
