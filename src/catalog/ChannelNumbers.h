#pragma once

#include "catalog/CatalogItem.h"

#include <QList>

// Channel numbers as the viewer types them on a remote. A live channel's number is the one its
// source gives it (M3U tvg-chno, Xtream num), or else its place in the list it is shown in,
// counted from 1. Items that are not live channels have no number.
namespace ChannelNumbers {

// The number of the item at `row`; 0 when it is no live channel.
quint32 numberAt(const QList<CatalogItem> &items, qsizetype row);

// The row of the first live channel whose number is `number`, or -1.
qsizetype rowOf(const QList<CatalogItem> &items, quint32 number);

} // namespace ChannelNumbers
