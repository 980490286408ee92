// Appending nodes to a tree as the search's hit list does (rows at the top level) and as a loader fills
// one parent, at 8,000, 32,000 and 128,000 nodes (1x, 4x, 16x): the cost per node stays flat.
#include "platform/tree/NodeStore.h"

#include <benchmark/benchmark.h>

namespace {

void BM_AppendTopLevelRows(benchmark::State& state)
{
    for (auto _ : state) {
        platform::NodeStore store;
        for (int i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(store.addChild(nullptr));
        state.PauseTiming(); // freeing is not appending
        store.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_AppendChildrenOfOneParent(benchmark::State& state)
{
    for (auto _ : state) {
        platform::NodeStore store;
        platform::TreeNode* parent = store.addChild(nullptr);
        for (int i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(store.addChild(parent));
        state.PauseTiming();
        store.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

#define SIZES Arg(8000)->Arg(32000)->Arg(128000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_AppendTopLevelRows)->SIZES;
BENCHMARK(BM_AppendChildrenOfOneParent)->SIZES;

BENCHMARK_MAIN();
