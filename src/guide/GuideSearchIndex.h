#pragma once

#include "guide/GuideProgramme.h"

#include <QList>
#include <QString>

#include <vector>

// The search text of every programme of a guide, built once per load: the channel name, a space
// and the title, in lower case, one after the other in one buffer. A query is looked for across
// the whole buffer at once, and every hit is mapped back to its programme.
class GuideSearchIndex
{
public:
    GuideSearchIndex() = default;
    explicit GuideSearchIndex(const GuideProgrammeList &programmes);

    // Rows (in the guide's order) whose search text contains `query` in any letter case; every row
    // for an empty query.
    QList<qsizetype> match(const QString &query) const;

    qsizetype size() const { return qsizetype(m_starts.size()); }

private:
    QString m_text;
    std::vector<qsizetype> m_starts; // where each row's text begins in `m_text`
};
