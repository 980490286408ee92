// Reading a text archive's bundle entry out of the ZIP, beside a plain zlib inflate of the same bytes.
// Sizes: 1x, 4x and 16x of 625 notes (16x = 10,000 notes, about 200 MB). Run by hand.
#include "search_merge_library.h"

#include "platform/core/ZipArchive.h"

#include <benchmark/benchmark.h>

namespace {

void BM_ReadBundleEntry(benchmark::State& state)
{
    const search::TextArchive& lib = benchlib::library(int(state.range(0)));
    const QByteArray zip = lib.toZip();
    const benchlib::Baseline base = benchlib::baseline(lib.bundle);
    double total = 0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        const platform::ZipReadResult r = platform::readZipEntry(zip, QString::fromLatin1(search::TextArchive::kBundleEntry));
        if (!r.ok())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.entries.first().data.constData());
        total += benchlib::seconds(t);
    }
    state.counters["MB"] = double(lib.bundle.size()) / 1e6;
    state.counters["inflate_s"] = base.inflate;
    state.counters["read_s"] = total / double(state.iterations());
    state.counters["x_inflate"] = total / double(state.iterations()) / base.inflate;
}
BENCHMARK(BM_ReadBundleEntry)->Arg(625)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
