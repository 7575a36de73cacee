#pragma once

#include "DemoCatalog.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace demo {

struct Programme
{
    QString title;
    QString description;
    QDateTime start; // UTC
    QDateTime stop;
};

// The demo's programme guide: every television channel runs half-hour programmes, aligned to the
// clock, whose titles cycle through the channel's list, so the guide is the same whoever asks.
class DemoGuide
{
public:
    explicit DemoGuide(const DemoCatalog &catalog);

    static QString guideId(const Channel &channel); // its "tvg-id", or the id the XMLTV export uses
    QList<Programme> programmes(const Channel &channel, const QDateTime &from, const QDateTime &to) const;

    // XMLTV for the hours around `now`: from two hours before to a day after.
    QByteArray xmltv(const QDateTime &now, const QString &base) const;
    // get_short_epg: the programme on now and the next ones, `limit` at most.
    QJsonObject shortEpg(const Channel &channel, const QDateTime &now, int limit) const;

private:
    const DemoCatalog &m_catalog;
};

constexpr int programmeMinutes = 30;

} // namespace demo
