/*
 * Turns a chosen row into playback, either through the host's external player or through the
 * function given by the opener. Both ways are coroutines that activate starts and does not await,
 * so each swallows standard exceptions itself. Once closed, the screen ignores further choices.
 */
#include "library/EpisodeListScreen.h"

#include "app/AppController.h"

#include <QPointer>
#include <QVariantMap>

EpisodeListScreen::EpisodeListScreen(AppController &controller, QString seriesTitle, QList<CatalogItem> episodes,
                                     OpenPlayer openPlayer, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_seriesTitle(std::move(seriesTitle))
    , m_model(std::move(episodes))
    , m_openPlayer(std::move(openPlayer))
{
}

void EpisodeListScreen::activate(int row)
{
    if (m_closed || row < 0 || row >= m_model.count())
        return;
    const CatalogItem episode = m_model.episodes().at(row);
    if (m_controller.playerMode == QLatin1String("external"))
        handOver(episode);
    else
        play(episode);
}

QCoro::Task<void> EpisodeListScreen::handOver(CatalogItem episode)
{
    // The list neither waits for the host nor reports what it answered.
    DeviceChannel &channel = m_controller.deviceChannel();
    // The request is built before the await, and nothing after it touches the screen.
    const QVariantMap request { { QStringLiteral("url"), episode.url() },
                                { QStringLiteral("title"), episode.title() },
                                { QStringLiteral("mime"), QStringLiteral("video/*") } };
    try {
        co_await channel.call(QStringLiteral("externalPlayer"), request);
    } catch (const std::exception &) {
    }
}

QCoro::Task<void> EpisodeListScreen::play(CatalogItem episode)
{
    if (!m_openPlayer)
        co_return;
    // The player records the history and asks for the PIN itself.
    const OpenPlayer openPlayer = m_openPlayer;
    // The local copy lives in the coroutine frame, so the function outlasts the screen if that is
    // destroyed while the player is open.
    try {
        co_await openPlayer(std::move(episode), m_model.episodes());
    } catch (const std::exception &) {
    }
}

void EpisodeListScreen::close()
{
    if (m_closed)
        return;
    // Set before the signal, so a handler that calls close again returns at once.
    m_closed = true;
    Q_EMIT closed();
}
