// Soak: a player screen plays a live channel for a while, then switches channel every ten
// seconds, and the resident memory of the process is sampled each minute. With a player that lets
// nothing pile up, memory stays within the engine's configured buffer of where it started.
//
//   bench_soak [--play MINUTES] [--zap MINUTES] [--demo PATH]
//
// Defaults: 30 minutes of play, then 10 of switching. The channels are the endless live streams of
// orvo-demo (PATH, by default the one built beside this program), started on a free port with a
// temporary profile; it makes its media with ffmpeg first, which takes a moment.
#include "PlayerBench.h"
#include "player/MpvHandle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace playerbench;

namespace {

struct Settings
{
    int playMinutes = 30;
    int zapMinutes = 10;
    QString demo;
};

bool parse(const QStringList &arguments, Settings &settings)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        const QString value = arguments.value(i + 1);
        bool number = true;
        if (word == u"--play")
            settings.playMinutes = value.toInt(&number);
        else if (word == u"--zap")
            settings.zapMinutes = value.toInt(&number);
        else if (word == u"--demo")
            settings.demo = value;
        else
            return false;
        if (!number || value.isEmpty() || settings.playMinutes < 0 || settings.zapMinutes < 0)
            return false;
        ++i;
    }
    return true;
}

// Starts orvo-demo and returns its address, or an empty text when it did not come up.
QString startDemo(QProcess &demo, const QString &program, const QString &profile)
{
    demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    demo.start(program,
        { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), profile + u"/data",
            QStringLiteral("--cache"), profile + u"/cache" });
    const QRegularExpression ready(QStringLiteral("ready on (http://\\S+)"));
    QString base;
    (void)QTest::qWaitFor(
        [&] {
            while (base.isEmpty() && demo.canReadLine()) {
                const QRegularExpressionMatch match = ready.match(QString::fromUtf8(demo.readLine()));
                if (match.hasMatch())
                    base = match.captured(1);
            }
            return !base.isEmpty() || demo.state() == QProcess::NotRunning;
        },
        10 * 60 * 1000);
    // Its log of every request is of no interest here.
    QObject::connect(&demo, &QProcess::readyReadStandardOutput, &demo, [&demo] { demo.readAll(); });
    return base;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings settings;
    settings.demo = QCoreApplication::applicationDirPath() + u"/../../tools/orvo-demo/orvo-demo";
    if (!parse(app.arguments(), settings)) {
        std::fprintf(stderr, "usage: bench_soak [--play MINUTES] [--zap MINUTES] [--demo PATH]\n");
        return 2;
    }
    QTemporaryDir profile;
    qputenv("XDG_CONFIG_HOME", profile.path().toUtf8());
    QProcess demo;
    const QString base = startDemo(demo, settings.demo, profile.path());
    if (base.isEmpty()) {
        std::fprintf(stderr, "orvo-demo (%s) did not start\n", qPrintable(settings.demo));
        return 1;
    }
    QList<CatalogItem> list;
    for (const char *slug : { "noticias", "musica", "cinema", "noite" })
        list.append(
            channel(QString::fromLatin1(slug), base + u"/media/live/" + QLatin1String(slug) + u".ts"));

    AppController controller;
    if (!loadPreferences(controller))
        return 1;
    const MediaEngineConfig config = headlessConfig();
    const double bufferMiB = double(2 * config.cacheBytes) / 1048576.0; // forward and backward
    QList<long> samples;
    int switches = 0;
    {
        PlayerScreen screen(controller, list.at(0), list, headless());
        screen.start();
        if (!QTest::qWaitFor([&] { return firstFrame(screen); }, 60000)) {
            std::fprintf(stderr, "the first channel never played\n");
            return 1;
        }
        const auto sample = [&](const char *phase) {
            samples.append(residentKiB());
            std::printf("minute %3lld  %7.1f MiB  %s\n", static_cast<long long>(samples.size() - 1),
                double(samples.last()) / 1024.0, phase);
            std::fflush(stdout);
        };
        sample("playing");
        for (int minute = 0; minute < settings.playMinutes; ++minute) {
            QTest::qWait(60 * 1000);
            sample(screen.isPlaying() ? "playing" : "not playing");
        }
        for (int minute = 0; minute < settings.zapMinutes; ++minute) {
            for (int turn = 0; turn < 6; ++turn) {
                screen.switchItem(1);
                ++switches;
                QTest::qWait(10 * 1000);
            }
            sample(firstFrame(screen) ? "switching, playing" : "switching, not playing");
        }
    }
    MpvHandle::waitForShutdowns();
    demo.terminate();
    demo.waitForFinished(5000);

    const long first = samples.first();
    const long peak = *std::max_element(samples.begin(), samples.end());
    const double growth = double(samples.last() - first) / 1024.0;
    std::printf("%d minutes playing, %d minutes switching (%d switches)\n", settings.playMinutes,
        settings.zapMinutes, switches);
    std::printf("resident memory: first %.1f MiB, last %.1f MiB, peak %.1f MiB\n", double(first) / 1024.0,
        double(samples.last()) / 1024.0, double(peak) / 1024.0);
    std::printf("growth %.1f MiB (peak %.1f MiB) against a configured buffer of %.0f MiB: %s\n", growth,
        double(peak - first) / 1024.0, bufferMiB,
        double(peak - first) / 1024.0 <= bufferMiB ? "flat" : "GROWS");
    return 0;
}
