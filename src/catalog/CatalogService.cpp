/*
 * Loads catalogues, episodes, guides and account expiry dates over HTTP as coroutines, with heavy
 * decoding moved off the event loop. An M3U list is a single download followed by a parse. Xtream
 * requests go through xtreamAttempts(), which tries the entry's hosts in turn, reports each
 * outcome through onHostStatus and writes the host that answered back into the caller's entry. The
 * service can be destroyed while a coroutine waits, so code that touches members after a wait
 * checks a QPointer first and ends with aborted().
 */
#include "catalog/CatalogService.h"

#include "catalog/Episodes.h"
#include "catalog/FailureKind.h"
#include "catalog/M3uParser.h"
#include "catalog/OffLoop.h"
#include "catalog/TextDecoding.h"
#include "catalog/XtreamCatalog.h"
#include "guide/GuideLoader.h"
#include "guide/NowNext.h"
#include "net/Failure.h"
#include "net/HttpTransport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <memory>

namespace {

// 40 MiB.
constexpr qint64 maxBodyBytes = 41943040;

Failure aborted()
{
    return Failure(QStringLiteral("network error: request aborted"));
}

// Tells the two shapes of answer apart by the action's name: "get_vod_streams" and "get_series"
// must bring an array, while "get_series_info" matches none of the tests and must bring an object.
bool wantsArray(const QString &action)
{
    return action.endsWith(u"_categories") || action.endsWith(u"_streams") || action == u"get_series";
}

struct SectionActions
{
    QString categories;
    QString streams;
};

SectionActions actionsFor(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Vod:
        return { QStringLiteral("get_vod_categories"), QStringLiteral("get_vod_streams") };
    case ItemKind::Series:
        return { QStringLiteral("get_series_categories"), QStringLiteral("get_series") };
    // Radio has no section of its own and reads the live lists.
    case ItemKind::Live:
    case ItemKind::Radio:
        break;
    }
    return { QStringLiteral("get_live_categories"), QStringLiteral("get_live_streams") };
}

const QString noHostAnswered()
{
    return QStringLiteral("Nenhum endereço do grupo respondeu corretamente. Tenta novamente.");
}

} // namespace

// The transport is a child of the service and goes with it, which is why it may not be touched
// after a wait without checking that the service still exists.
CatalogService::CatalogService(QObject *parent)
    : QObject(parent)
    , m_transport(new HttpTransport(this))
{
}

CatalogService::~CatalogService() = default;

void CatalogService::close()
{
    m_transport->close();
}

void CatalogService::report(const QString &code, const QString &origin, int attempt) const
{
    if (onHostStatus)
        onHostStatus(code, origin, attempt);
}

// Takes the address by value, because a reference could dangle once the coroutine is suspended.
// After the wait it uses local values alone, so it needs no check that the service is still there.
QCoro::Task<QByteArray> CatalogService::fetchBody(QUrl url)
{
    HttpRequest request;
    request.url = url;
    request.headers = { { QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Mozilla/5.0 OrvoPlayer") } };
    request.deadline = m_deadline;
    request.maxBodyBytes = maxBodyBytes;
    request.maxRedirects = 5;
    request.redirectPolicy = RedirectPolicy::Follow;
    HttpResponse response;
    try {
        response = co_await m_transport->send(std::move(request));
    } catch (const Failure &failure) {
        // This one failure gets a message meant for the user; the others go on unchanged, with the
        // text that classifyFailure() later reads.
        if (failure.text() == u"body too large")
            throw Failure(QStringLiteral("Lista demasiado grande."));
        throw;
    }
    // An answer other than 200 is a failure like a broken connection, so xtreamAttempts() goes on
    // to the next host.
    if (response.status != 200)
        throw Failure(QStringLiteral("O fornecedor não respondeu corretamente (") + QString::number(response.status)
                      + QStringLiteral(")."));
    co_return response.body;
}

QCoro::Task<QString> CatalogService::fetchText(QUrl url)
{
    QPointer<CatalogService> self(this);
    QByteArray body = co_await fetchBody(std::move(url));
    // Under 1 MiB the text is decoded right here; a larger body goes off the loop, which would
    // otherwise stand still for the length of the decoding.
    if (body.size() < 1024 * 1024)
        co_return decodeBodyText(body);
    auto decoding = runOffLoop([body] { return decodeBodyText(body); });
    QString text = co_await std::move(decoding);
    if (!self)
        throw aborted();
    co_return text;
}

QCoro::Task<QByteArray> CatalogService::fetchUtf8(QUrl url)
{
    QByteArray body = co_await fetchBody(std::move(url));
    co_return bodyAsUtf8(body);
}

// Runs one request against the hosts until an answer both arrives and decodes. `entry` is a
// reference held across waits, so the caller must keep it alive until the task ends; on success
// its "host" becomes the host that answered. `decode` runs off the loop and gets the raw body; it
// rejects an answer by throwing Failure.
template<typename Result, typename Decode>
QCoro::Task<Result> CatalogService::xtreamAttempts(PlaylistEntry &entry, QString action, QueryParameters extra,
                                                   Decode decode)
{
    QPointer<CatalogService> self(this);
    // Read once before the loop: a second request running on the same entry may change its "host"
    // meanwhile, and the order of this one's attempts must not shift.
    const QStringList hosts = hostList(entry);
    int attempt = 0;
    for (const QString &host : hosts) {
        ++attempt;
        std::optional<Result> result;
        QString failure;
        try {
            // The host is tried in a copy, so a host that fails leaves no trace in the caller's
            // entry.
            PlaylistEntry copy = entry;
            copy.insert(QLatin1String("host"), host);
            const QUrl address = playerApiUri(copy, action, extra);
            const QByteArray body = co_await fetchBody(address);
            if (!self)
                throw aborted();
            auto decoding = runOffLoop([decode, body] { return decode(body); });
            // Waited for inside the try: a Failure that comes out of the decoding counts against
            // this host just as a network failure does.
            result.emplace(co_await std::move(decoding));
        } catch (const Failure &error) {
            failure = error.text();
        }
        // A closed service tries no further host: its screen has gone or moved on.
        if (!self || m_transport->isClosed())
            throw aborted();
        if (result) {
            // With two dead hosts before a good one, the reports are two failures with attempts 1
            // and 2, then "catalog_ok" with attempt 3.
            entry.insert(QLatin1String("host"), host);
            report(QStringLiteral("catalog_ok"), hostOrigin(host), attempt);
            co_return std::move(*result);
        }
        report(classifyFailure(failure), hostOrigin(host), attempt);
    }
    // Also the end for an empty host list, where the loop has not run at all.
    throw Failure(noHostAnswered());
}

QCoro::Task<QJsonValue> CatalogService::xtreamRequest(PlaylistEntry &entry, QString action, QueryParameters extra)
{
    const bool array = wantsArray(action);
    co_return co_await xtreamAttempts<QJsonValue>(entry, action, std::move(extra), [array](const QByteArray &body) {
        const QJsonDocument document = parseJsonAnswer(bodyAsUtf8(body));
        // Rejects both mismatches: an object where a list was asked for, and a list where an
        // object was.
        if (array != document.isArray())
            throw Failure(QStringLiteral("Resposta inválida do fornecedor."));
        return array ? QJsonValue(document.array()) : QJsonValue(document.object());
    });
}

// Takes entry and kind by value because they are used after waits. An entry of type "m3u" is read
// from its one address; one of another type goes the Xtream way.
QCoro::Task<QList<CatalogItem>> CatalogService::loadCatalog(PlaylistEntry entry, QString kindText)
{
    QPointer<CatalogService> self(this);
    const std::optional<ItemKind> kind = kindFromName(kindText);
    if (!kind)
        throw Failure(QStringLiteral("Secção desconhecida: ") + kindText);

    if (entry.value(QLatin1String("type")) == QJsonValue(QStringLiteral("m3u"))) {
        const QUrl address(jsonText(entry.value(QLatin1String("url"))));
        const QString origin = hostOrigin(address.toString());
        QByteArray body;
        try {
            body = co_await fetchBody(address);
        } catch (const Failure &failure) {
            // The failure is passed on even when the service has gone; just the report needs it.
            if (self)
                report(classifyFailure(failure), origin, 1);
            throw;
        }
        if (!self)
            throw aborted();
        // Reported when the body has arrived, before the parse, so it speaks for the host and not
        // for the content of the list.
        report(QStringLiteral("catalog_ok"), origin, 1);
        // The captures are copies, so the worker depends on neither this frame nor the service.
        auto parsing = runOffLoop([body, address, entry, kind] {
            return parseM3uUtf8(bodyAsUtf8(body), address, entry, *kind);
        });
        QList<CatalogItem> items = co_await std::move(parsing);
        if (!self)
            throw aborted();
        co_return items;
    }

    // Both requests run at once on the load's own copy of the entry; the load waits for both.
    PlaylistEntry loadEntry = entry;
    // loadEntry is passed by reference to both tasks below, so it has to outlive them both.
    const SectionActions actions = actionsFor(*kind);
    auto categoriesTask = xtreamAttempts<std::shared_ptr<const CategoryTable>>(
        loadEntry, actions.categories, {}, [](const QByteArray &body) {
            const QJsonDocument document = parseJsonAnswer(bodyAsUtf8(body));
            if (!document.isArray())
                throw Failure(QStringLiteral("Resposta inválida do fornecedor."));
            return std::make_shared<const CategoryTable>(CategoryTable::fromAnswer(document.array()));
        });
    auto streamsTask = xtreamAttempts<std::shared_ptr<StreamListDraft>>(
        loadEntry, actions.streams, {}, [kind](const QByteArray &body) {
            // The list is scanned from its raw bytes into a draft, not into items: building those
            // needs the categories and the final host, which may not be known yet.
            auto draft = std::make_shared<StreamListDraft>(scanStreamList(body, *kind));
            if (!draft->isArray)
                throw Failure(QStringLiteral("Resposta inválida do fornecedor."));
            return draft;
        });
    std::shared_ptr<const CategoryTable> categories;
    std::shared_ptr<StreamListDraft> streams;
    std::optional<QString> failure;
    // Two separate tries, so that the second task is waited for even when the first has failed.
    // Leaving early would destroy loadEntry while the other request still refers to it. When both
    // fail, the failure of the categories is the one thrown.
    try {
        categories = co_await std::move(categoriesTask);
    } catch (const Failure &error) {
        failure = error.text();
    }
    try {
        streams = co_await std::move(streamsTask);
    } catch (const Failure &error) {
        if (!failure)
            failure = error.text();
    }
    if (failure)
        throw Failure(*failure);
    if (!self)
        throw aborted();

    // By now the entry's "host" is the host that answered last, so generated URLs point at it.
    auto building = runOffLoop([streams, categories, kind, loadEntry] {
        // The draft is moved from and is of no use afterwards; the shared pointers keep it and the
        // table alive while the worker runs.
        return buildXtreamItems(std::move(*streams), *categories, *kind, loadEntry);
    });
    QList<CatalogItem> items = co_await std::move(building);
    if (!self)
        throw aborted();
    co_return items;
}

QCoro::Task<std::optional<QDateTime>> CatalogService::accountExpiry(PlaylistEntry entry)
{
    // A date written in the entry wins and costs no request. A value that is not a string is an
    // error, whereas a string that is not a readable date gives no date.
    const QJsonValue expires = entry.value(QLatin1String("expires"));
    if (!expires.isUndefined() && !expires.isNull()) {
        if (!expires.isString())
            throw Failure(QStringLiteral("Data de validade da lista inválida."));
        co_return parseExpiryText(expires.toString());
    }
    if (entry.value(QLatin1String("type")) != QJsonValue(QStringLiteral("xtream")))
        co_return std::nullopt;

    const QString text = co_await fetchText(accountInfoUri(entry));
    const QJsonDocument document = parseJsonAnswer(text.toUtf8());
    if (!document.isObject())
        throw Failure(QStringLiteral("Resposta inválida do fornecedor."));
    const QJsonValue userInfo = document.object().value(QLatin1String("user_info"));
    if (userInfo.isUndefined() || userInfo.isNull())
        co_return std::nullopt;
    if (!userInfo.isObject())
        throw Failure(QStringLiteral("Resposta inválida do fornecedor."));
    // Eighteen digits fit in a qint64, so the conversion below cannot overflow; a longer number
    // does not match and gives no date. "1767225600" becomes 1 January 2026, 00:00 UTC, and "0"
    // gives no date.
    static const QRegularExpression decimal(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*([+-]?[0-9]{1,18})\\s*")));
    const QRegularExpressionMatch match = decimal.match(jsonText(userInfo.toObject().value(QLatin1String("exp_date"))));
    if (!match.hasMatch())
        co_return std::nullopt;
    const qint64 seconds = match.captured(1).toLongLong();
    // Beyond the years a date can hold, the number is not a date.
    if (seconds <= 0 || seconds > 8640000000000LL)
        co_return std::nullopt;
    co_return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// Asks for the series' details with its "_streamId" and builds the episodes from the answer. The
// work is done on a copy of the playlist, so a new host has to be carried back to the series by
// hand.
QCoro::Task<QList<CatalogItem>> CatalogService::loadEpisodes(CatalogItem series)
{
    QPointer<CatalogService> self(this);
    PlaylistEntry entry = series.playlist().value_or(PlaylistEntry());
    const QString before = jsonText(entry.value(QLatin1String("host")));
    QueryParameters parameters;
    parameters.append({ QStringLiteral("series_id"), jsonText(entry.value(QLatin1String("_streamId"))) });
    const QByteArray answer = co_await xtreamAttempts<QByteArray>(
        entry, QStringLiteral("get_series_info"), parameters,
        [](const QByteArray &body) {
            QByteArray utf8 = bodyAsUtf8(body);
            // Parsed here just to check the shape, so that a host with a wrong answer is passed
            // over; the bytes themselves are what is returned.
            if (!parseJsonAnswer(utf8).isObject())
                throw Failure(QStringLiteral("Resposta inválida do fornecedor."));
            return utf8;
        });
    if (!self)
        throw aborted();
    const QString host = jsonText(entry.value(QLatin1String("host")));
    // Recorded on a change alone: an item without a recorded host can go on using the servers its
    // load has already read, see alternativeUrls().
    if (host != before)
        series.recordHost(host);
    co_return buildEpisodes(series, answer);
}

QCoro::Task<GuideProgrammeList> CatalogService::loadGuide(PlaylistEntry entry, int pastDays)
{
    // The playlist, when it has to be read for its guide address, is read before the first wait.
    return ::loadGuide(
        *m_transport, std::move(entry), [this](QUrl url) { return fetchText(std::move(url)); }, {}, pastDays);
}

QCoro::Task<QStringList> CatalogService::nowNextLines(CatalogItem item)
{
    return ::nowNextLines(*this, std::move(item));
}

namespace {

// A local date and time in `zone` as an instant. A time that the zone's clocks show twice (when
// they go back) is the first of them; one they skip (when they go forward) is the first instant
// after it, the moment they jumped. In the device's own zone the result stays in local time, so
// that its clock time still reads as written.
QDateTime localInstant(QDate date, QTime time, const QTimeZone &zone)
{
    const auto instantAt = [&zone](qint64 ms) {
        return zone == QTimeZone::systemTimeZone() ? QDateTime::fromMSecsSinceEpoch(ms)
                                                   : QDateTime::fromMSecsSinceEpoch(ms, zone);
    };
    // The clock time is treated as UTC just to have a number to subtract offsets from; it is not
    // yet an instant.
    const QDateTime wall(date, time, QTimeZone::utc());
    const qint64 wallMs = wall.toMSecsSinceEpoch();
    // Offsets reach fourteen hours either way: the transitions that matter lie within a day.
    const QTimeZone::OffsetDataList transitions = zone.transitions(wall.addDays(-1), wall.addDays(1));
    // The candidates are the offset in force a day earlier and the one after each transition. The
    // list therefore has at least one element, which the last line of the function relies on.
    QList<int> offsets { zone.offsetFromUtc(wall.addDays(-1)) };
    for (const QTimeZone::OffsetData &transition : transitions)
        offsets.append(transition.offsetFromUtc);

    std::optional<qint64> first;
    for (const int offset : std::as_const(offsets)) {
        const qint64 instant = wallMs - qint64(offset) * 1000;
        // An offset counts when the zone really uses it at the instant it leads to. If clocks go
        // from +2 h to +1 h at 01:00 UTC, 02:30 fits twice, at 00:30 and 01:30 UTC, and the
        // smaller is kept.
        if (zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc())) == offset
            && (!first || instant < *first))
            first = instant;
    }
    if (first)
        return instantAt(*first);

    for (const QTimeZone::OffsetData &transition : transitions) {
        const qint64 at = transition.atUtc.toMSecsSinceEpoch();
        const int before = zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(at - 1, QTimeZone::utc()));
        // Reached when no offset fitted, as in a gap. If clocks go from +1 h to +2 h at 01:00 UTC,
        // the times from 02:00 up to 03:00 are skipped, so 02:30 gives 01:00 UTC, which the clocks
        // show as 03:00.
        if (wallMs >= at + qint64(before) * 1000 && wallMs < at + qint64(transition.offsetFromUtc) * 1000)
            return instantAt(at);
    }
    return instantAt(wallMs - qint64(offsets.first()) * 1000);
}

} // namespace

// Reads a date with an optional time, fraction and zone. Groups 1 to 3 are the date, 4 to 7 the
// time and its fraction, 8 the whole zone suffix, and 9 to 11 its sign, hours and minutes. Text of
// another form, or a date such as 30 February, gives nothing.
std::optional<QDateTime> parseExpiryText(const QString &text, const QTimeZone &localZone)
{
    // Anchored to the whole text: "$" would also accept a final line break.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral(
        "(\\d{4})-(\\d\\d)-(\\d\\d)"
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
        "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?")));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // Padded and then cut to three digits: "5" becomes 500 ms and "1239" becomes 123 ms.
    const int milliseconds = match.captured(7).isEmpty() ? 0 : QString(match.captured(7) + QStringLiteral("00")).left(3).toInt();
    // Groups that did not take part are empty and convert to 0, so a date alone means midnight.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), milliseconds);
    if (!time.isValid())
        return std::nullopt;
    if (match.captured(8).isEmpty())
        return localInstant(date, time, localZone);
    // A suffix without a sign can only be the letter Z.
    if (match.captured(9).isEmpty())
        return QDateTime(date, time, QTimeZone::utc());
    const int hours = match.captured(10).toInt();
    const int minutes = match.captured(11).toInt();
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    // "-03:30" gives -12600 seconds, so 12:00 with that suffix is 15:30 UTC.
    const int offset = (match.captured(9) == u"-" ? -1 : 1) * (hours * 3600 + minutes * 60);
    return QDateTime(date, time, QTimeZone(offset));
}
