/*
 * Matches guide programmes to the live channels that have a usable archive and filters a guide by
 * it. The constructor stores channels and archives in parallel lists and indexes their rows by
 * guide id or title. `rowOf` looks a programme up in those tables, and both `channelOf` and
 * `archiveOf` go through it. `keepArchivedProgrammes` asks `archiveOf` only about programmes that
 * are already over.
 */
#include "guide/GuideScreenArchive.h"

#include "catalog/CatchupAddress.h"
#include "guide/NowNext.h"

GuideArchiveChannels::GuideArchiveChannels(const QList<CatalogItem> &items)
{
    for (const CatalogItem &item : items) {
        if (item.kind() != QLatin1String("live"))
            continue;
        const ArchiveInfo archive = item.archive();
        if (!archive.isUsable())
            continue;
        // Taken before both appends, so one row number serves `m_items` and `m_archives` alike.
        const qsizetype row = m_items.size();
        m_items.append(item);
        m_archives.append(archive);
        m_maxDays = qMax(m_maxDays, archive.days);
        // The now/next lines' rule, as keys; the first channel of a name or id keeps it, as the
        // list shows them.
        const ChannelMatch match(item);
        // With an id already stored at row 0 and met again at row 3, `value` gives 0 and `insert`
        // writes 0 back.
        if (!match.guideId().isEmpty())
            m_byGuideId.insert(match.guideId(), m_byGuideId.value(match.guideId(), row));
        else
            m_byTitle.insert(match.nameKey(), m_byTitle.value(match.nameKey(), row));
    }
}

qsizetype GuideArchiveChannels::rowOf(const GuideProgramme &programme) const
{
    // The title table holds only channels without a guide id, so a shared name alone never finds a
    // channel that has one.
    const auto byId = m_byGuideId.constFind(programme.channelId());
    if (byId != m_byGuideId.cend())
        return *byId;
    return m_byTitle.value(ChannelMatch::keyOfName(programme.channelName()), -1);
}

std::optional<CatalogItem> GuideArchiveChannels::channelOf(const GuideProgramme &programme) const
{
    const qsizetype row = rowOf(programme);
    if (row < 0)
        return std::nullopt;
    return m_items.at(row);
}

ArchiveInfo GuideArchiveChannels::archiveOf(const GuideProgramme &programme) const
{
    const qsizetype row = rowOf(programme);
    return row < 0 ? ArchiveInfo() : m_archives.at(row);
}

GuideWithArchive keepArchivedProgrammes(
    const GuideProgrammeList &guide, const GuideArchiveChannels &channels, const QDateTime &now)
{
    using Archived = GuideProgrammeModel::Archived;
    GuideWithArchive kept;
    kept.programmes.reserve(guide.size());
    kept.archived.reserve(guide.size());
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    for (const GuideProgramme &programme : guide) {
        if (programme.stopSeconds() > nowSeconds) {
            kept.programmes.append(programme);
            kept.archived.append(Archived::No);
            continue;
        }
        // Over already: only a channel's archive keeps it, back as far as the archive reaches.
        const ArchiveInfo archive = channels.archiveOf(programme);
        // With 2 days, a programme that stopped exactly 172800 seconds ago is dropped; one that
        // stopped a second later stays.
        if (!archive.isUsable() || programme.stopSeconds() <= nowSeconds - qint64(archive.days) * 86400)
            continue;
        kept.programmes.append(programme);
        kept.archived.append(archiveCovers(archive, programme.start(), programme.stop(), now)
                ? Archived::Replayable
                : Archived::Past);
    }
    return kept;
}
