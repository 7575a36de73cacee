/*
 * Takes one catalogue item from the viewer's choice to the screen or player that shows it.
 * `openItem` first settles the pending resume and the PIN, then passes the item to one of three
 * helpers: episode list, external player or built-in player. The helpers keep no shared state;
 * they carry the host by reference and the screen as a QPointer. After each wait that pointer has
 * to be looked at before the host is touched again, because the host may have gone with its
 * screen.
 */
#include "library/ItemOpener.h"

#include "app/AppController.h"
#include "library/EpisodeListScreen.h"

#include <QPointer>

namespace {

bool isExternalMode(const AppController &controller)
{
    return controller.playerMode == QLatin1String("external");
}

QCoro::Task<void> handOver(ItemOpenerHost &host, QPointer<QObject> screen, CatalogItem item)
{
    DeviceChannel &channel = host.controller().deviceChannel();
    QVariant answer;
    try {
        answer = co_await channel.call(QStringLiteral("externalPlayer"), externalPlayerRequest(item));
    } catch (const std::exception &) {
        // The channel threw, which gets its own text; an answer other than true is handled below
        // with a different one.
        if (screen && host.isMounted())
            host.showMessage(QString::fromUtf8(externalPlayerFailedText));
        co_return;
    }
    // Only a true answer means a player opened; the host's answer is outside input.
    const bool opened = answer.typeId() == QMetaType::Bool && answer.toBool();
    if (!opened && screen && host.isMounted())
        host.showMessage(QString::fromUtf8(noExternalPlayerText));
}

QCoro::Task<void> play(ItemOpenerHost &host, QPointer<QObject> screen, CatalogItem item)
{
    co_await host.recordHistory(item.id());
    if (!screen || !host.isMounted())
        co_return;
    QList<CatalogItem> itemList;
    // Read after the history wait, so the list follows the search and filters as they are now.
    // Items without an address cannot be stepped to: of three visible items, one with an empty
    // url, the player gets two.
    for (const CatalogItem &visible : host.visibleItems()) {
        if (!visible.url().isEmpty())
            itemList.append(visible);
    }
    co_await host.openPlayer(item, itemList);
    if (screen)
        host.redraw();
}

QCoro::Task<void> showEpisodes(ItemOpenerHost &host, QPointer<QObject> screen, CatalogItem series)
{
    host.setLoading(true);
    bool failed = false;
    try {
        QList<CatalogItem> episodes = co_await host.loadEpisodes(series);
        if (!screen || !host.isMounted())
            co_return;
        AppController &controller = host.controller();
        // Lives in this coroutine's frame, so it stays valid for the whole wait on
        // `openEpisodeList`. Its callback holds its own copy of the screen pointer and does
        // nothing once the home screen is gone.
        EpisodeListScreen episodeList(controller, series.title(), std::move(episodes),
                                      [&host, screen](CatalogItem item, QList<CatalogItem> itemList) -> QCoro::Task<void> {
                                          if (screen)
                                              co_await host.openPlayer(std::move(item), std::move(itemList));
                                      });
        co_await host.openEpisodeList(episodeList);
    } catch (const std::exception &) {
        // Only noted here, so that success and failure share the screen check and the switching
        // off of the indicator below.
        failed = true;
    }
    if (!screen || !host.isMounted())
        co_return;
    if (failed)
        host.showMessage(QString::fromUtf8(episodesFailedText));
    // The progress indicator stayed behind the episode list until now.
    host.setLoading(false);
}

} // namespace

QVariantMap externalPlayerRequest(const CatalogItem &item)
{
    return { { QStringLiteral("url"), item.url() },
             { QStringLiteral("title"), item.title() },
             { QStringLiteral("mime"),
               item.kind() == QLatin1String("radio") ? QStringLiteral("audio/*") : QStringLiteral("video/*") } };
}

QCoro::Task<void> openItem(ItemOpenerHost &host, CatalogItem item)
{
    // Taken before the first wait; afterwards only this pointer can tell whether the host may
    // still be used.
    const QPointer<QObject> screen(host.screenObject());
    AppController &controller = host.controller();
    // Flag and timer are settled before any wait, so the resume is called off even when the PIN is
    // then refused.
    controller.resumeAttempted = true;
    host.cancelResumeTimer();

    const bool isProtected = host.isProtected(item);
    if (isProtected) {
        const bool unlocked = co_await host.requestUnlock();
        if (!unlocked)
            co_return;
    }
    if (!screen || !host.isMounted())
        co_return;
    if (isProtected)
        host.selectCategory(item.category());

    // A series with an address plays directly and one without goes to the episode list. A film
    // with an empty url still counts as playable and goes to a player.
    const bool playable = !item.url().isEmpty() || item.kind() != QLatin1String("series");
    if (!playable)
        co_await showEpisodes(host, screen, std::move(item));
    else if (isExternalMode(controller))
        co_await handOver(host, screen, std::move(item));
    else
        co_await play(host, screen, std::move(item));
}
