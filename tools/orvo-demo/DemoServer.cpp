/*
 * Starts the demo's services in dependency order and routes the requests that arrive on one local
 * port. start() loads the configuration and the devices, makes the media, opens the port, and then
 * builds the panel, the archive and the provider from what exists by that point. From then on the
 * HTTP server passes requests to handle(), which asks the panel, then the provider, and then
 * matches the path itself, leaving /media/ to media(). describe() turns a request and its response
 * into the log line. Guides and replays follow m_clock, while the log and the HLS variants use the
 * system time.
 */
#include "DemoServer.h"

#include "Gzip.h"
#include "M3uPlaylist.h"

#include <QDateTime>
#include <QDir>
#include <QTcpServer>

#include <cstdio>

namespace demo {
namespace {

// Below 10 KiB the exact byte count is shown, below 1 MiB one decimal, and from there whole KiB:
// 10240 gives "10.0 KiB", 2097152 gives "2048 KiB".
QString sizeText(qsizetype bytes)
{
    if (bytes < 10240)
        return QString::number(bytes) + QStringLiteral(" B");
    return QString::number(double(bytes) / 1024, 'f', bytes < 1048576 ? 1 : 0) + QStringLiteral(" KiB");
}

void say(const QString &line)
{
    const QByteArray text = line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

} // namespace

// The guide is built on m_catalog, so m_catalog must stay declared before m_guide: members are
// initialised in the order of the header, not of this list.
DemoServer::DemoServer(DemoOptions options)
    : m_options(std::move(options))
    , m_catalog(DemoCatalog::builtIn())
    , m_guide(m_catalog)
{
    if (m_options.clockStart.isValid())
        m_clock.startAt(m_options.clockStart);
}

// Members go in reverse order of declaration, so the HTTP server is destroyed before the provider,
// archive, media, panel and registry that its handler reaches.
DemoServer::~DemoServer() = default;

bool DemoServer::start(QString *error)
{
    QString problem;
    if (!m_config.load(m_options.configText, &problem)) {
        *error = QStringLiteral("configuration: ") + problem;
        return false;
    }
    if (!QDir().mkpath(m_options.dataFolder)) {
        *error = QStringLiteral("cannot create the data folder ") + m_options.dataFolder;
        return false;
    }
    m_registry = std::make_unique<DeviceRegistry>(m_options.dataFolder);
    if (!m_registry->load(error))
        return false;

    if (!prepareMedia(error))
        return false;

    // The handler reads m_panel and m_provider, which are made further down, so the event loop
    // must not run between listen() and their creation.
    m_http = std::make_unique<HttpServer>(
        [this](const Request &request) { return handle(request); },
        [](const Request &request, const Response &response) { say(describe(request, response)); });
    if (!m_http->listen(QHostAddress::LocalHost, m_options.port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(m_options.port).arg(m_http->errorString());
        return false;
    }
    // Read back from the server because the port option may be 0, its default, which is no address
    // a client could use.
    m_base = QStringLiteral("http://127.0.0.1:%1").arg(m_http->port());
    // The account's first host: a port that was free a moment ago and that nobody listens on.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The real server is listening by now, so the two
    // cannot be given the same one, and the number has to be read before close().
    probe.listen(QHostAddress::LocalHost, 0);
    m_deadHost = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();

    m_config.resolve(m_base, m_deadHost);
    m_panel = std::make_unique<DemoPanel>(m_config, *m_registry);
    // The date counts from the demo clock and is fixed here: a clock started on 1 March with 30
    // days left gives 31 March, whatever the system date.
    XtreamProvider::Account account { m_config.username(), m_config.password(),
        m_clock.now().addDays(m_config.daysLeft()) };
    m_archive = std::make_unique<DemoArchive>(m_catalog, m_guide, *m_media);
    m_provider = std::make_unique<XtreamProvider>(
        m_catalog, m_guide, *m_media, *m_archive, m_clock, account, m_base);
    say(QStringLiteral("orvo-demo: ready on %1 · panel %1 · Xtream hosts %2 (down) and %1 · M3U %1/demo.m3u")
            .arg(m_base, m_deadHost));
    return true;
}

bool DemoServer::prepareMedia(QString *error)
{
    // Replaces m_media, so this has to run before the archive and the provider are built on it.
    m_media = std::make_unique<MediaLibrary>(m_options.cacheFolder);
    bool announced = false;
    // The callback prints the heading before its first label alone, and nothing when it is not
    // called. It holds a reference to the local flag, so it may be called only while prepare()
    // runs.
    return m_media->prepare(m_catalog, error, [&announced, this](const QString &label) {
        if (!announced)
            say(QStringLiteral("orvo-demo: making the demo media in %1 (once)").arg(m_media->folder()));
        announced = true;
        say(QStringLiteral("orvo-demo:   %1").arg(label));
    });
}

Response DemoServer::handle(const Request &request)
{
    const QStringList &path = request.segments;
    // The panel and the provider come before the method check below, so they decide for themselves
    // which methods they take.
    if (DemoPanel::handles(request))
        return m_panel->handle(request);
    if (m_provider->handles(request))
        return m_provider->handle(request);
    if (request.method != "GET" && request.method != "HEAD")
        return Response::error(405, QStringLiteral("Only GET is answered here."));
    if (path.isEmpty())
        return index();
    if (path.size() == 2 && path[0] == QLatin1String("demo") && path[1] == QLatin1String("status"))
        return m_panel->status();
    if (path.size() == 1 && path[0] == QLatin1String("demo.m3u")) {
        Response response = Response::text(200, "audio/x-mpegurl; charset=utf-8", m3uPlaylist(m_catalog, m_base));
        response.note = QStringLiteral("M3U playlist");
        return response;
    }
    if (path.size() == 1 && (path[0] == QLatin1String("epg.xml.gz") || path[0] == QLatin1String("epg.xml"))) {
        const QByteArray document = m_guide.xmltv(m_clock.now(), m_base);
        const bool compressed = path[0].endsWith(QLatin1String(".gz"));
        Response response = compressed ? Response::text(200, "application/gzip", gzipCompress(document))
                                       : Response::text(200, "application/xml; charset=utf-8", document);
        response.note = compressed ? QStringLiteral("XMLTV guide, gzip") : QStringLiteral("XMLTV guide");
        return response;
    }
    if (path.size() >= 2 && path[0] == QLatin1String("media"))
        return media(request);
    return Response::error(404, QStringLiteral("Not found."));
}

Response DemoServer::media(const Request &request)
{
    const QStringList path = request.segments.mid(1);
    const QString relative = path.join(QLatin1Char('/'));
    // Answers with an endless body: the ordinary body stays empty and the connection repeats the
    // loop. When the library has no such file, looping is null and the answer turns into a 404.
    const auto loop = [this](const QString &file, int seconds, const QString &note) {
        Response response = Response::text(200, MediaLibrary::contentType(file), {});
        response.looping = m_media->looping(file, seconds);
        response.note = note;
        return response.looping ? response : Response::error(404, QStringLiteral("No such stream."));
    };
    if (path.size() == 2 && path[0] == QLatin1String("protected")) {
        const QByteArray agent = request.header("user-agent");
        const QByteArray referrer = request.header("referer");
        // Both headers must match byte for byte. The refusal's note carries what was received, so
        // the log shows which of the two was wrong.
        if (agent != protectedUserAgent || referrer != protectedReferrer(m_base).toUtf8()) {
            Response refused = Response::error(403, QStringLiteral("This channel plays only with its own user agent and referrer."));
            refused.note = QStringLiteral("refused: user agent “%1”, referrer “%2”")
                               .arg(QString::fromUtf8(agent), QString::fromUtf8(referrer));
            return refused;
        }
        // Protected channels play from the folder of the live ones: /media/protected/a.ts loops
        // live/a.ts.
        return loop(QStringLiteral("live/") + path[1], liveLoopSeconds, QStringLiteral("protected channel, user agent and referrer accepted"));
    }
    if (path.size() == 2 && path[0] == QLatin1String("live") && path[1].endsWith(QLatin1String(".ts"))) {
        // The playlist's replay form: the channel's own address with "?utc=…&lutc=…" appended.
        if (request.hasQueryItem(QStringLiteral("utc"))) {
            // A replay needs a channel whose slug is the file name without .ts and which keeps an
            // archive; an unknown name and a channel without archive both end in the 404 below.
            for (const Channel &channel : m_catalog.channels) {
                if (channel.archiveDays > 0 && path[1] == channel.slug + QStringLiteral(".ts"))
                    return m_archive->atUtc(channel, request, m_clock.now());
            }
            return Response::error(404, QStringLiteral("This channel has no archive."));
        }
        return loop(relative, liveLoopSeconds, QStringLiteral("live channel"));
    }
    if (path.size() == 2 && path[0] == QLatin1String("radio"))
        return loop(relative, radioLoopSeconds, QStringLiteral("radio station"));
    if (path.size() == 3 && path[0] == QLatin1String("hls") && path[2] == QLatin1String("master.m3u8")) {
        if (!m_media->file(QStringLiteral("hls/") + path[1] + QStringLiteral("/hi/index.m3u8")))
            return Response::error(404, QStringLiteral("No such channel."));
        return Response::text(200, MediaLibrary::contentType(relative), m_media->hlsMaster(path[1]));
    }
    if (path.size() == 4 && path[0] == QLatin1String("hls") && path[3] == QLatin1String("index.m3u8")) {
        // Taken from the system clock, not from m_clock, so a chosen clock start has no effect on
        // the variant playlists.
        const auto playlist = m_media->hlsVariant(path[1], path[2], QDateTime::currentMSecsSinceEpoch());
        if (!playlist)
            return Response::error(404, QStringLiteral("No such variant."));
        return Response::text(200, MediaLibrary::contentType(relative), *playlist);
    }
    const auto content = m_media->file(relative);
    if (!content || relative.endsWith(QLatin1String(".txt")) || relative.endsWith(QLatin1String(".srt")))
        return Response::error(404, QStringLiteral("Not found."));
    return Response::file(request, *content, MediaLibrary::contentType(relative));
}

Response DemoServer::index() const
{
    const QString text = QStringLiteral(
        "orvo-demo\n\n"
        "Panel:     %1/api/device/register, %1/api/device/<mac>/config, …/activity, …/messages/<id>/read, "
        "…/payment-request\n"
        "Devices:   %1/demo/status\n"
        "Xtream:    %1/player_api.php?username=%3&password=…  (the account also lists %2, where nothing "
        "listens)\n"
        "M3U:       %1/demo.m3u\n"
        "Guide:     %1/epg.xml.gz, %1/xmltv.php?username=%3&password=…\n"
        "Replay:    %1/timeshift/%3/…/<minutes>/<YYYY-MM-DD:HH-MM, Europe/Lisbon>/101.ts (or .m3u8), "
        "%1/media/live/noticias.ts?utc=<epoch seconds>\n")
                             .arg(m_base, m_deadHost, m_config.username());
    return Response::text(200, "text/plain; charset=utf-8", text.toUtf8());
}

QString DemoServer::describe(const Request &request, const Response &response)
{
    // Passwords stay out of the log: in the query and in the path of Xtream stream addresses.
    QStringList segments = request.segments;
    if ((segments.size() == 4
            && (segments[0] == QLatin1String("live") || segments[0] == QLatin1String("movie")
                || segments[0] == QLatin1String("series")))
        || (segments.size() >= 3 && segments[0] == QLatin1String("timeshift")))
        segments[2] = QStringLiteral("***");
    QString target = QLatin1Char('/') + segments.join(QLatin1Char('/'));
    if (!request.query.isEmpty()) {
        QStringList items;
        for (const auto &[name, value] : request.query)
            items.append(name + QLatin1Char('=') + (name == QLatin1String("password") ? QStringLiteral("***") : value));
        target += QLatin1Char('?') + items.join(QLatin1Char('&'));
    }
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ')
        + QString::fromLatin1(request.method) + QLatin1Char(' ') + target + QStringLiteral(" → ")
        + QString::number(response.status);
    // An endless response has an empty body, whose size would read as 0 B.
    if (response.looping)
        line += QStringLiteral(" (endless)");
    else
        line += QStringLiteral(" (") + sizeText(response.body.size()) + QLatin1Char(')');
    if (!response.note.isEmpty())
        line += QStringLiteral(" · ") + response.note;
    return line;
}

} // namespace demo
