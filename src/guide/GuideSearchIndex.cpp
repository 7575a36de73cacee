#include "guide/GuideSearchIndex.h"

#include <QStringMatcher>

#include <algorithm>

GuideSearchIndex::GuideSearchIndex(const GuideProgrammeList &programmes)
{
    m_starts.reserve(size_t(programmes.size()));
    for (const GuideProgramme &programme : programmes) {
        // Row by row: lower case can change a text's length, so the offsets are taken after it.
        const QString rowText = QString(programme.channelName() + QLatin1Char(' ') + programme.title()).toLower();
        m_starts.push_back(m_text.size());
        m_text += rowText;
        // A separator keeps the rows apart; hits that run across it are rejected in `match`.
        m_text += QLatin1Char('\n');
    }
}

QList<qsizetype> GuideSearchIndex::match(const QString &query) const
{
    QList<qsizetype> rows;
    const qsizetype count = size();
    if (query.isEmpty()) {
        rows.reserve(count);
        for (qsizetype row = 0; row < count; ++row)
            rows.append(row);
        return rows;
    }
    const QString needle = query.toLower();
    const QStringMatcher matcher(needle);
    qsizetype from = 0;
    while (from < m_text.size()) {
        const qsizetype hit = matcher.indexIn(m_text, from);
        if (hit < 0)
            break;
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), hit);
        const qsizetype row = qsizetype(next - m_starts.begin()) - 1;
        // The row's text ends just before its separator.
        const qsizetype rowEnd = next == m_starts.end() ? m_text.size() - 1 : *next - 1;
        if (hit + needle.size() <= rowEnd) {
            rows.append(row);
            from = rowEnd + 1;
        } else {
            from = hit + 1;
        }
    }
    return rows;
}
