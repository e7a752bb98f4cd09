#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk {

// Page-based allocator: small blocks (1-255 bytes) from per-size free lists and
// a bump area, medium blocks (256-32767) carved from shared pages, large blocks
// on a page of their own. Pages come from the C allocator. A one-byte tag
// stands just before every pointer handed out.
//
// Links stored inside pages are 32-bit and relative to their page, so the
// block headers keep the same sizes whatever the width of a pointer.
class xoHeap {
public:
    static constexpr unsigned char kSmallTag = 0xAA;
    static constexpr unsigned char kMediumTag = 0xBB;
    static constexpr unsigned char kLargeTag = 0xCC;
    static constexpr unsigned char kFreedTag = 0xDD;

    static constexpr unsigned kSmallHeaderSize = 2;
    static constexpr unsigned kSmallClasses = 33;
    static constexpr unsigned kMediumHeaderSize = 32;
    static constexpr unsigned kLargeHeaderSize = 8;
    static constexpr unsigned kSmallLimit = 256;     // sizes below this are small
    static constexpr unsigned kMediumLimit = 32768;  // sizes below this are medium
    static constexpr unsigned kMediumSmallestChunk = 288;
    static constexpr unsigned kStandardPageSize = 65512;

    xoHeap();
    ~xoHeap();
    xoHeap(const xoHeap &) = delete;
    xoHeap &operator=(const xoHeap &) = delete;

    // Sets the heap up afresh (releasing whatever it held) with one active small page.
    void Init();

    void *Allocate(unsigned bytes);
    void Free(void *p);
    // Usable size of a block; 0 for null or an unrecognised block.
    int Msize(void *p);
    // 16-byte aligned, outside the pages.
    void *Allocate16(unsigned bytes);
    void Free16(void *p);
    void Dump();
    void AllocDefragBlock();
    void ReleaseSwappedPages();

    // Inspection.
    int GetAllocatedPages() const { return allocatedPages; }
    int GetPageRequests() const { return pageRequests; }
    int GetSystemAllocations() const { return systemAllocations; }
    int GetLiveAllocations() const { return liveAllocations; }
    unsigned GetPageSize() const { return pageSize; }
    bool HasSwappedPage() const { return swappedPage != nullptr; }
    bool HasDefragBlock() const { return defragBlock != nullptr; }
    int CountMediumPartialPages() const;
    int CountMediumFullPages() const;
    int CountLargePages() const;
    // The largest free chunk recorded for the medium page holding p (a medium block), else 0.
    unsigned MediumLargestFreeChunk(const void *p) const;

    struct page_s {
        void *data;                 // start of the data area, 8-aligned, after this record
        unsigned size;              // data bytes
        page_s *next;
        page_s *prev;
        unsigned largestFreeChunk;  // medium pages: size of the free-list head
        void *freeChunks;           // medium pages: head of the free-chunk list
    };
    struct mediumChunk_s;

private:
    struct smallPageRef_s;

    // malloc(size), giving up the defrag block for one retry (printing
    // freeNote) and printing a failure for bytes when that fails too.
    void *SystemAllocate(size_t size, int freeNote, unsigned bytes);

    void *SmallAllocate(unsigned bytes);
    void *MediumAllocate(unsigned bytes);
    void *LargeAllocate(unsigned bytes);
    void *MediumAllocateFromPage(page_s *p, unsigned sizeNeeded);
    void SmallFree(void *ptr);
    void MediumFree(void *ptr);
    void LargeFree(void *ptr);
    page_s *AllocatePage(unsigned bytes);
    void FreePage(page_s *p);
    void FreePageReal(page_s *p);

    page_s *AllocateSmallPage();
    bool RegisterSmallPage(page_s *p);
    uint32_t SmallLinkFor(unsigned char *header) const;
    unsigned char *SmallHeaderFor(uint32_t link) const;
    void ReleaseAll();

    unsigned char *smallFreeLists[kSmallClasses];  // header addresses
    page_s *smallActivePage;
    unsigned smallPageOffset;
    page_s *smallUsedPages;
    page_s *mediumPartialPages;
    page_s *mediumPartialTail;
    page_s *mediumFullPages;
    page_s *largePages;
    page_s *swappedPage;
    int allocatedPages;
    unsigned pageSize;
    int pageRequests;
    int systemAllocations;
    int liveAllocations;
    void *defragBlock;

    // The 32-bit links of the small free lists name a small page by its number.
    uint32_t smallFreeLinks[kSmallClasses];  // link of each list head
    page_s **smallPages;                     // by number
    smallPageRef_s *smallPagesByAddress;     // sorted by data address
    int numSmallPages;
    int maxSmallPages;
};

// Memory entry points of the core library. Every call takes the page heap's
// route when Mem_Init has created one, otherwise the C allocator's.
// Release a block with the entry point that matches its allocation.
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
