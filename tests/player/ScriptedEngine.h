#pragma once

#include "net/Failure.h"
#include "player/MediaEngine.h"

#include <QCoroTimer>
#include <QTimer>

// A media engine double: records every call, and lets the test raise failures from open, delay
// its completion, and send any engine event.
class ScriptedEngine : public MediaEngine
{
    Q_OBJECT
public:
    using MediaEngine::MediaEngine;

    QCoro::Task<void> open(QString url, RequestHeaders headers, bool endIsFailure) override
    {
        opened.append(url);
        lastHeaders = headers;
        lastEndIsFailure = endIsFailure;
        const QString failure = std::exchange(failNextOpen, QString());
        if (openDelayMs > 0) {
            QTimer timer;
            timer.start(openDelayMs);
            co_await timer;
        }
        if (!failure.isEmpty())
            throw Failure(failure);
    }
    QCoro::Task<void> stop() override
    {
        ++stops;
        co_return;
    }
    void togglePause() override { ++pauseToggles; }
    void seek(double seconds) override { seeks.append(seconds); }
    void setVolume(double volume) override { volumes.append(volume); }
    void setAudioTrack(const QString &id) override { audioChoices.append(id); }
    void setSubtitleTrack(const QString &id) override { subtitleChoices.append(id); }
    void setFit(PictureFit::Value) override { }

    // Plays frames: not buffering, playing, position moving.
    void play(double position = 1)
    {
        Q_EMIT bufferingChanged(false);
        Q_EMIT playingChanged(true);
        Q_EMIT positionChanged(position);
    }
    void fail(const QString &text) { Q_EMIT errorOccurred(text); }

    QStringList opened;
    RequestHeaders lastHeaders;
    bool lastEndIsFailure = false;
    QString failNextOpen;
    int openDelayMs = 0;
    int stops = 0;
    int pauseToggles = 0;
    QList<double> seeks;
    QList<double> volumes;
    QStringList audioChoices;
    QStringList subtitleChoices;
};
