/*
 * Finds the number for a list row and the row for a number, both through numberAt so that they
 * agree.
 */
#include "catalog/ChannelNumbers.h"

namespace ChannelNumbers {

quint32 numberAt(const QList<CatalogItem> &items, qsizetype row)
{
    if (row < 0 || row >= items.size() || items.at(row).itemKind() != ItemKind::Live)
        return 0;
    return items.at(row).channelNumber().value_or(quint32(row + 1));
}

qsizetype rowOf(const QList<CatalogItem> &items, quint32 number)
{
    if (number == 0)
        return -1;
    // Numbers can collide: if row 0 is given 2 and row 1 has none, both are 2 and row 0 wins.
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (numberAt(items, row) == number)
            return row;
    }
    return -1;
}

} // namespace ChannelNumbers
