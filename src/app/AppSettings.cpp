/*
 * Applies setting changes to the controller's fields and writes them to the preference store. Each
 * setter changes the field before it awaits the write, so readers see the new value at once, and
 * it stays in place even if the write throws. `initialize` must have created the store first. Only
 * some of the operations notify listeners.
 */
#include "app/AppController.h"

#include <QCryptographicHash>

namespace {

double clampSubtitleSize(double value)
{
    return qBound(AppController::minSubtitleSize, value, AppController::maxSubtitleSize);
}

} // namespace

// Writes go one after another. If the one for `subtitle` throws, `mode` and `playerMode` are
// already stored, the later values are untouched and listeners are not notified.
QCoro::Task<void> AppController::updateSettings(SettingsChange change)
{
    if (change.mode) {
        mode = *change.mode;
        co_await prefs->setString(QStringLiteral("mode"), mode);
    }
    if (change.playerMode) {
        playerMode = *change.playerMode;
        co_await prefs->setString(QStringLiteral("playerMode"), playerMode);
    }
    if (change.subtitle) {
        subtitleLanguage = *change.subtitle;
        co_await prefs->setString(QStringLiteral("subtitle"), subtitleLanguage);
    }
    if (change.subtitleSize) {
        subtitleSize = clampSubtitleSize(*change.subtitleSize);
        co_await prefs->setDouble(QStringLiteral("subtitleSize"), subtitleSize);
    }
    if (change.audio) {
        audioLanguage = *change.audio;
        co_await prefs->setString(QStringLiteral("audio"), audioLanguage);
    }
    if (change.buffer) {
        bufferMegabytes = *change.buffer;
        co_await prefs->setInt(QStringLiteral("buffer"), bufferMegabytes);
    }
    notifyListeners();
}

QCoro::Task<void> AppController::setResumeOnLaunch(bool value)
{
    resumeOnLaunch = value;
    co_await prefs->setBool(QStringLiteral("resumeOnLaunch"), value);
    notifyListeners();
}

QCoro::Task<void> AppController::setPlayerVolume(double value)
{
    // A value of 130 is kept and stored as 100. Listeners are not told of volume changes.
    playerVolume = qBound(minPlayerVolume, value, maxPlayerVolume);
    co_await prefs->setDouble(QStringLiteral("playerVolume"), playerVolume);
}

QCoro::Task<void> AppController::rememberLastChannel(QString itemId, QString playlistId)
{
    // Gives 64 hexadecimal digits. To find the channel again, a catalogue id must be hashed the
    // same way and compared.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(itemId.toUtf8(), QCryptographicHash::Sha256).toHex());
    if (digest == lastChannelId && playlistId == lastPlaylistId)
        co_return;
    // Both fields change before the first await, so a repeated call during the writes already
    // matches and returns early.
    lastChannelId = digest;
    lastPlaylistId = playlistId;
    co_await prefs->setString(QStringLiteral("lastChannelId"), lastChannelId);
    co_await prefs->setString(QStringLiteral("lastPlaylistId"), lastPlaylistId);
}

QCoro::Task<void> AppController::writeFavorites()
{
    co_await prefs->setStringList(QStringLiteral("favorites"), favorites.values());
}

QCoro::Task<void> AppController::writeHistory()
{
    co_await prefs->setStringList(QStringLiteral("history"), history);
}
