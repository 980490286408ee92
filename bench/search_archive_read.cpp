// Reading a text archive's bundle entry out of the ZIP (inflate and CRC check), beside one zlib inflate of
// the entry's own deflate data.
// Sizes: 1x, 4x and 16x of 625 notes (16x = 10,000 notes, about 200 MB). Run by hand.
#include "search_merge_library.h"

#include "platform/core/ZipArchive.h"

#include <benchmark/benchmark.h>
#include <zip.h>

namespace {

void BM_ReadBundleEntry(benchmark::State& state)
{
    const search::TextArchive& lib = benchlib::library(int(state.range(0)));
    const QByteArray zip = lib.toZip();
    // The baseline: zlib inflating the entry's own deflate data in one call.
    const QString name = QString::fromLatin1(search::TextArchive::kBundleEntry);
    const platform::ZipRawEntry raw = platform::readZipEntryRaw(zip, name, 0);
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(benchlib::inflateRaw(raw.stored, raw.size).constData());
    const double inflate = benchlib::seconds(t0);
    double total = 0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        const platform::ZipReadResult r = platform::readZipEntry(zip, name);
        if (!r.ok())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r.entries.first().data.constData());
        total += benchlib::seconds(t);
    }
    state.counters["MB"] = double(lib.bundle.size()) / 1e6;
    state.counters["inflate_s"] = inflate;
    state.counters["read_s"] = total / double(state.iterations());
    state.counters["x_inflate"] = total / double(state.iterations()) / inflate;
}
BENCHMARK(BM_ReadBundleEntry)->Arg(625)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reader as it was before: 64 KiB reads appended to a buffer that grows.
QByteArray readByAppends(const QByteArray& zip, const char* name)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error);
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_file_t* file = zip_fopen(za, name, 0);
    QByteArray data;
    data.reserve(1 << 20);
    char buffer[64 * 1024];
    for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
        data.append(buffer, qsizetype(n));
    zip_fclose(file);
    zip_discard(za);
    zip_error_fini(&error);
    return data;
}

void BM_ReadBundleEntryByAppends(benchmark::State& state)
{
    const search::TextArchive& lib = benchlib::library(int(state.range(0)));
    const QByteArray zip = lib.toZip();
    const platform::ZipRawEntry raw = platform::readZipEntryRaw(zip, QString::fromLatin1(search::TextArchive::kBundleEntry), 0);
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(benchlib::inflateRaw(raw.stored, raw.size).constData());
    const double inflate = benchlib::seconds(t0);
    double total = 0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readByAppends(zip, search::TextArchive::kBundleEntry).constData());
        total += benchlib::seconds(t);
    }
    state.counters["inflate_s"] = inflate;
    state.counters["read_s"] = total / double(state.iterations());
    state.counters["x_inflate"] = total / double(state.iterations()) / inflate;
}
BENCHMARK(BM_ReadBundleEntryByAppends)->Arg(625)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
