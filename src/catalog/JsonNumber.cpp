#include "catalog/JsonNumber.h"

#include <charconv>
#include <cmath>
#include <cstdint>

std::string jsonNumberText(std::string_view token)
{
    while (!token.empty() && (token.back() == ' ' || token.back() == '\n' || token.back() == '\r' || token.back() == '\t'))
        token.remove_suffix(1);
    const char *begin = token.data();
    const char *end = begin + token.size();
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
    if (std::isfinite(number) && number == std::trunc(number) && number >= -signedLimit
        && number < signedLimit)
        return std::to_string(int64_t(number));
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, number);
    return std::string(text, written.ptr);
}
