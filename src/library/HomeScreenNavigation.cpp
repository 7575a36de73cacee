// The screens the home screen opens over itself: the player, the guide and the settings.
#include "library/HomeScreen.h"

#include "app/AppController.h"
#include "app/ScreenStack.h"
#include "library/PlaylistChoice.h"
#include "player/PlayerScreen.h"

void HomeScreen::setScreens(ScreenStack *screens)
{
    if (m_screens == screens)
        return;
    m_screens = screens;
    Q_EMIT screensChanged();
}

QCoro::Task<void> HomeScreen::openPlayer(CatalogItem item, QList<CatalogItem> itemList)
{
    QPointer<ScreenStack> screens = m_screens;
    if (!screens || !m_controller)
        co_return;
    PlayerScreen player(*m_controller, std::move(item), std::move(itemList));
    co_await PlayerScreen::present(screens, player);
}

void HomeScreen::openGuide()
{
    if (!m_controller)
        return;
    const std::optional<PlaylistEntry> entry = playlistWithId(m_controller->playlists, m_selectedPlaylistId);
    if (!entry)
        return;
    Q_EMIT guideRequested(*entry);
    if (!m_screens)
        return;
    // The guide lists the past programmes of the live channels that keep an archive, and plays
    // them in a player of its own; from another section it loads the live channels itself.
    QList<CatalogItem> liveItems;
    for (const CatalogItem &item : items()) {
        if (item.kind() == QLatin1String("live"))
            liveItems.append(item);
    }
    m_screens->push(QString::fromUtf8(guideView),
        { { QStringLiteral("playlist"), *entry },
            { QStringLiteral("liveItems"), QVariant::fromValue(liveItems) },
            { QStringLiteral("findLiveItems"), m_section != QLatin1String("live") },
            { QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.data()) },
            { QStringLiteral("screens"), QVariant::fromValue<QObject *>(m_screens.data()) } });
}

void HomeScreen::openSettings()
{
    Q_EMIT settingsRequested();
    if (m_screens && ScreenStack::hasView(QString::fromUtf8(settingsView)))
        m_screens->push(QString::fromUtf8(settingsView),
                        { { QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.data()) } });
}
