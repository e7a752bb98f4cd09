// Page heap against the C allocator. Small releases find their page among the
// heap's small pages, so the small churn is measured with a growing number of them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "xo/xoHeap.h"

using namespace vesk;

namespace {

// Holds range(0) small pages' worth of 64-byte blocks live in the background.
void FillSmallPages(xoHeap &heap, std::vector<void *> &keep, int pages) {
    const int perPage = 65512 / 72;
    for (int i = 0; i < pages * perPage; ++i) keep.push_back(heap.Allocate(64));
}

void BM_HeapSmallChurn(benchmark::State &state) {
    xoHeap heap;
    std::vector<void *> keep;
    FillSmallPages(heap, keep, int(state.range(0)));
    void *batch[64];
    for (auto _ : state) {
        for (void *&p : batch) p = heap.Allocate(64);
        for (void *p : batch) heap.Free(p);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64);
    for (void *p : keep) heap.Free(p);
}
BENCHMARK(BM_HeapSmallChurn)->Arg(1)->Arg(64)->Arg(1024);

void BM_MallocSmallChurn(benchmark::State &state) {
    void *batch[64];
    for (auto _ : state) {
        for (void *&p : batch) p = std::malloc(64);
        for (void *p : batch) std::free(p);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_MallocSmallChurn);

void BM_HeapMediumChurn(benchmark::State &state) {
    xoHeap heap;
    void *batch[32];
    unsigned size = 256;
    for (auto _ : state) {
        for (void *&p : batch) {
            p = heap.Allocate(size);
            size = size * 7 % 8000 + 256;
        }
        for (void *p : batch) heap.Free(p);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_HeapMediumChurn);

void BM_MallocMediumChurn(benchmark::State &state) {
    void *batch[32];
    unsigned size = 256;
    for (auto _ : state) {
        for (void *&p : batch) {
            p = std::malloc(size);
            size = size * 7 % 8000 + 256;
        }
        for (void *p : batch) std::free(p);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_MallocMediumChurn);

} // namespace
