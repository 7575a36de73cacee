#pragma once

#include "catalog/CatalogItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqml.h>

// The items a player steps through, as the live preview lists them: title, logo and whether the
// row is the item playing now.
class ChannelListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the player screen.")
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentRowChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, LogoRole, SelectedRole };

    explicit ChannelListModel(QList<CatalogItem> items, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<CatalogItem> &items() const { return m_items; }
    // The row of the item with this id, or -1.
    int rowOf(const QString &id) const;
    int currentRow() const { return m_currentRow; }
    // Marks the row of the item with this id (none when it is not listed).
    void setCurrentId(const QString &id);

Q_SIGNALS:
    void currentRowChanged();

private:
    QList<CatalogItem> m_items;
    int m_currentRow = -1;
};
