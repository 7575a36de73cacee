/*
 * Requests the short guide of one Xtream live channel and formats the answer as lines.
 * `shortEpgLines` sends the request and notes a changed host, then `shortEpgLinesFromAnswer`
 * builds each line from two `timeText` results and a title from `decodedListingText`. Unreadable
 * times become empty text and undecodable titles stay as they came, so a bad listing still yields
 * a line.
 */
#include "guide/ShortEpg.h"

#include "catalog/CatalogService.h"
#include "guide/ClockText.h"
#include "net/HttpTransport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Beyond this many seconds from 1970 a number is not a date any more.
constexpr qint64 maxEpochSeconds = 8640000000000LL;

QString twoDigitClock(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString timeText(const QJsonObject &listing, QLatin1String timestampKey, QLatin1String dateKey)
{
    // At most 18 digits are accepted, which always fit in a qint64, so the conversion below cannot
    // overflow. A longer number does not match and the date text is used.
    static const QRegularExpression decimal(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*([+-]?[0-9]{1,18})\\s*")));
    const QRegularExpressionMatch number = decimal.match(jsonText(listing.value(timestampKey)));
    if (number.hasMatch()) {
        const qint64 seconds = number.captured(1).toLongLong();
        if (seconds >= -maxEpochSeconds && seconds <= maxEpochSeconds)
            return clockText(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
    }
    // The date text is shown as written: its own clock time without a zone, UTC with one.
    const std::optional<QDateTime> written = parseExpiryText(jsonText(listing.value(dateKey)));
    if (!written)
        return QString();
    return twoDigitClock(written->timeSpec() == Qt::LocalTime ? written->time() : written->toUTC().time());
}

} // namespace

QString guideLine(const QString &startText, const QString &endText, const QString &title)
{
    return startText + QStringLiteral(" \u2013 ") + endText + QStringLiteral(" \u00B7 ") + title;
}

QString decodedListingText(const QJsonValue &value)
{
    const QString text = jsonText(value);
    // Base64 is ASCII in groups of four (padding included); anything else is the title itself.
    if (text.size() % 4 != 0)
        return text;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return text;
    }
    const QByteArray::FromBase64Result bytes
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return text;
    // A plain title can pass as Base64 by chance: "News" decodes to the bytes 35 EC 2C, which are
    // not valid UTF-8, so "News" itself is returned.
    return decodeUtf8Strict(*bytes).value_or(text);
}

QStringList shortEpgLinesFromAnswer(const QJsonValue &answer)
{
    // An answer that is not an object becomes an empty one here, so it has no array and gives no
    // lines.
    const QJsonValue listings = answer.toObject().value(QLatin1String("epg_listings"));
    if (!listings.isArray())
        return {};
    QStringList lines;
    for (const QJsonValue &element : listings.toArray()) {
        const QJsonObject listing = element.toObject();
        lines.append(guideLine(timeText(listing, QLatin1String("start_timestamp"), QLatin1String("start")),
                               timeText(listing, QLatin1String("stop_timestamp"), QLatin1String("end")),
                               decodedListingText(listing.value(QLatin1String("title")))));
    }
    return lines;
}

QCoro::Task<QStringList> shortEpgLines(CatalogService &service, CatalogItem item)
{
    std::optional<PlaylistEntry> playlist = item.playlist();
    if (!playlist || playlist->value(QLatin1String("type")) != QJsonValue(QStringLiteral("xtream"))
        || item.kind() != QLatin1String("live"))
        co_return QStringList();

    PlaylistEntry entry = *playlist;
    // Read before the request, since the comparison after it is what shows that `entry` now names
    // another host. If the request throws, nothing is recorded.
    const QString hostBefore = jsonText(entry.value(QLatin1String("host")));
    QueryParameters parameters;
    parameters.append({ QStringLiteral("stream_id"), jsonText(entry.value(QLatin1String("_streamId"))) });
    parameters.append({ QStringLiteral("limit"), QStringLiteral("12") });
    const QJsonValue answer = co_await service.xtreamRequest(entry, QStringLiteral("get_short_epg"), parameters);
    const QString hostAfter = jsonText(entry.value(QLatin1String("host")));
    if (hostAfter != hostBefore)
        item.recordHost(hostAfter);
    co_return shortEpgLinesFromAnswer(answer);
}
