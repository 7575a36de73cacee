#include "player/MpvMediaEngine.h"

#include "net/Failure.h"
#include "player/EngineLogLine.h"
#include "player/MpvHandle.h"
#include "player/MpvLibrary.h"

#include <QCoroFuture>
#include <QPointer>
#include <QUrl>
#include <clocale>

namespace {

enum Observed : quint64 {
    ObservePause = 1,
    ObservePausedForCache,
    ObserveTimePos,
    ObserveDuration,
    ObserveVolume,
    ObserveTrackList,
    ObserveSubText,
    ObserveEofReached,
    PreloadHook,
};

// Log lines of these layers name why a stream cannot be read: the network protocols and demuxers
// of the decoding library ("ffmpeg", "ffmpeg/demuxer"), the engine's own stream and demuxer layers,
// and the decoders. Audio and video outputs are left out: they only describe this machine.
bool isStreamLayer(QByteArrayView prefix)
{
    static const QByteArrayView layers[] = { "ffmpeg", "ffmpeg/demuxer", "ffmpeg/video", "ffmpeg/audio",
        "stream", "demux", "lavf", "file", "vd", "ad", "cplayer", "hls", "mkv", "network" };
    for (const auto layer : layers) {
        if (prefix == layer)
            return true;
    }
    return prefix.startsWith("stream/") || prefix.startsWith("demux/");
}

QString nodeString(const mpv_node &node)
{
    return node.format == MPV_FORMAT_STRING ? QString::fromUtf8(node.u.string) : QString();
}

MediaTrackList pseudoTracks()
{
    return { MediaTrack { QStringLiteral("auto"), std::nullopt, std::nullopt },
        MediaTrack { QStringLiteral("no"), std::nullopt, std::nullopt } };
}

void readTrackList(const mpv_node &list, MediaTrackList &audio, MediaTrackList &subtitles)
{
    audio = pseudoTracks();
    subtitles = pseudoTracks();
    if (list.format != MPV_FORMAT_NODE_ARRAY)
        return;
    for (int i = 0; i < list.u.list->num; ++i) {
        const mpv_node &entry = list.u.list->values[i];
        if (entry.format != MPV_FORMAT_NODE_MAP)
            continue;
        QString type;
        MediaTrack track;
        for (int k = 0; k < entry.u.list->num; ++k) {
            const QByteArrayView key(entry.u.list->keys[k]);
            const mpv_node &value = entry.u.list->values[k];
            if (key == "type")
                type = nodeString(value);
            else if (key == "id" && value.format == MPV_FORMAT_INT64)
                track.id = QString::number(value.u.int64);
            else if (key == "title" && value.format == MPV_FORMAT_STRING)
                track.title = nodeString(value);
            else if (key == "lang" && value.format == MPV_FORMAT_STRING)
                track.language = nodeString(value);
        }
        if (track.id.isEmpty())
            continue;
        if (type == QLatin1String("audio"))
            audio.append(track);
        else if (type == QLatin1String("sub"))
            subtitles.append(track);
    }
}

} // namespace

MpvMediaEngine::MpvMediaEngine(const MediaEngineConfig &config, QObject *parent)
    : MediaEngine(parent)
{
    // libmpv refuses to start under a locale whose decimal separator is not a point; the toolkit
    // sets the user's locale at start-up.
    std::setlocale(LC_NUMERIC, "C");
    m_readyPromise.start();
    connect(&m_creation, &QFutureWatcherBase::finished, this, [this] { takeCore(m_creation.result()); });
    m_creation.setFuture(MpvHandle::create([config](mpv_handle *h) { return setUpCore(h, config); }));
}

MpvMediaEngine::~MpvMediaEngine()
{
    if (m_core) {
        mpv_handle *h = m_core->get();
        mpv().setWakeupCallback(h, nullptr, nullptr);
        const char *stop[] = { "stop", nullptr };
        mpv().commandAsync(h, 0, stop);
    }
    // Awaiting callers resume from the event loop with this text.
    for (auto &[id, promise] : m_pending) {
        promise.addResult(QStringLiteral("media engine closed"));
        promise.finish();
    }
    m_readyPromise.finish();
}

bool MpvMediaEngine::setUpCore(mpv_handle *h, const MediaEngineConfig &config)
{
    const auto set = [h](const char *name, const QByteArray &value) {
        mpv().setOptionString(h, name, value.constData());
    };
    set("title", config.title.toUtf8());
    set("vo", config.videoOutput.toUtf8());
    if (!config.audioOutput.isEmpty())
        set("ao", config.audioOutput.toUtf8());
    set("demuxer-max-bytes", QByteArray::number(config.cacheBytes));
    set("demuxer-max-back-bytes", QByteArray::number(config.cacheBytes));
    set("volume", QByteArray::number(qBound(0.0, config.volume, 100.0)));
    set("ytdl", "no");
    set("gpu-hwdec-interop", "no");
    set("hwdec", "no");
    // The screen draws the subtitle text itself, read back from "sub-text".
    set("sub-visibility", "no");
    // A film that ends stays on its last frame, paused; a live stream that ends is reported as
    // dropped (see eof-reached below).
    set("keep-open", "yes");
    set("idle", "yes");
    set("input-default-bindings", "no");
    set("input-vo-keyboard", "no");
    set("osc", "no");
    set("osd-level", "0");
    set("terminal", "no");
    set("config", "no");
    set("load-scripts", "no");
    set("load-stats-overlay", "no");
    set("load-osd-console", "no");
    set("load-auto-profiles", "no");
    set("network-timeout", "30");
    // Provider addresses carry the account's password: certificates are checked against the
    // system's authorities (the engine's default is not to check).
    set("tls-verify", "yes");
    // A playlist from the network may not name local files or the engine's special protocols.
    set("load-unsafe-playlists", "no");
    {
        char key[] = "protocol_whitelist";
        char protocols[] = "http,https,tls,tcp,udp,rtp,rtmp,rtmps,rtsp,crypto,httpproxy";
        char *keys[] = { key };
        mpv_node value;
        value.format = MPV_FORMAT_STRING;
        value.u.string = protocols;
        mpv_node_list map { 1, &value, keys };
        mpv_node node;
        node.format = MPV_FORMAT_NODE_MAP;
        node.u.list = &map;
        mpv().setOption(h, "demuxer-lavf-o", MPV_FORMAT_NODE, &node);
    }
    if (mpv().initialize(h) < 0)
        return false;
    mpv().requestLogMessages(h, "warn");
    mpv().observeProperty(h, ObservePause, "pause", MPV_FORMAT_FLAG);
    mpv().observeProperty(h, ObservePausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv().observeProperty(h, ObserveTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv().observeProperty(h, ObserveDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv().observeProperty(h, ObserveVolume, "volume", MPV_FORMAT_DOUBLE);
    mpv().observeProperty(h, ObserveTrackList, "track-list", MPV_FORMAT_NODE);
    mpv().observeProperty(h, ObserveSubText, "sub-text", MPV_FORMAT_STRING);
    mpv().observeProperty(h, ObserveEofReached, "eof-reached", MPV_FORMAT_FLAG);
    // Tracks chosen once the file plays make the demuxer seek back for the new track's packets,
    // and libmpv now and then never resumes from that seek when it has already read a small file
    // to its end. The tracks are offered while the file is held before its first packet instead.
    mpv().hookAdd(h, PreloadHook, "on_preloaded", 0);
    return true;
}

void MpvMediaEngine::takeCore(std::shared_ptr<MpvHandle> core)
{
    m_core = std::move(core);
    m_ready = true;
    if (m_core) {
        // Events that arrived before are still queued: the first drain picks them up.
        mpv().setWakeupCallback(
            m_core->get(),
            [](void *context) {
                auto *engine = static_cast<MpvMediaEngine *>(context);
                if (!engine->m_drainQueued.exchange(true))
                    QMetaObject::invokeMethod(engine, "drainEvents", Qt::QueuedConnection);
            },
            this);
        for (const auto &work : std::exchange(m_waiting, {}))
            work();
        QMetaObject::invokeMethod(this, "drainEvents", Qt::QueuedConnection);
    }
    m_waiting.clear();
    m_readyPromise.finish();
    Q_EMIT ready();
}

void MpvMediaEngine::whenReady(std::function<void()> work)
{
    if (m_ready) {
        if (m_core)
            work();
        return;
    }
    m_waiting.append(std::move(work));
}

bool MpvMediaEngine::isAllowedAddress(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    static const QStringList schemes { QStringLiteral("http"), QStringLiteral("https"),
        QStringLiteral("rtmp"), QStringLiteral("rtmps"), QStringLiteral("rtsp"), QStringLiteral("rtsps"),
        QStringLiteral("udp"), QStringLiteral("rtp"), QStringLiteral("mms"), QStringLiteral("mmsh") };
    return schemes.contains(parsed.scheme().toLower());
}

namespace {

QList<const char *> argumentVector(const QList<QByteArray> &arguments)
{
    QList<const char *> argv;
    for (const auto &argument : arguments)
        argv.append(argument.constData());
    argv.append(nullptr);
    return argv;
}

} // namespace

QFuture<QString> MpvMediaEngine::request(const QList<QByteArray> &arguments)
{
    if (!m_core)
        return QtFuture::makeReadyFuture(QStringLiteral("media engine unavailable"));
    const quint64 id = m_nextReply++;
    auto argv = argumentVector(arguments);
    const int result = mpv().commandAsync(m_core->get(), id, argv.data());
    if (result < 0)
        return QtFuture::makeReadyFuture(QString::fromUtf8(mpv().errorString(result)));
    QPromise<QString> promise;
    promise.start();
    QFuture<QString> future = promise.future();
    m_pending.emplace(id, std::move(promise));
    return future;
}

void MpvMediaEngine::send(const QList<QByteArray> &arguments)
{
    whenReady([this, arguments] {
        auto argv = argumentVector(arguments);
        mpv().commandAsync(m_core->get(), 0, argv.data());
    });
}

void MpvMediaEngine::setProperty(const char *name, const QByteArray &value)
{
    whenReady([this, name, value] {
        const char *data = value.constData();
        mpv().setPropertyAsync(m_core->get(), 0, name, MPV_FORMAT_STRING, &data);
    });
}

QCoro::Task<void> MpvMediaEngine::open(QString url, RequestHeaders headers, bool endIsFailure)
{
    if (!isAllowedAddress(url))
        throw Failure(QStringLiteral("Unsupported address: only network streams are played"));
    if (!m_ready) {
        QPointer<MpvMediaEngine> self(this);
        QFuture<void> ready = m_readyPromise.future();
        co_await ready;
        if (!self)
            throw Failure(QStringLiteral("media engine closed"));
    }
    if (!m_core) {
        // The creation has finished, so the library has been tried: name why it did not open.
        const QString reason = MpvLibrary::systemError();
        throw Failure(
            QStringLiteral("media engine unavailable") + (reason.isEmpty() ? QString() : u": " + reason));
    }

    // The headers go to the engine as a list node, one entry per header, so a comma or quote in a
    // value from a playlist stays inside that value.
    QList<QByteArray> lines;
    for (const auto &[name, value] : headers)
        lines.append((name + QStringLiteral(": ") + value).toUtf8());
    QList<mpv_node> items(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        items[i].format = MPV_FORMAT_STRING;
        items[i].u.string = lines[i].data();
    }
    mpv_node_list list { static_cast<int>(items.size()), items.data(), nullptr };
    mpv_node node;
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    mpv().setPropertyAsync(m_core->get(), 0, "http-header-fields", MPV_FORMAT_NODE, &node);
    setProperty("pause", "no");

    m_awaitingStart = true;
    m_entryId = -1;
    m_fileActive = false;
    m_endReported = false;
    m_endIsFailure = endIsFailure;
    m_pendingEndError.clear();
    m_loading = true;
    setBuffering();

    // (The request is built before the wait: this compiler cannot keep literals in a coroutine's
    // initialiser lists.)
    QFuture<QString> reply = request(
        QList<QByteArray> { QByteArrayLiteral("loadfile"), url.toUtf8(), QByteArrayLiteral("replace") });
    const QString error = co_await reply;
    // Nothing of the engine is touched after the wait: it may have been closed meanwhile.
    if (!error.isEmpty())
        throw Failure(QStringLiteral("Failed to open stream: ") + error);
}

QCoro::Task<void> MpvMediaEngine::stop()
{
    if (!m_ready) {
        QPointer<MpvMediaEngine> self(this);
        QFuture<void> ready = m_readyPromise.future();
        co_await ready;
        if (!self)
            throw Failure(QStringLiteral("media engine closed"));
    }
    m_awaitingStart = false;
    m_entryId = -1;
    m_fileActive = false;
    QFuture<QString> reply = request(QList<QByteArray> { QByteArrayLiteral("stop") });
    const QString error = co_await reply;
    if (!error.isEmpty())
        throw Failure(QStringLiteral("Failed to stop: ") + error);
}

void MpvMediaEngine::togglePause()
{
    send({ "cycle", "pause" });
}

void MpvMediaEngine::seek(double seconds)
{
    send({ "seek", QByteArray::number(qMax(0.0, seconds), 'f', 3), "absolute" });
}

void MpvMediaEngine::setVolume(double volume)
{
    setProperty("volume", QByteArray::number(qBound(0.0, volume, 100.0), 'f', 3));
}

void MpvMediaEngine::setAudioTrack(const QString &id)
{
    chooseTrack("aid", id);
}

void MpvMediaEngine::setSubtitleTrack(const QString &id)
{
    chooseTrack("sid", id);
}

void MpvMediaEngine::chooseTrack(const char *name, const QString &id)
{
    // While the file waits in its preload hook the choice lands before any packet is read.
    if (m_inPreload && m_core) {
        mpv().setPropertyString(m_core->get(), name, id.toUtf8().constData());
        return;
    }
    setProperty(name, id.toUtf8());
}

void MpvMediaEngine::setFit(PictureFit::Value fit)
{
    setProperty("keepaspect", fit == PictureFit::Fill ? "no" : "yes");
    setProperty("panscan", fit == PictureFit::Cover ? "1.0" : "0.0");
}

void MpvMediaEngine::drainEvents()
{
    m_drainQueued = false;
    if (!m_core)
        return;
    for (;;) {
        const mpv_event *event = mpv().waitEvent(m_core->get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
    // An end-of-file error is told after the log lines drained with it: those name the cause
    // ("HTTP error 403 Forbidden") where the end only says that loading failed.
    if (!m_pendingEndError.isEmpty()) {
        const QString text = std::exchange(m_pendingEndError, QString());
        m_fileActive = false;
        emitFailure(text);
    }
}

void MpvMediaEngine::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY: {
        auto it = m_pending.find(event.reply_userdata);
        if (it == m_pending.end())
            return;
        it->second.addResult(event.error < 0 ? QString::fromUtf8(mpv().errorString(event.error)) : QString());
        it->second.finish();
        m_pending.erase(it);
        return;
    }
    case MPV_EVENT_START_FILE: {
        const auto *start = static_cast<const mpv_event_start_file *>(event.data);
        if (m_awaitingStart) {
            m_awaitingStart = false;
            m_entryId = start->playlist_entry_id;
            m_fileActive = true;
        }
        return;
    }
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (m_entryId < 0 || end->playlist_entry_id != m_entryId)
            return;
        if (end->reason == MPV_END_FILE_REASON_ERROR)
            m_pendingEndError
                = QStringLiteral("Playback failed: ") + QString::fromUtf8(mpv().errorString(end->error));
        else if (end->reason == MPV_END_FILE_REASON_EOF && m_endIsFailure)
            m_pendingEndError = QStringLiteral("Stream ended: the connection was lost");
        else
            m_fileActive = false;
        return;
    }
    case MPV_EVENT_HOOK: {
        const auto *hook = static_cast<const mpv_event_hook *>(event.data);
        if (m_fileActive)
            offerTracksBeforePlayback();
        mpv().hookContinue(m_core->get(), hook->id);
        return;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_fileActive && m_loading) {
            m_loading = false;
            setBuffering();
            Q_EMIT started();
        }
        return;
    case MPV_EVENT_PROPERTY_CHANGE:
        handlePropertyChange(event);
        return;
    case MPV_EVENT_LOG_MESSAGE:
        handleLogLine(event);
        return;
    default:
        return;
    }
}

void MpvMediaEngine::offerTracksBeforePlayback()
{
    mpv_node list {};
    if (mpv().getProperty(m_core->get(), "track-list", MPV_FORMAT_NODE, &list) < 0)
        return;
    MediaTrackList audio;
    MediaTrackList subtitles;
    readTrackList(list, audio, subtitles);
    mpv().freeNodeContents(&list);
    m_inPreload = true;
    Q_EMIT tracksChanged(audio, subtitles);
    m_inPreload = false;
}

void MpvMediaEngine::handlePropertyChange(const mpv_event &event)
{
    const auto *property = static_cast<const mpv_event_property *>(event.data);
    const bool has = property->format != MPV_FORMAT_NONE && property->data;
    switch (event.reply_userdata) {
    case ObservePause:
        if (has)
            Q_EMIT playingChanged(*static_cast<int *>(property->data) == 0);
        return;
    case ObservePausedForCache:
        m_pausedForCache = has && *static_cast<int *>(property->data) != 0;
        setBuffering();
        return;
    case ObserveTimePos:
        Q_EMIT positionChanged(has ? qMax(0.0, *static_cast<double *>(property->data)) : 0.0);
        return;
    case ObserveDuration:
        Q_EMIT durationChanged(has ? qMax(0.0, *static_cast<double *>(property->data)) : 0.0);
        return;
    case ObserveVolume:
        if (has)
            Q_EMIT volumeChanged(*static_cast<double *>(property->data));
        return;
    case ObserveTrackList: {
        MediaTrackList audio;
        MediaTrackList subtitles;
        mpv_node empty {};
        readTrackList(has ? *static_cast<mpv_node *>(property->data) : empty, audio, subtitles);
        Q_EMIT tracksChanged(audio, subtitles);
        return;
    }
    case ObserveSubText:
        Q_EMIT subtitleTextChanged(
            has ? QString::fromUtf8(*static_cast<char **>(property->data)) : QString());
        return;
    case ObserveEofReached:
        if (has && *static_cast<int *>(property->data) != 0 && m_fileActive && m_endIsFailure)
            emitFailure(QStringLiteral("Stream ended: the connection was lost"));
        return;
    default:
        return;
    }
}

void MpvMediaEngine::handleLogLine(const mpv_event &event)
{
    const auto *line = static_cast<const mpv_event_log_message *>(event.data);
    if (qEnvironmentVariableIsSet("ORVO_MPV_LOG"))
        qInfo("mpv [%s] %s: %s", line->prefix, line->level, line->text);
    if (!m_fileActive || !isStreamLayer(line->prefix))
        return;
    // A live stream that ends names no cause of its own; the end itself is reported below as the
    // dropped connection it is.
    if (m_endIsFailure && QByteArrayView(line->text).contains("ends prematurely"))
        return;
    // Damaged packets, odd timestamps and the like pass: a stream that starts with a few of them
    // plays on, and taking them for failures would use up its fallback addresses.
    const QString text = QString::fromUtf8(line->text).trimmed();
    if (namesStreamFailure(text))
        Q_EMIT errorOccurred(text);
}

void MpvMediaEngine::setBuffering()
{
    const bool buffering = m_loading || m_pausedForCache;
    if (buffering == m_buffering)
        return;
    m_buffering = buffering;
    Q_EMIT bufferingChanged(buffering);
}

void MpvMediaEngine::emitFailure(const QString &text)
{
    if (m_endReported)
        return;
    m_endReported = true;
    Q_EMIT errorOccurred(text);
}
