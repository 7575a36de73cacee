#pragma once

#include "catalog/CatalogItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// What the home screen's filters read from one load, worked out once when the load arrives: each
// item's id, its title in lower case, its category as a number and whether it is protected. The
// visible items are then one pass over plain arrays, fast enough for every keystroke.
class LibraryIndex
{
public:
    LibraryIndex() = default;
    explicit LibraryIndex(QList<CatalogItem> items);

    const QList<CatalogItem> &items() const { return m_items; }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const CatalogItem &item(qsizetype row) const { return m_items.at(row); }
    const QString &id(qsizetype row) const { return m_ids.at(row); }
    QStringView foldedTitle(qsizetype row) const
    {
        return QStringView(m_foldedTitles).mid(m_titleStart[row], m_titleStart[row + 1] - m_titleStart[row]);
    }
    bool isProtected(qsizetype row) const { return m_protected[size_t(row)]; }
    // Number of the item's category; categoryNumber gives it for a name (-1 when no item has it).
    quint32 category(qsizetype row) const { return m_category[size_t(row)]; }
    qsizetype categoryNumber(const QString &name) const { return m_categoryNumbers.value(name, -1); }

    // "Todos", then every category in the order of the first index seen with it (equal indexes
    // keep the order of first appearance).
    QStringList categoryList() const;

private:
    QList<CatalogItem> m_items;
    QStringList m_ids;
    QString m_foldedTitles;
    std::vector<qsizetype> m_titleStart; // one more than the items: the end of the last title
    std::vector<bool> m_protected;
    std::vector<quint32> m_category;
    QStringList m_categoryNames;          // in order of first appearance
    std::vector<qint64> m_categoryOrder;  // categoryIndex of the first item of each category
    QHash<QString, qsizetype> m_categoryNumbers;
};
