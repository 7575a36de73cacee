#pragma once

#include <QString>

// What a playback session tells the rest of the program: the activity record for the panel and
// the last live channel. The application controller provides it; tests record the calls.
class PlaybackActivity
{
public:
    virtual ~PlaybackActivity() = default;
    virtual void startPlayback(const QString &title, const QString &kind) = 0;
    virtual void setPlaybackState(const QString &state) = 0;
    virtual void recordDiagnostic(const QString &code, const QString &url, int attempt, const QString &playlistId) = 0;
    virtual void stopPlayback() = 0;
    virtual void rememberLastChannel(const QString &itemId, const QString &playlistId) = 0;
};
