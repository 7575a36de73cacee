#pragma once

#include "DemoCatalog.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace demo {

struct Programme
{
    QString title;
    QString description;
    QDateTime start; // UTC
    QDateTime stop;
    int titleIndex = 0; // the title's place in the channel's list
};

// The demo's clock: the real one, or one that went on from a chosen instant, so that a test can
// look at fixed days (a change of summer time) while the server still runs in real time.
class DemoClock
{
public:
    void startAt(const QDateTime &instant)
    {
        m_offsetMs = instant.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch();
    }
    QDateTime now() const
    {
        return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + m_offsetMs, Qt::UTC);
    }

private:
    qint64 m_offsetMs = 0;
};

// The zone the demo provider lives in: it writes the dates of its listings and reads the start of
// a replay in this zone's clock time.
inline const QString serverTimeZoneName = QStringLiteral("Europe/Lisbon");
QTimeZone serverTimeZone();
QString serverClockText(const QDateTime &instant); // "YYYY-MM-DD HH:MM:SS" in the server's zone

// The demo's programme guide: every television channel runs programmes aligned to the half hour,
// whose titles cycle through the channel's list, so the guide is the same whoever asks. Channels
// with an archive mix hour-long programmes in, so that replays of both lengths can be tried.
class DemoGuide
{
public:
    explicit DemoGuide(const DemoCatalog &catalog);

    static QString guideId(const Channel &channel); // its "tvg-id", or the id the XMLTV export uses
    // Every programme that is on at some moment from `from` to `to` (both included).
    QList<Programme> programmes(const Channel &channel, const QDateTime &from, const QDateTime &to) const;

    // XMLTV for the hours around `now`: from two hours before (from the start of the archive for
    // channels that keep one) to a day after.
    QByteArray xmltv(const QDateTime &now, const QString &base) const;
    // get_short_epg: the programme on now and the next ones, `limit` at most.
    QJsonObject shortEpg(const Channel &channel, const QDateTime &now, int limit) const;
    // One element of "epg_listings", as get_short_epg and get_simple_data_table send it.
    static QJsonObject listing(
        const Channel &channel, const Programme &programme, const QDateTime &now, bool archived);

private:
    const DemoCatalog &m_catalog;
};

constexpr int programmeMinutes = 30;

} // namespace demo
