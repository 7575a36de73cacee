/*
 * Serves a fixed list of items to a view; the current row is the only state that changes after
 * construction. setCurrentId() looks the id up and reports just the rows whose selection changed,
 * so the other rows need no refresh.
 */
#include "player/ChannelListModel.h"

ChannelListModel::ChannelListModel(QList<CatalogItem> items, QObject *parent)
    : QAbstractListModel(parent)
    , m_items(std::move(items))
{
}

int ChannelListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant ChannelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const CatalogItem &item = m_items.at(index.row());
    switch (role) {
    case TitleRole:
        return item.title();
    case LogoRole: {
        // Only web images are loaded; anything else shows the TV symbol.
        const QString logo = item.logo();
        return logo.startsWith(QLatin1String("http")) ? logo : QString();
    }
    case SelectedRole:
        return index.row() == m_currentRow;
    }
    return {};
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    return { { TitleRole, "title" }, { LogoRole, "logo" }, { SelectedRole, "selected" } };
}

int ChannelListModel::rowOf(const QString &id) const
{
    // With duplicate ids the first row wins.
    for (int row = 0; row < count(); ++row) {
        if (m_items.at(row).id() == id)
            return row;
    }
    return -1;
}

void ChannelListModel::setCurrentId(const QString &id)
{
    const int row = rowOf(id);
    if (row == m_currentRow)
        return;
    const int previous = m_currentRow;
    // Stored before the signals, because views read SelectedRole again while handling them.
    m_currentRow = row;
    // Going from row 2 to row 5 reports both; an unlisted id gives -1, so just row 2 is reported.
    for (const int changed : { previous, row }) {
        if (changed >= 0)
            Q_EMIT dataChanged(index(changed), index(changed), { SelectedRole });
    }
    Q_EMIT currentRowChanged();
}
