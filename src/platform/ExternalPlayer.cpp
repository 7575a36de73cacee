/*
 * Starts the first usable player from an ordered list on a temporary playlist. `open` checks the
 * address, cleans the title, and tries each program until one starts. All attempts share one file,
 * written when the first installed player is found. From then on the file must be removed on
 * either way out: by a timer after a start, or directly when every start failed.
 */
#include "platform/ExternalPlayer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

namespace {

// A title goes into one playlist line and one argument: no line breaks or other control characters.
QString plainTitle(const QString &title)
{
    QString plain;
    plain.reserve(title.size());
    // Each control character becomes a space, so "News\n9" turns into "News 9" and cannot begin a
    // new playlist line.
    for (const QChar c : title)
        plain.append(c.category() == QChar::Other_Control ? QLatin1Char(' ') : c);
    return plain.trimmed();
}

QString playlistFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

ExternalPlayer::ExternalPlayer(QList<PlayerProgram> players, QObject *parent)
    : QObject(parent)
    , m_players(std::move(players))
{
}

QList<PlayerProgram> ExternalPlayer::defaultPlayers()
{
    return {
        { QStringLiteral("mpv"), { QStringLiteral("--force-window=immediate"), QStringLiteral("--force-media-title=%title%") } },
        { QStringLiteral("vlc"), { QStringLiteral("--meta-title=%title%") } },
        { QStringLiteral("celluloid"), {} },
        { QStringLiteral("smplayer"), {} },
#ifdef Q_OS_WIN
        { QStringLiteral("C:/Program Files/VideoLAN/VLC/vlc.exe"), { QStringLiteral("--meta-title=%title%") } },
        { QStringLiteral("C:/Program Files (x86)/VideoLAN/VLC/vlc.exe"), { QStringLiteral("--meta-title=%title%") } },
#endif
    };
}

std::optional<QUrl> ExternalPlayer::acceptedUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    if (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https"))
        return std::nullopt;
    return parsed;
}

QString ExternalPlayer::writePlaylist(const QUrl &url, const QString &title)
{
    // QTemporaryFile creates the file readable and writable by its owner only.
    QTemporaryFile file(playlistFolder() + QStringLiteral("/orvo-stream-XXXXXX.m3u"));
    // `file` is destroyed when this function returns, but the player opens the playlist later, so
    // automatic removal must be off.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    const QByteArray text = "#EXTM3U\n#EXTINF:-1," + title.toUtf8() + '\n' + url.toEncoded(QUrl::FullyEncoded) + '\n';
    // A short write or a failed flush, as on a full disk, would leave a cut address; the file is
    // dropped and the empty result tells `open` to give up.
    if (file.write(text) != text.size() || !file.flush()) {
        file.remove();
        return {};
    }
    return file.fileName();
}

bool ExternalPlayer::open(const QString &url, const QString &title, const QString &mime)
{
    Q_UNUSED(mime); // every player here shows a window for audio as for video
    const std::optional<QUrl> accepted = acceptedUrl(url);
    if (!accepted)
        return false;
    const QString plain = plainTitle(title);
    QString playlist;
    for (const PlayerProgram &player : std::as_const(m_players)) {
        // An absolute path must be an executable file, while a bare name is searched for in PATH;
        // an empty result means not installed.
        const QString program = QDir::isAbsolutePath(player.executable)
            ? (QFileInfo(player.executable).isExecutable() ? player.executable : QString())
            : QStandardPaths::findExecutable(player.executable);
        if (program.isEmpty())
            continue;
        if (playlist.isEmpty())
            playlist = writePlaylist(*accepted, plain);
        if (playlist.isEmpty())
            return false;
        QStringList arguments;
        // `option` is a copy because `replace` changes it in place. With the title "News",
        // "--meta-title=%title%" becomes "--meta-title=News", one argument even when the title has
        // spaces.
        for (QString option : player.options)
            arguments.append(option.replace(QStringLiteral("%title%"), plain));
        arguments << QStringLiteral("--") << QDir::toNativeSeparators(playlist);
        // A failed start falls through to the next player, which gets the same playlist.
        if (QProcess::startDetached(program, arguments)) {
            QTimer::singleShot(playlistLifetimeMs, this, [playlist] { QFile::remove(playlist); });
            return true;
        }
    }
    if (!playlist.isEmpty())
        QFile::remove(playlist);
    return false;
}
