#include "DemoConfig.h"
#include "DemoServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "orvo-demo: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvo-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Demo panel, Xtream provider, M3U playlist, guides and media for Orvo Player, on 127.0.0.1.\n"
        "Every request is printed as one line. The media are made with ffmpeg on the first start."));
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
    parser.addOptions({ port, config, data, cache, printConfig });
    parser.process(app);

    if (parser.isSet(printConfig)) {
        const QByteArray text = demo::DemoConfig::builtInText();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return 0;
    }
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535)
        return fail(QStringLiteral("--port needs a number from 0 to 65535"));

    demo::DemoOptions options;
    options.port = quint16(portNumber);
    options.dataFolder = parser.isSet(data)
        ? parser.value(data)
        : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/orvo-demo");
    options.cacheFolder = parser.isSet(cache)
        ? parser.value(cache)
        : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/orvo-demo");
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
    if (!server.start(&error))
        return fail(error);
    return app.exec();
}
