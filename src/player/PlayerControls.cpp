// What the viewer does in the player: items, controls, volume, format, keys and tracks.
#include "player/PlayerScreen.h"

#include "app/AppController.h"
#include "catalog/CatalogService.h"
#include "catalog/ChannelNumbers.h"
#include "guide/ArchiveProgrammes.h"
#include "library/ContentProtection.h"

#include <QTimer>

#include <QCoroTimer>

// Turns taps, keys and row choices into engine calls, session calls and changes of the visible
// layout. Rows, channel numbers, recall, retry and replays all end in playItem, which updates the
// screen's item, hands it to the session, loads the guide and then records history. Most callers
// drop the returned task, which runs on by itself, so code resumed after a wait checks that the
// screen still exists and is open before touching it. A generation number read from the session
// tells a resumed playItem whether a newer item has replaced its own. Controls are shown through
// showControls, which also restarts the hide timer.
QCoro::Task<void> PlayerScreen::playItem(CatalogItem item)
{
    if (m_closed)
        co_return;
    QPointer<PlayerScreen> self(this);
    if (::isProtected(item) && m_controller && !m_controller->adultUnlocked) {
        // The PIN dialog opens once the current event has been handled.
        QTimer yield;
        yield.setSingleShot(true);
        yield.start(0);
        co_await yield;
        if (!self || m_closed || !m_controller)
            co_return;
        const bool unlocked = co_await requestUnlock(m_pinDialog, *m_controller);
        if (!unlocked || !self || m_closed)
            co_return;
    }
    const bool replay = item.kind() == QLatin1String("replay");
    // The channel watched before is a channel: a past programme is not one.
    if (m_started && item.id() != m_item.id() && !replay && !isReplay())
        m_previousItem = m_item;
    if (!replay)
        m_replay.reset();
    m_item = item;
    m_guideLines.clear();
    m_programmes.clear();
    m_channels.setCurrentId(item.id());
    // The session starts the item before its first wait: its generation is the item's.
    QCoro::Task<void> attempt = m_session->playItem(item, replay && m_replay ? m_replay->length : 0);
    const quint64 generation = m_session->generation();
    loadGuideLines(item, true);
    co_await attempt;
    if (!self || m_closed || m_session->generation() != generation)
        co_return;
    // The history lists the catalogue's items; a past programme is none of them.
    if (m_controller && !replay) {
        QPointer<AppController> controller = m_controller;
        try {
            co_await controller->recordHistory(item.id());
        } catch (...) {
        }
    }
    if (!self || m_closed)
        co_return;
    if (m_session->generation() == generation && !hasError())
        showControls();
    Q_EMIT itemStarted(item.id());
}

// A row outside the list is ignored. The returned task is dropped and the item goes on starting by
// itself.
void PlayerScreen::playRow(int row)
{
    if (row >= 0 && row < m_channels.count())
        playItem(m_channels.items().at(row));
}

void PlayerScreen::playProgrammeRow(int row)
{
    if (const std::optional<GuideProgramme> programme = m_programmes.replayableAt(row))
        playReplay(*programme);
}

QCoro::Task<void> PlayerScreen::playReplay(GuideProgramme programme)
{
    // A copy, because m_item can change during the wait below; the two ids are compared
    // afterwards.
    const CatalogItem channel = m_item;
    if (m_closed || m_openingReplay || channel.kind() != QLatin1String("live"))
        co_return;
    QPointer<PlayerScreen> self(this);
    // A second OK press while the address is being resolved is refused by this flag.
    m_openingReplay = true;
    // The local pointer keeps this service alive if loadGuideLines puts a new one in
    // m_guideService during the wait.
    const std::shared_ptr<CatalogService> service = m_guideService;
    std::optional<CatalogItem> replay;
    try {
        // An exception leaves `replay` empty, so a failure and a programme without a replay end in
        // the same notice.
        replay = co_await openReplay(*service, channel, programme);
    } catch (...) { }
    if (!self || m_closed)
        co_return;
    m_openingReplay = false;
    if (!replay) {
        showNotice(QString::fromUtf8(replayUnavailableText));
        co_return;
    }
    // The viewer moved to another channel meanwhile: that choice stands.
    if (m_item.id() != channel.id())
        co_return;
    // Must be set before playItem, which takes the known length from it and clears it for items of
    // another kind.
    m_replay = ReplayOrigin { channel, lengthOf(programme), true };
    // The controls stay up while the replay opens; playItem restarts the hide timer once the first
    // attempt has finished without an error.
    m_hideTimer.stop();
    m_fullControls = true;
    m_controlsVisible = true;
    Q_EMIT changed();
    co_await playItem(*replay);
}

// Callers check returnsToChannel() first, since m_replay is dereferenced unchecked. The channel is
// copied out because the reset destroys the original. m_previousItem is left alone, as the item
// being left is a replay.
void PlayerScreen::returnToChannel()
{
    const CatalogItem channel = m_replay->channel;
    m_replay.reset();
    m_hideTimer.stop();
    m_fullControls = false;
    m_controlsVisible = true;
    Q_EMIT changed();
    playItem(channel);
}

void PlayerScreen::retry()
{
    // A blocked session runs no further attempts, so there is nothing to retry. The same id is
    // played again, so the recall item does not change.
    if (!isBlocked())
        playItem(m_item);
}

void PlayerScreen::showControls()
{
    if (m_closed)
        return;
    m_controlsVisible = true;
    // Starting a running timer restarts it, so the controls stay for the full delay after the
    // latest action.
    m_hideTimer.start();
    Q_EMIT changed();
}

void PlayerScreen::toggleControls()
{
    if (!m_controlsVisible) {
        showControls();
        return;
    }
    // The hide timer may still be running; its timeout would just clear the same flag again.
    m_controlsVisible = false;
    Q_EMIT changed();
}

void PlayerScreen::seekBy(double seconds)
{
    // Keeps the target inside the item: at 5 s, -10 gives -5 and becomes 0; at 95 s of 100, +10
    // gives 105 and becomes 100. A duration of 0 means it is unknown, and then there is no upper
    // limit.
    double target = position() + seconds;
    if (target < 0)
        target = 0;
    else if (duration() > 0 && duration() < target)
        target = duration();
    m_engine->seek(target);
    showControls();
}

void PlayerScreen::seekTo(double seconds)
{
    // The cast drops the fraction: 83.7 seeks to 83.
    m_engine->seek(double(qint64(seconds)));
    showControls();
}

void PlayerScreen::togglePause()
{
    m_engine->togglePause();
    showControls();
}

void PlayerScreen::setVolume(double volume)
{
    m_volume = qBound(0.0, volume, 100.0);
    // Zero is not remembered, so unmuting has a level to return to: from 40, toggleMute sets 0 and
    // keeps 40 here, and the next toggleMute sets 40 again.
    if (m_volume > 0)
        m_restoreVolume = m_volume;
    m_engine->setVolume(m_volume);
    storeVolume(m_volume);
    showControls();
}

// Touches no member of the screen after its wait, so it needs no check that the screen still
// exists.
QCoro::Task<void> PlayerScreen::storeVolume(double volume)
{
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    try {
        co_await controller->setPlayerVolume(volume);
    } catch (...) {
        // The volume still applies to this screen; the next change writes it again.
    }
}

void PlayerScreen::toggleMute()
{
    setVolume(m_volume != 0 ? 0 : m_restoreVolume);
}

void PlayerScreen::switchItem(int delta)
{
    const int count = m_channels.count();
    const int row = m_channels.rowOf(m_item.id());
    // An item that is not in the list has no neighbours, and in a list of one the wrap would
    // restart the same item.
    if (row < 0 || count < 2)
        return;
    // Wraps at both ends; adding count keeps the sum from going negative for a step of -1. With 5
    // items, row 0 and -1 give 4, and row 4 and +1 give 10 % 5 = 0.
    playRow((row + delta + count) % count);
}

bool PlayerScreen::switchToChannelNumber(int number)
{
    // Must come before the cast below, which would turn a negative number into a large positive
    // one.
    if (number <= 0)
        return false;
    const qsizetype row = ChannelNumbers::rowOf(m_channels.items(), quint32(number));
    if (row < 0)
        return false;
    playRow(int(row));
    return true;
}

bool PlayerScreen::returnToPreviousItem()
{
    if (!m_previousItem)
        return false;
    // playItem takes its argument by value, so it may overwrite m_previousItem while it runs.
    // Between two channels this makes recall a toggle: after A then B, it plays A and remembers B.
    playItem(*m_previousItem);
    return true;
}

void PlayerScreen::cycleFit()
{
    m_fit = PictureFit::next(m_fit);
    showControls();
}

void PlayerScreen::enterFullControls()
{
    // With the timer stopped the controls stay until another action calls showControls.
    m_hideTimer.stop();
    m_fullControls = true;
    m_controlsVisible = true;
    Q_EMIT changed();
}

// Goes back one level per call: a replay to its channel, a live channel in full controls to its
// preview, anything else out of the player. False tells the caller that the screen stays open.
bool PlayerScreen::back()
{
    if (returnsToChannel()) {
        returnToChannel();
        return false;
    }
    if (isLive() && m_fullControls) {
        m_hideTimer.stop();
        m_fullControls = false;
        m_controlsVisible = true;
        Q_EMIT changed();
        return false;
    }
    leave();
    return true;
}

void PlayerScreen::errorBack()
{
    if (returnsToChannel()) {
        returnToChannel();
        return;
    }
    // Unlike back(), this does not leave the player when a live channel is already in its preview.
    if (isLive()) {
        m_fullControls = false;
        Q_EMIT changed();
        return;
    }
    leave();
}

void PlayerScreen::leave()
{
    // Repeated here because the stop key calls leave() directly, without passing through back().
    if (returnsToChannel()) {
        returnToChannel();
        return;
    }
    close();
}

bool PlayerScreen::handleRemoteKey(int key)
{
    switch (key) {
    case Qt::Key_MediaTogglePlayPause:
        togglePause();
        return true;
    case Qt::Key_MediaPlay:
    case Qt::Key_Play:
        // The engine only toggles: a play key on a playing item must not pause it.
        if (isPlaying())
            showControls();
        else
            togglePause();
        return true;
    case Qt::Key_MediaPause:
        if (isPlaying())
            togglePause();
        else
            showControls();
        return true;
    case Qt::Key_MediaStop:
        leave();
        return true;
    case Qt::Key_ChannelUp:
        switchItem(-1);
        return true;
    case Qt::Key_ChannelDown:
        switchItem(1);
        return true;
    case Qt::Key_LastNumberRedial:
    case Qt::Key_R:
        // The key counts as handled even when there is no earlier item.
        returnToPreviousItem();
        return true;
    default:
        return false;
    }
}

bool PlayerScreen::handleKey(int key)
{
    if (handleRemoteKey(key))
        return true;
    switch (key) {
    case Qt::Key_Space:
        togglePause();
        return true;
    case Qt::Key_PageUp:
        switchItem(-1);
        return true;
    case Qt::Key_PageDown:
        switchItem(1);
        return true;
    default:
        break;
    }
    // With the controls shown, arrows and OK are left to the caller; below this point they act on
    // the picture itself.
    if (m_controlsVisible)
        return false;
    switch (key) {
    case Qt::Key_Left:
        seekBy(-10);
        return true;
    case Qt::Key_Right:
        seekBy(10);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down change channel for a live item; for others they just bring up the controls.
        if (isLive())
            switchItem(key == Qt::Key_Up ? -1 : 1);
        else
            showControls();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select:
        showControls();
        return true;
    default:
        return false;
    }
}

void PlayerScreen::trackSheetOpened()
{
    m_hideTimer.stop();
}

void PlayerScreen::trackSheetClosed()
{
    showControls();
}

void PlayerScreen::chooseAudioTrack(const QString &id)
{
    m_session->chooseAudioTrack(id);
}

void PlayerScreen::chooseSubtitleTrack(const QString &id)
{
    m_session->chooseSubtitleTrack(id);
}

void PlayerScreen::disableSubtitles()
{
    // Turning subtitles off takes the same path as picking a track, so it is a viewer's choice for
    // the item too.
    m_session->chooseSubtitleTrack(QStringLiteral("no"));
}

void PlayerScreen::setSubtitleSize(double size)
{
    storeSubtitleSize(size);
}

QCoro::Task<void> PlayerScreen::storeSubtitleSize(double size)
{
    QPointer<PlayerScreen> self(this);
    QPointer<AppController> controller = m_controller;
    if (!controller)
        co_return;
    SettingsChange change;
    change.subtitleSize = size;
    try {
        co_await controller->updateSettings(change);
    } catch (...) {
    }
    // The signal also follows a failed write; it is skipped when the screen has closed or the
    // controller was already gone.
    if (self && !m_closed)
        Q_EMIT subtitleSizeStored();
}
