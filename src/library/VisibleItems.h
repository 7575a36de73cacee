#pragma once

#include "app/OrderedStringSet.h"
#include "library/LibraryIndex.h"

#include <QString>
#include <QStringList>

#include <vector>

// The home screen's choices that decide which loaded items show.
struct VisibleQuery
{
    QString category = QStringLiteral("Todos"); // "Todos": every category
    QString search;                              // compared in lower case, nothing trimmed
    QString filter = QStringLiteral("all");      // "all", "favorites" or "history"
    bool adultUnlocked = false;
    const OrderedStringSet *favorites = nullptr;
    const QStringList *history = nullptr;
};

// Rows of `index` that show, in the order they show: one pass in loaded order keeps an item that
// passes the protection gate (a protected item only inside an adult category while unlocked), the
// category and the search; then "favorites" keeps the favourites, and "history" keeps the viewed
// items ordered by their place in the history, most recent first.
std::vector<quint32> visibleRows(const LibraryIndex &index, const VisibleQuery &query);
