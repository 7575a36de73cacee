#pragma once

#include "catalog/CatalogItem.h"
#include "catalog/PlaylistEntry.h"
#include "catalog/StreamAddress.h"
#include "guide/GuideProgramme.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class HttpTransport;

// The provider client of one screen: downloads, the Xtream player API with host failover,
// catalogue loading, account expiry and series episodes. It caches nothing. Heavy decoding runs
// on the thread pool; every result comes back on the owner's event loop. Close it (which aborts
// every request in flight) before deleting it.
class CatalogService : public QObject
{
    Q_OBJECT
public:
    explicit CatalogService(QObject *parent = nullptr);
    ~CatalogService() override;

    // Called once per attempt of a provider request: a failure kind or "catalog_ok", the host's
    // origin and the attempt number (from 1).
    std::function<void(const QString &code, const QString &origin, int attempt)> onHostStatus;

    // GET with the program's user agent, 30 s for the whole exchange, at most 41,943,040 bytes and
    // five redirects; status 200 only. The body as text: UTF-8, else Latin-1.
    QCoro::Task<QString> fetchText(QUrl url);
    // The same download, decoded the same way but kept as UTF-8 bytes.
    QCoro::Task<QByteArray> fetchUtf8(QUrl url);

    // The player API call on each host of the entry in turn until one answers with the JSON
    // shape the action calls for. A success writes that host into `entry` ("host"), which must
    // stay alive until the task ends.
    QCoro::Task<QJsonValue> xtreamRequest(PlaylistEntry &entry, QString action, QueryParameters extra = {});

    // The items of one section ("live", "vod", "series" or "radio") in the provider's order.
    QCoro::Task<QList<CatalogItem>> loadCatalog(PlaylistEntry entry, QString kind);
    // When the playlist stops working, or nothing when neither the entry nor the provider says.
    QCoro::Task<std::optional<QDateTime>> accountExpiry(PlaylistEntry entry);
    // The episodes of an Xtream series item; a host that answers is recorded in the item.
    QCoro::Task<QList<CatalogItem>> loadEpisodes(CatalogItem series);

    // The playlist's XMLTV guide for the coming 24 hours, sorted (guide/GuideLoader.h). With
    // `pastDays`, the programmes that ended within that many days before now are kept as well.
    QCoro::Task<GuideProgrammeList> loadGuide(PlaylistEntry entry, int pastDays = 0);
    // What is on a live channel, one line per programme (guide/NowNext.h).
    QCoro::Task<QStringList> nowNextLines(CatalogItem item);

    // Aborts every request in flight and refuses every later one.
    void close();
    HttpTransport *transport() const { return m_transport; }
    // The time limit of one download, 30 seconds; shorter only where a diagnosis needs it.
    void setRequestDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

private:
    QCoro::Task<QByteArray> fetchBody(QUrl url);
    template<typename Result, typename Decode>
    QCoro::Task<Result> xtreamAttempts(PlaylistEntry &entry, QString action, QueryParameters extra, Decode decode);
    void report(const QString &code, const QString &origin, int attempt) const;

    HttpTransport *m_transport;
    std::chrono::milliseconds m_deadline { 30000 };
};

// The expiry text of a playlist entry: an ISO 8601 date, or date and time (space or T, optional
// fraction, optional Z or numeric offset; local time without a zone, which `localZone` stands for:
// a time shown twice is the first of them, a skipped one the first instant after it). Nothing when
// unreadable.
std::optional<QDateTime> parseExpiryText(
    const QString &text, const QTimeZone &localZone = QTimeZone::systemTimeZone());
