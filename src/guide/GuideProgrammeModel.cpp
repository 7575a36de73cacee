#include "guide/GuideProgrammeModel.h"

#include "guide/ClockText.h"

GuideProgrammeModel::GuideProgrammeModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void GuideProgrammeModel::show(const GuideProgrammeList &programmes, QList<qsizetype> rows)
{
    const int before = count();
    beginResetModel();
    m_programmes = programmes;
    m_rows = std::move(rows);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void GuideProgrammeModel::redraw()
{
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
    return m_programmes.at(m_rows.at(row));
}

bool GuideProgrammeModel::isOnAir(const GuideProgramme &programme) const
{
    // Both edges are strict: a programme is no longer on the air at the instant it stops.
    const qint64 nowMs = now().toMSecsSinceEpoch();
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
        QString text = clockText(programme.start()) + QStringLiteral(" – ") + clockText(programme.stop());
        if (isOnAir(programme))
            text += QStringLiteral(" · A decorrer");
        return text;
    }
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
    };
}
