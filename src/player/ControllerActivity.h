#pragma once

#include "player/PlaybackActivity.h"

#include <QPointer>

class AppController;

// The activity record of the application controller, as a playback session sees it. Calls after
// the controller has gone are dropped.
class ControllerActivity : public PlaybackActivity
{
public:
    explicit ControllerActivity(AppController &controller);

    void startPlayback(const QString &title, const QString &kind) override;
    void setPlaybackState(const QString &state) override;
    void recordDiagnostic(const QString &code, const QString &url, int attempt, const QString &playlistId) override;
    void stopPlayback() override;
    // Written in the background; a failed write is tried again by the next channel that plays.
    void rememberLastChannel(const QString &itemId, const QString &playlistId) override;

private:
    QPointer<AppController> m_controller;
};
