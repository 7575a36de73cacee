// The guide screen's search: building the search text of about 40,000 programmes of 800
// channels and filtering it as the viewer types.
#include "guide/GuideBody.h"
#include "guide/GuideSearchIndex.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

const GuideProgrammeList &dayOfProgrammes()
{
    static const GuideProgrammeList programmes = [] {
        QFile file(QStringLiteral(ORVO_BENCH_GUIDE_FILE));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s (build the bench target first)\n", ORVO_BENCH_GUIDE_FILE);
            std::exit(1);
        }
        // The generated guide runs from 2025-01-01 00:00 UTC for 48 hours; noon keeps a full day
        // (about 21,000 programmes). Twice that day stands for a guide of about 40,000.
        const GuideProgrammeList day =
            readGuideBody(file.readAll(), QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC));
        return day + day;
    }();
    return programmes;
}

void buildSearchIndex(benchmark::State &state)
{
    const GuideProgrammeList &programmes = dayOfProgrammes();
    for (auto _ : state) {
        GuideSearchIndex index(programmes);
        benchmark::DoNotOptimize(index);
    }
    state.counters["programmes"] = double(programmes.size());
}
BENCHMARK(buildSearchIndex)->Unit(benchmark::kMillisecond)->MinTime(2);

// One keystroke: the query as typed so far, the rows that match it.
void filter(benchmark::State &state, const char *query)
{
    const GuideProgrammeList &programmes = dayOfProgrammes();
    const GuideSearchIndex index(programmes);
    const QString text = QString::fromUtf8(query);
    qsizetype shown = 0;
    for (auto _ : state) {
        const QList<qsizetype> rows = index.match(text);
        shown = rows.size();
        benchmark::DoNotOptimize(rows.constData());
    }
    state.counters["programmes"] = double(programmes.size());
    state.counters["shown"] = double(shown);
}
BENCHMARK_CAPTURE(filter, empty, "")->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK_CAPTURE(filter, one_letter, "a")->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK_CAPTURE(filter, channel_word, "canal")->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK_CAPTURE(filter, channel_and_title, "companhia not")->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK_CAPTURE(filter, rare_word, "zzzz")->Unit(benchmark::kMicrosecond)->MinTime(1);

} // namespace

BENCHMARK_MAIN();
