/*
 * Selects rows by number and leaves the index untouched. The query is first reduced to cheap
 * forms: a category number, a lower-case needle and a hash of history places. A single pass then
 * tests each row, and history matches are set aside with their place so they can be sorted once
 * the pass ends.
 */
#include "library/VisibleItems.h"

#include "catalog/AdultCategory.h"

#include <QHash>
#include <QStringMatcher>

#include <algorithm>

std::vector<quint32> visibleRows(const LibraryIndex &index, const VisibleQuery &query)
{
    std::vector<quint32> rows;
    const qsizetype count = index.size();
    const bool showProtected = query.adultUnlocked && isAdultCategory(query.category);
    const bool allCategories = query.category == u"Todos";
    const qsizetype category = allCategories ? -1 : index.categoryNumber(query.category);
    if (!allCategories && category < 0)
        return rows;
    const QString needle = query.search.toLower();
    const QStringMatcher matcher(needle, Qt::CaseSensitive);
    const bool searching = !needle.isEmpty();
    const bool favorites = query.filter == u"favorites";
    const bool history = query.filter == u"history";

    QHash<QString, qsizetype> historyPlace;
    if (history && query.history) {
        historyPlace.reserve(query.history->size());
        // Walks from oldest to newest so the last insert wins and a repeated id keeps its most
        // recent place: a, b, a gives a place 0 and b place 1.
        for (qsizetype place = query.history->size() - 1; place >= 0; --place)
            historyPlace.insert(query.history->at(place), place);
    }
    std::vector<std::pair<qsizetype, quint32>> viewed;

    rows.reserve(size_t(count));
    for (qsizetype row = 0; row < count; ++row) {
        if (!showProtected && index.isProtected(row))
            continue;
        if (!allCategories && index.category(row) != quint32(category))
            continue;
        if (searching && matcher.indexIn(index.foldedTitle(row)) < 0)
            continue;
        if (favorites) {
            if (!query.favorites || !query.favorites->contains(index.id(row)))
                continue;
        } else if (history) {
            const auto place = historyPlace.constFind(index.id(row));
            if (place != historyPlace.constEnd())
                viewed.emplace_back(*place, quint32(row));
            continue;
        }
        rows.push_back(quint32(row));
    }
    if (history) {
        // Rows sharing an id share a place; the stable sort keeps them in loaded order.
        std::stable_sort(viewed.begin(), viewed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &entry : viewed)
            rows.push_back(entry.second);
    }
    return rows;
}
