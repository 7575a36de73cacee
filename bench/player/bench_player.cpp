// Channel switching: the time from `playItem` to the first frame played on a local stream, for
// the player screen (one engine kept for every switch, as the player does) and for the mpv
// command-line player started afresh on the same stream, with no picture and no sound for both.
// Then the memory of an open player screen playing a channel.
#include "MediaServer.h"
#include "TestMedia.h"
#include "app/AppController.h"
#include "player/MpvHandle.h"
#include "player/MpvMediaEngine.h"
#include "player/PlayerScreen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int rounds = 12;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

CatalogItem channel(const QString &id, const QString &url)
{
    CatalogItem::Fields fields;
    fields.id = id;
    fields.title = id;
    fields.url = url;
    fields.kind = QStringLiteral("live");
    return CatalogItem(fields);
}

PlayerScreen::Options headless()
{
    MediaEngineConfig config;
    config.videoOutput = QStringLiteral("null");
    config.audioOutput = QStringLiteral("null");
    PlayerScreen::Options options;
    options.engine = std::make_unique<MpvMediaEngine>(config);
    return options;
}

bool firstFrame(PlayerScreen &screen)
{
    return screen.isPlaying() && !screen.isBuffering() && screen.position() > 0;
}

// mpv started on the stream, ended by its first video frame.
double mpvFirstFrame(const QString &mpv, const QString &url)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(mpv, { QStringLiteral("--no-config"), QStringLiteral("--vo=null"), QStringLiteral("--ao=null"),
                         QStringLiteral("--ytdl=no"), QStringLiteral("--really-quiet"), QStringLiteral("--frames=1"), url });
    if (!process.waitForFinished(20000))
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
    const QList<CatalogItem> list { channel(QStringLiteral("a"), server.url(QStringLiteral("/media/live.ts"))),
                                    channel(QStringLiteral("b"), server.url(QStringLiteral("/media/red.ts"))) };

    AppController controller;
    const long before = residentKiB();
    QList<double> switches;
    long open = 0;
    {
        PlayerScreen screen(controller, list.at(0), list, headless());
        screen.start();
        if (!QTest::qWaitFor([&] { return firstFrame(screen); }, 20000)) {
            std::fprintf(stderr, "the first channel never played\n");
            return 1;
        }
        QTest::qWait(1000);
        open = residentKiB();
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            screen.switchItem(1);
            if (!QTest::qWaitFor([&] { return firstFrame(screen); }, 20000)) {
                std::fprintf(stderr, "switch %d never played\n", round);
                return 1;
            }
            switches.append(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    MpvHandle::waitForShutdowns();

    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    QList<double> reference;
    for (int round = 0; !mpv.isEmpty() && round < rounds; ++round) {
        const double ms = mpvFirstFrame(mpv, list.at(round % 2).url());
        if (ms > 0)
            reference.append(ms);
    }

    std::printf("channel switch, playItem to first frame (median of %d): %.0f ms\n", rounds, median(switches));
    if (reference.isEmpty()) {
        std::printf("mpv command-line player: not installed\n");
    } else {
        std::printf("mpv command-line player, start to first frame (median of %d): %.0f ms\n", int(reference.size()),
                    median(reference));
        std::printf("ratio player / mpv: %.2f\n", median(switches) / median(reference));
    }
    std::printf("memory: %ld KiB before, %ld KiB with a player screen playing (+%ld KiB)\n", before, open, open - before);
    return 0;
}
