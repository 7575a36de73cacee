#pragma once

#include "guide/GuideProgramme.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QtQml/qqml.h>

#include <functional>

// The programmes the guide screen shows, in the guide's order. The on-the-air mark is read from
// the clock whenever a row is drawn, so every redraw sees the current time. Past programmes of a
// channel's archive carry their day, and a replay mark when the archive can play them.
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
        PastRole, // a programme of a channel's archive, already over
        ReplayableRole, // ... that its archive can play again
    };

    // What a past programme of a channel's archive is, by the programme's place in the guide.
    enum class Archived : quint8 { No, Past, Replayable };

    // Ends the times of a programme the archive can play again.
    static constexpr auto replayMark = " · Rever";

    using Clock = std::function<QDateTime()>;

    explicit GuideProgrammeModel(QObject *parent = nullptr);

    // The day of a past programme as the viewer says it: "Hoje", "Ontem", else "16/12".
    static QString dayText(const QDateTime &start, const QDateTime &now);
    // A past programme in one line: "Ontem · 20:00 – 21:00 · Notícias", with the replay mark.
    static QString pastLine(const GuideProgramme &programme, bool replayable, const QDateTime &now);

    // Shows the given rows of `programmes`; `archived` (empty, or one per programme) marks the
    // past ones of channels with an archive.
    void show(const GuideProgrammeList &programmes, QList<qsizetype> rows, QList<Archived> archived = {});
    // Draws every row again (the on-the-air marks follow the clock).
    void redraw();
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const;

    GuideProgramme programmeAt(int row) const;
    bool isReplayable(int row) const { return archivedAt(row) == Archived::Replayable; }
    bool isOnAir(const GuideProgramme &programme) const;
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    Archived archivedAt(int row) const;

    GuideProgrammeList m_programmes;
    QList<qsizetype> m_rows;
    QList<Archived> m_archived;
    Clock m_clock;
};
