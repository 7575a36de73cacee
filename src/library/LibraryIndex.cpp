/*
 * Turns one load of items into parallel arrays with one slot per row, all filled in a single pass
 * by the constructor. Categories are numbered as they first appear, and `categoryList` later sorts
 * those numbers for display.
 */
#include "library/LibraryIndex.h"

#include "library/ContentProtection.h"

#include <algorithm>
#include <numeric>

LibraryIndex::LibraryIndex(QList<CatalogItem> items)
    : m_items(std::move(items))
{
    const auto count = size_t(m_items.size());
    m_ids.reserve(qsizetype(count));
    m_titleStart.reserve(count + 1);
    m_protected.reserve(count);
    m_category.reserve(count);
    std::vector<bool> adultCategory;
    for (const CatalogItem &item : std::as_const(m_items)) {
        m_ids.append(item.id());
        // Titles "AB" and "CDE" give starts 0 and 2, and the push after the loop adds 5, so row 1
        // spans 2 to 5.
        m_titleStart.push_back(m_foldedTitles.size());
        // Lower-casing may change a title's length, so each one is folded on its own.
        m_foldedTitles.append(item.title().toLower());
        const QString category = item.category();
        auto number = m_categoryNumbers.constFind(category);
        if (number == m_categoryNumbers.constEnd()) {
            // The new number is the position about to be filled in the names, the order and
            // `adultCategory`, so these three must grow together.
            number = m_categoryNumbers.insert(category, m_categoryNames.size());
            m_categoryNames.append(category);
            m_categoryOrder.push_back(item.categoryIndex());
            adultCategory.push_back(isAdultCategory(category));
        }
        m_category.push_back(quint32(*number));
        m_protected.push_back(item.adult() || adultCategory[size_t(*number)]);
    }
    m_titleStart.push_back(m_foldedTitles.size());
}

QStringList LibraryIndex::categoryList() const
{
    std::vector<qsizetype> order(size_t(m_categoryNames.size()));
    std::iota(order.begin(), order.end(), 0);
    // Sorts numbers, not names: first indexes 5, 2, 5 give 1, 0, 2, where stability keeps 0 ahead
    // of 2.
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        return m_categoryOrder[size_t(a)] < m_categoryOrder[size_t(b)];
    });
    QStringList list { QStringLiteral("Todos") };
    list.reserve(m_categoryNames.size() + 1);
    for (const qsizetype number : order)
        list.append(m_categoryNames.at(number));
    return list;
}
