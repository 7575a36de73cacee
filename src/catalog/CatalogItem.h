#pragma once

#include "catalog/ArchiveInfo.h"
#include "catalog/CatalogBatch.h"
#include "catalog/PlaylistEntry.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// One entry of a loaded catalogue: a live channel, a film, a series, an episode or a radio
// station. Immutable: a loader that needs another value builds a new item from `fields()`.
// An item is a small handle to the batch of its load; strings are made when a field is read.
class CatalogItem
{
public:
    struct Fields
    {
        QString id {};
        QString title {};
        QString url {};
        QString category {};
        QString logo {};
        QString kind {};
        std::optional<PlaylistEntry> playlist {};
        qint64 categoryIndex = 0;
        bool adult = false;
        QString epgChannelId {};
        QMap<QString, QString> headers {};
        QString channelNumber {};
        ArchiveInfo archive {};
    };

    CatalogItem(); // an empty item (no id, no playlist)
    explicit CatalogItem(const Fields &fields);
    CatalogItem(CatalogBatchPointer batch, quint32 row)
        : m_batch(std::move(batch))
        , m_row(row)
    {
    }

    QString id() const;
    QString title() const;
    QString url() const;
    QString category() const;
    QString logo() const;
    QString kind() const;
    ItemKind itemKind() const; // Live for an explicit kind that is none of the four
    bool hasPlaylist() const;
    // The item's own view of its playlist: for Xtream items the load's entry with "_streamId",
    // "_generatedUrl" and the host that last answered a request made for this item.
    std::optional<PlaylistEntry> playlist() const;
    // playlist() in its two parts, for writers of many items: the entry it starts from (shared by
    // the items of a load; null without a playlist) and the members the item sets in it.
    struct PlaylistAdditions
    {
        bool xtream = false;         // "_streamId" and "_generatedUrl" are set
        QString streamId;            // "_streamId"
        bool generatedUrl = false;   // "_generatedUrl"
        std::optional<QString> host; // "host"
    };
    const PlaylistEntry *playlistEntry() const;
    PlaylistAdditions playlistAdditions() const;
    qint64 categoryIndex() const;
    bool adult() const;
    QString epgChannelId() const;
    // The number the source gives the channel (a whole number from 1, leading zeros allowed); none
    // when it gives none or something else.
    std::optional<quint32> channelNumber() const;
    QMap<QString, QString> headers() const;
    // The archive of past programmes the source offers for a live channel (none by default).
    ArchiveInfo archive() const;

    // Ordered, duplicate-free addresses to try, the item's own url first.
    QStringList alternativeUrls() const;

    Fields fields() const;

    // Writes the host that answered a request made for this item into the item's own copy of its
    // playlist (shared by every copy of this item value and by its episodes, never by other items).
    void recordHost(const QString &host) const;

    // Two items are the same item exactly when their ids are equal.
    friend bool operator==(const CatalogItem &a, const CatalogItem &b) { return a.id() == b.id(); }

    const CatalogBatch *batch() const { return m_batch.data(); }
    quint32 row() const { return m_row; }

private:
    const CatalogRow &rowData() const { return m_batch->rows[m_row]; }

    CatalogBatchPointer m_batch;
    quint32 m_row = 0;
};

// Items for the rows of a batch, optionally only those of one kind.
QList<CatalogItem> itemsOfBatch(const CatalogBatchPointer &batch, std::optional<ItemKind> keep = std::nullopt);

Q_DECLARE_METATYPE(CatalogItem)
