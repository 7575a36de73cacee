#pragma once

#include "net/Failure.h"
#include "player/MediaEngine.h"

#include <QCoroTimer>
#include <QTimer>

// A media engine double: records every call, and lets the test raise failures from open, delay
// its completion, and send any engine event. Like libmpv it reports a property only when its
// value changes (an open while already playing reports no "playing"), and a file's start once
// per open.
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
        m_startReported = false;
        // The engine is told to play the new file and waits for its first frames.
        setPlaying(true);
        setBuffering(true);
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
        m_startReported = true; // nothing of the stopped file starts any more
        setPosition(0);
        co_return;
    }
    void togglePause() override { ++pauseToggles; }
    void seek(double seconds) override { seeks.append(seconds); }
    void setVolume(double volume) override { volumes.append(volume); }
    void setAudioTrack(const QString &id) override { audioChoices.append(id); }
    void setSubtitleTrack(const QString &id) override { subtitleChoices.append(id); }
    void setFit(PictureFit::Value) override { }

    // The opened file plays frames: it has started, is no longer buffering, its position moves.
    void play(double position = 1)
    {
        if (!std::exchange(m_startReported, true))
            Q_EMIT started();
        setBuffering(false);
        setPlaying(true);
        setPosition(position);
    }
    void fail(const QString &text) { Q_EMIT errorOccurred(text); }

    void setPlaying(bool playing)
    {
        if (std::exchange(m_playing, playing) != playing)
            Q_EMIT playingChanged(playing);
    }
    void setBuffering(bool buffering)
    {
        if (std::exchange(m_buffering, buffering) != buffering)
            Q_EMIT bufferingChanged(buffering);
    }
    void setPosition(double position)
    {
        if (std::exchange(m_position, position) != position)
            Q_EMIT positionChanged(position);
    }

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

private:
    bool m_playing = false;
    bool m_buffering = true;
    double m_position = 0;
    bool m_startReported = true;
};
