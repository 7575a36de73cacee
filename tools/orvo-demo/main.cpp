/*
 * Turns the command line into a set of options and runs one demo server with them until the event
 * loop ends. The print option ends the run before the other values are checked. Otherwise port,
 * folders, clock and configuration text are gathered first, because the server takes them in its
 * constructor. After that the run either prepares the media and exits, or starts listening and
 * enters the event loop, optionally with a timer that ties its life to another process. Failures
 * found here go to stderr and give exit code 1.
 */
#include "DemoConfig.h"
#include "DemoServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#endif

namespace {

// Returns the exit code as well as printing, so that main can report and leave in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "orvo-demo: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Expects a pid above 0, which main checks: kill() reads zero and negative values as process
// groups, not as a single process.
bool processIsAlive(qint64 pid)
{
#ifdef Q_OS_UNIX
    // Signal 0 delivers nothing and only tests whether the target exists. EPERM also counts as
    // alive, since it means the process is there but belongs to someone we may not signal.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    // With no test on this platform the answer is always "alive", so the timer in main never quits
    // the server here.
    return true;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvo-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Demo panel, Xtream provider, M3U playlist, guides and media for Orvo Player, on 127.0.0.1.\n"
        "Every request is printed as one line. The media are made with ffmpeg on the first start.\n"
        "In the configuration {base} stands for this server's address, {deadHost} for an address where\n"
        "nothing listens, {username} and {password} for the demo account; devices are listed by MAC,\n"
        "and \"*\" gives the playlists and messages of any other device."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
        QStringLiteral("TCP port on 127.0.0.1 (0 picks a free one; default 8765)."), QStringLiteral("port"),
        QStringLiteral("8765"));
    const QCommandLineOption config(QStringLiteral("config"),
        QStringLiteral("JSON configuration file: devices, playlists, messages, promotion, update offer, VPN "
                       "profile (default: the built-in one, see --print-config)."),
        QStringLiteral("file"));
    const QCommandLineOption data(QStringLiteral("data"),
        QStringLiteral("Folder for the registered devices (default: $XDG_DATA_HOME/orvo-demo)."), QStringLiteral("folder"));
    const QCommandLineOption cache(QStringLiteral("cache"),
        QStringLiteral("Folder for the generated media (default: $XDG_CACHE_HOME/orvo-demo)."), QStringLiteral("folder"));
    const QCommandLineOption printConfig(QStringLiteral("print-config"),
        QStringLiteral("Print the built-in configuration, a starting point for --config, and exit."));
    const QCommandLineOption prepare(QStringLiteral("prepare"),
        QStringLiteral("Make the media in the cache folder when they are missing, and exit."));
    const QCommandLineOption exitWith(QStringLiteral("exit-with"),
        QStringLiteral("Exit when the process with this id has ended (scripts/run passes the player's)."),
        QStringLiteral("pid"));
    const QCommandLineOption clock(QStringLiteral("clock"),
        QStringLiteral("Start the server's clock (guides, archive, account) at this UTC instant, for example "
                       "2026-10-26T10:00:00Z; it runs on from there."),
        QStringLiteral("instant"));
    parser.addOptions({ port, config, data, cache, printConfig, prepare, exitWith, clock });
    // Handles --help and unknown options itself by ending the process, so the code below sees only
    // options that parsed.
    parser.process(app);

    if (parser.isSet(printConfig)) {
        const QByteArray text = demo::DemoConfig::builtInText();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // The range check must come before the cast to quint16: 70000 parses as a uint but would wrap
    // to port 4464.
    if (!portOk || portNumber > 65535)
        return fail(QStringLiteral("--port needs a number from 0 to 65535"));

    demo::DemoOptions options;
    options.port = quint16(portNumber);
    // The generic locations don't include the application name, so the subfolder is added by hand.
    options.dataFolder = parser.isSet(data)
        ? parser.value(data)
        : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/orvo-demo");
    options.cacheFolder = parser.isSet(cache)
        ? parser.value(cache)
        : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/orvo-demo");
    if (parser.isSet(clock)) {
        options.clockStart = QDateTime::fromString(parser.value(clock), Qt::ISODate);
        if (!options.clockStart.isValid() || options.clockStart.date().year() < 2000
            || options.clockStart.date().year() > 9000)
            return fail(QStringLiteral("--clock needs a date and time such as 2026-10-26T10:00:00Z"));
    }
    if (parser.isSet(config)) {
        QFile file(parser.value(config));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        options.configText = file.readAll();
    } else {
        options.configText = demo::DemoConfig::builtInText();
    }

    demo::DemoServer server(options);
    QString error;
    if (parser.isSet(prepare))
        return server.prepareMedia(&error) ? 0 : fail(error);
    if (!server.start(&error))
        return fail(error);
    if (parser.isSet(exitWith)) {
        bool pidOk = false;
        const qint64 pid = parser.value(exitWith).toLongLong(&pidOk);
        if (!pidOk || pid <= 0)
            return fail(QStringLiteral("--exit-with needs a process id"));
        // The timer fires only once exec() runs. It polls twice a second, so the server ends up to
        // about half a second after the watched process, with exit code 0.
        auto *watch = new QTimer(&app);
        QObject::connect(watch, &QTimer::timeout, &app, [pid] {
            if (!processIsAlive(pid))
                QCoreApplication::quit();
        });
        watch->start(500);
    }
    return app.exec();
}
