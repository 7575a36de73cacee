/*
 * Works out where a guide is downloaded from, using a playlist entry's own fields or the text of
 * an M3U playlist.
 */
#include "guide/GuideAddress.h"

#include "catalog/StreamAddress.h"

#include <QRegularExpression>

std::optional<QString> declaredGuideAddress(const PlaylistEntry &entry)
{
    const QJsonValue epgUrl = entry.value(QLatin1String("epgUrl"));
    if (epgUrl.isString() && !epgUrl.toString().isEmpty())
        return epgUrl.toString();
    if (entry.value(QLatin1String("type")) != QJsonValue(QStringLiteral("xtream")))
        return std::nullopt;
    // User name and password are encoded so that a character such as `&` cannot split the query.
    return jsonText(entry.value(QLatin1String("host"))) + QStringLiteral("/xmltv.php?username=")
        + encodeFormComponent(jsonText(entry.value(QLatin1String("username")))) + QStringLiteral("&password=")
        + encodeFormComponent(jsonText(entry.value(QLatin1String("password"))));
}

std::optional<QString> playlistGuideAddress(const QString &playlist)
{
    static const QRegularExpression header(QStringLiteral("(?:x-tvg-url|url-tvg)=\"([^\"]+)\""),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = header.match(playlist);
    if (!match.hasMatch())
        return std::nullopt;
    const QString value = match.captured(1);
    // "a.xml,b.xml" gives "a.xml"; without a comma `indexOf` returns -1, for which `left` keeps
    // the whole text.
    return value.left(value.indexOf(u','));
}
