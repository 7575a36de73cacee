#pragma once

#include "catalog/CatalogItem.h"
#include "player/AttemptState.h"
#include "player/MediaEngine.h"
#include "player/PlaybackActivity.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>

struct PlaybackTimings
{
    std::chrono::milliseconds evaluation { 600 }; // an attempt is judged this long after a failure
    std::chrono::milliseconds watchdog { 20000 }; // a live start-up that shows nothing fails
    std::chrono::milliseconds guideRefresh { 300000 }; // a live channel's guide lines are reloaded
};

// Plays one item at a time through a media engine: tries its candidate addresses in order
// (a live or radio item tries its first address twice), judges each failure a moment after it
// arrives (a stream may still recover), gives up with the message of the last failure's kind
// (and the engine stopped), chooses audio and subtitle tracks by the viewer's languages, and
// tells the activity record what happens. Every continuation checks the generation: a newer
// item silences older work.
class PlaybackSession : public QObject
{
    Q_OBJECT
public:
    // The language preferences are read at every track-list event.
    using Preferences = std::function<std::pair<QString, QString>()>; // subtitle, audio

    PlaybackSession(MediaEngine &engine, PlaybackActivity &activity, Preferences preferences,
        PlaybackTimings timings = {}, QObject *parent = nullptr);
    ~PlaybackSession() override;

    // Starts an item; completes when its first attempt has finished (played or not). `knownLength`
    // (seconds) stands for the duration while the engine reports none: a past programme of a
    // channel's archive is as long as the guide says, whatever its stream tells.
    QCoro::Task<void> playItem(CatalogItem item, double knownLength = 0);
    // Stops for good: protected content was locked. No attempt runs afterwards.
    void block(const QString &message);
    // The screen closes: the activity record is told, and no continuation touches anything after.
    void close();

    // A choice made by the viewer in a track sheet: final for the item.
    void chooseAudioTrack(const QString &id);
    void chooseSubtitleTrack(const QString &id);

    const CatalogItem &currentItem() const { return m_item; }
    const AttemptState &attempts() const { return m_attempts; }
    quint64 generation() const { return m_generation; }
    bool isOpening() const { return m_opening; }
    bool isBlocked() const { return m_blocked; }
    bool isClosed() const { return m_closed; }
    bool isBuffering() const { return m_buffering; }
    bool isPlaying() const { return m_playing; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    double volume() const { return m_volume; }
    std::optional<QString> errorText() const { return m_errorText; }
    QString lastFailureKind() const { return m_lastFailureKind; }
    const MediaTrackList &audioTracks() const { return m_audioTracks; }
    const MediaTrackList &subtitleTracks() const { return m_subtitleTracks; }
    QString subtitleText() const { return m_subtitleText; }

Q_SIGNALS:
    void changed();
    void attemptFinished(quint64 generation);
    // The viewer has been given up on: the screen shows the controls and the message.
    void gaveUp();

private:
    void queueAttempt(quint64 generation);
    QCoro::Task<void> runQueuedAttempts();
    QCoro::Task<void> runAttempt(quint64 generation);
    void onPlaybackError(const QString &kind);
    void scheduleEvaluation(quint64 generation);
    void evaluate(quint64 generation);
    void startWatchdog(quint64 generation);
    void onTracks(const MediaTrackList &audio, const MediaTrackList &subtitles);
    void onStarted();
    void onPlaying(bool playing);
    void onBuffering(bool buffering);
    bool isLiveOrRadio() const;
    QString playlistId() const;
    void diagnostic(const QString &code);

    MediaEngine &m_engine;
    PlaybackActivity &m_activity;
    Preferences m_preferences;
    PlaybackTimings m_timings;

    CatalogItem m_item;
    AttemptState m_attempts;
    quint64 m_generation = 0;
    std::deque<quint64> m_queue;
    quint64 m_finishedGeneration = 0;
    bool m_draining = false;
    bool m_opening = false;
    bool m_openFailed = false;
    bool m_blocked = false;
    bool m_closed = false;
    // Every candidate failed: the engine is stopped and the activity record keeps the failure
    // until another item (or the same again) is played.
    bool m_gaveUp = false;
    bool m_buffering = true;
    bool m_playing = false;
    double m_position = 0;
    double m_duration = 0;
    double m_knownLength = 0;
    double m_volume = 100;
    bool m_subtitleDecided = false;
    bool m_audioDecided = false;
    std::optional<QString> m_errorText;
    QString m_lastFailureKind = QStringLiteral("unknown");
    MediaTrackList m_audioTracks;
    MediaTrackList m_subtitleTracks;
    QString m_subtitleText;
    QTimer m_evaluationTimer;
    QTimer m_watchdogTimer;
    quint64 m_evaluationGeneration = 0;
    quint64 m_watchdogGeneration = 0;
};
