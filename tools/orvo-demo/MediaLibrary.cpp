/*
 * Makes the media once in a versioned cache folder, then serves whole files, endless loops and
 * live HLS playlists from it. prepare has to succeed first, because the reading methods look only
 * in the final folder. looping and hlsVariant both read through file, so they share its path check
 * and its memory cache. The live playlist is worked out from the given time alone, with no state
 * kept between calls. The const readers fill the two caches without a lock, so calls must not
 * overlap across threads.
 */
#include "MediaLibrary.h"

#include "MediaGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace demo {
namespace {

// Bump when the generated media change, so old caches are made again.
const QString mediaVersion = QStringLiteral("media-2");
// Written last, so its presence means the folder around it is whole.
const QString completeMark = QStringLiteral("complete");

struct Segment
{
    QString name;
    double seconds;
};

// Pairs each #EXTINF with the next line that is neither empty nor a tag: "#EXTINF:2.000," and then
// "a.ts" give { "a.ts", 2.0 }.
QList<Segment> segmentsOf(const QByteArray &playlist)
{
    QList<Segment> segments;
    // -1 means no duration is waiting. Entries with a zero or unreadable duration are dropped, so
    // hlsVariant can divide by the sum of a list that is not empty.
    double pending = -1;
    for (const QByteArray &raw : playlist.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith("#EXTINF:"))
            pending = line.mid(8, line.indexOf(',') - 8).toDouble();
        else if (!line.isEmpty() && !line.startsWith('#') && pending > 0)
            segments.append({ QString::fromUtf8(line), pending }), pending = -1;
    }
    return segments;
}

} // namespace

MediaLibrary::MediaLibrary(const QString &cacheFolder)
    : m_folder(QDir(cacheFolder).absoluteFilePath(mediaVersion))
{
}

bool MediaLibrary::prepare(const DemoCatalog &catalog, QString *error,
    const std::function<void(const QString &)> &progress)
{
    // The mark alone decides; the media files themselves are not checked one by one.
    if (QFileInfo::exists(m_folder + QLatin1Char('/') + completeMark))
        return true;
    // Generate beside the final folder and move it into place at the end: an interrupted run
    // leaves nothing half made, and two servers starting at once both end with a whole folder.
    const QString partial = m_folder + QStringLiteral(".partial-") + QString::number(QCoreApplication::applicationPid());
    // Process ids are reused, so an earlier run may have left a folder of this name.
    QDir(partial).removeRecursively();
    if (!QDir().mkpath(partial)) {
        *error = QStringLiteral("cannot create the media folder ") + partial;
        return false;
    }
    MediaGenerator generator(catalog, partial);
    if (!generator.run(error, progress)) {
        QDir(partial).removeRecursively();
        return false;
    }
    QFile mark(partial + QLatin1Char('/') + completeMark);
    if (!mark.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + mark.fileName();
        return false;
    }
    // Closed before the move, as some platforms refuse to rename a folder that holds an open file.
    mark.close();
    // A folder without the mark would block the rename, which does not replace an existing target.
    if (QFileInfo::exists(m_folder) && !QFileInfo::exists(m_folder + QLatin1Char('/') + completeMark))
        QDir(m_folder).removeRecursively();
    if (!QDir().rename(partial, m_folder)) {
        QDir(partial).removeRecursively();
        // Losing the race to another process counts as success if its folder is complete.
        if (!QFileInfo::exists(m_folder + QLatin1Char('/') + completeMark)) {
            *error = QStringLiteral("cannot move the media into ") + m_folder;
            return false;
        }
    }
    return true;
}

std::optional<QByteArray> MediaLibrary::file(const QString &relativePath) const
{
    // The only dot allowed is the one before the extension, so "vod/o-farol.mp4" passes while
    // "../a.mp4", "/a.mp4" and the mark itself do not.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9-]+(/[a-z0-9-]+)*\\.[a-z0-9]+")));
    if (!plain.match(relativePath).hasMatch())
        return std::nullopt;
    const auto cached = m_files.constFind(relativePath);
    if (cached != m_files.cend())
        return *cached;
    QFile file(m_folder + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.readAll();
    // Only successful reads are kept; a missing file is looked for again next time.
    m_files.insert(relativePath, content);
    return content;
}

std::shared_ptr<LoopingBody> MediaLibrary::looping(const QString &relativePath, int loopSeconds) const
{
    // The key is the path alone, so the loopSeconds of the first call stays in force for that
    // path.
    const auto cached = m_loops.constFind(relativePath);
    if (cached != m_loops.cend())
        return *cached;
    const auto content = file(relativePath);
    if (!content || content->isEmpty())
        return nullptr;
    auto body = std::make_shared<LoopingBody>();
    body->loop = *content;
    // 1,000,000 bytes over 8 seconds give 125,000 a second; the lower bound keeps a tiny file from
    // a pace of zero. loopSeconds must not be zero.
    body->bytesPerSecond = qMax<qint64>(1, content->size() / loopSeconds);
    // MPEG-TS consists of 188-byte packets that start with 0x47.
    body->transportStream = relativePath.endsWith(QLatin1String(".ts")) && content->size() % 188 == 0 && content->at(0) == 0x47;
    m_loops.insert(relativePath, body);
    return body;
}

QByteArray MediaLibrary::hlsMaster(const QString &slug) const
{
    const QString base = QStringLiteral("/media/hls/") + slug;
    return QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=900000,RESOLUTION=320x180\n%1/hi/index.m3u8\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=300000,RESOLUTION=160x90\n%1/lo/index.m3u8\n")
        .arg(base)
        .toUtf8();
}

// With four segments of 2 s and nowMs 17000, two loops are over and 1 s has passed, so current is
// 8 and the window is 6, 7, 8. The discontinuity sequence is 6 / 4 = 1, and the tag stands before
// 8.
std::optional<QByteArray> MediaLibrary::hlsVariant(const QString &slug, const QString &variant, qint64 nowMs) const
{
    const auto generated = file(QStringLiteral("hls/") + slug + QLatin1Char('/') + variant + QStringLiteral("/index.m3u8"));
    if (!generated)
        return std::nullopt;
    const QList<Segment> segments = segmentsOf(*generated);
    if (segments.isEmpty())
        return std::nullopt;
    double loop = 0;
    for (const Segment &segment : segments)
        loop += segment.seconds;

    // The loop plays on the wall clock: the window ends with the segment playing now, and every
    // return to the first segment is a discontinuity (its time stamps start again).
    const qint64 count = segments.size();
    const double now = double(nowMs) / 1000.0;
    const qint64 loops = qint64(now / loop);
    double into = now - double(loops) * loop;
    qint64 index = 0;
    // Stopping at count - 1 keeps the index valid when rounding leaves a remainder at the very end
    // of the loop.
    while (index < count - 1 && into >= segments[index].seconds)
        into -= segments[index++].seconds;
    const qint64 current = loops * count + index;
    constexpr qint64 window = 3;
    // nowMs must lie at least two segments past zero, or the window would start at a negative
    // number.
    const qint64 first = current - (window - 1);
    double longest = 0;
    for (const Segment &segment : segments)
        longest = qMax(longest, segment.seconds);

    // There is no #EXT-X-ENDLIST, so players keep reloading the list. The target duration is
    // rounded up so that no segment exceeds it.
    QString text = QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:%1\n#EXT-X-MEDIA-SEQUENCE:%2\n"
                                  "#EXT-X-DISCONTINUITY-SEQUENCE:%3\n")
                       .arg(qint64(std::ceil(longest)))
                       .arg(first)
                       .arg(first / count);
    for (qint64 sequence = first; sequence <= current; ++sequence) {
        const Segment &segment = segments[sequence % count];
        // A window that opens on a loop's first segment gets no tag, since the discontinuity
        // sequence already counts that return.
        if (sequence != first && sequence % count == 0)
            text += QStringLiteral("#EXT-X-DISCONTINUITY\n");
        text += QStringLiteral("#EXTINF:%1,\n%2\n").arg(segment.seconds, 0, 'f', 3).arg(segment.name);
    }
    return text.toUtf8();
}

QByteArray MediaLibrary::contentType(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("ts"))
        return "video/mp2t";
    if (suffix == QLatin1String("m3u8"))
        return "application/vnd.apple.mpegurl";
    if (suffix == QLatin1String("mp4"))
        return "video/mp4";
    if (suffix == QLatin1String("mkv"))
        return "video/x-matroska";
    if (suffix == QLatin1String("aac"))
        return "audio/aac";
    if (suffix == QLatin1String("png"))
        return "image/png";
    return "application/octet-stream";
}

} // namespace demo
