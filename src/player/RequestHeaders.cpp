/*
 * Builds a stream's header list from one default entry, then lays the item's pairs over it,
 * skipping a pair whose name or value fails its check.
 */
#include "player/RequestHeaders.h"

namespace {

bool isTokenName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        // The letter ranges are ASCII, so an accented letter fails the name.
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || QStringView(u"!#$%&'*+-.^_`|~").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

bool isSafeValue(const QString &value)
{
    for (const QChar c : value) {
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    }
    return true;
}

} // namespace

RequestHeaders streamRequestHeaders(const QMap<QString, QString> &itemHeaders)
{
    RequestHeaders headers { { QStringLiteral("User-Agent"), QStringLiteral("Mozilla/5.0 OrvoPlayer") } };
    for (auto it = itemHeaders.cbegin(); it != itemHeaders.cend(); ++it) {
        if (!isTokenName(it.key()) || !isSafeValue(it.value()))
            continue;
        // The search covers what was added so far, so item keys differing only in case also merge:
        // "Referer" then "referer" leaves one entry, with the first spelling and the later value.
        auto same = std::find_if(headers.begin(), headers.end(), [&](const auto &header) {
            return header.first.compare(it.key(), Qt::CaseInsensitive) == 0;
        });
        if (same != headers.end())
            same->second = it.value();
        else
            headers.append({ it.key(), it.value() });
    }
    return headers;
}
