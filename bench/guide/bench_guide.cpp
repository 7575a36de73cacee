// Reading a large guide: parse to the sorted 24-hour list, gzip inflation alone, and both.
#include "guide/GuideBody.h"
#include "guide/GzipInflate.h"
#include "guide/XmltvReader.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Exits when the file cannot be opened, so that no benchmark reports times for an empty guide.
QByteArray readFile(const char *path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s (build the bench target first)\n", path);
        std::exit(1);
    }
    return file.readAll();
}

const QByteArray &plainGuide()
{
    static const QByteArray bytes = readFile(ORVO_BENCH_GUIDE_FILE);
    return bytes;
}

const QByteArray &gzipGuide()
{
    // The suffix is joined by the compiler, so the macro must be a plain string literal.
    static const QByteArray bytes = readFile(ORVO_BENCH_GUIDE_FILE ".gz");
    return bytes;
}

// The generated guide runs from 2025-01-01 00:00 UTC for 48 hours; noon keeps a full day.
const QDateTime now = QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC);

// The source is fetched before the loop, which keeps the disk read out of the timing. The
// programmes counter is the list size of the last pass.
void parseToSortedList(benchmark::State &state)
{
    const QByteArray &source = plainGuide();
    qsizetype kept = 0;
    for (auto _ : state) {
        const GuideProgrammeList programmes = readGuideBody(source, now); // read, not changed
        kept = programmes.size();
        benchmark::DoNotOptimize(programmes.data());
    }
    state.counters["programmes"] = double(kept);
    state.SetBytesProcessed(state.iterations() * source.size());
}
BENCHMARK(parseToSortedList)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(3);

void inflateOnly(benchmark::State &state)
{
    const QByteArray &source = gzipGuide();
    for (auto _ : state) {
        const QByteArray inflated = inflateGzip(source, maxInflatedGuideBytes);
        benchmark::DoNotOptimize(inflated.constData());
    }
    // The rate counts inflated bytes, not compressed ones, so it can be set beside that of
    // parseToSortedList.
    state.SetBytesProcessed(state.iterations() * plainGuide().size());
}
BENCHMARK(inflateOnly)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(3);

// Makes the same readGuideBody call as parseToSortedList, but on compressed bytes, so the
// difference between the two times is the cost of the gzip form.
void gzipToSortedList(benchmark::State &state)
{
    const QByteArray &source = gzipGuide();
    for (auto _ : state) {
        const GuideProgrammeList programmes = readGuideBody(source, now);
        benchmark::DoNotOptimize(programmes.data());
    }
}
BENCHMARK(gzipToSortedList)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
