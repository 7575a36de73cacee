/*
 * Declares a read-only list model that takes its episodes once, at construction, and offers them
 * both to QML by role and to C++ as the whole list.
 */
#pragma once

#include "catalog/CatalogItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqml.h>

// The episodes of one series, in the provider's order, for the episode list.
class EpisodeListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the episode list.")
    Q_PROPERTY(int count READ count CONSTANT)

public:
    enum Role { TitleRole = Qt::UserRole + 1 };

    explicit EpisodeListModel(QList<CatalogItem> episodes, QObject *parent = nullptr);

    const QList<CatalogItem> &episodes() const { return m_episodes; }
    int count() const { return int(m_episodes.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // Being const, the list cannot change after construction, which is why count can be CONSTANT
    // and no row signals are needed.
    const QList<CatalogItem> m_episodes;
};
