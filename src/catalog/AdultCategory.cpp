/*
 * Searches a category name for a listed word that stands alone, without building a lowered copy.
 * At each position that does not follow an ASCII letter or digit, isAdultCategory() tries the
 * words and then "18+"; matchWord() compares and endsWord() checks what follows. An empty name is
 * not adult.
 */
#include "catalog/AdultCategory.h"

#include <array>

namespace {

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

char16_t asciiLower(char16_t u)
{
    return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
}

// Blanks as regular expressions know them: ASCII white space and the Unicode space separators.
bool isBlank(char16_t u)
{
    return u == u' ' || (u >= u'\t' && u <= u'\r') || u == 0x00A0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A)
        || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

// Length of `word` matched at `at` without regard to ASCII letter case, or 0.
qsizetype matchWord(QStringView name, qsizetype at, QStringView word)
{
    if (name.size() - at < word.size())
        return 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        // Just the name's side is lowered, so word has to be given in lower case.
        if (asciiLower(name[at + i].unicode()) != word[i].unicode())
            return 0;
    }
    return word.size();
}

bool endsWord(QStringView name, qsizetype end)
{
    return end == name.size() || !isWordChar(name[end]);
}

} // namespace

bool isAdultCategory(QStringView name)
{
    static constexpr std::array<QStringView, 11> words {
        u"xxx",   u"adultos", u"adulto", u"adults", u"adult",      u"adultes",
        u"adulte", u"pornografia", u"pornography", u"porno", u"porn",
    };
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (at > 0 && isWordChar(name[at - 1]))
            continue;
        // The order of the list does not matter: in "Adults" the entry "adult" fails endsWord() at
        // the "s", and "adults" matches.
        for (const QStringView word : words) {
            const qsizetype length = matchWord(name, at, word);
            if (length > 0 && endsWord(name, at + length))
                return true;
        }
        if (matchWord(name, at, u"18") > 0) {
            qsizetype end = at + 2;
            while (end < name.size() && isBlank(name[end].unicode()))
                ++end;
            // "18 +" passes here; "18+5" fails because a digit follows the plus.
            if (end < name.size() && name[end] == u'+' && endsWord(name, end + 1))
                return true;
        }
    }
    return false;
}
