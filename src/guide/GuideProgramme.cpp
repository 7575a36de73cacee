/*
 * Reads the fields of one programme out of a batch held by shared pointer, so copying a programme
 * copies a pointer and a row number, not its texts. Titles and descriptions lie as UTF-8 in one
 * byte array and are decoded at each call. A programme without a batch answers with empty strings
 * and zero times.
 */
#include "guide/GuideProgramme.h"

#include "guide/GuideBatch.h"

// The row must exist in the batch: it is not checked here, and the readers index with it directly.
GuideProgramme::GuideProgramme(std::shared_ptr<const GuideBatch> batch, qsizetype row)
    : m_batch(std::move(batch))
    , m_row(row)
{
}

GuideProgramme GuideProgramme::make(const QString &channelName, const QString &title,
                                    const QString &description, const QString &channelId,
                                    const QDateTime &start, const QDateTime &stop)
{
    auto batch = std::make_shared<GuideBatch>();
    const QByteArray titleUtf8 = title.toUtf8();
    const QByteArray descriptionUtf8 = description.toUtf8();
    // Offsets and lengths count UTF-8 bytes, not characters: the title "Olá" takes 4 bytes, so its
    // description starts at offset 4.
    batch->text = titleUtf8 + descriptionUtf8;
    batch->channels.append({ channelId, channelName });
    batch->rows.push_back({ start.toSecsSinceEpoch(), stop.toSecsSinceEpoch(), 0, titleUtf8.size(),
                            qint32(titleUtf8.size()), qint32(descriptionUtf8.size()), 0 });
    return GuideProgramme(std::move(batch), 0);
}

QString GuideProgramme::channelName() const
{
    return m_batch ? m_batch->channels.at(m_batch->rows[m_row].channel).name : QString();
}

QString GuideProgramme::channelId() const
{
    return m_batch ? m_batch->channels.at(m_batch->rows[m_row].channel).id : QString();
}

QString GuideProgramme::title() const
{
    if (!m_batch)
        return {};
    const GuideBatch::Row &row = m_batch->rows[m_row];
    return QString::fromUtf8(m_batch->text.constData() + row.titleOffset, row.titleLength);
}

QString GuideProgramme::description() const
{
    if (!m_batch)
        return {};
    const GuideBatch::Row &row = m_batch->rows[m_row];
    return QString::fromUtf8(m_batch->text.constData() + row.descriptionOffset, row.descriptionLength);
}

qint64 GuideProgramme::startSeconds() const
{
    return m_batch ? m_batch->rows[m_row].start : 0;
}

qint64 GuideProgramme::stopSeconds() const
{
    return m_batch ? m_batch->rows[m_row].stop : 0;
}

QDateTime GuideProgramme::start() const
{
    // A null programme gives 1970-01-01 00:00 UTC, which is a valid date; isNull() tells the two
    // apart.
    return QDateTime::fromSecsSinceEpoch(startSeconds(), Qt::UTC);
}

QDateTime GuideProgramme::stop() const
{
    return QDateTime::fromSecsSinceEpoch(stopSeconds(), Qt::UTC);
}
