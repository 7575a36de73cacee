#pragma once

#include "guide/ArchiveProgrammes.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QStringList>
#include <QtQml/qqml.h>
#include <optional>

// What the live preview lists under the picture: the current channel's past programmes of its
// archive days, oldest first, each marked when its archive can play it again, then the lines of
// what is on now and next.
class PreviewProgrammeModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the player screen.")
    Q_PROPERTY(int count READ count NOTIFY shown)
    Q_PROPERTY(int pastCount READ pastCount NOTIFY shown)
    Q_PROPERTY(int replayableCount READ replayableCount NOTIFY shown)

public:
    enum Role {
        TextRole = Qt::UserRole + 1, // "Ontem · 20:00 – 21:00 · Notícias · Rever", or a guide line
        ReplayableRole,
        PastRole,
        OnNowRole, // the first line of the present: what is on now
    };

    explicit PreviewProgrammeModel(QObject *parent = nullptr);

    // The past programmes as seen at `now`, then the present lines.
    void show(ArchivedProgrammeList past, QStringList lines, const QDateTime &now);
    void clear();

    int count() const { return int(m_past.size() + m_lines.size()); }
    int pastCount() const { return int(m_past.size()); }
    int replayableCount() const;
    // The past programme of a row the archive can play, if it is one.
    std::optional<GuideProgramme> replayableAt(int row) const;
    const ArchivedProgrammeList &past() const { return m_past; }
    const QStringList &lines() const { return m_lines; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void shown();

private:
    ArchivedProgrammeList m_past;
    QStringList m_pastTexts;
    QStringList m_lines;
};
