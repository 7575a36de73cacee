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
    const int id = screens->nextId();
    connect(&player, &PlayerScreen::closed, screens, [screens, id] {
        if (screens)
            screens->close(id);
    });
    // The view exists once the push has been asked for: the first item may need its PIN dialog.
    QVariantMap properties;
    properties.insert(QStringLiteral("screen"), QVariant::fromValue<QObject *>(&player));
    QCoro::Task<void> shown = screens->push(QString::fromUtf8(playerView), properties);
    player.start();
    co_await shown;
    player.close();
}

void HomeScreen::openGuide()
{
    if (!m_controller)
        return;
    const std::optional<PlaylistEntry> entry = playlistWithId(m_controller->playlists, m_selectedPlaylistId);
    if (!entry)
        return;
    Q_EMIT guideRequested(*entry);
    if (m_screens)
        m_screens->push(QString::fromUtf8(guideView), { { QStringLiteral("playlist"), *entry } });
}

void HomeScreen::openSettings()
{
    Q_EMIT settingsRequested();
    if (m_screens && ScreenStack::hasView(QString::fromUtf8(settingsView)))
        m_screens->push(QString::fromUtf8(settingsView),
                        { { QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_controller.data()) } });
}
