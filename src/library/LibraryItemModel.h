#pragma once

#include "app/OrderedStringSet.h"
#include "library/LibraryIndex.h"

#include <QAbstractListModel>

#include <vector>

// The grid's tiles: the visible rows of the loaded items, read from the load's index.
class LibraryItemModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // ReplayableRole: a live channel whose archive keeps past programmes to play again.
    enum Role { TitleRole = Qt::UserRole + 1, LogoRole, KindRole, FavoriteRole, ItemIdRole, ReplayableRole };

    explicit LibraryItemModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shows `rows` of `index`; with the same rows as before only the stars are redrawn (the grid
    // keeps its place).
    void show(const LibraryIndex *index, std::vector<quint32> rows, const OrderedStringSet *favorites);
    const std::vector<quint32> &rows() const { return m_rows; }

private:
    const LibraryIndex *m_index = nullptr;
    const OrderedStringSet *m_favorites = nullptr;
    std::vector<quint32> m_rows;
};
