#pragma once

// Memory entry points of the core library. Every call takes the page heap's
// route when Mem_Init has created one, otherwise the C allocator's.
// Release a block with the entry point that matches its allocation.
namespace vesk {

class xoHeap;
class xoCmdArgs;

struct memoryStats_t {
    int count;
    int smallest;
    int largest;
    int total;
};

extern xoHeap *mem_heap;
extern memoryStats_t mem_total_allocs;
extern memoryStats_t mem_frame_allocs;
extern memoryStats_t mem_frame_frees;

void Mem_Init();
void Mem_Shutdown();
void Mem_EnableLeakTest(const char *name);
void Mem_ClearFrameStats();
void Mem_GetFrameStats(memoryStats_t &allocs, memoryStats_t &frees);
void Mem_GetStats(memoryStats_t &stats);
void Mem_Dump_f(const xoCmdArgs &args);
void Mem_DumpCompressed_f(const xoCmdArgs &args);
void Mem_AllocDefragBlock();

void Mem_UpdateStats(memoryStats_t &stats, int size);
void Mem_UpdateAllocStats(int size);
void Mem_UpdateFreeStats(int size);

void *Mem_Alloc(int size);
void *Mem_ClearedAlloc(int size);
void Mem_Free(void *ptr);
char *Mem_CopyString(const char *in);
void *Mem_Alloc16(int size);
void Mem_Free16(void *ptr);

} // namespace vesk
