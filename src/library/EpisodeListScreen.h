#pragma once

#include "catalog/CatalogItem.h"
#include "library/EpisodeListModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

#include <QCoroTask>

#include <functional>

class AppController;

// The episodes of a series: activating one plays it in the built-in player with the whole list
// to step through, or, in external mode, hands it to the host's player without waiting. Whoever
// opens the screen shows its view, gives it `openPlayer`, and closes the view on `closed`.
class EpisodeListScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened with a series' episodes.")
    Q_PROPERTY(QString seriesTitle READ seriesTitle CONSTANT)
    Q_PROPERTY(EpisodeListModel *episodes READ episodes CONSTANT)
    Q_PROPERTY(bool empty READ isEmpty CONSTANT)

public:
    // Opens the built-in player with an item and the list it steps through; ends when it closes.
    using OpenPlayer = std::function<QCoro::Task<void>(CatalogItem item, QList<CatalogItem> itemList)>;

    static constexpr auto emptyTitle = "Sem episódios";
    static constexpr auto emptyText = "O fornecedor ainda não disponibilizou episódios.";

    EpisodeListScreen(AppController &controller, QString seriesTitle, QList<CatalogItem> episodes,
                      OpenPlayer openPlayer, QObject *parent = nullptr);

    QString seriesTitle() const { return m_seriesTitle; }
    EpisodeListModel *episodes() { return &m_model; }
    bool isEmpty() const { return m_model.count() == 0; }

    // The viewer chose the episode in `row`.
    Q_INVOKABLE void activate(int row);
    // The viewer went back. `closed` is emitted once.
    Q_INVOKABLE void close();
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void closed();

private:
    QCoro::Task<void> handOver(CatalogItem episode);
    QCoro::Task<void> play(CatalogItem episode);

    AppController &m_controller;
    const QString m_seriesTitle;
    EpisodeListModel m_model;
    OpenPlayer m_openPlayer;
    bool m_closed = false;
};
