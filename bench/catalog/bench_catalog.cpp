// Catalogue loading on generated data (bench/catalog/generate.py): a 40 MiB M3U playlist of
// 159,501 entries shaped as large providers send them (and the simple shape of 160,000 entries for
// comparison with earlier figures), an Xtream live stream list of 100,000 objects, and the search
// over its titles.
#include "catalog/M3uParser.h"
#include "catalog/TextDecoding.h"
#include "catalog/TitleSearch.h"
#include "catalog/XtreamCatalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringTokenizer>
#include <benchmark/benchmark.h>
#include <cstring>
#include <malloc.h>

namespace {

QByteArray readData(const char *name)
{
    QFile file(QStringLiteral(CATALOG_BENCH_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s: run the generator (cmake --build build --target bench)", name);
    return file.readAll();
}

const QByteArray &playlistText()
{
    static const QByteArray text = readData("playlist.m3u");
    return text;
}

// As the transport hands a body over: read in pieces into a growing buffer, so it has spare
// capacity (which the JSON reader needs after the text; a body without it is copied once).
const QByteArray &streamsText()
{
    static const QByteArray text = [] {
        QByteArray body = readData("streams.json");
        body.reserve(body.size() + 4096);
        return body;
    }();
    return text;
}

const QByteArray &categoriesText()
{
    static const QByteArray text = readData("categories.json");
    return text;
}

const QByteArray &simplePlaylistText()
{
    static const QByteArray text = readData("simple/playlist.m3u");
    return text;
}

const QUrl playlistBase(QStringLiteral("http://lists.example.com/get.php?type=m3u_plus"));

PlaylistEntry account()
{
    return PlaylistEntry { { QStringLiteral("id"), QStringLiteral("p1") },
        { QStringLiteral("type"), QStringLiteral("xtream") },
        { QStringLiteral("host"), QStringLiteral("http://line.provider.example.com:8080") },
        { QStringLiteral("username"), QStringLiteral("user") },
        { QStringLiteral("password"), QStringLiteral("pass") } };
}

// The body as fetchText hands it over (checked UTF-8, else read as Latin-1) and parsed.
QList<CatalogItem> decodeAndParsePlaylist()
{
    return parseM3uUtf8(bodyAsUtf8(playlistText()), playlistBase);
}

// The parse alone, on text already decoded: what a JavaScript parser is given as a string.
QList<CatalogItem> parsePlaylist()
{
    static const QByteArray decoded = bodyAsUtf8(playlistText());
    return parseM3uUtf8(decoded, playlistBase);
}

QList<CatalogItem> buildLiveItems()
{
    const CategoryTable categories
        = CategoryTable::fromAnswer(QJsonDocument::fromJson(categoriesText()).array());
    // The body as it arrives: the reader checks its encoding as it goes.
    return buildXtreamItems(
        scanStreamList(streamsText(), ItemKind::Live), categories, ItemKind::Live, account());
}

size_t heapInUse()
{
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// The first parse in this process: fresh memory, nothing warmed up.
void M3uFirstLoad(benchmark::State &state)
{
    playlistText();
    for (auto _ : state) {
        const QList<CatalogItem> items = decodeAndParsePlaylist();
        benchmark::DoNotOptimize(items.size());
        state.counters["items"] = double(items.size());
    }
}

void M3uParse(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<CatalogItem> items = parsePlaylist();
        benchmark::DoNotOptimize(items.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * playlistText().size());
}

// The parse on one thread only (a large text is otherwise read in stretches, one per processor).
void M3uParseOneThread(benchmark::State &state)
{
    const QByteArray decoded = bodyAsUtf8(playlistText());
    for (auto _ : state) {
        const QList<CatalogItem> items
            = itemsOfBatch(parseM3uBatchInPieces(decoded, playlistBase, std::nullopt, 1));
        benchmark::DoNotOptimize(items.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * playlistText().size());
}

// The earlier, simple shape: one attribute order, LF lines, 400 groups.
void M3uParseSimpleShape(benchmark::State &state)
{
    const QByteArray decoded = bodyAsUtf8(simplePlaylistText());
    for (auto _ : state) {
        const QList<CatalogItem> items = parseM3uUtf8(decoded, playlistBase);
        benchmark::DoNotOptimize(items.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * simplePlaylistText().size());
}

// The floors of the parse in this process, on the same text: the text decoded and split into
// lines by Qt, and the lines found with memchr.
void M3uFloorQtSplit(benchmark::State &state)
{
    for (auto _ : state) {
        const QString text = QString::fromUtf8(playlistText());
        qsizetype lines = 0;
        for (QStringView line : QStringTokenizer(text, u'\n', Qt::SkipEmptyParts))
            lines += line.isEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * playlistText().size());
}

void M3uFloorMemchr(benchmark::State &state)
{
    const char *begin = playlistText().constData();
    const char *end = begin + playlistText().size();
    for (auto _ : state) {
        size_t lines = 0;
        for (const char *at = begin; at < end; ++lines) {
            const void *newline = std::memchr(at, '\n', size_t(end - at));
            at = newline ? static_cast<const char *>(newline) + 1 : end;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * playlistText().size());
}

void M3uDecodeAndParse(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<CatalogItem> items = decodeAndParsePlaylist();
        benchmark::DoNotOptimize(items.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * playlistText().size());
}

void XtreamLiveItems(benchmark::State &state)
{
    streamsText();
    size_t count = 0;
    for (auto _ : state) {
        const QList<CatalogItem> items = buildLiveItems();
        count = size_t(items.size());
        benchmark::DoNotOptimize(items.size());
    }
    state.counters["items"] = double(count);
    state.SetBytesProcessed(int64_t(state.iterations()) * streamsText().size());
}

// Heap held by the items beyond the shared text: rows, side buffer, tables and the item list.
template <typename Build> void heldBytes(benchmark::State &state, const QByteArray &text, Build build)
{
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = heapInUse();
        const QList<CatalogItem> items = build();
        malloc_trim(0);
        const size_t after = heapInUse();
        const double shared = double(text.size());
        // The stream list is copied once to pad it for the JSON reader; that copy is the shared text.
        const double beyond
            = double(after - before) - (after - before > size_t(shared) * 3 / 2 ? shared : 0.0);
        state.counters["items"] = double(items.size());
        state.counters["bytes_per_item"] = beyond / double(items.size());
    }
}

void XtreamLiveMemory(benchmark::State &state)
{
    heldBytes(state, streamsText(), buildLiveItems);
}

void M3uMemory(benchmark::State &state)
{
    heldBytes(state, playlistText(), parsePlaylist);
}

const QList<CatalogItem> &liveItems()
{
    static const QList<CatalogItem> items = buildLiveItems();
    return items;
}

void TitleSearchBuild(benchmark::State &state)
{
    liveItems();
    for (auto _ : state) {
        const TitleSearch search(liveItems());
        benchmark::DoNotOptimize(search.size());
    }
}

// One keystroke after another: "s", "sp", ... "sport 12".
void TitleSearchKeystroke(benchmark::State &state)
{
    static const TitleSearch search(liveItems());
    const QString typed = QStringLiteral("Sport 12");
    const QString text = typed.left(state.range(0));
    size_t found = 0;
    for (auto _ : state) {
        const QList<qsizetype> matches = search.matches(text);
        found = size_t(matches.size());
        benchmark::DoNotOptimize(matches.size());
    }
    state.counters["matches"] = double(found);
}

} // namespace

BENCHMARK(M3uFirstLoad)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(M3uParse)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();
BENCHMARK(M3uParseOneThread)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(M3uParseSimpleShape)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->UseRealTime();
BENCHMARK(M3uFloorQtSplit)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(M3uFloorMemchr)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(M3uDecodeAndParse)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(M3uMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(XtreamLiveItems)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(XtreamLiveMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TitleSearchBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(TitleSearchKeystroke)->DenseRange(1, 8, 1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
