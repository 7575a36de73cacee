#pragma once

#include "catalog/CatalogItem.h"
#include "guide/GuideProgramme.h"

#include <QCoroTask>
#include <QStringList>

class CatalogService;

// The lines of one channel in a guide, in the guide's order: the programmes whose channel id is
// the item's guide channel id, or, when the item has none, whose channel name is its title
// (letter case aside). With `endedBefore`, the programmes that ended before it are left out (a
// guide read with past days gives the lines of the 24-hour guide).
QStringList channelGuideLines(
    const GuideProgrammeList &guide, const CatalogItem &item, const QDateTime &endedBefore = {});

// Which programmes of a guide are a catalogue channel's, by the rule above. Looking programmes up
// among many channels, a table keyed by `guideId` (or, without one, `nameKey`) holds the same rule:
// a programme is found by its channel id, or by `keyOfName` of its channel name.
class ChannelMatch
{
public:
    explicit ChannelMatch(const CatalogItem &item);
    bool matches(const GuideProgramme &programme) const;
    // The channel's guide channel id; empty when its name matches it instead.
    const QString &guideId() const { return m_channelId; }
    // Its title as channel names are compared.
    const QString &nameKey() const { return m_title; }
    static QString keyOfName(const QString &name) { return name.toLower(); }

private:
    QString m_channelId;
    QString m_title; // lower case
};

// What is on a live channel: the Xtream short guide for an Xtream account, else the channel's
// programmes of the playlist's XMLTV guide for the coming 24 hours. No lines for other kinds of
// items. Fails only when the download fails.
QCoro::Task<QStringList> nowNextLines(CatalogService &service, CatalogItem item);
