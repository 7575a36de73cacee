/*
 * Turns JSON numbers into text and keeps large integers from losing digits. One path writes a
 * token or a double as text, preferring integer form. The other scans raw JSON before Qt parses it
 * and quotes the integers that fit only an unsigned 64-bit value.
 */
#include "catalog/JsonNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

std::string jsonNumberText(std::string_view token)
{
    while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' || token.back() == '\t'))
        token.remove_suffix(1);
    const char *begin = token.data();
    const char *end = begin + token.size();
    // 9223372036854775808 overflows the signed read and is taken by the unsigned one. An integer
    // below the signed range fails both, since the unsigned read accepts no minus sign, and goes
    // on as a double.
    if (token.find_first_of(".eE") == std::string_view::npos) {
        int64_t signedValue = 0;
        if (std::from_chars(begin, end, signedValue).ec == std::errc())
            return std::to_string(signedValue); // also writes -0 as 0
        uint64_t unsignedValue = 0;
        if (std::from_chars(begin, end, unsignedValue).ec == std::errc())
            return std::to_string(unsignedValue);
    }
    double number = 0;
    std::from_chars(begin, end, number); // out of range gives the nearest finite value
    return jsonDoubleText(number);
}

std::string jsonDoubleText(double number)
{
    // 2^63: every whole double below it converts to a signed 64-bit integer exactly.
    constexpr double signedLimit = 9223372036854775808.0;
    // The range is tested before the cast, because converting a double outside it is undefined.
    // 1e3 gives "1000"; 0.1 goes on below.
    if (std::isfinite(number) && number == std::trunc(number) && number >= -signedLimit
        && number < signedLimit)
        return std::to_string(int64_t(number));
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, number);
    return std::string(text, written.ptr);
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits of an integer as JSON writes it (no sign, no leading zero) above the signed range.
bool isUnsignedOnly(std::string_view digits)
{
    // The signed maximum has 19 digits and the unsigned one 20, so no other length can qualify.
    // Testing the length first also keeps front() off an empty view.
    if (digits.size() < 19 || digits.size() > 20 || digits.front() == '0')
        return false;
    uint64_t value = 0;
    const std::from_chars_result read = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return read.ec == std::errc() && value > uint64_t(std::numeric_limits<int64_t>::max());
}

} // namespace

QJsonDocument readJsonKeepingIntegers(const QByteArray &utf8, QJsonParseError *error)
{
    QByteArray rewritten;
    qsizetype copied = 0;
    const char *const text = utf8.constData();
    const qsizetype size = utf8.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = text[i];
        if (c == '"') {
            // A backslash skips the byte after it, so an escaped quote does not end the string.
            // Digits inside strings are thus never rewritten.
            for (++i; i < size && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
            ++i;
            continue;
        }
        if (c != '-' && !isDigit(c)) {
            ++i;
            continue;
        }
        // A whole number token, so that a fraction or an exponent is never taken for an integer.
        const qsizetype start = i;
        if (c == '-')
            ++i;
        const qsizetype digits = i;
        while (i < size && isDigit(text[i]))
            ++i;
        const qsizetype digitsEnd = i;
        bool integer = true;
        while (i < size
            && (isDigit(text[i]) || text[i] == '.' || text[i] == 'e' || text[i] == 'E' || text[i] == '+'
                || text[i] == '-')) {
            integer = false;
            ++i;
        }
        if (c == '-' || !integer
            || !isUnsignedOnly(std::string_view(text + digits, size_t(digitsEnd - digits))))
            continue;
        // For {"id":9223372036854775808} this copies {"id": and then the digits in quotes; the
        // closing brace waits for the next copy.
        rewritten.append(text + copied, start - copied);
        rewritten.append('"');
        rewritten.append(text + digits, digitsEnd - digits);
        rewritten.append('"');
        copied = digitsEnd;
    }
    // Any rewrite leaves copied above zero, so zero means the input can be parsed as it is.
    if (copied == 0)
        return QJsonDocument::fromJson(utf8, error);
    rewritten.append(text + copied, size - copied);
    return QJsonDocument::fromJson(rewritten, error);
}
