#pragma once

#include "catalog/CatalogItem.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// Substring search over the titles of one loaded catalogue, for the search field: a title matches
// when its lower-case form contains the lower-case search text. The lower-case titles are built
// once per load into one buffer, so each keystroke is one pass over it.
class TitleSearch
{
public:
    TitleSearch() = default;
    explicit TitleSearch(const QList<CatalogItem> &items);

    // Positions (in the list given to the constructor) of the matching items, in order. An empty
    // text matches every item.
    QList<qsizetype> matches(const QString &text) const;
    qsizetype size() const { return qsizetype(m_starts.size()); }

private:
    QByteArray m_folded;            // lower-case titles, UTF-8, one after the other
    std::vector<quint32> m_starts;  // where each title starts; one more entry marks the end
};
