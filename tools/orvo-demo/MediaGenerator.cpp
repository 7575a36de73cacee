/*
 * Makes the demo's media by running ffmpeg on synthetic pictures and tones, so no real footage is
 * needed. The catalog is turned into chains of command lines: the commands of a chain depend on
 * each other and run in order, while separate chains run in parallel. Before the first process
 * starts, the output folders, title texts and subtitle files are written, because the commands
 * read them by paths relative to the media folder. The first command that fails ends the whole run
 * with its message.
 */
#include "MediaGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cmath>

namespace demo {
namespace {

const QString fontFolder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

// Background colour of a logo: a muted tone of the item's hue.
QString colourOfHue(int hue)
{
    // An HSV to RGB conversion with value 0.45 and saturation 0.6. Hue 0 gives c = 0.27 and m =
    // 0.18, so red is 0.45 and the others 0.18, which makes 0x722d2d. The fmod matters because
    // callers add offsets that can pass 360.
    const double h = std::fmod(hue, 360) / 60.0;
    const double v = 0.45;
    const double c = v * 0.6;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    const double m = v - c;
    const auto channel = [m](double value) { return QStringLiteral("%1").arg(int((value + m) * 255), 2, 16, QLatin1Char('0')); };
    return QStringLiteral("0x") + channel(r) + channel(g) + channel(b);
}

// Minutes are fixed at 00, so this holds only below 60 seconds; the last cue ends at 16.
QString srtTime(int seconds)
{
    return QStringLiteral("00:00:%1,000").arg(seconds, 2, 10, QLatin1Char('0'));
}

// Subtitle tracks of the films: one cue every two seconds, each naming its language.
QByteArray subtitles(const QString &line)
{
    QString text;
    // Cue 0 is written as number 1, from 00:00:00,000 to 00:00:02,000. The blank line after the
    // text ends a cue in the SRT format. Eight cues cover the first 16 seconds, whatever the
    // film's length.
    for (int cue = 0; cue < 8; ++cue) {
        text += QString::number(cue + 1) + QLatin1Char('\n') + srtTime(cue * 2) + QStringLiteral(" --> ")
            + srtTime(cue * 2 + 2) + QLatin1Char('\n') + line + QStringLiteral(" (") + QString::number(cue + 1)
            + QStringLiteral(")\n\n");
    }
    return text.toUtf8();
}

// Starts every command: only errors are printed, so that the captured output can serve as the
// failure message; standard input is left alone; and existing files are overwritten without a
// question that nobody would answer.
const QStringList quiet = { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"), QStringLiteral("-y") };

// A group of 50 frames at 25 frames a second puts a key frame at every second second, and
// switching off scene cuts keeps that spacing regular. The HLS cutting relies on it, since a
// copied stream can be split only at key frames. A higher crf gives smaller files and a poorer
// picture.
QStringList x264(int crf)
{
    return { QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
        QStringLiteral("-crf"), QString::number(crf), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        QStringLiteral("-g"), QStringLiteral("50"), QStringLiteral("-keyint_min"), QStringLiteral("50"),
        QStringLiteral("-sc_threshold"), QStringLiteral("0") };
}

// Adds one generated input. ffmpeg numbers inputs in the order they appear, which the stream
// mapping in film() counts on.
QStringList lavfi(const QString &graph)
{
    return { QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph };
}

// One language of a film: an audio tone and a subtitle file that share their names. The two
// language fields serve the two containers, and the different tones let a listener hear which
// track is playing.
struct Track
{
    QString mp4Language;
    QString mkvLanguage;
    QString title;
    QString subtitleFile;
    int toneHz;
};

// The order here is the track order in the finished file, for audio and subtitles alike.
const QList<Track> filmTracks = {
    { QStringLiteral("por"), QStringLiteral("pt-PT"), QStringLiteral("Português (Portugal)"), QStringLiteral("subs/pt-PT.srt"), 330 },
    { QStringLiteral("por"), QStringLiteral("pt-BR"), QStringLiteral("Português (Brasil)"), QStringLiteral("subs/pt-BR.srt"), 440 },
    { QStringLiteral("eng"), QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("subs/en.srt"), 550 },
};

} // namespace

MediaGenerator::MediaGenerator(const DemoCatalog &catalog, const QString &folder)
    : m_catalog(catalog)
    , m_folder(folder)
{
    // Without the DejaVu files drawtext falls back to fontconfig's default font.
    if (QFileInfo::exists(fontFolder + QStringLiteral("DejaVuSans-Bold.ttf")))
        m_boldFont = QStringLiteral("fontfile=") + fontFolder + QStringLiteral("DejaVuSans-Bold.ttf:");
    // The closing colon separates the font from the next drawtext option. If the file is missing
    // the string stays empty and drops out of the filter without a trace.
    if (QFileInfo::exists(fontFolder + QStringLiteral("DejaVuSans.ttf")))
        m_font = QStringLiteral("fontfile=") + fontFolder + QStringLiteral("DejaVuSans.ttf:");
}

// The text file is named after the slug and must exist before ffmpeg starts, so each slug used
// here needs an entry in writeTexts.
QString MediaGenerator::drawTitle(const QString &slug, int fontSize) const
{
    // The title is read from a file next to the media, so no name needs filter escaping.
    return QStringLiteral("drawtext=") + m_boldFont + QStringLiteral("textfile=titles/") + slug
        + QStringLiteral(".txt:fontsize=") + QString::number(fontSize)
        + QStringLiteral(":fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=8:x=(w-tw)/2:y=(h-th)/2");
}

// The running time of the picture, at the bottom.
QString MediaGenerator::drawClock() const
{
    // The colon inside the braces is escaped, as a bare one would separate filter options.
    return QStringLiteral("drawtext=") + m_font
        + QStringLiteral("text='%{pts\\:hms}':fontsize=14:fontcolor=white:x=(w-tw)/2:y=h-th-10");
}

// Collects the texts by name first and writes them afterwards. Channels, films, series, episodes
// and archive clips share one set of names, so a repeated slug would keep only the text inserted
// last. Stops at the first file that can't be written in full and puts its path in the error.
bool MediaGenerator::writeTexts(QString *error) const
{
    QHash<QString, QString> texts;
    for (const Channel &channel : m_catalog.channels) {
        texts.insert(channel.slug, channel.name);
        // The archive test sits in the loop condition, so a channel without an archive goes round
        // zero times.
        for (int index = 0; channel.archiveDays > 0 && index < channel.programmes.size(); ++index) {
            texts.insert(archiveClipName(channel, index),
                channel.programmes[index] + QLatin1Char('\n') + channel.name + QStringLiteral(" · arquivo"));
        }
    }
    for (const Film &film : m_catalog.films)
        texts.insert(film.slug, film.name);
    for (const Series &series : m_catalog.series) {
        texts.insert(series.slug, series.name);
        for (const Episode &episode : series.episodes) {
            texts.insert(episode.slug, series.name + QStringLiteral(" · T") + QString::number(episode.season)
                    + QStringLiteral("E") + QString::number(episode.number));
        }
    }
    texts.insert(QStringLiteral("promo"), QStringLiteral("Orvo Demo"));
    QDir().mkpath(m_folder + QStringLiteral("/titles"));
    QDir().mkpath(m_folder + QStringLiteral("/subs"));
    QHash<QString, QByteArray> files;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        files.insert(QStringLiteral("titles/") + it.key() + QStringLiteral(".txt"), it.value().toUtf8());
    files.insert(QStringLiteral("subs/pt-PT.srt"), subtitles(QStringLiteral("Legenda em português de Portugal")));
    files.insert(QStringLiteral("subs/pt-BR.srt"), subtitles(QStringLiteral("Legenda em português do Brasil")));
    files.insert(QStringLiteral("subs/en.srt"), subtitles(QStringLiteral("English subtitle")));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(m_folder + QLatin1Char('/') + it.key());
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size()) {
            *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
    }
    return true;
}

// Makes the channel's loop from a moving test pattern turned to its hue and a tone at its own
// pitch. The HLS variants are cut from this file, so it must be finished before they start.
QStringList MediaGenerator::liveChannel(const Channel &channel) const
{
    const QString seconds = QString::number(liveLoopSeconds);
    QStringList arguments = quiet;
    arguments << lavfi(QStringLiteral("testsrc2=size=320x180:rate=25:duration=") + seconds)
              << lavfi(QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(channel.toneHz).arg(seconds))
              << QStringLiteral("-vf")
              << QStringLiteral("hue=h=%1,").arg(channel.hue) + drawTitle(channel.slug, 26);
    arguments << x264(30) << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
              << QStringLiteral("64k") << QStringLiteral("-ac") << QStringLiteral("1") << QStringLiteral("-f")
              << QStringLiteral("mpegts") << QStringLiteral("live/") + channel.slug + QStringLiteral(".ts");
    return arguments;
}

// An empty scale keeps the live picture as it is; otherwise the value is a width and height such
// as 160:90.
QStringList MediaGenerator::hlsVariant(const Channel &channel, const QString &variant, const QString &scale) const
{
    return hlsCut(QStringLiteral("live/") + channel.slug + QStringLiteral(".ts"),
        QStringLiteral("hls/") + channel.slug + QLatin1Char('/') + variant + QLatin1Char('/'), scale, false);
}

// An MPEG-TS file cut into HLS segments in the folder `out`; `finished` marks the list as a whole
// (VOD) item that ends.
QStringList MediaGenerator::hlsCut(
    const QString &input, const QString &out, const QString &scale, bool finished) const
{
    // ffmpeg doesn't create this folder itself. It is made as soon as the command line is built,
    // not when the command runs.
    QDir().mkpath(m_folder + QLatin1Char('/') + out);
    QStringList arguments = quiet;
    arguments << QStringLiteral("-i") << input;
    // Without scaling, nothing is encoded again. A new size needs a new encode of the picture, but
    // the sound is still copied.
    if (scale.isEmpty())
        arguments << QStringLiteral("-c") << QStringLiteral("copy");
    else
        arguments << QStringLiteral("-vf") << QStringLiteral("scale=") + scale << x264(30) << QStringLiteral("-c:a") << QStringLiteral("copy");
    // A list size of 0 keeps every segment in the playlist; by default ffmpeg would list only the
    // latest few.
    arguments << QStringLiteral("-f") << QStringLiteral("hls") << QStringLiteral("-hls_time")
              << QString::number(hlsSegmentSeconds) << QStringLiteral("-hls_list_size")
              << QStringLiteral("0");
    if (finished)
        arguments << QStringLiteral("-hls_playlist_type") << QStringLiteral("vod");
    // The folder must end in a slash, because the file names are simply appended to it.
    arguments << QStringLiteral("-hls_segment_filename") << out + QStringLiteral("seg%03d.ts")
              << out + QStringLiteral("index.m3u8");
    return arguments;
}

// The clip that stands for every replayed programme with this title: the title on colour bars,
// the running time below it, two-second key frames so that seeking lands quickly.
QStringList MediaGenerator::archiveClip(const Channel &channel, int titleIndex) const
{
    // The same name leads to the title text, the .ts file and the HLS folder, so all of them must
    // get it from archiveClipName with the same index.
    const QString name = archiveClipName(channel, titleIndex);
    const QString seconds = QString::number(archiveClipSeconds);
    // Each title turns the colours 30 degrees further, so on a channel of hue 100 the title at
    // index 2 is drawn at 160.
    QStringList arguments = quiet;
    // Colour bars rather than a moving pattern: a minute of them stays near a megabyte.
    arguments << lavfi(QStringLiteral("smptebars=size=320x180:rate=25:duration=") + seconds)
              << lavfi(QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2")
                           .arg(channel.toneHz)
                           .arg(seconds))
              << QStringLiteral("-vf")
              << QStringLiteral("hue=h=%1,").arg(channel.hue + 30 * titleIndex) + drawTitle(name, 20)
            + QLatin1Char(',') + drawClock();
    arguments << x264(32) << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
              << QStringLiteral("48k") << QStringLiteral("-ac") << QStringLiteral("1") << QStringLiteral("-t")
              << seconds << QStringLiteral("-f") << QStringLiteral("mpegts")
              << QStringLiteral("archive/") + name + QStringLiteral(".ts");
    return arguments;
}

// One command writes two files from the same tone, raw AAC and MPEG-TS. The codec options are
// given twice because ffmpeg applies options only to the output that follows them. The beep factor
// adds a short beep each second at twice the pitch, so a 440 Hz station beeps at 880.
QStringList MediaGenerator::radioStation(const Channel &channel) const
{
    QStringList arguments = quiet;
    arguments << lavfi(QStringLiteral("sine=frequency=%1:beep_factor=2:sample_rate=44100:duration=%2")
                           .arg(channel.toneHz)
                           .arg(radioLoopSeconds))
              << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("64k")
              << QStringLiteral("-f") << QStringLiteral("adts") << QStringLiteral("radio/") + channel.slug + QStringLiteral(".aac")
              << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("64k")
              << QStringLiteral("-f") << QStringLiteral("mpegts") << QStringLiteral("radio/") + channel.slug + QStringLiteral(".ts");
    return arguments;
}

// Makes one file with a picture, three tones and three subtitle tracks; episodes are made here
// too. The inputs are the picture as 0, the tones as 1 to 3 and the subtitle files as 4 to 6.
QStringList MediaGenerator::film(const QString &slug, const QString &extension, int seconds, int hue,
    const QString &output) const
{
    // Any extension other than mkv gets the MP4 settings.
    const bool matroska = extension == QLatin1String("mkv");
    const QString duration = QString::number(seconds);
    QStringList arguments = quiet;
    arguments << lavfi(QStringLiteral("testsrc2=size=320x180:rate=25:duration=") + duration);
    for (const Track &track : filmTracks)
        arguments << lavfi(QStringLiteral("sine=frequency=%1:sample_rate=48000:duration=%2").arg(track.toneHz).arg(duration));
    for (const Track &track : filmTracks)
        arguments << QStringLiteral("-i") << track.subtitleFile;
    // Without explicit maps ffmpeg would choose just one audio and one subtitle stream.
    arguments << QStringLiteral("-map") << QStringLiteral("0:v");
    for (int i = 0; i < filmTracks.size(); ++i)
        arguments << QStringLiteral("-map") << QString::number(1 + i) + QStringLiteral(":a");
    // The subtitle inputs come after the picture and all the tones, so with three tracks they are
    // 4, 5 and 6.
    for (int i = 0; i < filmTracks.size(); ++i)
        arguments << QStringLiteral("-map") << QString::number(1 + filmTracks.size() + i) + QStringLiteral(":s");
    arguments << QStringLiteral("-vf")
              << QStringLiteral("hue=h=%1,").arg(hue) + drawTitle(slug, 24) + QLatin1Char(',') + drawClock();
    // The subtitle codec follows the container: MP4 can't hold SRT and needs mov_text.
    arguments << x264(32) << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
              << QStringLiteral("48k") << QStringLiteral("-ac") << QStringLiteral("1") << QStringLiteral("-c:s")
              << (matroska ? QStringLiteral("srt") : QStringLiteral("mov_text"));
    // MP4 keeps only three-letter languages, so the regional variant lives in the track's name;
    // Matroska keeps the full tags (pt-PT, pt-BR, en).
    for (int i = 0; i < filmTracks.size(); ++i) {
        const Track &track = filmTracks[i];
        for (const QString &kind : { QStringLiteral("a"), QStringLiteral("s") }) {
            // Stream numbers count within each kind in the output, so i = 1 names the second audio
            // track and the second subtitle track, both the Brazilian one. This works because the
            // maps above follow the same list.
            const QString stream = QStringLiteral("-metadata:s:%1:%2").arg(kind).arg(i);
            arguments << stream << QStringLiteral("language=") + (matroska ? track.mkvLanguage : track.mp4Language)
                      << stream << QStringLiteral("title=") + track.title;
            if (!matroska)
                arguments << stream << QStringLiteral("handler_name=") + track.title;
        }
    }
    // Moves the MP4 index to the front of the file, so that a player can start before it has
    // fetched the end.
    if (!matroska)
        arguments << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    // Limits the output as well as the inputs: the subtitles run to 16 seconds and would otherwise
    // go on past a shorter picture.
    arguments << QStringLiteral("-t") << duration << output;
    return arguments;
}

// Draws the title on a plain colour and keeps a single frame. Logos, posters and the promo banner
// differ only in size and hue.
QStringList MediaGenerator::picture(const QString &slug, const QString &size, int hue, const QString &output) const
{
    QStringList arguments = quiet;
    arguments << lavfi(QStringLiteral("color=c=%1:size=%2:duration=1").arg(colourOfHue(hue), size))
              << QStringLiteral("-vf") << drawTitle(slug, 22) << QStringLiteral("-frames:v") << QStringLiteral("1")
              << output;
    return arguments;
}

// Lists all the work. Whatever reads another command's output must stand after it in the same
// chain, since nothing orders one chain against another. The call also creates the HLS folders,
// through hlsCut.
QList<MediaGenerator::Chain> MediaGenerator::chains() const
{
    QList<Chain> chains;
    QList<QStringList> logos;
    for (const Channel &channel : m_catalog.channels) {
        const QString logo = QStringLiteral("logos/") + channel.slug + QStringLiteral(".png");
        // The offset gives the logo another colour than the channel's picture; a sum such as 300 +
        // 200 wraps round to 140.
        logos.append(picture(channel.slug, QStringLiteral("256x144"), channel.hue + 200, logo));
        if (channel.radio) {
            chains.append({ channel.name, { radioStation(channel) } });
            continue;
        }
        // Both variants read the live file, so they follow it here. The high one copies the stream
        // and the low one shrinks it to 160x90.
        chains.append({ channel.name,
            { liveChannel(channel), hlsVariant(channel, QStringLiteral("hi"), QString()),
                hlsVariant(channel, QStringLiteral("lo"), QStringLiteral("160:90")) } });
        // Each archived title is a chain of its own, so clips are made in parallel, each cut into
        // segments once it is complete.
        for (int index = 0; channel.archiveDays > 0 && index < channel.programmes.size(); ++index) {
            const QString name = archiveClipName(channel, index);
            chains.append({ channel.name + QStringLiteral(" · arquivo · ") + channel.programmes[index],
                { archiveClip(channel, index),
                    hlsCut(QStringLiteral("archive/") + name + QStringLiteral(".ts"),
                        QStringLiteral("archive/") + name + QLatin1Char('/'), QString(), true) } });
        }
    }
    for (const Film &film : m_catalog.films) {
        // The loop variable hides the method of the same name, hence this->.
        chains.append({ film.name,
            { this->film(film.slug, film.extension, film.seconds, film.hue,
                QStringLiteral("vod/") + film.slug + QLatin1Char('.') + film.extension) } });
        logos.append(picture(film.slug, QStringLiteral("160x240"), film.hue, QStringLiteral("logos/") + film.slug + QStringLiteral(".png")));
    }
    for (const Series &series : m_catalog.series) {
        for (const Episode &episode : series.episodes) {
            // Episodes of a series are told apart by hue: with a series at 100, episode 2 is drawn
            // at 180.
            chains.append({ series.name + QStringLiteral(" T%1E%2").arg(episode.season).arg(episode.number),
                { film(episode.slug, QStringLiteral("mp4"), episode.seconds, series.hue + 40 * episode.number,
                    QStringLiteral("series/") + episode.slug + QStringLiteral(".mp4")) } });
        }
        logos.append(picture(series.slug, QStringLiteral("160x240"), series.hue, QStringLiteral("logos/") + series.slug + QStringLiteral(".png")));
    }
    logos.append(picture(QStringLiteral("promo"), QStringLiteral("240x80"), 20, QStringLiteral("promo.png")));
    // Each picture takes a moment, so they all share one chain and occupy a single slot.
    chains.append({ QStringLiteral("logos"), logos });
    return chains;
}

// Blocks until all the media is made or something fails. The error pointer must be valid and the
// progress function set, as both are used without a check. Progress is reported when a chain
// starts, not when it ends.
bool MediaGenerator::run(QString *error, const std::function<void(const QString &)> &progress)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty()) {
        *error = QStringLiteral("ffmpeg was not found; scripts/setup installs it");
        return false;
    }
    // These folders must exist before the commands run, as ffmpeg doesn't create them for its
    // outputs.
    for (const QString &sub :
        { QStringLiteral("live"), QStringLiteral("hls"), QStringLiteral("radio"), QStringLiteral("vod"),
            QStringLiteral("series"), QStringLiteral("logos"), QStringLiteral("archive") }) {
        QDir().mkpath(m_folder + QLatin1Char('/') + sub);
    }
    if (!writeTexts(error))
        return false;

    // Chains run side by side, as many as there are cores.
    struct Running
    {
        Chain chain;
        // Index of the command to start next, so it is already one past the command that is
        // running.
        int next = 0;
        // Owned by the slot, so removing the slot also deletes the process object.
        std::unique_ptr<QProcess> process;
    };
    QList<Chain> pending = chains();
    std::vector<Running> running;
    // At least one slot is needed: with none, no chain would start and the loop below would never
    // end.
    const int slots = qMax(1, QThread::idealThreadCount());
    // Needs a command left in the chain. The media folder becomes the working directory, which is
    // what the relative paths in the commands count from. Merging the channels puts ffmpeg's error
    // output where readAll finds it.
    const auto startNext = [&](Running &slot) {
        slot.process = std::make_unique<QProcess>();
        slot.process->setWorkingDirectory(m_folder);
        slot.process->setProcessChannelMode(QProcess::MergedChannels);
        slot.process->start(ffmpeg, slot.chain.commands[slot.next++]);
    };
    while (!pending.isEmpty() || !running.empty()) {
        // Fills the free slots, including those given up by chains that ended in the last pass.
        while (!pending.isEmpty() && int(running.size()) < slots) {
            running.push_back({ pending.takeFirst(), 0, nullptr });
            progress(running.back().chain.label);
            startNext(running.back());
        }
        for (auto it = running.begin(); it != running.end();) {
            // Waits up to 20 ms for each process, which also keeps the loop from spinning. The
            // state is checked too, because waitForFinished returns false for a process that has
            // already ended.
            const bool finished = it->process->waitForFinished(20) || it->process->state() == QProcess::NotRunning;
            if (!finished) {
                ++it;
                continue;
            }
            // Tested before the exit code, which says nothing about a process that never ran.
            if (it->process->error() == QProcess::FailedToStart) {
                *error = QStringLiteral("ffmpeg could not start: ") + it->process->errorString();
                return false;
            }
            if (it->process->exitStatus() != QProcess::NormalExit || it->process->exitCode() != 0) {
                *error = QStringLiteral("ffmpeg failed while making %1: %2")
                             .arg(it->chain.label, QString::fromLocal8Bit(it->process->readAll()).trimmed());
                // Leaving here destroys the other slots, and the QProcess destructor kills
                // whatever is still running. Files made so far stay in the folder.
                return false;
            }
            // The next step starts only after the one before it has succeeded, and the chain keeps
            // its slot. A live channel with three commands passes here twice and is removed the
            // third time.
            if (it->next < it->chain.commands.size()) {
                startNext(*it);
                ++it;
            } else {
                // Erasing gives the following slot, so the iterator isn't advanced again.
                it = running.erase(it);
            }
        }
    }
    return true;
}

} // namespace demo
