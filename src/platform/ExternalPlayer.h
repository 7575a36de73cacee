#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One installed player program and the options it is started with. `%title%` inside an option is
// replaced by the item's title (always inside that one argument).
struct PlayerProgram
{
    QString executable; // a name looked up in PATH, or an absolute path
    QStringList options;
};

// Hands a stream to an installed player as a detached process, never through a shell.
//
// Stream addresses of IPTV providers carry the account's credentials, and a process's arguments
// can be read by every user of the machine. So the address goes into a one-entry playlist file
// that only the user can read (in the user's runtime folder) and the player receives that file's
// path as its last argument, after "--", where it cannot be read as an option. The file is
// removed a little later, once the player has read it.
class ExternalPlayer : public QObject
{
public:
    explicit ExternalPlayer(QList<PlayerProgram> players = defaultPlayers(), QObject *parent = nullptr);

    // True only when a player was started. Only http and https addresses are ever handed over.
    bool open(const QString &url, const QString &title, const QString &mime);

    // The address when it is an absolute http or https URL with a host; nothing otherwise.
    static std::optional<QUrl> acceptedUrl(const QString &url);
    // mpv, VLC and a few other common players, in this order of preference.
    static QList<PlayerProgram> defaultPlayers();

    // How long the playlist file stays after the player has started.
    static constexpr int playlistLifetimeMs = 120000;

private:
    QString writePlaylist(const QUrl &url, const QString &title);

    QList<PlayerProgram> m_players;
};
