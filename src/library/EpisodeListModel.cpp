/*
 * Serves a fixed episode list to a view as flat rows with one role, the title, which QML reads
 * under the name given in roleNames.
 */
#include "library/EpisodeListModel.h"

EpisodeListModel::EpisodeListModel(QList<CatalogItem> episodes, QObject *parent)
    : QAbstractListModel(parent)
    , m_episodes(std::move(episodes))
{
}

int EpisodeListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : count();
}

QVariant EpisodeListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || role != TitleRole)
        return {};
    return m_episodes.at(index.row()).title();
}

QHash<int, QByteArray> EpisodeListModel::roleNames() const
{
    return { { TitleRole, "title" } };
}
