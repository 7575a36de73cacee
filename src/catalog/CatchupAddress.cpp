/*
 * Works out where a past programme is played from and wraps that address in a catalogue item.
 * replayItem drives the work: by the channel's archive form it builds either the account's
 * timeshift address or, through m3uCatchupUrl, a filled-in source template or a rewritten live
 * address. m3uCatchupUrl reports failure as an empty string, which replayItem turns into nothing.
 * The present moment is read from the window, not from the clock. archiveCovers is a separate test
 * that replayItem does not make, so a caller that needs the archive's age limit has to ask it
 * first.
 */
#include "catalog/CatchupAddress.h"

#include "catalog/AdultCategory.h"
#include "catalog/StreamAddress.h"

#include <QRegularExpression>
#include <QStringBuilder>
#include <QUrl>

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Y, m, d, H, M and S of `when` (UTC) in `format`; other characters stay.
QString formattedTime(const QDateTime &when, QStringView format)
{
    const QDateTime utc = when.toUTC();
    QString text;
    for (const QChar c : format) {
        // There is no escape for the six letters: in "Y-m-d" the dashes survive, but a literal H
        // or d cannot be written.
        switch (c.unicode()) {
        case 'Y':
            text += QString::number(utc.date().year());
            break;
        case 'm':
            text += twoDigits(utc.date().month());
            break;
        case 'd':
            text += twoDigits(utc.date().day());
            break;
        case 'H':
            text += twoDigits(utc.time().hour());
            break;
        case 'M':
            text += twoDigits(utc.time().minute());
            break;
        case 'S':
            text += twoDigits(utc.time().second());
            break;
        default:
            text += c;
        }
    }
    return text;
}

// The value of one placeholder (its name, and what follows a colon); nothing for a name this
// program does not know, which then stays as written.
std::optional<QString> placeholderValue(
    QStringView name, std::optional<QStringView> argument, const ReplayWindow &window)
{
    const qint64 start = window.start.toSecsSinceEpoch();
    const qint64 stop = window.stop.toSecsSinceEpoch();
    const qint64 now = window.now.toSecsSinceEpoch();
    // Without an argument the instant is given in epoch seconds; with one, the argument is a time
    // pattern, so {utc:H-M} gives the start as 20-05.
    const auto instant = [&](const QDateTime &when, qint64 seconds) {
        return argument ? formattedTime(when, *argument) : QString::number(seconds);
    };
    // {duration:60} is the duration in minutes, {offset:1} the seconds since the start.
    const auto divided = [&](qint64 seconds) -> std::optional<QString> {
        if (!argument)
            return QString::number(seconds);
        bool ok = false;
        const qint64 divisor = argument->toLongLong(&ok);
        // A divisor that is zero, negative or no number makes the whole placeholder unknown, which
        // also keeps the division below from dividing by zero.
        if (!ok || divisor <= 0)
            return std::nullopt;
        // Whole units only, the remainder dropped: 5430 seconds with {duration:60} gives 90.
        return QString::number(seconds / divisor);
    };
    if (name == u"utc" || name == u"start")
        return instant(window.start, start);
    if (name == u"end" || name == u"utcend")
        return instant(window.stop, stop);
    if (name == u"lutc" || name == u"now" || name == u"timestamp")
        return instant(window.now, now);
    if (name == u"duration")
        return divided(stop - start);
    if (name == u"offset")
        return divided(now - start);
    // What is left are the single time letters, which take no argument.
    if (argument || name.size() != 1)
        return std::nullopt;
    // formattedTime leaves a character it does not know unchanged, so getting the name back means
    // the letter is no placeholder. The known letters become digits and cannot be mistaken for
    // that.
    const QString letter = formattedTime(window.start, name);
    return letter == name ? std::nullopt : std::optional<QString>(letter);
}

// The template with every known {name}, {name:argument} and ${name} replaced. A placeholder holds
// no brace: an opening brace inside one starts the next candidate, so a source full of braces is
// read once, not once per brace.
QString withPlaceholders(const QString &pattern, const ReplayWindow &window)
{
    QString text;
    text.reserve(pattern.size() + 16);
    qsizetype at = 0;
    qsizetype close = -1;
    while (at < pattern.size()) {
        const qsizetype open = pattern.indexOf(u'{', at);
        // The closing brace found earlier is kept while it still lies beyond the opening one.
        // Searching again on each round would reread the same text for a run of opening braces.
        if (open >= 0 && close <= open)
            close = pattern.indexOf(u'}', open + 1);
        if (open < 0 || close < 0) {
            text += QStringView(pattern).mid(at);
            break;
        }
        const qsizetype inner = pattern.indexOf(u'{', open + 1);
        // In "{a{utc}" the first brace cannot start a placeholder, so "{a" is copied and the next
        // round begins at the second brace. `next` lies beyond `at` in either case, so the loop
        // moves on.
        if (inner >= 0 && inner < close) {
            // Up to the inner brace, keeping a dollar sign before it for that placeholder.
            const qsizetype next = pattern[inner - 1] == u'$' ? inner - 1 : inner;
            text += QStringView(pattern).mid(at, next - at);
            at = next;
            continue;
        }
        // Only a dollar sign not yet copied counts; the test of `open` against `at` also keeps the
        // index from going below zero.
        const bool dollar = open > at && pattern[open - 1] == u'$';
        const QStringView inside = QStringView(pattern).mid(open + 1, close - open - 1);
        const qsizetype colon = inside.indexOf(u':');
        const std::optional<QString> value = colon < 0
            ? placeholderValue(inside, std::nullopt, window)
            : placeholderValue(inside.left(colon), inside.mid(colon + 1), window);
        if (!value) {
            // Only the text through the opening brace is copied here. The name and its closing
            // brace follow as ordinary text in a later round, and a dollar sign before them stays.
            text += QStringView(pattern).mid(at, open + 1 - at);
            at = open + 1;
            continue;
        }
        // The dollar sign belongs to the placeholder and is left out: "a${offset}b" with an offset
        // of 90 becomes "a90b".
        text += QStringView(pattern).mid(at, open - at - (dollar ? 1 : 0));
        text += *value;
        at = close + 1;
    }
    return text;
}

// A channel address of a media server that keeps an archive of every stream:
// host/stream/mpegts or host/stream/<name>.m3u8, a query allowed.
QString flussonicUrl(const QString &channelUrl, const ReplayWindow &window)
{
    // The groups are the origin, the stream path, the file name before its ending, the ending and
    // the query. At least one path segment must precede the last one, and an address with a
    // fragment does not match.
    static const QRegularExpression form(
        QStringLiteral("^(https?://[^/?#]+)/(.+)/([^/?#]*)(mpegts|\\.m3u8)(\\?[^#]*)?$"));
    const QRegularExpressionMatch match = form.match(channelUrl);
    if (!match.hasMatch())
        return QString();
    const QString stream = match.captured(1) % u'/' % match.captured(2) % u'/';
    const qint64 start = window.start.toSecsSinceEpoch();
    if (match.captured(4) == u"mpegts")
        return stream % u"timeshift_abs-" % QString::number(start) % u".ts" % match.captured(5);
    // With a start of 1000 and a stop of 4600, "video.m3u8?x=1" becomes
    // "video-1000-3600.m3u8?x=1": start and length, not start and end. A bare ".m3u8" takes the
    // name "index".
    const QString name = match.captured(3).isEmpty() ? QStringLiteral("index") : match.captured(3);
    return stream % name % u'-' % QString::number(start) % u'-'
        % QString::number(window.stop.toSecsSinceEpoch() - start) % u".m3u8" % match.captured(5);
}

// The final check on what the templates produced: a valid address with a stream scheme and a host.
bool isPlayableAddress(const QString &url)
{
    // Strict parsing rejects a malformed address where the tolerant mode would try to mend it.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && isStreamScheme(parsed.scheme()) && !parsed.host().isEmpty();
}

} // namespace

QString m3uCatchupUrl(const ArchiveInfo &archive, const QString &channelUrl, const ReplayWindow &window)
{
    // Later steps take the duration to be positive, so an empty or reversed window ends here.
    if (!window.start.isValid() || !window.stop.isValid() || window.stop <= window.start)
        return QString();
    QString url;
    switch (archive.form) {
    // The Xtream form is built from the account, not from the channel's address, and is handled in
    // replayItem.
    case ArchiveInfo::Form::None:
    case ArchiveInfo::Form::Xtream:
        return QString();
    case ArchiveInfo::Form::Default:
        // Here the source is the whole address; in the Append form below it is only the part added
        // after the live one.
        url = withPlaceholders(archive.source, window);
        break;
    case ArchiveInfo::Form::Append:
        url = channelUrl + withPlaceholders(archive.source, window);
        break;
    case ArchiveInfo::Form::Shift:
        // A live address that already has a query is continued with an ampersand, as a second
        // question mark would not start a new parameter.
        url = channelUrl % (channelUrl.contains(u'?') ? u'&' : u'?') % u"utc="
            % QString::number(window.start.toSecsSinceEpoch()) % u"&lutc="
            % QString::number(window.now.toSecsSinceEpoch());
        break;
    case ArchiveInfo::Form::Flussonic:
        // A source template takes precedence; the address is derived from the live one only when
        // there is none.
        url = archive.source.isEmpty() ? flussonicUrl(channelUrl, window)
                                       : withPlaceholders(archive.source, window);
        break;
    }
    return isPlayableAddress(url) ? url : QString();
}

QString xtreamTimeshiftUrl(const QString &host, const QString &username, const QString &password,
    const QString &streamId, const ReplayWindow &window, const QTimeZone &serverZone)
{
    const qint64 seconds = window.start.secsTo(window.stop);
    // Adding 59 before dividing rounds up: 3600 seconds give 60 minutes, 3601 give 61. The lower
    // bound of 1 also covers an empty or reversed window, which this function does not reject.
    const qint64 minutes = std::max<qint64>(1, (seconds + 59) / 60);
    // The same instant in the server's clock: a 20:00 UTC start is written 22-00 for a server two
    // hours ahead. An invalid zone falls back to UTC.
    const QDateTime start = window.start.toTimeZone(serverZone.isValid() ? serverZone : QTimeZone::utc());
    // `host` is joined as it stands, while the account's parts and the stream id are encoded one
    // by one so that the slashes between them stay separators.
    return host % u"/timeshift/" % encodeUriComponent(username) % u'/' % encodeUriComponent(password) % u'/'
        % QString::number(minutes) % u'/' % start.toString(QStringLiteral("yyyy-MM-dd:HH-mm")) % u'/'
        % encodeUriComponent(streamId) % u".ts";
}

bool archiveCovers(
    const ArchiveInfo &archive, const QDateTime &start, const QDateTime &stop, const QDateTime &now)
{
    if (!archive.isUsable() || !start.isValid() || !stop.isValid() || stop <= start)
        return false;
    // Both limits are inclusive. A programme still running is not covered, and one that began
    // before the limit is refused even if it ended after it.
    return stop <= now && start >= now.addDays(-archive.days);
}

std::optional<CatalogItem> replayItem(const CatalogItem &channel, const QString &programmeTitle,
    const ReplayWindow &window, const QTimeZone &serverZone)
{
    const ArchiveInfo archive = channel.archive();
    // The window is checked here too because xtreamTimeshiftUrl would build an address even from a
    // bad one.
    if (!archive.isUsable() || !window.start.isValid() || !window.stop.isValid()
        || window.stop <= window.start)
        return std::nullopt;
    CatalogItem::Fields fields = channel.fields();
    // The start in the id keeps two programmes of one channel apart.
    fields.id = channel.id() % u'@' % QString::number(window.start.toSecsSinceEpoch());
    fields.title = programmeTitle.isEmpty() ? channel.title() : programmeTitle;
    fields.category = channel.title();
    // The replay is named after its channel, not its category: an adult channel's protection
    // travels with it as the item's own mark.
    fields.adult = channel.adult() || isAdultCategory(channel.category());
    fields.kind = QStringLiteral("replay");
    // The number and the archive belong to the live channel, so the replay carries neither.
    fields.channelNumber.clear();
    fields.archive = {};
    if (archive.form == ArchiveInfo::Form::Xtream) {
        if (!fields.playlist)
            return std::nullopt;
        // A reference, so the mark inserted below lands in the playlist entry the new item is
        // built from.
        PlaylistEntry &entry = *fields.playlist;
        fields.url = xtreamTimeshiftUrl(jsonText(entry.value(QLatin1String("host"))),
            jsonText(entry.value(QLatin1String("username"))),
            jsonText(entry.value(QLatin1String("password"))),
            jsonText(entry.value(QLatin1String("_streamId"))), window, serverZone);
        // Built from the account like a live address: the .m3u8 form and the other servers follow.
        entry.insert(QStringLiteral("_generatedUrl"), true);
    } else {
        fields.url = m3uCatchupUrl(archive, channel.url(), window);
    }
    if (fields.url.isEmpty())
        return std::nullopt;
    return CatalogItem(fields);
}
