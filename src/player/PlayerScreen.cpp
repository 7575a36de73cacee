// The player screen's life: start, the parental guard, the guide lines, close.
#include "player/PlayerScreen.h"

#include "app/AppController.h"
#include "app/ScreenStack.h"
#include "catalog/CatalogService.h"
#include "guide/ArchiveProgrammes.h"
#include "library/ContentProtection.h"
#include "player/MpvMediaEngine.h"
#include "player/TimeText.h"

// Builds the screen around one media engine, one playback session and a replaceable guide service,
// and ties their lifetimes together. The order is construction, an optional setReplayOf, start()
// and finally close(); present() runs the last two around the view's stay on the stack. start()
// subscribes to the controller, session and engine before it plays the first item. m_closed is the
// shared gate: once close() has set it, timers, listeners and resumed guide loads change nothing
// more.
MediaEngineConfig PlayerScreen::engineConfig(const AppController &controller)
{
    MediaEngineConfig config;
    // Megabytes to bytes in 64-bit arithmetic: a setting of 64 gives 67108864.
    config.cacheBytes = cacheMegabytes(controller.bufferMegabytes) * 1048576LL;
    config.volume = qBound(0.0, controller.playerVolume, 100.0);
    return config;
}

// A setting of 4 gives 16 and one of 500 gives 128. bufferText() uses it too, so the figure shown
// is the one the engine gets.
qint64 PlayerScreen::cacheMegabytes(qint64 setting)
{
    // The stored setting comes from a file the viewer can edit: the cache stays within what the
    // settings offer.
    return qBound(minCacheMegabytes, setting, maxCacheMegabytes);
}

// Plays nothing yet; that waits for start(). The session holds references to the engine and the
// activity record, so both are declared before it in the class and outlive it on destruction.
PlayerScreen::PlayerScreen(AppController &controller, CatalogItem item, QList<CatalogItem> itemList,
    Options options, QObject *parent)
    : QObject(parent)
    , m_controller(&controller)
    , m_engine(options.engine ? std::move(options.engine)
                              : std::make_unique<MpvMediaEngine>(engineConfig(controller)))
    , m_activity(controller)
    , m_guideService(std::make_shared<CatalogService>())
    , m_channels(std::move(itemList))
    , m_item(std::move(item))
{
    // The session calls this function at later track events, when the controller may be gone; the
    // guarded pointer then makes it answer "auto" for both languages.
    QPointer<AppController> reader(&controller);
    m_session = std::make_unique<PlaybackSession>(
        *m_engine, m_activity,
        [reader]() -> std::pair<QString, QString> {
            if (!reader)
                return { QStringLiteral("auto"), QStringLiteral("auto") };
            return { reader->subtitleLanguage, reader->audioLanguage };
        },
        options.timings);
    m_pinDialog.setController(&controller);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(hideDelay);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        // With an error on screen the controls stay, since they go with its message.
        if (m_closed || hasError())
            return;
        m_controlsVisible = false;
        Q_EMIT changed();
    });
    m_guideTimer.setInterval(options.timings.guideRefresh);
    // The periodic reload leaves announceFailure at false, so a failed refresh shows no notice.
    connect(&m_guideTimer, &QTimer::timeout, this, [this] { loadGuideLines(m_item); });
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(noticeDuration);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] {
        m_notice.clear();
        Q_EMIT changed();
    });
    // A live channel opens in the preview with its list, any other kind in the full controls.
    m_fullControls = m_item.kind() != QLatin1String("live");
    m_channels.setCurrentId(m_item.id());
}

PlayerScreen::~PlayerScreen()
{
    // The guide service may still be answering a request: it ends with its last user.
    close();
}

// The player is taken by reference, so the caller must keep it alive until this task ends.
QCoro::Task<void> PlayerScreen::present(QPointer<ScreenStack> screens, PlayerScreen &player)
{
    if (!screens)
        co_return;
    // The id is taken before the push and the signal connected before start(), so a close during
    // start-up already finds its screen.
    const int id = screens->nextId();
    QObject::connect(&player, &PlayerScreen::closed, screens, [screens, id] {
        if (screens)
            screens->close(id);
    });
    // The view exists once the push has been asked for: the first item may need its PIN dialog.
    QVariantMap properties;
    properties.insert(QStringLiteral("screen"), QVariant::fromValue<QObject *>(&player));
    QCoro::Task<void> shown = screens->push(QString::fromUtf8(viewFile), properties);
    player.start();
    co_await shown;
    // Does nothing if the viewer's own close ended the wait; otherwise it stops a player whose
    // view has gone.
    player.close();
}

void PlayerScreen::setReplayOf(CatalogItem channel, const GuideProgramme &programme)
{
    // Once started, the first item is already playing and its origin can no longer be set here.
    if (m_started)
        return;
    m_replay = ReplayOrigin { std::move(channel), lengthOf(programme), false };
}

void PlayerScreen::start()
{
    if (m_started || m_closed || !m_controller)
        return;
    m_started = true;
    const double stored = qBound(0.0, m_controller->playerVolume, 100.0);
    m_volume = stored;
    // A stored volume of 0 starts muted, and the first unmute then goes to 100.
    m_restoreVolume = stored > 0 ? stored : 100;
    m_engine->setVolume(stored);

    m_controllerListener
        = connect(m_controller, &AppController::changed, this, &PlayerScreen::controllerChanged);
    connect(m_session.get(), &PlaybackSession::changed, this, &PlayerScreen::sessionChanged);
    connect(m_session.get(), &PlaybackSession::gaveUp, this, [this] {
        // Stopping the timer keeps the controls up with the failure message.
        m_hideTimer.stop();
        m_controlsVisible = true;
        Q_EMIT changed();
    });
    connect(m_engine.get(), &MediaEngine::volumeChanged, this, [this](double volume) {
        // Follows the engine's own report. It neither stores the value nor changes the level that
        // unmuting restores.
        m_volume = qBound(0.0, volume, 100.0);
        Q_EMIT changed();
    });
    connect(m_engine.get(), &MediaEngine::tracksChanged, this,
        [this](const MediaTrackList &audio, const MediaTrackList &subtitles) {
            m_audioTracks.setTracks(audio);
            m_subtitleTracks.setTracks(subtitles);
        });
    // Comes after the connections so that signals from the first attempt are heard. It also loads
    // the guide, so the timer started next brings the second load one interval later.
    playItem(m_item);
    m_guideTimer.start();
}

void PlayerScreen::close()
{
    if (m_closed)
        return;
    // Set before the rest, so that a handler called by the steps below finds the screen closed,
    // and a nested close() returns at once.
    m_closed = true;
    // The session closes before the engine stops, so it does not take the stop for something to
    // act on.
    m_session->close();
    m_hideTimer.stop();
    m_guideTimer.stop();
    m_noticeTimer.stop();
    disconnect(m_controllerListener);
    m_engine->disconnect(this);
    m_guideService->close();
    m_engine->stop();
    m_wakeLock.setHeld(false);
    Q_EMIT changed();
    // Emitted last: the listener from present() removes the screen from the stack, and by then
    // everything has stopped.
    Q_EMIT closed();
}

bool PlayerScreen::showsProtectedPage() const
{
    // Turns false as soon as protected content is unlocked, even though the session itself stays
    // blocked.
    return isBlocked() && ::isProtected(m_item) && m_controller && !m_controller->adultUnlocked;
}

void PlayerScreen::showNotice(const QString &text)
{
    if (m_closed)
        return;
    m_notice = text;
    // A new notice replaces the old one and gets the full display time.
    m_noticeTimer.start();
    Q_EMIT changed();
}

QString PlayerScreen::positionText() const
{
    return ::timeText(position());
}

QString PlayerScreen::durationText() const
{
    return ::timeText(duration());
}

QString PlayerScreen::timeText(double seconds)
{
    return ::timeText(seconds);
}

QString PlayerScreen::bufferText() const
{
    return m_controller
        ? QString::number(cacheMegabytes(m_controller->bufferMegabytes)) + QStringLiteral(" MB")
        : QString();
}

double PlayerScreen::subtitleSize() const
{
    return m_controller ? m_controller->subtitleSize : 28.0;
}

void PlayerScreen::sessionChanged()
{
    // The display stays awake while the engine plays; not behind a message, where nothing plays.
    m_wakeLock.setHeld(!m_closed && m_session->isPlaying() && !hasError());
    Q_EMIT changed();
}

// Locking protected content while it plays stops it for the rest of the screen's life.
void PlayerScreen::controllerChanged()
{
    if (m_closed || !m_controller)
        return;
    // Comes before the guard because texts such as the buffer size and the subtitle size are read
    // from the controller.
    Q_EMIT changed();
    // The controller also reports unrelated changes; testing isBlocked() keeps later ones from
    // blocking the session again.
    if (!::isProtected(m_item) || m_controller->adultUnlocked || isBlocked())
        return;
    m_session->block(QString::fromUtf8(protectedText));
    m_hideTimer.stop();
    m_controlsVisible = true;
    m_wakeLock.setHeld(false);
    Q_EMIT changed();
}

QCoro::Task<void> PlayerScreen::loadGuideLines(CatalogItem item, bool announceFailure)
{
    if (m_closed || item.kind() != QLatin1String("live"))
        co_return;
    QPointer<PlayerScreen> self(this);
    // A newer request abandons the one before it: its downloads are aborted, it starts no other,
    // and its result is dropped. Flicking through channels runs one guide load, not one each.
    m_guideService->close();
    // A new object for each load lets the comparison in `current` recognise the latest request,
    // even when the same channel is loaded twice.
    m_guideService = std::make_shared<CatalogService>();
    // Holds the service through the wait, also after a newer load has replaced the member.
    const std::shared_ptr<CatalogService> service = m_guideService;
    m_guideLoading = true;
    Q_EMIT changed();
    // `self` is tested first, because the other tests read members of the screen, which may have
    // been destroyed during the wait.
    const auto current
        = [&] { return self && !m_closed && service == m_guideService && m_item.id() == item.id(); };
    // A channel with an archive lists its past programmes before the present ones.
    const PresentAndPast both = co_await presentAndPast(*service, item);
    if (!current())
        co_return;
    const std::optional<QStringList> &lines = both.lines;
    const std::optional<ArchivedProgrammeList> &past = both.past;
    const QDateTime now = both.now;
    if (!past && announceFailure)
        showNotice(QString::fromUtf8(archiveUnavailableText));
    // Without a new answer the earlier lines stay. playItem has cleared them for a new item, so
    // they cannot belong to another channel.
    if (lines)
        m_guideLines = *lines;
    // When the archive could not be loaded, the past programmes already listed are shown again
    // beside the current lines.
    m_programmes.show(past ? *past : m_programmes.past(), m_guideLines, now);
    m_guideLoading = false;
    Q_EMIT changed();
}
