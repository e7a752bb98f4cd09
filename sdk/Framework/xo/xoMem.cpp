/*
 * Routes allocations through one global heap and keeps running statistics for the frame and in
 * total. While mem_heap is null the calls fall back to malloc and free, so a block must be
 * released in the same state, heap or no heap, in which it was obtained.
 */
#include "xo/xoHeap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vesk {

namespace {
const memoryStats_t kEmptyStats = {0, 0x0FFFFFFF, -1, 0};
} // namespace

xoHeap *mem_heap = nullptr;
memoryStats_t mem_total_allocs = kEmptyStats;
memoryStats_t mem_frame_allocs = {0, 0, 0, 0};
memoryStats_t mem_frame_frees = {0, 0, 0, 0};

void Mem_Init() {
    // When the heap object cannot be allocated, nothrow yields null and the malloc fallback stays
    // in use.
    mem_heap = new (std::nothrow) xoHeap;
    Mem_ClearFrameStats();
}

void Mem_Shutdown() {
    xoHeap *heap = mem_heap;
    // Cleared before the delete, so no call reaches the heap through the global while it is being
    // destroyed.
    mem_heap = nullptr;
    delete heap;
}

void Mem_EnableLeakTest(const char *) {}
void Mem_Dump_f(const xoCmdArgs &) {}
void Mem_DumpCompressed_f(const xoCmdArgs &) {}

void Mem_ClearFrameStats() {
    mem_frame_allocs = kEmptyStats;
    mem_frame_frees = kEmptyStats;
}

void Mem_GetFrameStats(memoryStats_t &allocs, memoryStats_t &frees) {
    allocs = mem_frame_allocs;
    frees = mem_frame_frees;
}

void Mem_GetStats(memoryStats_t &stats) { stats = mem_total_allocs; }

void Mem_UpdateStats(memoryStats_t &stats, int size) {
    stats.count++;
    if (size < stats.smallest) stats.smallest = size;
    if (size > stats.largest) stats.largest = size;
    stats.total += size;
}

void Mem_UpdateAllocStats(int size) {
    Mem_UpdateStats(mem_frame_allocs, size);
    Mem_UpdateStats(mem_total_allocs, size);
}

void Mem_UpdateFreeStats(int size) {
    Mem_UpdateStats(mem_frame_frees, size);
    // Count and total fall to what is still live, while smallest and largest remain records over
    // past allocations.
    mem_total_allocs.count--;
    mem_total_allocs.total -= size;
}

void *Mem_Alloc(int size) {
    if (!size) return nullptr;
    if (!mem_heap) return std::malloc(size_t(unsigned(size)));
    void *mem = mem_heap->Allocate(unsigned(size));
    Mem_UpdateAllocStats(mem_heap->Msize(mem));
    return mem;
}

void Mem_Free(void *ptr) {
    if (!ptr) return;
    if (!mem_heap) {
        std::free(ptr);
        return;
    }
    // The size must be read before the block is given back.
    Mem_UpdateFreeStats(mem_heap->Msize(ptr));
    mem_heap->Free(ptr);
}

void *Mem_ClearedAlloc(int size) {
    void *mem = Mem_Alloc(size);
    // A failed allocation is passed on rather than written through.
    if (mem) std::memset(mem, 0, size_t(unsigned(size)));
    return mem;
}

char *Mem_CopyString(const char *in) {
    // The extra byte carries the terminator, which memcpy copies along.
    const size_t len = std::strlen(in) + 1;
    if (len > 0x7FFFFFFF) return nullptr;  // beyond what an int size can carry
    char *out = static_cast<char *>(Mem_Alloc(int(len)));
    if (out) std::memcpy(out, in, len);
    return out;
}

void *Mem_Alloc16(int size) {
    if (!size) return nullptr;
    if (!mem_heap) return std::malloc(size_t(unsigned(size)));
    // Aligned blocks are not entered in the statistics, and need Mem_Free16.
    return mem_heap->Allocate16(unsigned(size));
}

void Mem_Free16(void *ptr) {
    if (!ptr) return;
    if (!mem_heap) {
        std::free(ptr);
        return;
    }
    mem_heap->Free16(ptr);
}

void Mem_AllocDefragBlock() {
    if (mem_heap) mem_heap->AllocDefragBlock();
}

} // namespace vesk
