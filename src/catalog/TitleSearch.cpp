/*
 * Folds the titles into one lower-case buffer with a table of start offsets, then maps each hit of
 * a search back to its title through that table.
 */
#include "catalog/TitleSearch.h"

#include <algorithm>
#include <functional>

TitleSearch::TitleSearch(const QList<CatalogItem> &items)
{
    m_starts.reserve(size_t(items.size()) + 1);
    for (const CatalogItem &item : items) {
        m_starts.push_back(quint32(m_folded.size()));
        const QString title = item.title();
        const bool ascii = std::all_of(title.cbegin(), title.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (ascii) {
            // ASCII titles need no QString or UTF-8 conversion: 'A' (65) becomes 'a' (97).
            for (const QChar c : title) {
                const char byte = char(c.unicode());
                m_folded.append((byte >= 'A' && byte <= 'Z') ? char(byte + 32) : byte);
            }
        } else {
            m_folded.append(title.toLower().toUtf8());
        }
    }
    m_starts.push_back(quint32(m_folded.size()));
    m_starts.shrink_to_fit();
}

QList<qsizetype> TitleSearch::matches(const QString &text) const
{
    QList<qsizetype> found;
    const qsizetype count = size() - 1;
    if (count <= 0)
        return found;
    if (text.isEmpty()) {
        found.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            found.append(i);
        return found;
    }
    const QByteArray needle = text.toLower().toUtf8();
    const char *begin = m_folded.constData();
    const char *end = begin + m_folded.size();
    const std::boyer_moore_horspool_searcher searcher(needle.cbegin(), needle.cend());
    const char *at = begin;
    while (at < end) {
        const char *hit = std::search(at, end, searcher);
        if (hit == end)
            break;
        // The title that holds the start of the hit; a hit that runs past its end belongs to no title.
        const auto offset = quint32(hit - begin);
        // The first start beyond the hit ends its title: with starts 0, 5, 5, 9 a hit at 5 finds 9
        // and gives row 2, passing over the empty title in row 1.
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
        const qsizetype row = qsizetype(next - m_starts.begin()) - 1;
        if (offset + quint32(needle.size()) <= *next)
            found.append(row);
        // Any later hit in this title would cross its end too, as the needle's length is fixed, so
        // moving on loses nothing.
        at = begin + *next; // the next title
    }
    return found;
}
