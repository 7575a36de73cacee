/*
 * Searches the bytes of a text for words that mark radio, without decoding the UTF-8 or copying
 * the text. The category test first tries the radio word and then looks for a standalone "fm".
 */
#include "catalog/RadioRule.h"

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

bool isWordByte(char c)
{
    // Bytes of accented letters are not word bytes, so "fm" directly after "é" still counts as a
    // word.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

bool containsRadioWord(QByteArrayView utf8)
{
    const char *text = utf8.data();
    const qsizetype size = utf8.size();
    // Five bytes are the shortest match, which also keeps `text[i + 1]` in range.
    for (qsizetype i = 0; i + 5 <= size; ++i) {
        if (lowerAscii(text[i]) != 'r')
            continue;
        qsizetype next = i + 1;
        if (lowerAscii(text[next]) == 'a') {
            ++next;
        } else if (next + 1 < size && text[next] == '\xC3' && (text[next + 1] == '\xA1' || text[next + 1] == '\x81')) {
            next += 2; // á or Á
        } else {
            continue;
        }
        // The bound is checked again because "á" takes two bytes and makes the word six long.
        if (next + 3 <= size && lowerAscii(text[next]) == 'd' && lowerAscii(text[next + 1]) == 'i'
            && lowerAscii(text[next + 2]) == 'o')
            return true;
    }
    return false;
}

bool isRadioCategoryName(QByteArrayView utf8)
{
    if (containsRadioWord(utf8))
        return true;
    const char *text = utf8.data();
    const qsizetype size = utf8.size();
    for (qsizetype i = 0; i + 2 <= size; ++i) {
        if (lowerAscii(text[i]) == 'f' && lowerAscii(text[i + 1]) == 'm' && (i == 0 || !isWordByte(text[i - 1]))
            && (i + 2 == size || !isWordByte(text[i + 2])))
            return true;
    }
    return false;
}
