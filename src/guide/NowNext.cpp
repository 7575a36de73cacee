#include "guide/NowNext.h"

#include "catalog/CatalogService.h"
#include "guide/ClockText.h"
#include "guide/GuideLoader.h"
#include "guide/ShortEpg.h"

QStringList channelGuideLines(const GuideProgrammeList &guide, const CatalogItem &item)
{
    const QString channelId = item.epgChannelId();
    const QString title = item.title().toLower();
    QStringList lines;
    for (const GuideProgramme &programme : guide) {
        const bool ours = channelId.isEmpty() ? programme.channelName().toLower() == title
                                              : programme.channelId() == channelId;
        if (ours)
            lines.append(guideLine(clockText(programme.start()), clockText(programme.stop()), programme.title()));
    }
    return lines;
}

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
