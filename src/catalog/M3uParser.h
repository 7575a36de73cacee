#pragma once

#include "catalog/CatalogItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Reads an extended M3U playlist into items of all four kinds, in the order of their address
// lines, with no playlist. Never fails: lines it cannot use are skipped.
QList<CatalogItem> parseM3u(const QString &text, const QUrl &base);

// The same over UTF-8 text (as `bodyAsUtf8` gives it), which the items then share. `entry` becomes
// every item's playlist; with `keep`, only items of that kind are returned.
QList<CatalogItem> parseM3uUtf8(const QByteArray &utf8, const QUrl &base,
                                const std::optional<PlaylistEntry> &entry = std::nullopt,
                                std::optional<ItemKind> keep = std::nullopt);

// The batch behind those items: one row per address line that became an item. A large text is
// read in stretches at once, one per processor (up to four).
CatalogBatchPointer parseM3uBatch(const QByteArray &utf8, const QUrl &base,
                                  const std::optional<PlaylistEntry> &entry = std::nullopt);

// The same read in (up to) `pieces` stretches, each on its own thread, and joined: the batch is the
// one a single reading gives.
CatalogBatchPointer parseM3uBatchInPieces(const QByteArray &utf8, const QUrl &base,
                                          const std::optional<PlaylistEntry> &entry, int pieces);
