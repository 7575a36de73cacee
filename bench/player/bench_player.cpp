// Channel switching: the time from `playItem` to the first frame played on a local stream, for
// the player screen (one engine kept for every switch, as the player does); then, like for like,
// the media engine against a bare libmpv client with the same options, each already running and
// switching with `loadfile`, with no picture and no sound for both. Then the memory of an open
// player screen playing a channel.
#include "MediaServer.h"
#include "PlayerBench.h"
#include "TestMedia.h"
#include "player/MpvHandle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mpv/client.h>

using namespace playerbench;

namespace {

constexpr int rounds = 12;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The options of the engine's core, read back from it, so that the bare client below plays with
// exactly the same settings.
const char *const engineOptions[]
    = { "vo", "ao", "demuxer-max-bytes", "demuxer-max-back-bytes", "volume", "ytdl", "gpu-hwdec-interop",
          "hwdec", "sub-visibility", "keep-open", "idle", "input-default-bindings", "input-vo-keyboard",
          "osc", "osd-level", "terminal", "load-scripts", "load-stats-overlay", "load-osd-console",
          "load-auto-profiles", "network-timeout", "tls-verify", "load-unsafe-playlists", "demuxer-lavf-o" };

// The least a program can do to switch channels with libmpv: one core kept running, `loadfile`
// for each channel, its events read on this thread when the core wakes it up.
class BareClient : public QObject
{
public:
    explicit BareClient(mpv_handle *engineCore)
        : m_handle(mpv_create())
    {
        mpv_set_option_string(m_handle, "config", "no");
        for (const char *name : engineOptions) {
            const QByteArray key = QByteArray("options/") + name;
            mpv_node value;
            if (mpv_get_property(engineCore, key.constData(), MPV_FORMAT_NODE, &value) < 0) {
                std::fprintf(stderr, "bare client: option %s unreadable\n", name);
                continue;
            }
            if (mpv_set_option(m_handle, name, MPV_FORMAT_NODE, &value) < 0)
                std::fprintf(stderr, "bare client: option %s refused\n", name);
            mpv_free_node_contents(&value);
        }
        mpv_initialize(m_handle);
        for (const char *name : engineOptions) {
            const QByteArray key = QByteArray("options/") + name;
            char *ours = mpv_get_property_string(engineCore, key.constData());
            char *theirs = mpv_get_property_string(m_handle, key.constData());
            if (!ours || !theirs || std::strcmp(ours, theirs) != 0)
                std::fprintf(stderr, "bare client: option %s differs (%s, %s)\n", name, ours ? ours : "?",
                    theirs ? theirs : "?");
            mpv_free(ours);
            mpv_free(theirs);
        }
        mpv_observe_property(m_handle, 0, "time-pos", MPV_FORMAT_DOUBLE);
        mpv_set_wakeup_callback(
            m_handle,
            [](void *self) {
                QMetaObject::invokeMethod(
                    static_cast<BareClient *>(self), &BareClient::drain, Qt::QueuedConnection);
            },
            this);
    }
    ~BareClient() override
    {
        mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
        mpv_terminate_destroy(m_handle);
    }

    void load(const QString &url)
    {
        m_started = m_restarted = m_framed = false;
        int no = 0;
        mpv_set_property_async(m_handle, 0, "pause", MPV_FORMAT_FLAG, &no);
        const QByteArray address = url.toUtf8();
        const char *command[] = { "loadfile", address.constData(), "replace", nullptr };
        mpv_command_async(m_handle, 0, command);
    }
    void pause()
    {
        int yes = 1;
        mpv_set_property_async(m_handle, 0, "pause", MPV_FORMAT_FLAG, &yes);
    }
    bool framed() const { return m_framed; }

private:
    void drain()
    {
        for (;;) {
            const mpv_event *event = mpv_wait_event(m_handle, 0);
            if (event->event_id == MPV_EVENT_NONE)
                return;
            if (event->event_id == MPV_EVENT_START_FILE)
                m_started = true;
            else if (event->event_id == MPV_EVENT_PLAYBACK_RESTART && m_started)
                m_restarted = true;
            else if (event->event_id == MPV_EVENT_PROPERTY_CHANGE && m_restarted) {
                const auto *property = static_cast<const mpv_event_property *>(event->data);
                if (property->format == MPV_FORMAT_DOUBLE && *static_cast<double *>(property->data) > 0)
                    m_framed = true;
            }
        }
    }

    mpv_handle *m_handle;
    bool m_started = false;
    bool m_restarted = false;
    bool m_framed = false;
};

// The same criterion for the engine: the stream has started (buffering over) and a position past
// zero has been reported since.
struct EngineWatch
{
    explicit EngineWatch(MediaEngine &engine)
    {
        QObject::connect(&engine, &MediaEngine::bufferingChanged, &engine, [this](bool buffering) {
            if (!buffering && opening)
                restarted = true;
        });
        QObject::connect(&engine, &MediaEngine::positionChanged, &engine, [this](double seconds) {
            if (restarted && seconds > 0)
                framed = true;
        });
    }
    bool opening = false;
    bool restarted = false;
    bool framed = false;
};

double timeUntil(const std::function<void()> &start, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    start();
    if (!QTest::qWaitFor(done, 20000))
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir profile;
    qputenv("XDG_CONFIG_HOME", profile.path().toUtf8());
    TestMedia media;
    if (!media.isReady()) {
        std::fprintf(stderr, "ffmpeg: %s\n", qPrintable(media.error()));
        return 1;
    }
    MediaServer server(media.folder());
    const QString first = server.url(QStringLiteral("/media/live.ts"));
    const QString second = server.url(QStringLiteral("/media/red.ts"));
    const QList<CatalogItem> list { channel(QStringLiteral("a"), first),
        channel(QStringLiteral("b"), second) };

    AppController controller;
    if (!loadPreferences(controller))
        return 1;
    const long before = residentKiB();
    QList<double> switches;
    long open = 0;
    double firstOpen = 0;
    {
        QElapsedTimer opening;
        opening.start();
        PlayerScreen screen(controller, list.at(0), list, headless());
        screen.start();
        if (!QTest::qWaitFor([&] { return firstFrame(screen); }, 20000)) {
            std::fprintf(stderr, "the first channel never played\n");
            return 1;
        }
        firstOpen = double(opening.nsecsElapsed()) / 1e6;
        QTest::qWait(1000);
        open = residentKiB();
        for (int round = 0; round < rounds; ++round) {
            const double ms = timeUntil([&] { screen.switchItem(1); }, [&] { return firstFrame(screen); });
            if (ms < 0) {
                std::fprintf(stderr, "switch %d never played\n", round);
                return 1;
            }
            switches.append(ms);
        }
    }
    MpvHandle::waitForShutdowns();

    // Like for like: the engine and a bare client, each already running, each switching with
    // `loadfile`; turns alternate so both see the same machine, and the one waiting is paused.
    QList<double> engineSwitches, bareSwitches, pairRatios;
    {
        MpvMediaEngine engine(headlessConfig());
        if (!QTest::qWaitFor([&] { return engine.isReady(); }, 20000) || !engine.core()) {
            std::fprintf(stderr, "the media engine did not start\n");
            return 1;
        }
        EngineWatch watch(engine);
        BareClient bare(engine.core()->get());
        const auto openOnEngine = [&](const QString &url) {
            watch.opening = true;
            watch.restarted = watch.framed = false;
            engine.open(url, {}, true);
        };
        // Both start playing once, untimed, then pause.
        if (timeUntil([&] { openOnEngine(list.at(0).url()); }, [&] { return watch.framed; }) < 0
            || timeUntil([&] { bare.load(list.at(0).url()); }, [&] { return bare.framed(); }) < 0) {
            std::fprintf(stderr, "the first channel never played\n");
            return 1;
        }
        engine.togglePause();
        bare.pause();
        for (int round = 0; round < rounds; ++round) {
            const QString url = list.at((round + 1) % 2).url();
            const double ours = timeUntil([&] { openOnEngine(url); }, [&] { return watch.framed; });
            engine.togglePause();
            const double theirs = timeUntil([&] { bare.load(url); }, [&] { return bare.framed(); });
            bare.pause();
            if (ours < 0 || theirs < 0) {
                std::fprintf(stderr, "switch %d never played\n", round);
                return 1;
            }
            engineSwitches.append(ours);
            bareSwitches.append(theirs);
            pairRatios.append(ours / theirs);
        }
    }
    MpvHandle::waitForShutdowns();

    std::printf("opening the player screen (new engine) to the first frame: %.0f ms\n", firstOpen);
    std::printf("channel switch on the player screen, playItem to first frame (median of %d): %.0f ms\n",
        rounds, median(switches));
    std::printf(
        "loadfile to first frame, same stream, same options, alternating turns (median of %d):\n", rounds);
    std::printf(
        "  media engine %.0f ms, bare libmpv client %.0f ms; ratio of the medians %.2f, median of the "
        "ratios of each pair of turns %.2f\n",
        median(engineSwitches), median(bareSwitches), median(engineSwitches) / median(bareSwitches),
        median(pairRatios));
    std::printf("memory: %ld KiB before, %ld KiB with a player screen playing (+%ld KiB)\n", before, open,
        open - before);
    return 0;
}
