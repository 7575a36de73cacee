/*
 * Makes the sample streams of the playback tests by running ffmpeg on its built-in picture and
 * tone generators. The constructor writes the subtitle texts first, because ffmpeg takes them as
 * inputs, then builds the media one after another and stops at the first failure. live.ts leads
 * the row since the HLS copy and the damaged copy are made from it. The files lie in one temporary
 * folder that goes away with the object, so the object has to outlive whatever reads them.
 */
#include "TestMedia.h"

#include <QFile>
#include <QProcess>

namespace {

// tracks.mkv: 20 s (long enough to be seen playing on a busy machine), audio and subtitles in "eng", "pt-BR"
// and "por", in that order.
QStringList tracksArguments(const QString &d)
{
    // ffmpeg numbers its inputs in the order they are given: 0 is the picture, 1 to 3 the tones, 4
    // to 6 the subtitle files. The maps below rely on that order.
    QStringList arguments { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=size=160x120:rate=25:duration=20") };
    for (const int frequency : { 330, 440, 550 })
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=20").arg(frequency);
    // The constructor must have written these files before ffmpeg runs. The file name "ptbr"
    // belongs to the language tag "pt-BR" further down.
    for (const char *name : { "eng", "ptbr", "por" })
        arguments << QStringLiteral("-i") << d + QLatin1String(name) + QStringLiteral(".srt");
    // Without explicit maps ffmpeg would pick a single audio and a single subtitle stream.
    arguments << QStringLiteral("-map") << QStringLiteral("0:v");
    for (int i = 1; i <= 3; ++i)
        arguments << QStringLiteral("-map") << QStringLiteral("%1:a").arg(i);
    for (int i = 4; i <= 6; ++i)
        arguments << QStringLiteral("-map") << QStringLiteral("%1:s").arg(i);
    arguments << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << QStringLiteral("-c:a")
              << QStringLiteral("aac") << QStringLiteral("-c:s") << QStringLiteral("srt");
    const char *languages[] = { "eng", "pt-BR", "por" };
    // The stream index counts within its type: for i = 1, s:a:1 is the second audio stream (input
    // 2) and s:s:1 the second subtitle stream (input 5), and both are tagged "pt-BR".
    for (int i = 0; i < 3; ++i) {
        arguments << QStringLiteral("-metadata:s:a:%1").arg(i)
                  << QStringLiteral("language=") + QLatin1String(languages[i]);
        arguments << QStringLiteral("-metadata:s:s:%1").arg(i)
                  << QStringLiteral("language=") + QLatin1String(languages[i]);
    }
    // ffmpeg applies options to the file named after them, so the output name has to come last.
    arguments << d + QStringLiteral("tracks.mkv");
    return arguments;
}

} // namespace

TestMedia::TestMedia()
{
    const QString d = m_dir.path() + u'/';
    QFile subtitles(d + QStringLiteral("film.srt"));
    subtitles.open(QIODevice::WriteOnly);
    // c3 a1 is "á" in UTF-8, spelled as bytes so that the text does not depend on the encoding of
    // the source.
    subtitles.write("1\n00:00:00,000 --> 00:00:10,000\nOl\xc3\xa1 legenda\n\n");
    // Closing flushes the text to disk before ffmpeg, a separate process, opens it. The files in
    // the loop below are closed by their destructor at the end of each round.
    subtitles.close();

    for (const char *language : { "eng", "ptbr", "por" }) {
        QFile text(d + QLatin1String(language) + QStringLiteral(".srt"));
        text.open(QIODevice::WriteOnly);
        text.write(QByteArray("1\n00:00:00,000 --> 00:00:03,000\n") + language + "\n\n");
    }

    const QString picture = QStringLiteral("testsrc=size=320x240:rate=25:duration=");
    const QString tone = QStringLiteral("sine=frequency=440:sample_rate=48000:duration=");
    // The && chain skips the remaining steps once one fails. At 25 frames per second, -g 25 puts a
    // key frame at least once a second; the HLS step copies the streams without encoding and can
    // cut only at key frames, so its 1 s segments depend on it. A list size of 0 keeps all
    // segments in the playlist. MP4 needs its subtitles as mov_text, and +faststart moves the
    // index to the front so a player can start before it has the end of the file.
    m_ready = run({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), picture + u'8',
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), tone + u'8',
                  QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-g"),
                  QStringLiteral("25"), QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-f"),
                  QStringLiteral("mpegts"), d + QStringLiteral("live.ts") })
        && run({ QStringLiteral("-i"), d + QStringLiteral("live.ts"), QStringLiteral("-c"),
            QStringLiteral("copy"), QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"),
            QStringLiteral("1"), QStringLiteral("-hls_list_size"), QStringLiteral("0"),
            QStringLiteral("-hls_segment_filename"), d + QStringLiteral("seg%d.ts"),
            d + QStringLiteral("live.m3u8") })
        && run({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            picture + QStringLiteral("10"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), tone + QStringLiteral("10"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=880:sample_rate=48000:duration=10"),
            QStringLiteral("-i"), d + QStringLiteral("film.srt"), QStringLiteral("-map"),
            QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-map"),
            QStringLiteral("2:a"), QStringLiteral("-map"), QStringLiteral("3:s"), QStringLiteral("-c:v"),
            QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:s"),
            QStringLiteral("mov_text"), QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=por"),
            QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=Português"),
            QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=eng"),
            QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=por"), QStringLiteral("-movflags"),
            QStringLiteral("+faststart"), d + QStringLiteral("film.mp4") })
        && run(tracksArguments(d))
        && run({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), tone + u'8',
            QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("adts"),
            d + QStringLiteral("radio.aac") })
        && run({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("color=c=red:size=320x160:rate=25:duration=8"), QStringLiteral("-vf"),
            QStringLiteral("drawbox=x=0:y=80:w=320:h=80:color=lime:t=fill"), QStringLiteral("-c:v"),
            QStringLiteral("mpeg2video"), QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-f"),
            QStringLiteral("mpegts"), d + QStringLiteral("red.ts") })
        && damage(d + QStringLiteral("live.ts"), d + QStringLiteral("damaged.ts"));
}

// Writes `name` into the media folder, replacing a file of that name. The result does not touch
// the ready flag, so callers have to check the return value.
bool TestMedia::addLiveStream(const QString &name, int seconds)
{
    const QString length = QString::number(seconds);
    return run({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("testsrc=size=160x120:rate=25:duration=") + length, QStringLiteral("-f"),
        QStringLiteral("lavfi"), QStringLiteral("-i"),
        QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + length, QStringLiteral("-c:v"),
        QStringLiteral("mpeg2video"), QStringLiteral("-g"), QStringLiteral("25"), QStringLiteral("-c:a"),
        QStringLiteral("mp2"), QStringLiteral("-f"), QStringLiteral("mpegts"), folder() + u'/' + name });
}

bool TestMedia::damage(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = source.readAll();
    // Every seventh packet from byte 20,000 on loses most of its payload; the packets' sync
    // bytes stay, so the demuxer finds its way on.
    constexpr qsizetype packet = 188;
    // The step of 7 * 188 = 1316 bytes keeps the same offset within a packet in each round.
    // Stopping one packet before the end keeps at + 150 inside the array; a stream too short to
    // reach byte 20,000 is copied unchanged.
    for (qsizetype at = 20000; at < qMin<qsizetype>(60000, bytes.size() - packet); at += 7 * packet) {
        for (qsizetype i = at + 10; i < at + 150; ++i) {
            // The first round covers bytes 20010 to 20149 and so crosses 20116 = 107 * 188, a sync
            // byte, which this test leaves alone. The filler depends only on the position, so
            // equal input gives equal damage.
            if (i % packet != 0)
                bytes[i] = char((i * 37) & 0xff);
        }
    }
    QFile target(to);
    // A short write, as on a full disk, counts as a failure too.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size()) {
        m_error = QStringLiteral("could not write ") + to;
        return false;
    }
    return true;
}

bool TestMedia::run(const QStringList &arguments)
{
    QProcess ffmpeg;
    // The arguments go to ffmpeg as a list without a shell, so spaces and accents need no quoting.
    // -y replaces existing files without asking, and the log level keeps the captured output down
    // to errors.
    ffmpeg.start(QStringLiteral("ffmpeg"),
        QStringList { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-y") }
            + arguments);
    // waitForFinished blocks for up to a minute and also returns false when ffmpeg cannot be
    // started. A process still running after that is killed when `ffmpeg` goes out of scope.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        m_error = QString::fromUtf8(ffmpeg.readAllStandardError());
        return false;
    }
    return true;
}
