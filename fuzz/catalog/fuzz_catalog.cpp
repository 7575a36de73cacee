// The catalogue readers over arbitrary bytes. The first byte chooses the reader:
//   0: M3U playlist (every field of every item read, alternatives included; addresses taken by
//      the fast path must be those QUrl writes back)
//   1: Xtream stream list of each kind, built into items
//   2: series episodes
//   3: an Xtream "get_simple_data_table" answer: past programmes, oldest first, ended by now,
//      within the archive's days
// Every live item with an archive (0 and 1) builds a replay address: none, or an absolute
// stream address.
#include "catalog/CatchupAddress.h"
#include "catalog/Episodes.h"
#include "catalog/M3uParser.h"
#include "catalog/StreamAddress.h"
#include "catalog/TextDecoding.h"
#include "catalog/XtreamCatalog.h"
#include "guide/ArchiveProgrammes.h"
#include "net/Failure.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

// Runs each input through one reader and turns a broken rule into an abort, which the fuzzer
// reports as a crash. Items from the playlist, stream list and episode readers all pass through
// `readEverything`, which hands those with a usable archive on to `replayOf`; the data table path
// checks its programmes itself. A `Failure` counts as a refusal in the Xtream and episode paths,
// while the other two catch nothing. Replay windows and archive limits are measured from this
// fixed instant, not the clock, so a saved input takes the same path on every run.
const QDateTime fuzzNow = QDateTime::fromSecsSinceEpoch(1797422400, Qt::UTC);

void replayOf(const CatalogItem &channel)
{
    // A one-hour programme that ended an hour before `fuzzNow`, so it lies wholly in the past.
    const ReplayWindow window { fuzzNow.addSecs(-7200), fuzzNow.addSecs(-3600), fuzzNow };
    const std::optional<CatalogItem> replay
        = replayItem(channel, QStringLiteral("Programa"), window, QTimeZone("Europe/Lisbon"));
    if (!replay)
        return;
    const QUrl url(replay->url(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        std::abort();
}

void readEverything(const QList<CatalogItem> &items)
{
    for (const CatalogItem &item : items) {
        const CatalogItem::Fields fields = item.fields();
        (void)item.alternativeUrls();
        // An item may lack both id and address, but one with an address must have an id.
        if (fields.id.isNull() && !fields.url.isNull())
            std::abort();
        if (item.archive().isUsable())
            replayOf(item);
    }
}

void m3u(const QByteArray &bytes)
{
    const QUrl base(QStringLiteral("http://lists.example/dir/list.m3u"));
    const QList<CatalogItem> items = parseM3uUtf8(bodyAsUtf8(bytes), base);
    readEverything(items);
    for (const CatalogItem &item : items) {
        const QByteArray url = item.url().toUtf8();
        // The view borrows the bytes of `url`, which must outlive the call. Addresses that are not
        // canonical are skipped, since only canonical ones must come back from QUrl unchanged.
        if (isCanonicalStreamUrl(std::string_view(url.constData(), size_t(url.size())))
            && base.resolved(QUrl(item.url())).toString(QUrl::FullyEncoded) != item.url())
            std::abort();
    }
}

PlaylistEntry account()
{
    return PlaylistEntry { { QStringLiteral("id"), QStringLiteral("p") },
                           { QStringLiteral("type"), QStringLiteral("xtream") },
                           { QStringLiteral("host"), QStringLiteral("http://a.example") },
                           { QStringLiteral("hosts"), QJsonArray { QStringLiteral("http://b.example") } },
                           { QStringLiteral("username"), QStringLiteral("u") },
                           { QStringLiteral("password"), QStringLiteral("p") } };
}

void xtream(const QByteArray &bytes)
{
    for (const ItemKind kind : { ItemKind::Live, ItemKind::Vod, ItemKind::Series, ItemKind::Radio }) {
        // Caught inside the loop, so a body refused as one kind is still tried as the remaining
        // ones.
        try {
            readEverything(buildXtreamItems(scanStreamList(bodyAsUtf8(bytes), kind), CategoryTable(), kind, account()));
        } catch (const Failure &) {
        }
    }
}

void episodes(const QByteArray &bytes)
{
    // The episode reader needs a parent series; this fixed list has one entry, which
    // `series.first()` below relies on.
    const QList<CatalogItem> series = buildXtreamItems(scanStreamList(QByteArrayLiteral("[{\"series_id\": 1}]"), ItemKind::Series),
                                                       CategoryTable(), ItemKind::Series, account());
    try {
        readEverything(buildEpisodes(series.first(), bodyAsUtf8(bytes)));
    } catch (const Failure &) {
    }
}

void dataTable(const QByteArray &bytes)
{
    const QByteArray channel = R"([{"stream_id": 7, "name": "Canal", "tv_archive": 1, "tv_archive_duration": 3}])";
    const QList<CatalogItem> channels
        = buildXtreamItems(scanStreamList(channel, ItemKind::Live), CategoryTable(), ItemKind::Live, account());
    // Bytes that are not a JSON object become an empty object here, so the reader still runs.
    const ArchivedProgrammeList programmes
        = simpleDataTableProgrammes(QJsonDocument::fromJson(bytes).object(), channels.first(), fuzzNow);
    QDateTime previous;
    for (const ArchivedProgramme &archived : programmes) {
        const GuideProgramme &programme = archived.programme;
        // The three days match `tv_archive_duration` in the channel above. Starts must strictly
        // increase, so two programmes with the same start abort as well.
        if (!(programme.start() < programme.stop()) || programme.stop() > fuzzNow
            || programme.start() < fuzzNow.addDays(-3)
            || (previous.isValid() && !(previous < programme.start())))
            std::abort();
        previous = programme.start();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input has no selector byte to read.
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // The remainder gives every byte value a reader: 6 leaves 2 and runs `episodes`, 7 leaves 3
    // and runs `dataTable`.
    switch (data[0] % 4) {
    case 0:
        m3u(bytes);
        break;
    case 1:
        xtream(bytes);
        break;
    case 2:
        episodes(bytes);
        break;
    default:
        dataTable(bytes);
        break;
    }
    return 0;
}
