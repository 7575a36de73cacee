#pragma once

#include <QString>
#include <QTemporaryDir>

// Short streams made by ffmpeg when a test starts, in a temporary folder:
//   live.ts      MPEG-TS, 8 s of a test picture (320x240) with a tone
//   live.m3u8    the same as HLS (1 s segments)
//   film.mp4     10 s, two audio tracks ("por" titled "Português", "eng") and a subtitle track
//                ("por") whose text reads "Olá legenda"
//   radio.aac    8 s of a tone, audio only (ADTS)
//   tracks.mkv   20 s (160x120), audio and subtitle tracks in "eng", "pt-BR" and "por"
//   red.ts       8 s of a picture twice as wide as high (320x160): red above, green below
//   damaged.ts   live.ts with the payload of a few packets in its first second overwritten: the
//                demuxer and the decoder warn about it, and it plays on
class TestMedia
{
public:
    TestMedia();
    bool isReady() const { return m_ready; }
    QString folder() const { return m_dir.path(); }
    QString error() const { return m_error; }
    // A further MPEG-TS stream like live.ts but `seconds` long, for tests that watch one channel
    // for longer than live.ts lasts.
    bool addLiveStream(const QString &name, int seconds);

private:
    bool run(const QStringList &arguments);
    bool damage(const QString &from, const QString &to);
    QTemporaryDir m_dir;
    bool m_ready = false;
    QString m_error;
};
