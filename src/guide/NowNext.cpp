/*
 * Turns the programmes of one live channel into text lines. `nowNextLines` picks the source: a
 * short guide request for an Xtream playlist, else the loaded guide, which `channelGuideLines`
 * filters through `ChannelMatch`.
 */
#include "guide/NowNext.h"

#include "catalog/CatalogService.h"
#include "guide/ClockText.h"
#include "guide/GuideLoader.h"
#include "guide/ShortEpg.h"

#include <limits>

ChannelMatch::ChannelMatch(const CatalogItem &item)
    : m_channelId(item.epgChannelId())
    , m_title(keyOfName(item.title()))
{ }

bool ChannelMatch::matches(const GuideProgramme &programme) const
{
    // `m_title` was lowered in the constructor, so only the programme's name is converted here. An
    // item with an id never falls back to its name.
    return m_channelId.isEmpty() ? keyOfName(programme.channelName()) == m_title
                                 : programme.channelId() == m_channelId;
}

QStringList channelGuideLines(
    const GuideProgrammeList &guide, const CatalogItem &item, const QDateTime &endedBefore)
{
    const ChannelMatch channel(item);
    // The guide reader's own rule for the 24 hours: a programme ending exactly at the moment stays.
    const qint64 from
        = endedBefore.isValid() ? endedBefore.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    QStringList lines;
    for (const GuideProgramme &programme : guide) {
        if (channel.matches(programme) && programme.stop().toMSecsSinceEpoch() >= from)
            lines.append(
                guideLine(clockText(programme.start()), clockText(programme.stop()), programme.title()));
    }
    return lines;
}

// `item` is taken by value, so the coroutine keeps its own copy while suspended; `service` is a
// reference and must outlive the task.
QCoro::Task<QStringList> nowNextLines(CatalogService &service, CatalogItem item)
{
    const std::optional<PlaylistEntry> playlist = item.playlist();
    if (!playlist || item.kind() != QLatin1String("live"))
        co_return QStringList();
    if (playlist->value(QLatin1String("type")) == QJsonValue(QStringLiteral("xtream")))
        co_return co_await shortEpgLines(service, item);
    const GuideProgrammeList guide = co_await service.loadGuide(*playlist);
    co_return channelGuideLines(guide, item);
}
