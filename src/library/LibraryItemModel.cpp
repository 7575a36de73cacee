/*
 * Serves a flat list to a view from data it borrows. The model owns only row numbers; `data` turns
 * a view row into a row of the index and reads the item there. `show` swaps index, rows and
 * favourites, and the caller must keep the index and favourites alive while they are shown.
 */
#include "library/LibraryItemModel.h"

LibraryItemModel::LibraryItemModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int LibraryItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LibraryItemModel::data(const QModelIndex &index, int role) const
{
    if (!m_index || !index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    // With `m_rows` holding 4 and 9, view row 1 is row 9 of the index.
    const qsizetype row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return m_index->item(row).title();
    case LogoRole:
        return m_index->item(row).logo();
    case KindRole:
        return m_index->item(row).kind();
    case FavoriteRole:
        return m_favorites && m_favorites->contains(m_index->id(row));
    case ItemIdRole:
        return m_index->id(row);
    case ReplayableRole: {
        const CatalogItem item = m_index->item(row);
        return item.kind() == QLatin1String("live") && item.archive().isUsable();
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryItemModel::roleNames() const
{
    return {
        { TitleRole, "title" }, { LogoRole, "logo" }, { KindRole, "kind" },
        { FavoriteRole, "favorite" }, { ItemIdRole, "itemId" }, { ReplayableRole, "replayable" },
    };
}

void LibraryItemModel::show(const LibraryIndex *index, std::vector<quint32> rows, const OrderedStringSet *favorites)
{
    m_favorites = favorites;
    // The index is compared by address. The favourites are already replaced above, since both ways
    // out need the new set.
    if (index == m_index && rows == m_rows) {
        // An empty list has no last row to name in the signal.
        if (!m_rows.empty())
            Q_EMIT dataChanged(this->index(0), this->index(int(m_rows.size()) - 1), { FavoriteRole });
        return;
    }
    beginResetModel();
    m_index = index;
    m_rows = std::move(rows);
    endResetModel();
}
