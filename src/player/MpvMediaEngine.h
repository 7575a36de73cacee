#pragma once

#include "player/MediaEngine.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

class MpvHandle;
struct mpv_event;
struct mpv_handle;

struct MediaEngineConfig
{
    QString title = QStringLiteral("Orvo Player");
    qint64 cacheBytes = 32 * 1048576LL; // forward and backward demuxer cache alike
    double volume = 100;
    QString videoOutput = QStringLiteral("libmpv"); // "null" for tests without a picture
    QString audioOutput; // empty: the system's default
};

// The media engine over libmpv. It lives on the user-interface thread and uses only libmpv's
// asynchronous calls there, so nothing it does waits for the core: commands are queued, replies,
// property changes and log lines come back through the core's wake-up callback as queued events.
// The picture is drawn by a VideoView that shares the core (see MpvHandle).
class MpvMediaEngine : public MediaEngine
{
    Q_OBJECT
public:
    explicit MpvMediaEngine(const MediaEngineConfig &config, QObject *parent = nullptr);
    ~MpvMediaEngine() override;

    // The core is set up on a worker thread; until it is ready, commands wait for it (the two
    // awaitable ones) or are kept and sent once it is. Null until then, and when libmpv could not
    // start: every open then fails with a text that says so.
    std::shared_ptr<MpvHandle> core() const { return m_core; }
    bool isReady() const { return m_ready; }

    QCoro::Task<void> open(QString url, RequestHeaders headers, bool endIsFailure) override;
    QCoro::Task<void> stop() override;
    void togglePause() override;
    void seek(double seconds) override;
    void setVolume(double volume) override;
    void setAudioTrack(const QString &id) override;
    void setSubtitleTrack(const QString &id) override;
    void setFit(PictureFit::Value fit) override;

    // Addresses the engine agrees to open: network streams only, never a local file or one of the
    // engine's own special protocols, whatever a playlist names.
    static bool isAllowedAddress(const QString &url);

Q_SIGNALS:
    // The core has been set up (or could not be); the picture view starts drawing from it.
    void ready();

private:
    Q_INVOKABLE void drainEvents();
    void takeCore(std::shared_ptr<MpvHandle> core);
    void whenReady(std::function<void()> work);
    static bool setUpCore(mpv_handle *handle, const MediaEngineConfig &config);
    QFuture<QString> request(const QList<QByteArray> &arguments);
    void send(const QList<QByteArray> &arguments);
    void setProperty(const char *name, const QByteArray &value);
    void handleEvent(const mpv_event &event);
    void handlePropertyChange(const mpv_event &event);
    void handleLogLine(const mpv_event &event);
    void setBuffering();
    void chooseTrack(const char *name, const QString &id);
    void offerTracksBeforePlayback();
    void emitFailure(const QString &text);

    std::shared_ptr<MpvHandle> m_core;
    bool m_ready = false;
    QFutureWatcher<std::shared_ptr<MpvHandle>> m_creation;
    QPromise<void> m_readyPromise;
    QList<std::function<void()>> m_waiting;
    quint64 m_nextReply = 1;
    std::map<quint64, QPromise<QString>> m_pending;
    std::atomic_bool m_drainQueued = false;

    // The file of the latest open: its playlist entry id once it has started (the first file to
    // start after an open is that open's, since every open follows a stop), whether it is still
    // the current one, and whether its end has been reported already.
    bool m_awaitingStart = false;
    qint64 m_entryId = -1;
    bool m_fileActive = false;
    bool m_endIsFailure = false;
    bool m_endReported = false;
    QString m_pendingEndError;

    bool m_loading = true;
    // True while the file waits in its preload hook for the tracks to be chosen.
    bool m_inPreload = false;
    bool m_pausedForCache = false;
    bool m_buffering = true;
};
