#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The playlist of the remote-control tests: three categories, one of them adult, with streams on
// a port where nothing answers (the player shows its error; nothing leaves this machine), except,
// when `sportStream` is given, the two sports channels, which then play that stream (told apart
// by their queries).
inline QByteArray remoteTestPlaylist(const QString &sportStream = {})
{
    const QByteArray sportOne = sportStream.isEmpty() ? "http://127.0.0.1:9/desporto-um.ts"
                                                      : (sportStream + QStringLiteral("?um")).toUtf8();
    const QByteArray sportTwo = sportStream.isEmpty() ? "http://127.0.0.1:9/desporto-dois.ts"
                                                      : (sportStream + QStringLiteral("?dois")).toUtf8();
    return "#EXTM3U\n"
           "#EXTINF:-1 group-title=\"Nacionais\",Canal Um\nhttp://127.0.0.1:9/um.ts\n"
           "#EXTINF:-1 group-title=\"Nacionais\",Canal Dois\nhttp://127.0.0.1:9/dois.ts\n"
           "#EXTINF:-1 group-title=\"Nacionais\",Canal Três\nhttp://127.0.0.1:9/tres.ts\n"
           "#EXTINF:-1 group-title=\"Desporto\",Desporto Um\n"
        + sportOne
        + "\n"
          "#EXTINF:-1 group-title=\"Desporto\",Desporto Dois\n"
        + sportTwo
        + "\n"
          "#EXTINF:-1 group-title=\"Adultos\",Canal Reservado\nhttp://127.0.0.1:9/reservado.ts\n";
}

inline QJsonObject panelMessage(const QString &id, const QString &title)
{
    return QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("title"), title },
        { QStringLiteral("body"), QStringLiteral("Bem-vindo ao serviço.") } };
}

// A valid offer whose installer address answers nothing useful (the download fails at once).
inline QJsonObject updateOffer()
{
    return QJsonObject { { QStringLiteral("windowsVersionCode"), 40 },
        { QStringLiteral("windowsVersion"), QStringLiteral("1.1.0") },
        { QStringLiteral("windowsUrl"), QStringLiteral("https://127.0.0.1:9/orvo-player-setup.exe") },
        { QStringLiteral("windowsSha256"), QString(64, u'a') },
        { QStringLiteral("notes"), QStringLiteral("Correções.") } };
}
