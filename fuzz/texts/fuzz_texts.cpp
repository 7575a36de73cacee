// Short texts from outside: failure texts (read by the failure classifier), XMLTV time stamps and
// track lists with a language preference. The first byte chooses the reader:
//   0: classifyFailure: always one of the eight kinds
//   1: parseXmltvTime: a time, when there is one, is valid and in UTC
//   2: matchTrack: the first line is the preference, each further line a track
//      "id<TAB>title<TAB>language" (an empty field is a missing one); the answer is nothing,
//      "no", or the id of a real track of the list
#include "catalog/FailureKind.h"
#include "guide/XmltvTime.h"
#include "player/TrackMatching.h"

#include <QDateTime>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

void classify(const QString &text)
{
    static const QStringList kinds = { QStringLiteral("timeout"), QStringLiteral("dns"), QStringLiteral("auth"),
                                       QStringLiteral("format"),  QStringLiteral("network"), QStringLiteral("http"),
                                       QStringLiteral("invalid"), QStringLiteral("unknown") };
    if (!kinds.contains(classifyFailure(text)))
        std::abort();
}

void xmltvTime(const QString &text)
{
    const std::optional<QDateTime> time = parseXmltvTime(text);
    if (time && (!time->isValid() || time->timeSpec() != Qt::UTC))
        std::abort();
}

std::optional<QString> field(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void track(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    MediaTrackList tracks = { { QStringLiteral("auto"), std::nullopt, std::nullopt },
                              { QStringLiteral("no"), std::nullopt, std::nullopt } };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        tracks.append({ fields.value(0), field(fields.value(1)), field(fields.value(2)) });
    }
    const std::optional<QString> chosen = matchTrack(tracks, lines.value(0));
    if (!chosen || *chosen == u"no")
        return;
    for (const MediaTrack &candidate : tracks) {
        if (!candidate.isPseudo() && candidate.id == *chosen)
            return;
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        classify(text);
        break;
    case 1:
        xmltvTime(text);
        break;
    default:
        track(text);
        break;
    }
    return 0;
}
