/*
 * Presents two lists as one run of rows: past programmes first, then the present lines, with the
 * number of past entries as the border. show() replaces both lists in one reset and writes the
 * text of each past row up front, so data() only looks rows up.
 */
#include "player/PreviewProgrammeModel.h"

#include "guide/GuideProgrammeModel.h"

#include <algorithm>

PreviewProgrammeModel::PreviewProgrammeModel(QObject *parent)
    : QAbstractListModel(parent)
{ }

void PreviewProgrammeModel::show(ArchivedProgrammeList past, QStringList lines, const QDateTime &now)
{
    beginResetModel();
    m_past = std::move(past);
    m_lines = std::move(lines);
    // These texts run parallel to m_past and are indexed by the same row, so both must change
    // within the same reset.
    m_pastTexts.clear();
    m_pastTexts.reserve(m_past.size());
    for (const ArchivedProgramme &entry : std::as_const(m_past))
        m_pastTexts.append(GuideProgrammeModel::pastLine(entry.programme, entry.replayable, now));
    endResetModel();
    Q_EMIT shown();
}

void PreviewProgrammeModel::clear()
{
    show({}, {}, {});
}

int PreviewProgrammeModel::replayableCount() const
{
    return int(std::count_if(
        m_past.cbegin(), m_past.cend(), [](const ArchivedProgramme &entry) { return entry.replayable; }));
}

std::optional<GuideProgramme> PreviewProgrammeModel::replayableAt(int row) const
{
    // The range is tested before at(), which needs a valid index. With 3 past entries, row 3 is
    // already a present line and gives nothing.
    if (row < 0 || row >= pastCount() || !m_past.at(row).replayable)
        return std::nullopt;
    return m_past.at(row).programme;
}

int PreviewProgrammeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PreviewProgrammeModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= count())
        return {};
    const bool past = row < pastCount();
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        // With 3 past entries, row 4 reads m_lines at 1.
        return past ? m_pastTexts.at(row) : m_lines.at(row - pastCount());
    case ReplayableRole:
        return past && m_past.at(row).replayable;
    case PastRole:
        return past;
    case OnNowRole:
        return row == pastCount();
    default:
        return {};
    }
}

QHash<int, QByteArray> PreviewProgrammeModel::roleNames() const
{
    return { { TextRole, "line" }, { ReplayableRole, "replayable" }, { PastRole, "past" },
        { OnNowRole, "onNow" } };
}
