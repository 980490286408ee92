// Saving and loading a library tree file at 625, 2,500 and 10,000 notes (1x, 4x, 16x) with realistic
// mixed Chinese and Latin titles, beside a raw write and fsync of the same bytes measured in the same run.
#include "bench/support/RealisticText.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// n notes: every tenth a top-level note with the nine after it as its children.
void buildLibrary(platform::NodeStore& store, int n)
{
    bench::RealisticText text(7);
    platform::TreeNode* parent = nullptr;
    for (int i = 0; i < n; ++i) {
        platform::TreeNode* node = store.addChild(i % 10 == 0 ? nullptr : parent);
        if (i % 10 == 0)
            parent = node;
        trees::NoteNodeData& r = trees::nodeRecord(node);
        r.Cap = text.title();
        r.ID = QStringLiteral("%1").arg(101213202605140000LL + i, 18, 10, QChar('0'));
        r.XID = QStringLiteral("101213202605149999");
        r.LX = 1;
        r.Ver = 1;
        r.ImgIn = i % 7 == 0 ? 53 : 0;
        r.Size = 300 + i % 5000;
        r.ModifyTime = QStringLiteral("2021-03-05 14:09:07");
        r.CreateTime = r.ModifyTime;
    }
}

struct Library {
    explicit Library(int n)
    {
        path = dir.filePath("101213202605149999.KUU");
        buildLibrary(store, n);
        trees::SaveTreeFile(store, path);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    QTemporaryDir dir;
    QString path;
    platform::NodeStore store;
    QByteArray bytes;
};

void report(benchmark::State& state, const Library& lib)
{
    state.SetComplexityN(state.range(0));
    state.counters["bytes"] = double(lib.bytes.size());
}

void BM_TreeFileSave(benchmark::State& state)
{
    Library lib(int(state.range(0)));
    for (auto _ : state) {
        QString index;
        trees::SaveTreeFile(lib.store, lib.path, &index);
        benchmark::DoNotOptimize(index);
    }
    report(state, lib);
}

void BM_TreeFileLoad(benchmark::State& state)
{
    Library lib(int(state.range(0)));
    platform::NodeStore loaded;
    for (auto _ : state) {
        trees::LoadTreeFile(loaded, lib.path, true);
        benchmark::DoNotOptimize(loaded.totalCount());
    }
    report(state, lib);
}

// The figure: a library switch loads the tree, a command saves it with its index lines.
void BM_TreeFileLoadAndSave(benchmark::State& state)
{
    Library lib(int(state.range(0)));
    platform::NodeStore loaded;
    for (auto _ : state) {
        trees::LoadTreeFile(loaded, lib.path, true);
        QString index;
        trees::SaveTreeFile(loaded, lib.path, &index);
        benchmark::DoNotOptimize(index);
    }
    report(state, lib);
}

// Baseline: the same bytes written to a new file and synced, as the least a durable save costs.
void BM_BaselineRawWriteAndFsync(benchmark::State& state)
{
    Library lib(int(state.range(0)));
    const QByteArray target = QFile::encodeName(lib.dir.filePath("raw.bin"));
    for (auto _ : state) {
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, lib.bytes.constData(), size_t(lib.bytes.size())) != lib.bytes.size()
            || ::fsync(fd) != 0) {
            state.SkipWithError("raw write failed");
        }
        if (fd >= 0)
            ::close(fd);
    }
    report(state, lib);
}

} // namespace

#define SIZES Arg(625)->Arg(2500)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_TreeFileSave)->SIZES;
BENCHMARK(BM_TreeFileLoad)->SIZES;
BENCHMARK(BM_TreeFileLoadAndSave)->SIZES;
BENCHMARK(BM_BaselineRawWriteAndFsync)->SIZES;

BENCHMARK_MAIN();
