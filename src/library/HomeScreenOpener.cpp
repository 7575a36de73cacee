/*
 * Passes what the item-opening code asks for on to the home screen, whose private state it reaches
 * as a friend. The category, the loading flag and the resume timer are changed directly on the
 * screen, with a redraw or a signal where the view must follow; the PIN, playback and the episode
 * list are coroutines that the caller can await. It holds only a reference to the screen, so it
 * must not be used after the screen is gone.
 */
#include "library/HomeScreenOpener.h"

#include "app/AppController.h"
#include "app/ScreenStack.h"
#include "catalog/CatalogService.h"
#include "library/ContentProtection.h"
#include "library/EpisodeListScreen.h"
#include "library/HomeScreen.h"
#include "library/ParentalPinDialog.h"

#include <QPointer>

QObject *HomeScreenOpener::screenObject()
{
    return &m_home;
}

bool HomeScreenOpener::isMounted() const
{
    return m_home.alive();
}

AppController &HomeScreenOpener::controller()
{
    // openItem is only started while the screen has its controller.
    return *m_home.m_controller;
}

void HomeScreenOpener::cancelResumeTimer()
{
    m_home.m_resumeTimer.stop();
}

bool HomeScreenOpener::isProtected(const CatalogItem &item) const
{
    return ::isProtected(item);
}

QCoro::Task<bool> HomeScreenOpener::requestUnlock()
{
    QPointer<AppController> controller = m_home.m_controller;
    if (!controller)
        co_return false;
    co_return co_await ::requestUnlock(m_home.m_pinDialog, *controller);
}

void HomeScreenOpener::selectCategory(const QString &category)
{
    // Sets the category without the PIN question that HomeScreen::selectCategory asks for an adult
    // one.
    m_home.m_selectedCategory = category;
    m_home.redraw();
}

QList<CatalogItem> HomeScreenOpener::visibleItems() const
{
    return m_home.visibleItems();
}

QCoro::Task<void> HomeScreenOpener::recordHistory(QString itemId)
{
    QPointer<AppController> controller = m_home.m_controller;
    if (!controller)
        co_return;
    try {
        co_await controller->recordHistory(itemId);
    } catch (...) {
        // A failed write keeps the history as changed in memory; the next entry writes it again.
    }
}

void HomeScreenOpener::setLoading(bool loading)
{
    m_home.m_loading = loading;
    Q_EMIT m_home.stateChanged();
}

QCoro::Task<QList<CatalogItem>> HomeScreenOpener::loadEpisodes(CatalogItem series)
{
    co_return co_await m_home.m_service->loadEpisodes(std::move(series));
}

QCoro::Task<void> HomeScreenOpener::openPlayer(CatalogItem item, QList<CatalogItem> itemList)
{
    co_await m_home.openPlayer(std::move(item), std::move(itemList));
}

QCoro::Task<void> HomeScreenOpener::openEpisodeList(EpisodeListScreen &screen)
{
    QPointer<ScreenStack> screens = m_home.screens();
    if (!screens)
        co_return;
    // The id is taken before the push so that the closed handler is already connected when the
    // view appears; with screens as context, the connection goes when the stack does.
    const int id = screens->nextId();
    QObject::connect(&screen, &EpisodeListScreen::closed, screens, [screens, id] {
        if (screens)
            screens->close(id);
    });
    QVariantMap properties;
    // The view gets a bare pointer, so the caller must keep the screen alive until this task ends.
    properties.insert(QStringLiteral("screen"), QVariant::fromValue<QObject *>(&screen));
    co_await screens->push(QString::fromUtf8(HomeScreen::episodeListView), properties);
}

void HomeScreenOpener::showMessage(const QString &text)
{
    m_home.showMessage(text);
}

void HomeScreenOpener::redraw()
{
    m_home.redraw();
}
