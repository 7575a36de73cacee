// The longest stall of the event loop while a large playlist and a large guide load, as the
// screens load them: a 1 ms timer records the largest gap between its ticks.
//
//   bench_eventloop PLAYLIST.m3u GUIDE.xml.gz [ROUNDS]
//
// The files are served by a separate process (python3 -m http.server on 127.0.0.1), so only the
// player's own work runs on this event loop.
#include "catalog/CatalogService.h"
#include "guide/GuideProgramme.h"
#include "net/Failure.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <QCoroTask>

#include <cstdio>

namespace {

// Ticks come through the event loop, so no tick can run while other work holds the thread, and the
// gap before the next one shows how long it was held. With ticks at 10, 11 and 48 ms, longest
// becomes 37.
struct StallMeter
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer timer;

    StallMeter()
    {
        // Precise timing keeps the timer's own slack out of the gaps, which are measured in whole
        // milliseconds.
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    // Also restarts a running meter. Clock and last go back to zero together: with last left at
    // 900, now - last would stay negative for 900 ms and hide the stalls in that time.
    void start()
    {
        clock.start();
        last = 0;
        longest = 0;
        timer.start();
    }
};

// Listening without a port number lets the system pick an unused one. The probe closes on return,
// which frees the port for the server.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QCoro::Task<void> run(QString playlist, QString guide, int rounds)
{
    const quint16 port = freePort();
    QProcess server;
    server.setProgram(QStringLiteral("python3"));
    server.setArguments({ QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"),
                          QStringLiteral("127.0.0.1"), QString::number(port), QStringLiteral("--directory"),
                          QFileInfo(playlist).absolutePath() });
    // The server's log must not come back through a pipe, since QProcess would read it on the
    // event loop being measured.
    server.setStandardErrorFile(QProcess::nullDevice());
    server.start();
    // Python needs a moment before it listens. A refused connection is retried after 50 ms, up to
    // 100 times; blocking here is harmless because the meter has not started.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(100))
            break;
        QThread::msleep(50);
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    const PlaylistEntry m3u { { QStringLiteral("id"), QStringLiteral("bench") },
                              { QStringLiteral("type"), QStringLiteral("m3u") },
                              { QStringLiteral("url"), QString(base + QFileInfo(playlist).fileName()) },
                              { QStringLiteral("epgUrl"), QString(base + QFileInfo(guide).fileName()) } };
    CatalogService service;
    StallMeter meter;
    for (int round = 0; round < rounds; ++round) {
        meter.start();
        QElapsedTimer total;
        total.start();
        try {
            const QList<CatalogItem> items = co_await service.loadCatalog(m3u, QStringLiteral("live"));
            const qint64 catalogMs = total.elapsed();
            // Taken before the meter restarts for the guide, which clears longest.
            const qint64 catalogStall = meter.longest;
            meter.start();
            total.restart();
            const GuideProgrammeList programmes = co_await service.loadGuide(m3u);
            std::printf("round %d: playlist %lld items in %lld ms, longest stall %lld ms; guide %lld programmes in "
                        "%lld ms, longest stall %lld ms\n",
                        round + 1, static_cast<long long>(items.size()), static_cast<long long>(catalogMs),
                        static_cast<long long>(catalogStall), static_cast<long long>(programmes.size()),
                        static_cast<long long>(total.elapsed()), static_cast<long long>(meter.longest));
        } catch (const Failure &failure) {
            // A failure ends this round only; the next one still runs.
            std::printf("failed: %s\n", qPrintable(failure.text()));
        }
        meter.timer.stop();
    }
    server.terminate();
    server.waitForFinished(3000);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_eventloop PLAYLIST.m3u GUIDE.xml.gz [ROUNDS]\n");
        return 2;
    }
    const QString playlist = QString::fromLocal8Bit(argv[1]);
    const QString guide = QString::fromLocal8Bit(argv[2]);
    // The server is given a single directory, the playlist's, and both addresses are built on it.
    if (QFileInfo(playlist).absolutePath() != QFileInfo(guide).absolutePath()) {
        std::fprintf(stderr, "bench_eventloop: put both files in one folder (it is served as a whole)\n");
        return 2;
    }
    // Text that is not a number gives 0, so no round runs.
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    QTimer::singleShot(0, [&] {
        // The values are passed as parameters because a coroutine keeps those in its own frame.
        // Captures would live in this temporary lambda, which is gone once run first suspends.
        [](QString p, QString g, int r) -> QCoro::Task<void> {
            co_await run(p, g, r);
            QCoreApplication::quit();
        }(playlist, guide, rounds);
    });
    return application.exec();
}
