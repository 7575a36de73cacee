/*
 * Keeps the latest value of each signal it follows on a media engine, plus counts and histories
 * where a single value would hide repeats. Tests let the event loop run and poll the fields or
 * isPlayingFrames(), and describe() gives the text for a failure message.
 */
#pragma once

#include "player/MediaEngine.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// Records what one engine reports, for tests that wait on its events.
class EngineProbe : public QObject
{
    Q_OBJECT
public:
    // The probe is the context of the connections, so they end when either it or the engine is
    // destroyed. Signals sent before construction are missed.
    explicit EngineProbe(MediaEngine *engine)
    {
        connect(engine, &MediaEngine::started, this, [this] { ++starts; });
        connect(engine, &MediaEngine::playingChanged, this, [this](bool b) {
            playing = b;
            ++playingReports;
        });
        connect(engine, &MediaEngine::bufferingChanged, this, [this](bool b) {
            buffering = b;
            bufferingChanges.append(b);
        });
        connect(engine, &MediaEngine::positionChanged, this, [this](double s) { position = s; });
        connect(engine, &MediaEngine::durationChanged, this, [this](double s) { duration = s; });
        connect(engine, &MediaEngine::volumeChanged, this, [this](double v) { volume = v; });
        connect(engine, &MediaEngine::errorOccurred, this, [this](const QString &t) { errors.append(t); });
        connect(
            engine, &MediaEngine::subtitleTextChanged, this, [this](const QString &t) { subtitleText = t; });
        connect(engine, &MediaEngine::tracksChanged, this,
            [this](const MediaTrackList &a, const MediaTrackList &s) {
                audio = a;
                subtitles = s;
            });
    }

    // True when the engine plays frames: playing, not buffering, position moving.
    bool isPlayingFrames() const { return playing && !buffering && position > 0; }

    // Joins the errors with | so that several fit on one line.
    QString describe() const
    {
        return QStringLiteral("playing %1 buffering %2 position %3 errors: %4")
            .arg(playing)
            .arg(buffering)
            .arg(position)
            .arg(errors.join(u'|'));
    }

    int starts = 0;
    // Counts reports, not changes: the same value sent twice adds two.
    int playingReports = 0;
    bool playing = false;
    // Starts true so that isPlayingFrames() stays false until the engine has reported the end of
    // buffering.
    bool buffering = true;
    QList<bool> bufferingChanges;
    double position = 0;
    double duration = 0;
    // Stays -1 until the first volume report.
    double volume = -1;
    QStringList errors;
    QString subtitleText;
    MediaTrackList audio;
    MediaTrackList subtitles;
};
