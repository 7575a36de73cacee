#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

class GuideBatch;

// One programme of a guide, immutable. The programmes of one guide share one batch that holds
// their texts in compact form; a QString is made only when a field is read.
class GuideProgramme
{
public:
    GuideProgramme() = default;
    GuideProgramme(std::shared_ptr<const GuideBatch> batch, qsizetype row);

    // A programme on its own, for callers that build guides by hand.
    static GuideProgramme make(const QString &channelName, const QString &title, const QString &description,
                               const QString &channelId, const QDateTime &start, const QDateTime &stop);

    bool isNull() const { return !m_batch; }

    QString channelName() const;
    QString title() const;
    QString description() const;
    QString channelId() const;
    QDateTime start() const; // UTC
    QDateTime stop() const;  // UTC

    qint64 startSeconds() const; // since 1970-01-01 00:00 UTC
    qint64 stopSeconds() const;

private:
    std::shared_ptr<const GuideBatch> m_batch;
    qsizetype m_row = 0;
};

using GuideProgrammeList = QList<GuideProgramme>;
