#pragma once

#include "DemoCatalog.h"
#include "DemoGuide.h"
#include "HttpMessage.h"

#include <QDateTime>
#include <QJsonObject>
#include <optional>

namespace demo {

class MediaLibrary;

// The replay archive of the channels that keep one: their past programmes for
// get_simple_data_table, and the programme that was on at a given moment, served as a generated
// clip. The demo keeps no recordings: every programme with the same title is the same 60-second
// clip, which stands for the whole programme (a player sees a short seekable item, not the
// programme's real length).
class DemoArchive
{
public:
    DemoArchive(const DemoCatalog &catalog, const DemoGuide &guide, const MediaLibrary &media);

    // get_simple_data_table: the channel's programmes from the start of its archive to a few hours
    // ahead; no listings for a channel without an archive or an unknown stream.
    QJsonObject simpleDataTable(const QString &streamId, const QDateTime &now) const;

    // /timeshift/<user>/<password>/<minutes>/<YYYY-MM-DD:HH-MM>/<id>.<ts|m3u8>, once the
    // credentials are checked: `segments` are the last three parts of the address.
    Response timeshift(const QStringList &segments, const Request &request, const QDateTime &now) const;
    // A channel's live address with "?utc=<epoch seconds>": the programme that was on then.
    Response atUtc(const Channel &channel, const Request &request, const QDateTime &now) const;

    // "YYYY-MM-DD:HH-MM" read on the server zone's clock; nothing for text of another form, a
    // date or time that does not exist, or a clock time that the change to summer time skips.
    // In the hour that the change back to winter time repeats, the earlier instant counts.
    static std::optional<QDateTime> parseStart(const QString &text);

private:
    // The programme on at `start` when the channel's archive keeps it (from the start of the
    // archive until now).
    std::optional<Programme> recorded(
        const Channel &channel, const QDateTime &start, const QDateTime &now) const;
    Response replay(const Channel &channel, const QDateTime &start, bool playlist, const Request &request,
        const QDateTime &now) const;

    const DemoCatalog &m_catalog;
    const DemoGuide &m_guide;
    const MediaLibrary &m_media;
};

constexpr int archiveListingHoursAhead = 6;

} // namespace demo
