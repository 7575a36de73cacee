#pragma once

#include "player/MediaTrack.h"
#include "player/PictureFit.h"
#include "player/RequestHeaders.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// One playback engine per open player screen. Commands return at once (the two awaitable ones
// complete when the engine has taken the request); what happens to the stream arrives through the
// signals, always on the thread that owns the engine.
class MediaEngine : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A media engine belongs to its player screen.")
public:
    using QObject::QObject;

    // Starts loading and playing one address. `endIsFailure`: the stream has no natural end (live
    // TV, radio), so reaching its end means the connection dropped and is reported as an error.
    // Raises Failure when the engine refuses the request.
    virtual QCoro::Task<void> open(QString url, RequestHeaders headers, bool endIsFailure) = 0;
    virtual QCoro::Task<void> stop() = 0;

    virtual void togglePause() = 0;
    virtual void seek(double seconds) = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setAudioTrack(const QString &id) = 0;
    virtual void setSubtitleTrack(const QString &id) = 0; // "no" for none
    virtual void setFit(PictureFit::Value fit) = 0;

Q_SIGNALS:
    // The file of the latest open has started to play: its first frames are out. Once per open.
    void started();
    // Reported when it changes, like every property below: an open while already playing
    // reports nothing.
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void volumeChanged(double volume);
    // The engine's own words, so the failure classifier can read them.
    void errorOccurred(const QString &text);
    void tracksChanged(const MediaTrackList &audio, const MediaTrackList &subtitles);
    void subtitleTextChanged(const QString &text);
};
