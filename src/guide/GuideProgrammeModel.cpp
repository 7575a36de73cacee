/*
 * Presents a chosen part of a guide to a list view. show() stores the whole guide, the places of
 * the rows to display and the archive marks; programmeAt() and archivedAt() turn a model row into
 * a place in the guide, and data() builds its texts from them at each call. Nothing derived from
 * the time is stored, so redraw() has to announce that such texts may have changed.
 */
#include "guide/GuideProgrammeModel.h"

#include "guide/ClockText.h"

GuideProgrammeModel::GuideProgrammeModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QString GuideProgrammeModel::dayText(const QDateTime &start, const QDateTime &now)
{
    // Both instants become local dates before they are compared: a start at 23:30 UTC already
    // belongs to the next day for a viewer one hour ahead.
    const QDate day = start.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (day == today)
        return QStringLiteral("Hoje");
    if (day == today.addDays(-1))
        return QStringLiteral("Ontem");
    return day.toString(QStringLiteral("dd/MM"));
}

QString GuideProgrammeModel::pastLine(const GuideProgramme &programme, bool replayable, const QDateTime &now)
{
    QString line = dayText(programme.start(), now) + QStringLiteral(" · ") + clockText(programme.start())
        + QStringLiteral(" – ") + clockText(programme.stop()) + QStringLiteral(" · ") + programme.title();
    if (replayable)
        line += QString::fromUtf8(replayMark);
    return line;
}

void GuideProgrammeModel::show(
    const GuideProgrammeList &programmes, QList<qsizetype> rows, QList<Archived> archived)
{
    const int before = count();
    beginResetModel();
    m_programmes = programmes;
    m_rows = std::move(rows);
    // Marks are looked up by place in the guide, so a list of any other length is dropped whole
    // and each row then reads as Archived::No.
    m_archived = archived.size() == programmes.size() ? std::move(archived) : QList<Archived>();
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void GuideProgrammeModel::redraw()
{
    // Names just the roles redrawn for the clock. The check for rows keeps index(count() - 1) from
    // asking for row -1.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), { TimesRole, OnAirRole });
}

QDateTime GuideProgrammeModel::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

GuideProgramme GuideProgrammeModel::programmeAt(int row) const
{
    if (row < 0 || row >= count())
        return {};
    // With m_rows = { 4, 7 }, model row 1 is programme 7 of the guide; archivedAt() takes its mark
    // from the same place.
    return m_programmes.at(m_rows.at(row));
}

GuideProgrammeModel::Archived GuideProgrammeModel::archivedAt(int row) const
{
    if (row < 0 || row >= count() || m_archived.isEmpty())
        return Archived::No;
    return m_archived.at(m_rows.at(row));
}

bool GuideProgrammeModel::isOnAir(const GuideProgramme &programme) const
{
    // Both edges are strict: a programme is no longer on the air at the instant it stops.
    const qint64 nowMs = now().toMSecsSinceEpoch();
    // Compared in milliseconds so that parts of a second count: a start of 100 s is not yet on the
    // air at 100000 ms, but is at 100001 ms.
    return programme.startSeconds() * 1000 < nowMs && programme.stopSeconds() * 1000 > nowMs;
}

int GuideProgrammeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant GuideProgrammeModel::data(const QModelIndex &index, int role) const
{
    const GuideProgramme programme = programmeAt(index.row());
    if (programme.isNull())
        return {};
    switch (role) {
    case HeadingRole:
        return QString(programme.channelName() + QStringLiteral(" · ") + programme.title());
    case TimesRole: {
        const Archived archived = archivedAt(index.row());
        QString text = clockText(programme.start()) + QStringLiteral(" – ") + clockText(programme.stop());
        if (archived != Archived::No)
            text = dayText(programme.start(), now()) + QStringLiteral(" · ") + text;
        // The replay mark wins over the on-the-air mark, so a row never carries both.
        if (archived == Archived::Replayable)
            text += QString::fromUtf8(replayMark);
        else if (isOnAir(programme))
            text += QStringLiteral(" · A decorrer");
        return text;
    }
    case PastRole:
        return archivedAt(index.row()) != Archived::No;
    case ReplayableRole:
        return archivedAt(index.row()) == Archived::Replayable;
    case OnAirRole:
        return isOnAir(programme);
    case ChannelNameRole:
        return programme.channelName();
    case TitleRole:
        return programme.title();
    default:
        return {};
    }
}

QHash<int, QByteArray> GuideProgrammeModel::roleNames() const
{
    return {
        { HeadingRole, "heading" },
        { TimesRole, "times" },
        { OnAirRole, "onAir" },
        { ChannelNameRole, "channelName" },
        { TitleRole, "title" },
        { PastRole, "past" },
        { ReplayableRole, "replayable" },
    };
}
