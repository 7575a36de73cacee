/*
 * Picks a track by testing languages and titles in list order, where the first match wins. "off"
 * and "auto" are answered without looking at the tracks; other preferences see the list without
 * pseudo entries. "pt-PT" makes two passes and ends in "no", while the rest make one pass and
 * leave the choice open when nothing fits.
 */
#include "player/TrackMatching.h"

#include <QRegularExpression>

namespace {

// Covers three-letter codes that a prefix test misses: "spa" does not start with "es".
bool isPairedCode(const QString &preference, const QString &language)
{
    static const std::pair<const char16_t *, const char16_t *> pairs[] = {
        { u"pt", u"por" }, { u"en", u"eng" }, { u"es", u"spa" }, { u"fr", u"fra" }, { u"fr", u"fre" }
    };
    for (const auto &[code, longCode] : pairs) {
        if (preference == QStringView(code) && language == QStringView(longCode))
            return true;
    }
    return false;
}

} // namespace

QString normalizeLanguage(const std::optional<QString> &language)
{
    if (!language)
        return QString();
    return language->toLower().replace(u'_', u'-');
}

std::optional<QString> matchTrack(const MediaTrackList &tracks, const QString &preference)
{
    if (preference == QLatin1String("off"))
        return QStringLiteral("no");
    if (preference == QLatin1String("auto"))
        return std::nullopt;
    MediaTrackList real;
    for (const auto &track : tracks) {
        if (!track.isPseudo())
            real.append(track);
    }
    // Tested before the "pt-PT" branch, so with no real track even that preference gives nothing,
    // not "no".
    if (real.isEmpty())
        return std::nullopt;

    if (preference == QLatin1String("pt-PT")) {
        // A full pass for explicit marks of Portugal, so a later "pt-PT" track beats an earlier
        // plain "por" one.
        for (const auto &track : real) {
            const QString language = normalizeLanguage(track.language);
            if (language == QLatin1String("pt-pt") || language == QLatin1String("por-pt")
                || track.title.value_or(QString()).toLower().contains(QLatin1String("portugal")))
                return track.id;
        }
        static const QRegularExpression brazilian(QStringLiteral("brazil|brasil|pt.br"),
            QRegularExpression::CaseInsensitiveOption);
        // A plain Portuguese tag leaves the region open, so it is accepted unless the title points
        // to Brazil: "por" titled "Brasil" is passed over.
        for (const auto &track : real) {
            const QString language = normalizeLanguage(track.language);
            const bool portuguese = language == QLatin1String("pt") || language == QLatin1String("por")
                || language == QLatin1String("portuguese");
            if (portuguese && !brazilian.match(track.title.value_or(QString())).hasMatch())
                return track.id;
        }
        return QStringLiteral("no");
    }

    static const QRegularExpression brazil(QStringLiteral("brazil|brasil"), QRegularExpression::CaseInsensitiveOption);
    for (const auto &track : real) {
        const QString language = normalizeLanguage(track.language);
        // The language is already in lower case and the prefix test minds case, so a prefix must
        // be lower case too. "pt" takes "pt-br" by prefix and "por" by pair.
        const bool matches = preference == QLatin1String("pt-BR")
            ? language == QLatin1String("pt-br") || brazil.match(track.title.value_or(QString())).hasMatch()
            : language.startsWith(preference) || isPairedCode(preference, language);
        if (matches)
            return track.id;
    }
    return std::nullopt;
}
