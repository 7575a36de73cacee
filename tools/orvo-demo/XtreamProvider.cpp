/*
 * Answers the account and catalogue API, the XMLTV export and the stream addresses of the demo
 * server. A caller asks handles first and then handle, which relies on there being a first path
 * segment. From there playerApi takes its credentials from the query and answers in JSON, while
 * stream takes them from the path and answers with media. The two halves meet in the catalogue:
 * the ids and extensions listed by playerApi are the ones a client puts into a stream address, and
 * stream looks them up again. What depends on the time takes it from the demo clock.
 */
#include "XtreamProvider.h"

#include "DemoArchive.h"
#include "Gzip.h"
#include "MediaLibrary.h"

#include <QFileInfo>
#include <QUrl>

namespace demo {
namespace {

// When the demo items were "added" to the account.
const QString addedAt = QStringLiteral("1704067200");

// Gives HH:MM:SS, so 3725 becomes "01:02:05". Two digits are a minimum, and hours go on past 24
// instead of turning into days.
QString duration(int seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The same id that category_id carries as text, here as a list with one number: "12" becomes [12].
// An id that is not a number would become [0], so catalogue ids have to be numeric.
QJsonArray categoryIds(const QString &id)
{
    return { id.toInt() };
}

} // namespace

// base is joined directly to paths that begin with a slash, so it must not end with one.
// accountInfo also parses it as a URL for the host and port.
XtreamProvider::XtreamProvider(const DemoCatalog &catalog, const DemoGuide &guide, const MediaLibrary &media,
    const DemoArchive &archive, const DemoClock &clock, Account account, QString base)
    : m_catalog(catalog)
    , m_guide(guide)
    , m_media(media)
    , m_archive(archive)
    , m_clock(clock)
    , m_account(std::move(account))
    , m_base(std::move(base))
{
}

// Channels, films and series all take their pictures from this one folder, so equal slugs would
// share a picture. The address is only put together here; whether the file exists is not checked.
QString XtreamProvider::logo(const QString &slug) const
{
    return m_base + QStringLiteral("/media/logos/") + slug + QStringLiteral(".png");
}

// Looks at the first path segment only. Method, credentials and the rest of the path are left to
// handle, so a true here can still end in an error response.
bool XtreamProvider::handles(const Request &request) const
{
    if (request.segments.isEmpty())
        return false;
    const QString &first = request.segments.first();
    return first == QLatin1String("player_api.php") || first == QLatin1String("xmltv.php")
        || first == QLatin1String("live") || first == QLatin1String("movie")
        || first == QLatin1String("series") || first == QLatin1String("timeshift");
}

// Exact, case-sensitive comparison, used both for credentials from the query and for those in a
// stream path.
bool XtreamProvider::signedIn(const QString &username, const QString &password) const
{
    return username == m_account.username && password == m_account.password;
}

Response XtreamProvider::handle(const Request &request) const
{
    // Tested before the credentials, so any other method gets 405 whoever sends it. HEAD takes the
    // same path as GET.
    if (request.method != "GET" && request.method != "HEAD")
        return Response::error(405, QStringLiteral("Only GET is answered here."));
    // Valid only after handles has returned true, because an empty path has no first segment.
    const QString &first = request.segments.first();
    if (first == QLatin1String("player_api.php"))
        return playerApi(request);
    if (first == QLatin1String("xmltv.php")) {
        if (!signedIn(request.queryValue(QStringLiteral("username")), request.queryValue(QStringLiteral("password"))))
            return Response::error(401, QStringLiteral("Invalid credentials."));
        // Built anew on each request for the current demo time. The plain document is kept in a
        // variable because the note reports its size before compression.
        const QByteArray document = m_guide.xmltv(m_clock.now(), m_base);
        // The body is gzip whatever the request says it accepts.
        Response response = Response::text(200, "application/xml", gzipCompress(document));
        response.note = QStringLiteral("XMLTV export, gzip (%1 bytes of XML)").arg(document.size());
        return response;
    }
    // The names left over from handles are the stream kinds: live, movie, series and timeshift.
    return stream(request);
}

// Credentials are checked before the action is read, so a refused client does not learn whether an
// action exists. Each action then maps to one builder below, and items that are not found are
// mostly told by empty JSON with status 200, not by an error status.
Response XtreamProvider::playerApi(const Request &request) const
{
    if (!signedIn(request.queryValue(QStringLiteral("username")), request.queryValue(QStringLiteral("password")))) {
        // Has the same user_info and auth shape as accountInfo, with 0 in place of 1, so a client
        // that reads only the body can still see the refusal.
        Response refused = Response::json(401, QJsonObject { { QStringLiteral("user_info"), QJsonObject { { QStringLiteral("auth"), 0 } } } });
        refused.note = QStringLiteral("refused: wrong user name or password");
        return refused;
    }
    // Presence is asked apart from the value: a request without an action is answered with the
    // account, while an unknown action ends in 400.
    const bool hasAction = request.hasQueryItem(QStringLiteral("action"));
    const QString action = request.queryValue(QStringLiteral("action"));
    // An empty category means no filter in the three list builders.
    const QString category = request.queryValue(QStringLiteral("category_id"));
    Response response;
    if (!hasAction)
        response = Response::json(200, accountInfo());
    else if (action == QLatin1String("get_live_categories"))
        response = Response::json(200, categories(m_catalog.liveCategories));
    else if (action == QLatin1String("get_vod_categories"))
        response = Response::json(200, categories(m_catalog.vodCategories));
    else if (action == QLatin1String("get_series_categories"))
        response = Response::json(200, categories(m_catalog.seriesCategories));
    else if (action == QLatin1String("get_live_streams"))
        response = Response::json(200, liveStreams(category));
    else if (action == QLatin1String("get_vod_streams"))
        response = Response::json(200, vodStreams(category));
    else if (action == QLatin1String("get_series"))
        response = Response::json(200, seriesList(category));
    else if (action == QLatin1String("get_series_info"))
        response = Response::json(200, seriesInfo(request.queryValue(QStringLiteral("series_id"))));
    else if (action == QLatin1String("get_vod_info"))
        response = Response::json(200, vodInfo(request.queryValue(QStringLiteral("vod_id"))));
    else if (action == QLatin1String("get_short_epg")) {
        bool known = false;
        const Channel *channel = m_catalog.channel(request.queryValue(QStringLiteral("stream_id")).toInt(&known));
        bool limited = false;
        int limit = request.queryValue(QStringLiteral("limit")).toInt(&limited);
        // A missing or unreadable limit gives 4 entries; a given one is held within 1 to 50, so 0
        // becomes 1 and 500 becomes 50.
        limit = limited ? qBound(1, limit, 50) : 4;
        // An unknown channel gets an empty listing with status 200.
        response = Response::json(200,
            channel ? m_guide.shortEpg(*channel, m_clock.now(), limit)
                    : QJsonObject { { QStringLiteral("epg_listings"), QJsonArray() } });
    } else if (action == QLatin1String("get_simple_data_table")) {
        // The id goes on as text; looking it up is left to the archive.
        response = Response::json(
            200, m_archive.simpleDataTable(request.queryValue(QStringLiteral("stream_id")), m_clock.now()));
    } else {
        response = Response::error(400, QStringLiteral("Unknown action."));
    }
    // Set after the whole chain so that the 400 answer carries the action's name too.
    response.note = hasAction ? QStringLiteral("action ") + action : QStringLiteral("account information");
    return response;
}

// Checks run from the outside in: number of segments, credentials, numeric id, then the item and
// its extension. A wrong shape is therefore 404 even with wrong credentials.
Response XtreamProvider::stream(const Request &request) const
{
    // /<kind>/<username>/<password>/<id>.<extension>, or
    // /timeshift/<username>/<password>/<minutes>/<YYYY-MM-DD:HH-MM>/<id>.<extension>
    const QString &kind = request.segments[0];
    const bool timeshift = kind == QLatin1String("timeshift");
    // The kind itself counts: /live/u/p/12.ts has four segments, and a timeshift address has two
    // more for minutes and start. This check is what makes the fixed indexes below valid.
    if (request.segments.size() != (timeshift ? 6 : 4))
        return Response::error(404, QStringLiteral("No such stream."));
    if (timeshift) {
        // Timeshift refuses with 403 where the other kinds use 401, so the two checks cannot
        // simply be merged.
        if (!signedIn(request.segments[1], request.segments[2])) {
            Response refused = Response::error(403, QStringLiteral("Invalid credentials."));
            refused.note = QStringLiteral("refused: wrong user name or password");
            return refused;
        }
        // Drops kind, user name and password; the archive receives minutes, start and file name,
        // in that order.
        return m_archive.timeshift(request.segments.mid(3), request, m_clock.now());
    }
    if (!signedIn(request.segments[1], request.segments[2])) {
        Response refused = Response::error(401, QStringLiteral("Invalid credentials."));
        refused.note = QStringLiteral("refused: wrong user name or password");
        return refused;
    }
    // QFileInfo only splits the text here and does not touch the disk. "12.ts" gives "12" and
    // "ts", while "12.5.ts" gives the base "12.5", which is no whole number and ends in 404.
    const QFileInfo name(request.segments[3]);
    bool numeric = false;
    const int id = name.completeBaseName().toInt(&numeric);
    const QString extension = name.suffix();
    if (!numeric)
        return Response::error(404, QStringLiteral("No such stream."));

    if (kind == QLatin1String("live")) {
        const Channel *channel = m_catalog.channel(id);
        if (!channel)
            return Response::error(404, QStringLiteral("No such channel."));
        if (extension == QLatin1String("ts")) {
            const QString path = channel->radio ? QStringLiteral("radio/") + channel->slug + QStringLiteral(".ts")
                                                : QStringLiteral("live/") + channel->slug + QStringLiteral(".ts");
            // The body stays empty because the bytes come from the loop attached next.
            Response response = Response::text(200, "video/mp2t", {});
            // The seconds must match the length of the generated file, since looping derives the
            // sending pace from size divided by seconds.
            response.looping = m_media.looping(path, channel->radio ? radioLoopSeconds : liveLoopSeconds);
            response.note = channel->name + QStringLiteral(" (MPEG-TS, live)");
            // looping returns null when the file is missing or empty; the response prepared above
            // is then dropped for a 404.
            return response.looping ? response : Response::error(404, QStringLiteral("No such channel."));
        }
        // Radio stations are left out, so a station asked for as m3u8 falls through to the 404
        // below.
        if (extension == QLatin1String("m3u8") && !channel->radio) {
            // contentType looks only at the suffix, so any name ending in .m3u8 serves. The
            // variant addresses inside the master begin with /media, which handles does not
            // accept, so the player's next requests do not come back to this class.
            Response response = Response::text(200, MediaLibrary::contentType(QStringLiteral("x.m3u8")), m_media.hlsMaster(channel->slug));
            response.note = channel->name + QStringLiteral(" (HLS)");
            return response;
        }
        return Response::error(404, QStringLiteral("This channel has no such form."));
    }
    // Stays empty when the id is unknown or the extension does not fit, which lets films and
    // episodes share one 404 below.
    QString path;
    QString title;
    if (kind == QLatin1String("movie")) {
        const Film *film = m_catalog.film(id);
        // The extension has to equal the catalogue's, so a film listed as mkv is not found under
        // .mp4.
        if (film && film->extension == extension)
            path = QStringLiteral("vod/") + film->slug + QLatin1Char('.') + extension, title = film->name;
    } else {
        // Filled in by the episode lookup. It is read for the title only once an episode was
        // found, so the lookup has to set it in that case.
        const Series *series = nullptr;
        const Episode *episode = m_catalog.episode(id, &series);
        if (episode && extension == QLatin1String("mp4")) {
            path = QStringLiteral("series/") + episode->slug + QStringLiteral(".mp4");
            // Season 1, episode 2 reads as the series name followed by "T1E2".
            title = QStringLiteral("%1 T%2E%3").arg(series->name).arg(episode->season).arg(episode->number);
        }
    }
    // A catalogue item whose file cannot be read ends in the same 404 as an unknown one.
    const auto content = path.isEmpty() ? std::nullopt : m_media.file(path);
    if (!content)
        return Response::error(404, QStringLiteral("No such item."));
    Response response = Response::file(request, *content, MediaLibrary::contentType(path));
    response.note = title;
    return response;
}

// The JSON types are mixed on purpose of the format: auth and timestamp_now are numbers, while
// exp_date, port and max_connections are text. Changing one changes what clients have to parse.
QJsonObject XtreamProvider::accountInfo() const
{
    // Read once, so that timestamp_now and time_now describe the same moment.
    const QDateTime now = m_clock.now();
    // QUrl gives -1 for a port that is not written out, so the base address has to name its port.
    const QUrl base(m_base);
    return {
        { QStringLiteral("user_info"),
            QJsonObject {
                { QStringLiteral("username"), m_account.username },
                { QStringLiteral("password"), m_account.password },
                { QStringLiteral("message"), QStringLiteral("Conta de demonstração do Orvo") },
                { QStringLiteral("auth"), 1 },
                { QStringLiteral("status"), QStringLiteral("Active") },
                { QStringLiteral("exp_date"), QString::number(m_account.expires.toSecsSinceEpoch()) },
                { QStringLiteral("is_trial"), QStringLiteral("1") },
                { QStringLiteral("active_cons"), QStringLiteral("0") },
                { QStringLiteral("created_at"), addedAt },
                { QStringLiteral("max_connections"), QStringLiteral("2") },
                { QStringLiteral("allowed_output_formats"),
                    QJsonArray { QStringLiteral("m3u8"), QStringLiteral("ts") } },
            } },
        { QStringLiteral("server_info"),
            QJsonObject {
                { QStringLiteral("url"), base.host() },
                { QStringLiteral("port"), QString::number(base.port()) },
                { QStringLiteral("https_port"), QString() },
                { QStringLiteral("server_protocol"), QStringLiteral("http") },
                { QStringLiteral("rtmp_port"), QString() },
                { QStringLiteral("timezone"), serverTimeZoneName },
                { QStringLiteral("timestamp_now"), now.toSecsSinceEpoch() },
                { QStringLiteral("time_now"), serverClockText(now) },
            } },
    };
}

// One shape for live, film and series categories. The list is flat, with parent 0 throughout, and
// the id comes back from the client as the category_id filter.
QJsonArray XtreamProvider::categories(const QList<Category> &list) const
{
    QJsonArray array;
    for (const Category &category : list) {
        array.append(QJsonObject { { QStringLiteral("category_id"), category.id },
            { QStringLiteral("category_name"), category.name }, { QStringLiteral("parent_id"), 0 } });
    }
    return array;
}

// The filter compares category ids as text, and a category that matches nothing gives an empty
// array.
QJsonArray XtreamProvider::liveStreams(const QString &category) const
{
    QJsonArray array;
    // Counts the entries that pass the filter, not catalogue positions: the fifth channel overall
    // has num 1 if it is the first of the requested category. stream_id is the stable key.
    int number = 0;
    for (const Channel &channel : m_catalog.channels) {
        if (!category.isEmpty() && channel.categoryId != category)
            continue;
        // Channels marked for it also get an address that leads straight to the AAC file, without
        // credentials in the path; the others get an empty text.
        const QString direct = channel.directSource
            ? m_base + QStringLiteral("/media/radio/") + channel.slug + QStringLiteral(".aac")
            : QString();
        // A channel without a guide id sends null, not an empty text. tv_archive and
        // tv_archive_duration both come from archiveDays, so the flag and the number of days
        // cannot disagree.
        array.append(QJsonObject {
            { QStringLiteral("num"), ++number },
            { QStringLiteral("name"), channel.name },
            { QStringLiteral("stream_type"), channel.streamType },
            { QStringLiteral("stream_id"), channel.id },
            { QStringLiteral("stream_icon"), logo(channel.slug) },
            { QStringLiteral("epg_channel_id"),
                channel.epgId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(channel.epgId) },
            { QStringLiteral("added"), addedAt },
            { QStringLiteral("category_id"), channel.categoryId },
            { QStringLiteral("category_ids"), categoryIds(channel.categoryId) },
            { QStringLiteral("custom_sid"), QString() },
            { QStringLiteral("tv_archive"), channel.archiveDays > 0 ? 1 : 0 },
            { QStringLiteral("direct_source"), direct },
            { QStringLiteral("tv_archive_duration"), channel.archiveDays },
        });
    }
    return array;
}

// container_extension is what the client appends to the id, and stream accepts a film only under
// exactly that extension.
QJsonArray XtreamProvider::vodStreams(const QString &category) const
{
    QJsonArray array;
    int number = 0;
    for (const Film &film : m_catalog.films) {
        if (!category.isEmpty() && film.categoryId != category)
            continue;
        // The rating is stored as text on a scale of ten and halved for rating_5based, so "7.8"
        // gives 3.9; text that is not a number gives 0.
        array.append(QJsonObject {
            { QStringLiteral("num"), ++number },
            { QStringLiteral("name"), film.name },
            { QStringLiteral("stream_type"), QStringLiteral("movie") },
            { QStringLiteral("stream_id"), film.id },
            { QStringLiteral("stream_icon"), logo(film.slug) },
            { QStringLiteral("rating"), film.rating },
            { QStringLiteral("rating_5based"), film.rating.toDouble() / 2 },
            { QStringLiteral("added"), addedAt },
            { QStringLiteral("category_id"), film.categoryId },
            { QStringLiteral("category_ids"), categoryIds(film.categoryId) },
            { QStringLiteral("container_extension"), film.extension },
            { QStringLiteral("custom_sid"), QString() },
            { QStringLiteral("direct_source"), QString() },
        });
    }
    return array;
}

// Episodes are not part of this list; a client takes series_id from it and asks seriesInfo. Genre,
// release date and rating are the same for every series.
QJsonArray XtreamProvider::seriesList(const QString &category) const
{
    QJsonArray array;
    int number = 0;
    for (const Series &series : m_catalog.series) {
        if (!category.isEmpty() && series.categoryId != category)
            continue;
        array.append(QJsonObject {
            { QStringLiteral("num"), ++number },
            { QStringLiteral("name"), series.name },
            { QStringLiteral("series_id"), series.id },
            { QStringLiteral("cover"), logo(series.slug) },
            { QStringLiteral("plot"), series.plot },
            { QStringLiteral("genre"), QStringLiteral("Drama") },
            { QStringLiteral("releaseDate"), QStringLiteral("2024-01-01") },
            { QStringLiteral("last_modified"), addedAt },
            { QStringLiteral("rating"), QStringLiteral("7.8") },
            { QStringLiteral("category_id"), series.categoryId },
            { QStringLiteral("category_ids"), categoryIds(series.categoryId) },
        });
    }
    return array;
}

QJsonObject XtreamProvider::seriesInfo(const QString &seriesId) const
{
    bool numeric = false;
    // toInt gives 0 for unreadable text, so numeric is tested as well, or such text would stand
    // for a series with id 0.
    const Series *series = m_catalog.findSeries(seriesId.toInt(&numeric));
    if (!numeric || !series) {
        // What such servers answer for a series they do not know: no seasons, no episodes.
        return { { QStringLiteral("seasons"), QJsonArray() }, { QStringLiteral("info"), QJsonObject() },
            { QStringLiteral("episodes"), QJsonArray() } };
    }
    // Episodes are grouped in an object keyed by the season number as text, while seasons lists
    // each season once, in the order the catalogue first mentions it.
    QJsonObject episodes;
    QJsonArray seasons;
    for (const Episode &episode : series->episodes) {
        const QString season = QString::number(episode.season);
        // A season not seen yet yields an empty array. The list is a copy, so it has to be put
        // back with insert after the episode is appended.
        QJsonArray list = episodes.value(season).toArray();
        // The id and the fixed mp4 extension form the /series address, where stream accepts no
        // other extension for episodes.
        list.append(QJsonObject {
            { QStringLiteral("id"), QString::number(episode.id) },
            { QStringLiteral("episode_num"), episode.number },
            { QStringLiteral("title"), episode.title },
            { QStringLiteral("container_extension"), QStringLiteral("mp4") },
            { QStringLiteral("season"), episode.season },
            { QStringLiteral("added"), addedAt },
            { QStringLiteral("custom_sid"), QString() },
            { QStringLiteral("direct_source"), QString() },
            { QStringLiteral("info"),
                QJsonObject { { QStringLiteral("duration_secs"), episode.seconds },
                    { QStringLiteral("duration"), duration(episode.seconds) } } },
        });
        // Has to run before the insert, since a missing key is how a new season is recognised.
        // Episodes of seasons 1, 1 and 2 add two entries to seasons.
        if (!episodes.contains(season)) {
            seasons.append(QJsonObject { { QStringLiteral("season_number"), episode.season },
                { QStringLiteral("name"), QString(QStringLiteral("Temporada ") + season) } });
        }
        episodes.insert(season, list);
    }
    return {
        { QStringLiteral("seasons"), seasons },
        { QStringLiteral("info"),
            QJsonObject { { QStringLiteral("name"), series->name }, { QStringLiteral("plot"), series->plot },
                { QStringLiteral("cover"), logo(series->slug) },
                { QStringLiteral("category_id"), series->categoryId } } },
        { QStringLiteral("episodes"), episodes },
    };
}

// An unknown film is answered with empty arrays in the places where a known one has objects, so
// clients have to accept both forms.
QJsonObject XtreamProvider::vodInfo(const QString &vodId) const
{
    // Tells an unreadable id from a real 0, as in seriesInfo.
    bool numeric = false;
    const Film *film = m_catalog.film(vodId.toInt(&numeric));
    if (!numeric || !film)
        return { { QStringLiteral("info"), QJsonArray() }, { QStringLiteral("movie_data"), QJsonArray() } };
    // movie_data repeats the id and extension needed for the /movie address; info holds what is
    // shown, with the length both in seconds and as HH:MM:SS.
    return {
        { QStringLiteral("info"),
            QJsonObject { { QStringLiteral("name"), film->name }, { QStringLiteral("plot"), film->plot },
                { QStringLiteral("rating"), film->rating }, { QStringLiteral("duration_secs"), film->seconds },
                { QStringLiteral("duration"), duration(film->seconds) },
                { QStringLiteral("movie_image"), logo(film->slug) } } },
        { QStringLiteral("movie_data"),
            QJsonObject { { QStringLiteral("stream_id"), film->id }, { QStringLiteral("name"), film->name },
                { QStringLiteral("category_id"), film->categoryId },
                { QStringLiteral("container_extension"), film->extension } } },
    };
}

} // namespace demo
