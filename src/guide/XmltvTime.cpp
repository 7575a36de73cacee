#include "guide/XmltvTime.h"

namespace {

bool readDigits(const char *text, int count, qint64 &value)
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Length in bytes of the white-space character at `text`, or 0. White space is what regular
// expressions call \s: the ASCII blanks plus the Unicode space separators, line and paragraph
// separators and the byte-order mark.
int whiteSpaceLength(const char *text, qsizetype available)
{
    const auto byte = [&](int i) { return static_cast<unsigned char>(text[i]); };
    if (available >= 1) {
        const unsigned char c = byte(0);
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            return 1;
    }
    if (available >= 2 && byte(0) == 0xC2 && byte(1) == 0xA0) // U+00A0
        return 2;
    if (available < 3)
        return 0;
    const char32_t code = (char32_t(byte(0)) << 16) | (char32_t(byte(1)) << 8) | byte(2);
    switch (code) {
    case 0xE19A80: // U+1680
    case 0xE280A8: // U+2028
    case 0xE280A9: // U+2029
    case 0xE280AF: // U+202F
    case 0xE2819F: // U+205F
    case 0xE38080: // U+3000
    case 0xEFBBBF: // U+FEFF
        return 3;
    default:
        return code >= 0xE28080 && code <= 0xE2808A ? 3 : 0; // U+2000 to U+200A
    }
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar (month 1 to 12).
qint64 daysFromCivil(qint64 year, qint64 month, qint64 day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

std::optional<qint64> parseXmltvSeconds(const char *text, qsizetype length)
{
    if (!text || length < 14)
        return std::nullopt;
    qint64 year, month, day, hour, minute, second;
    if (!readDigits(text, 4, year) || !readDigits(text + 4, 2, month) || !readDigits(text + 6, 2, day)
        || !readDigits(text + 8, 2, hour) || !readDigits(text + 10, 2, minute)
        || !readDigits(text + 12, 2, second))
        return std::nullopt;

    // Month 0 is December of the year before, month 13 January of the year after; the day, hour,
    // minute and second simply add up.
    const qint64 monthIndex = month - 1;
    year += monthIndex >= 0 ? monthIndex / 12 : -1;
    month = (monthIndex % 12 + 12) % 12 + 1;
    qint64 seconds = (daysFromCivil(year, month, 1) + day - 1) * 86400 + hour * 3600 + minute * 60 + second;

    qsizetype at = 14;
    while (at < length) {
        const int blank = whiteSpaceLength(text + at, length - at);
        if (blank == 0)
            break;
        at += blank;
    }
    qint64 offsetHours, offsetMinutes;
    if (length - at >= 5 && (text[at] == '+' || text[at] == '-') && readDigits(text + at + 1, 2, offsetHours)
        && readDigits(text + at + 3, 2, offsetMinutes)) {
        const qint64 offset = (offsetHours * 60 + offsetMinutes) * 60;
        seconds -= text[at] == '-' ? -offset : offset;
    }
    return seconds;
}

std::optional<QDateTime> parseXmltvTime(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::optional<qint64> seconds = parseXmltvSeconds(utf8.constData(), utf8.size());
    if (!seconds)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
}
