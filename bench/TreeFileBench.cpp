// Saving and loading a library tree file (10,000 notes and fewer): cost should grow linearly.
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// n notes: every tenth a top-level note with the nine after it as its children.
void buildLibrary(platform::NodeStore& store, int n)
{
    platform::TreeNode* parent = nullptr;
    for (int i = 0; i < n; ++i) {
        platform::TreeNode* node = store.addChild(i % 10 == 0 ? nullptr : parent);
        if (i % 10 == 0)
            parent = node;
        trees::NoteNodeData& r = trees::nodeRecord(node);
        r.Cap = QStringLiteral("笔记 %1").arg(i);
        r.ID = QStringLiteral("%1").arg(101213202605140000LL + i, 18, 10, QChar('0'));
        r.XID = QStringLiteral("101213202605149999");
        r.LX = 1;
        r.Ver = 1;
        r.Size = 300;
        r.ModifyTime = QStringLiteral("2021-03-05 14:09:07");
        r.CreateTime = r.ModifyTime;
    }
}

void BM_SaveLibraryTree(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("101213202605149999.KUU");
    platform::NodeStore store;
    buildLibrary(store, int(state.range(0)));
    for (auto _ : state) {
        QString index;
        trees::SaveTreeFile(store, path, &index);
        benchmark::DoNotOptimize(index);
    }
    state.SetComplexityN(state.range(0));
}

void BM_LoadLibraryTree(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("101213202605149999.KUU");
    {
        platform::NodeStore store;
        buildLibrary(store, int(state.range(0)));
        trees::SaveTreeFile(store, path);
    }
    platform::NodeStore loaded;
    for (auto _ : state) {
        trees::LoadTreeFile(loaded, path, true);
        benchmark::DoNotOptimize(loaded.totalCount());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_SaveLibraryTree)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLibraryTree)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
