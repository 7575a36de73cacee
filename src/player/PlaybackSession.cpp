/*
 * Plays one catalogue item at a time through the media engine, tries again when an attempt fails,
 * and reports the course of it to the activity record. playItem() raises the generation number and
 * queues an attempt; attempts run in turn, each stopping the engine before it opens an address.
 * Engine errors and the watchdog meet in onPlaybackError(), from where a timer leads to
 * evaluate(), which accepts the playback, queues another attempt under the same generation or
 * gives up. Work resumed after a wait compares its generation with m_generation, so that of an
 * earlier item is dropped.
 */
#include "player/PlaybackSession.h"

#include "app/NextEmission.h"
#include "catalog/FailureKind.h"
#include "catalog/PlaylistEntry.h"
#include "player/PlaybackMessages.h"
#include "player/RequestHeaders.h"
#include "player/TrackMatching.h"

#include <QPointer>

// The engine and the activity are held by reference and must outlive the session: the destructor
// may still call the activity through close().
PlaybackSession::PlaybackSession(MediaEngine &engine, PlaybackActivity &activity, Preferences preferences,
    PlaybackTimings timings, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_activity(activity)
    , m_preferences(std::move(preferences))
    , m_timings(timings)
{
    for (QTimer *timer : { &m_evaluationTimer, &m_watchdogTimer }) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    m_evaluationTimer.setInterval(m_timings.evaluation);
    m_watchdogTimer.setInterval(m_timings.watchdog);
    connect(&m_evaluationTimer, &QTimer::timeout, this, [this] { evaluate(m_evaluationGeneration); });
    // The timeout counts only if the stream is still buffering at position 0. It then takes the
    // same path as an engine error, so the retry rules are the same for both.
    connect(&m_watchdogTimer, &QTimer::timeout, this, [this] {
        if (!m_closed && m_generation == m_watchdogGeneration && m_buffering && m_position == 0)
            onPlaybackError(QStringLiteral("timeout"));
    });

    connect(&engine, &MediaEngine::positionChanged, this, [this](double s) {
        m_position = s;
        Q_EMIT changed();
    });
    // When the engine reports no positive length, the length given to playItem() stands in: with a
    // known length of 5400, a reported 0 leaves 5400 and a reported 5390 replaces it.
    connect(&engine, &MediaEngine::durationChanged, this, [this](double s) {
        // A live channel or a radio has no end to seek towards, whatever its stream claims.
        m_duration = isLiveOrRadio() ? 0 : (s > 0 ? s : m_knownLength);
        Q_EMIT changed();
    });
    connect(&engine, &MediaEngine::volumeChanged, this, [this](double v) {
        m_volume = qBound(0.0, v, 100.0);
        Q_EMIT changed();
    });
    connect(&engine, &MediaEngine::errorOccurred, this,
        [this](const QString &text) { onPlaybackError(classifyFailure(text)); });
    connect(&engine, &MediaEngine::tracksChanged, this, &PlaybackSession::onTracks);
    connect(&engine, &MediaEngine::started, this, &PlaybackSession::onStarted);
    connect(&engine, &MediaEngine::playingChanged, this, &PlaybackSession::onPlaying);
    connect(&engine, &MediaEngine::bufferingChanged, this, &PlaybackSession::onBuffering);
    connect(&engine, &MediaEngine::subtitleTextChanged, this, [this](const QString &text) {
        m_subtitleText = text;
        Q_EMIT changed();
    });
}

PlaybackSession::~PlaybackSession()
{
    if (!m_closed)
        close();
}

bool PlaybackSession::isLiveOrRadio() const
{
    const QString kind = m_item.kind();
    return kind == QLatin1String("live") || kind == QLatin1String("radio");
}

QString PlaybackSession::playlistId() const
{
    const auto playlist = m_item.playlist();
    if (!playlist || !playlist->contains(QStringLiteral("id")))
        return QString();
    return jsonText(playlist->value(QStringLiteral("id")));
}

void PlaybackSession::diagnostic(const QString &code)
{
    // The index counts from 0 and the record from 1, so index 0 is reported as attempt 1.
    m_activity.recordDiagnostic(code, m_attempts.currentUrl(), int(m_attempts.index()) + 1, playlistId());
}

QCoro::Task<void> PlaybackSession::playItem(CatalogItem item, double knownLength)
{
    if (m_closed)
        co_return;
    // An episode is named with its series, a past programme with its channel. A programme of a
    // channel's archive is reported as the channel's own kind: the operator licenses the archive
    // with the live channel, and the panel knows no other kind.
    const bool replay = item.kind() == QLatin1String("replay");
    const QString title = item.kind() == QLatin1String("series") || replay
        ? item.category() + QStringLiteral(" · ") + item.title()
        : item.title();
    m_activity.startPlayback(title, replay ? QStringLiteral("live") : item.kind());
    // From here on, attempts and evaluations still pending for the previous item no longer match
    // and end at their next check.
    const quint64 g = ++m_generation;
    m_watchdogTimer.stop();
    m_evaluationTimer.stop();
    const QString kind = item.kind();
    m_attempts.reset(item.alternativeUrls(), kind == QLatin1String("live") || kind == QLatin1String("radio"));
    // Moved only after the title, kind and addresses have been read from it. Later steps, such as
    // isLiveOrRadio() and the request headers, read m_item.
    m_item = std::move(item);
    m_errorText.reset();
    m_gaveUp = false;
    m_buffering = true;
    m_subtitleDecided = false;
    m_audioDecided = false;
    m_position = 0;
    m_knownLength = qMax(0.0, knownLength);
    m_duration = m_knownLength;
    Q_EMIT changed();

    // The session can be destroyed while this coroutine is suspended, so the pointer is tested
    // before any member is read.
    QPointer<PlaybackSession> self(this);
    queueAttempt(g);
    // Wait until this generation's attempt has run (or been skipped); it may have already.
    while (self && !self->m_closed && self->m_finishedGeneration < g)
        co_await nextEmission(this, &PlaybackSession::attemptFinished);
}

void PlaybackSession::queueAttempt(quint64 generation)
{
    m_queue.push_back(generation);
    // If a drain is already running, its loop picks up the new entry; starting a second one would
    // let two open sequences overlap.
    if (!m_draining)
        runQueuedAttempts();
}

// Attempts run one after another: an open sequence never overlaps another.
QCoro::Task<void> PlaybackSession::runQueuedAttempts()
{
    m_draining = true;
    QPointer<PlaybackSession> self(this);
    while (self && !self->m_queue.empty()) {
        const quint64 g = self->m_queue.front();
        self->m_queue.pop_front();
        co_await self->runAttempt(g);
        if (self) {
            // An attempt that was skipped counts as finished too, so a playItem() overtaken by a
            // newer one still returns. With generations 1 and 2 queued, the end of 1 releases only
            // the first caller. Retries reuse their number, so playItem() waits for the first
            // attempt and not for the later ones.
            self->m_finishedGeneration = qMax(self->m_finishedGeneration, g);
            Q_EMIT self->attemptFinished(g);
        }
    }
    if (self)
        self->m_draining = false;
}

QCoro::Task<void> PlaybackSession::runAttempt(quint64 g)
{
    if (m_closed || m_blocked || m_generation != g)
        co_return;
    m_attempts.clear();
    // While this is set, onPlaybackError() only notes the failure in m_openFailed; the evaluation
    // is scheduled below, once the open sequence is over.
    m_opening = true;
    m_openFailed = false;
    m_lastFailureKind = QStringLiteral("unknown");
    diagnostic(QStringLiteral("loading"));

    QPointer<PlaybackSession> self(this);
    // Asked again after each wait, since a new item, block(), close() or destruction can happen
    // meanwhile. The pointer comes first because the other tests read members.
    const auto stillCurrent
        = [&] { return self && !self->m_closed && !self->m_blocked && self->m_generation == g; };
    std::optional<QString> failure;
    try {
        co_await m_engine.stop();
        if (!stillCurrent()) {
            if (self)
                self->m_opening = false;
            co_return;
        }
        m_attempts.begin();
        co_await m_engine.open(
            m_attempts.currentUrl(), streamRequestHeaders(m_item.headers()), isLiveOrRadio());
    } catch (const std::exception &error) {
        // Only the local variable is written here; members are touched after the check that the
        // session still exists.
        failure = classifyFailure(error);
    }
    if (!self)
        co_return;
    if (failure) {
        // A refused call is judged like an engine error, without a diagnostic or an error state.
        m_attempts.begin();
        // The exception may have come from stop(), before the begin() in the try block was
        // reached, hence the call just above.
        m_attempts.markFailed();
        m_openFailed = true;
        m_lastFailureKind = *failure;
    }
    m_opening = false;
    if (!stillCurrent())
        co_return;
    // True for a refused call as well as for an engine error that arrived during the open. Without
    // a failure, only live and radio items get the watchdog.
    if (m_openFailed)
        scheduleEvaluation(g);
    else if (isLiveOrRadio())
        startWatchdog(g);
}

void PlaybackSession::onPlaybackError(const QString &kind)
{
    if (m_closed || m_blocked)
        return;
    // When markFailed() declines, the error leaves no trace: no diagnostic, no state change and no
    // new evaluation.
    if (!m_attempts.markFailed())
        return;
    m_lastFailureKind = kind;
    diagnostic(kind);
    m_activity.setPlaybackState(QStringLiteral("error"));
    m_watchdogTimer.stop();
    if (!m_opening)
        scheduleEvaluation(m_generation);
    else
        m_openFailed = true;
}

void PlaybackSession::scheduleEvaluation(quint64 generation)
{
    m_evaluationGeneration = generation;
    // Starting a running timer restarts it, so several calls in a row lead to one evaluation, for
    // the generation stored last.
    m_evaluationTimer.start();
}

void PlaybackSession::evaluate(quint64 g)
{
    if (m_closed || m_blocked || m_generation != g)
        return;
    // The error did not stop the stream: it plays, is not buffering and has moved past 0, so the
    // attempt is kept.
    if (m_playing && !m_buffering && m_position > 0) {
        m_attempts.markSound();
        diagnostic(QStringLiteral("ok"));
        m_activity.setPlaybackState(QStringLiteral("playing"));
        return;
    }
    if (m_attempts.nextAttempt(m_lastFailureKind)) {
        m_errorText.reset();
        m_buffering = true;
        m_position = 0;
        Q_EMIT changed();
        // The generation stays the same because the item does; only playItem() and close() raise
        // it.
        queueAttempt(g);
        return;
    }
    // Nothing may go on playing behind the message, nor tell the panel it does.
    m_gaveUp = true;
    // m_gaveUp is already set, so playing and buffering changes caused by this stop update the
    // fields without reaching the activity record.
    m_engine.stop();
    m_buffering = false;
    m_errorText = playbackMessage(m_lastFailureKind) + giveUpText();
    Q_EMIT changed();
    Q_EMIT gaveUp();
}

void PlaybackSession::startWatchdog(quint64 generation)
{
    m_watchdogGeneration = generation;
    m_watchdogTimer.start();
}

// The engine reports a start once per opened file, and only for the latest open: the item being
// tried is the one that plays.
void PlaybackSession::onStarted()
{
    if (m_closed || m_blocked || m_gaveUp || !(m_attempts.isActive() || m_attempts.isFailed()))
        return;
    if (m_item.kind() == QLatin1String("live"))
        m_activity.rememberLastChannel(m_item.id(), playlistId());
}

void PlaybackSession::onPlaying(bool playing)
{
    if (m_closed)
        return;
    if (m_gaveUp) {
        m_playing = playing;
        Q_EMIT changed();
        return;
    }
    // onBuffering() makes the mirrored test, so "ok" is recorded by whichever signal comes second.
    // If playing arrives during buffering, the state is "buffering"; when buffering then ends,
    // "ok" and "playing" follow.
    if (playing && !m_buffering)
        diagnostic(QStringLiteral("ok"));
    m_activity.setPlaybackState(playing
            ? (m_buffering ? QStringLiteral("buffering") : QStringLiteral("playing"))
            : QStringLiteral("paused"));
    m_playing = playing;
    Q_EMIT changed();
}

void PlaybackSession::onBuffering(bool buffering)
{
    if (m_closed)
        return;
    if (m_gaveUp) {
        m_buffering = buffering;
        Q_EMIT changed();
        return;
    }
    if (!buffering && m_playing)
        diagnostic(QStringLiteral("ok"));
    // Buffering takes precedence over pause: a paused stream that buffers is reported as
    // "buffering", and as "paused" once that ends.
    m_activity.setPlaybackState(buffering ? QStringLiteral("buffering")
            : m_playing                   ? QStringLiteral("playing")
                                          : QStringLiteral("paused"));
    m_buffering = buffering;
    Q_EMIT changed();
}

void PlaybackSession::onTracks(const MediaTrackList &audio, const MediaTrackList &subtitles)
{
    if (m_closed)
        return;
    m_audioTracks = audio;
    m_subtitleTracks = subtitles;
    // Read anew for each track list, so a changed preference still applies to a choice not yet
    // made. The pair has subtitles first, unlike this method's parameters.
    const auto [subtitlePreference, audioPreference] = m_preferences();
    if (!m_subtitleDecided) {
        if (const auto chosen = matchTrack(subtitles, subtitlePreference)) {
            m_subtitleDecided = true;
            m_engine.setSubtitleTrack(*chosen);
        }
    }
    if (!m_audioDecided) {
        const auto chosen = matchTrack(audio, audioPreference);
        // For audio, "no" is not accepted as a choice and leaves the matter open for a later track
        // list; for subtitles above, any match settles it.
        if (chosen && *chosen != QLatin1String("no")) {
            m_audioDecided = true;
            m_engine.setAudioTrack(*chosen);
        }
    }
    Q_EMIT changed();
}

void PlaybackSession::chooseAudioTrack(const QString &id)
{
    // Marks the choice as made, so a later track list does not replace it with the preferred
    // track. playItem() clears the mark for the next item.
    m_audioDecided = true;
    m_engine.setAudioTrack(id);
}

void PlaybackSession::chooseSubtitleTrack(const QString &id)
{
    m_subtitleDecided = true;
    m_engine.setSubtitleTrack(id);
}

void PlaybackSession::block(const QString &message)
{
    if (m_blocked || m_closed)
        return;
    // Set before the engine is stopped: errors from then on are ignored, and a queued attempt or
    // pending evaluation returns without opening anything.
    m_blocked = true;
    m_activity.stopPlayback();
    m_engine.stop();
    m_errorText = message;
    Q_EMIT changed();
}

void PlaybackSession::close()
{
    if (m_closed)
        return;
    m_activity.stopPlayback();
    ++m_generation;
    // Must be set before the signal below, since a waiting playItem() tests it on waking and would
    // otherwise go on waiting.
    m_closed = true;
    m_attempts.clear();
    m_evaluationTimer.stop();
    m_watchdogTimer.stop();
    // Whoever waits for an attempt is let go.
    Q_EMIT attemptFinished(m_generation);
}
