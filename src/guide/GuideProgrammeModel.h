#pragma once

#include "guide/GuideProgramme.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QtQml/qqml.h>

#include <functional>

// The programmes the guide screen shows, in the guide's order. The on-the-air mark is read from
// the clock whenever a row is drawn, so every redraw sees the current time.
class GuideProgrammeModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the guide screen.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        HeadingRole = Qt::UserRole + 1, // "channel · title"
        TimesRole,                       // "20:00 – 21:00", plus " · A decorrer" on the air
        OnAirRole,
        ChannelNameRole,
        TitleRole,
    };

    using Clock = std::function<QDateTime()>;

    explicit GuideProgrammeModel(QObject *parent = nullptr);

    // Shows the given rows of `programmes`.
    void show(const GuideProgrammeList &programmes, QList<qsizetype> rows);
    // Draws every row again (the on-the-air marks follow the clock).
    void redraw();
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const;

    GuideProgramme programmeAt(int row) const;
    bool isOnAir(const GuideProgramme &programme) const;
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    GuideProgrammeList m_programmes;
    QList<qsizetype> m_rows;
    Clock m_clock;
};
