// The home screen's recomputation of the visible items over 100,000 loaded items (every
// keystroke, category or filter change runs it), and the per-load index it reads.
#include "catalog/M3uParser.h"
#include "library/LibraryIndex.h"
#include "library/VisibleItems.h"

#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

// The favourites and history below pick their positions under this same count, so each position
// has an item in the playlist text.
constexpr int itemCount = 100000;

// A playlist like the large ones providers send: 400 groups, a few of them adult.
const QList<CatalogItem> &items()
{
    static const QList<CatalogItem> loaded = [] {
        static const char *const words[] = { "Sport", "Notícias", "Cinema", "Música", "Kids", "Documentários",
                                             "Série", "Novela", "Comédia", "Ação" };
        QByteArray text = "#EXTM3U\n";
        text.reserve(itemCount * 140);
        for (int i = 0; i < itemCount; ++i) {
            const int group = i % 400;
            // Groups 0, 97, 194, 291 and 388 get the adult name. Each of the 400 groups receives
            // 250 items.
            const QByteArray groupName = (group % 97 == 0 ? QByteArray("XXX Adultos ") : QByteArray("Grupo "))
                + QByteArray::number(group);
            // Item 523 falls in group 123 and is titled "Música HD 523". As 400 is a multiple of
            // 10, all items of a group share the same word.
            text += "#EXTINF:-1 tvg-id=\"c" + QByteArray::number(i) + "\" tvg-logo=\"http://logos.example/"
                + QByteArray::number(i) + ".png\" group-title=\"" + groupName + "\"," + words[i % 10] + " HD "
                + QByteArray::number(i) + "\n";
            text += "http://stream.example:8080/live/u/p/" + QByteArray::number(i) + ".ts\n";
        }
        return parseM3uUtf8(text, QUrl(QStringLiteral("http://stream.example/list.m3u")), PlaylistEntry(),
                            ItemKind::Live);
    }();
    return loaded;
}

const LibraryIndex &index()
{
    static const LibraryIndex built(items());
    return built;
}

// Picks positions 0, 200, 400 and so on, 500 in all. They fall in groups 0 and 200 only, and group
// 0 is one with an adult name.
const OrderedStringSet &favorites()
{
    static const OrderedStringSet set = [] {
        OrderedStringSet made;
        for (int i = 0; i < itemCount; i += 200)
            made.insert(index().id(i));
        return made;
    }();
    return set;
}

// Steps of 997 spread the 100 entries over the whole list without repeats: 0, 997, 1994, up to
// 98703.
const QStringList &history()
{
    static const QStringList list = [] {
        QStringList made;
        for (int i = 0; i < 100; ++i)
            made.append(index().id((i * 997) % itemCount));
        return made;
    }();
    return list;
}

// Takes the query by value to add the two pointers, whose targets are statics and outlive it.
// Calling favorites() here also builds the items and the index before the loop, so the first timed
// pass does not pay for them.
void run(benchmark::State &state, VisibleQuery query)
{
    query.favorites = &favorites();
    query.history = &history();
    size_t shown = 0;
    for (auto _ : state) {
        const std::vector<quint32> rows = visibleRows(index(), query);
        shown = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["items"] = double(index().size());
    state.counters["shown"] = double(shown);
}

// Each pass also destroys the index it built, so the time covers both.
void buildIndex(benchmark::State &state)
{
    for (auto _ : state) {
        LibraryIndex built(items());
        benchmark::DoNotOptimize(built.size());
    }
    state.counters["items"] = double(items().size());
}

void everything(benchmark::State &state)
{
    run(state, VisibleQuery {});
}

// Typing: each further letter of "sport hd 1" searches again over every title.
void searchOneLetter(benchmark::State &state)
{
    VisibleQuery query;
    query.search = QStringLiteral("s");
    run(state, query);
}

void searchWord(benchmark::State &state)
{
    VisibleQuery query;
    // Titles are written like "Sport HD 10", so the capitals match only if case is ignored. The
    // phrase occurs in 1,111 titles: numbers that end in 0 and begin with 1.
    query.search = QStringLiteral("SPORT HD 1");
    run(state, query);
}

void searchMissing(benchmark::State &state)
{
    VisibleQuery query;
    // No generated title contains this text, so the pass looks for matches without finding rows to
    // collect.
    query.search = QStringLiteral("zzzz");
    run(state, query);
}

void category(benchmark::State &state)
{
    VisibleQuery query;
    // An ordinary group, since 123 is not a multiple of 97; its items are 123, 523, up to 99723.
    query.category = QStringLiteral("Grupo 123");
    run(state, query);
}

void adultCategoryUnlocked(benchmark::State &state)
{
    VisibleQuery query;
    // The name must match the generated one exactly: 194 is twice 97, hence the adult prefix. The
    // group is as large as "Grupo 123", so the two times compare directly.
    query.category = QStringLiteral("XXX Adultos 194");
    query.adultUnlocked = true;
    run(state, query);
}

void favoritesFilter(benchmark::State &state)
{
    VisibleQuery query;
    query.filter = QStringLiteral("favorites");
    run(state, query);
}

void historyFilterWithSearch(benchmark::State &state)
{
    VisibleQuery query;
    query.filter = QStringLiteral("history");
    // Every generated title contains "HD", so with case ignored this search removes none of the
    // 100 history entries and its cost comes on top of the filter's.
    query.search = QStringLiteral("hd");
    run(state, query);
}

} // namespace

BENCHMARK(buildIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(everything)->Unit(benchmark::kMillisecond);
BENCHMARK(searchOneLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(searchWord)->Unit(benchmark::kMillisecond);
BENCHMARK(searchMissing)->Unit(benchmark::kMillisecond);
BENCHMARK(category)->Unit(benchmark::kMillisecond);
BENCHMARK(adultCategoryUnlocked)->Unit(benchmark::kMillisecond);
BENCHMARK(favoritesFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(historyFilterWithSearch)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
