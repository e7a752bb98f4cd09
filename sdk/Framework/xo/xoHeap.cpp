/*
 * Serves memory from pages obtained with malloc, using one of three schemes by size. Small blocks
 * are carved from an active page and recycled through free lists per size class; medium blocks are
 * split from free chunks and merged back; a large block has a page to itself. The byte before a
 * pointer from Allocate holds a tag, by which Free and Msize find the scheme again. The Mem_
 * functions wrap one global heap and use MemoryCeiling while there is none, so a block must be
 * freed by the same route that allocated it.
 */
#include "xo/xoHeap.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Util/Log.h"
#include "Util/MemoryCeiling.h"

namespace vesk {

// A medium chunk's header. Every link is an offset from the start of the
// chunk's page record (0 for none), so the header is 32 bytes on any machine.
struct xoHeap::mediumChunk_s {
    uint32_t pageOffset;  // this chunk's distance from its page record
    uint32_t size;        // whole chunk, header included, a multiple of 8
    uint32_t prev;        // neighbours in address order
    uint32_t next;
    uint32_t prevFree;    // free-chunk list of the page
    uint32_t nextFree;
    uint8_t isFree;
    uint8_t pad[6];
    uint8_t tag;          // last byte, just before the user pointer
};
static_assert(sizeof(xoHeap::mediumChunk_s) == xoHeap::kMediumHeaderSize, "medium chunk header is 32 bytes");

// One row of smallPagesByAddress, which is sorted by dataStart for the search in SmallLinkFor;
// number is the page's index in smallPages.
struct xoHeap::smallPageRef_s {
    uintptr_t dataStart;
    int number;
};

namespace {

typedef xoHeap::page_s page_s;

// A large block's header: its page's distance back from the header, and the tag in the last byte.
struct largeHeader_s {
    uint32_t pageOffset;
    uint8_t pad[3];
    uint8_t tag;
};
static_assert(sizeof(largeHeader_s) == xoHeap::kLargeHeaderSize, "large block header is 8 bytes");

// Bytes a page's C-allocator block needs beyond its data: the record and up to 7 for alignment.
const size_t kPageOverhead = sizeof(page_s) + 7;

// Small free-list links: the page number (plus one, so 0 ends a list) above the
// block's slot within the page. Small headers sit at data offsets 6, 14, 22, ...
const unsigned kSmallSlotBits = 13;
// The 19 bits above the slot hold the page number plus one, so at most 524287 pages can be
// registered.
const int kMaxSmallPages = (1 << (32 - kSmallSlotBits)) - 1;
static_assert((xoHeap::kStandardPageSize >> 3) < (1u << kSmallSlotBits), "small slots fit their field");

inline unsigned RoundUp8(unsigned v) { return (v + 7) & ~7u; }

unsigned char *Bytes(void *p) { return static_cast<unsigned char *>(p); }

} // namespace

// ---------------------------------------------------------------------------
// Medium chunk links: offsets from the page record, 0 for none.

namespace {

typedef xoHeap::mediumChunk_s mediumChunk_s;

inline page_s *ChunkPage(mediumChunk_s *c) { return reinterpret_cast<page_s *>(Bytes(c) - c->pageOffset); }

inline mediumChunk_s *ChunkAt(page_s *p, uint32_t offset) {
    return offset ? reinterpret_cast<mediumChunk_s *>(Bytes(p) + offset) : nullptr;
}

inline uint32_t ChunkOffset(page_s *p, mediumChunk_s *c) { return c ? uint32_t(Bytes(c) - Bytes(p)) : 0u; }

} // namespace

// ---------------------------------------------------------------------------

xoHeap::xoHeap()
    : smallActivePage(nullptr), smallPageOffset(0), smallUsedPages(nullptr), mediumPartialPages(nullptr),
      mediumPartialTail(nullptr), mediumFullPages(nullptr), largePages(nullptr), swappedPage(nullptr),
      allocatedPages(0), pageSize(kStandardPageSize), pageRequests(0), systemAllocations(0), liveAllocations(0),
      defragBlock(nullptr), smallPages(nullptr), smallPagesByAddress(nullptr), numSmallPages(0), maxSmallPages(0) {
    for (unsigned i = 0; i < kSmallClasses; i++) {
        smallFreeLists[i] = nullptr;
        smallFreeLinks[i] = 0;
    }
    // Init begins with ReleaseAll, which walks the page lists and frees the tables, so the
    // initialisers above have to set them to null first.
    Init();
}

xoHeap::~xoHeap() { ReleaseAll(); }

void xoHeap::ReleaseAll() {
    if (smallActivePage) FreePage(smallActivePage);
    smallActivePage = nullptr;
    for (page_s *p = smallUsedPages; p;) {
        page_s *next = p->next;
        FreePage(p);
        p = next;
    }
    smallUsedPages = nullptr;
    for (page_s *p = largePages; p;) {
        page_s *next = p->next;
        FreePage(p);
        p = next;
    }
    largePages = nullptr;
    for (page_s *p = mediumPartialPages; p;) {
        page_s *next = p->next;
        FreePage(p);
        p = next;
    }
    mediumPartialPages = mediumPartialTail = nullptr;
    for (page_s *p = mediumFullPages; p;) {
        page_s *next = p->next;
        FreePage(p);
        p = next;
    }
    mediumFullPages = nullptr;
    // FreePage may have kept one standard page back as swappedPage, so the spare is released only
    // after all the lists are emptied.
    ReleaseSwappedPages();
    if (defragBlock) std::free(defragBlock);
    defragBlock = nullptr;
    std::free(smallPages);
    smallPages = nullptr;
    std::free(smallPagesByAddress);
    smallPagesByAddress = nullptr;
    numSmallPages = maxSmallPages = 0;
}

void xoHeap::Init() {
    // Makes Init usable as a reset: every page is given back, so pointers handed out earlier by
    // Allocate become invalid.
    ReleaseAll();
    pageSize = kStandardPageSize;
    allocatedPages = 0;
    pageRequests = 0;
    systemAllocations = 0;
    liveAllocations = 0;
    for (unsigned i = 0; i < kSmallClasses; i++) {
        smallFreeLists[i] = nullptr;
        smallFreeLinks[i] = 0;
    }
    smallActivePage = AllocateSmallPage();
    smallPageOffset = kSmallHeaderSize * 3;  // 6: user pointers land on 8-byte boundaries
}

// ---------------------------------------------------------------------------
// Pages

void *xoHeap::SystemAllocate(size_t size, int freeNote, unsigned bytes) {
    void *block = std::malloc(size);
    // defragBlock is a reserve that is given up when malloc fails. The retry comes before
    // AllocDefragBlock, which could otherwise claim the freed memory again before the request is
    // served.
    if (!block && defragBlock) {
        LogPrintf("Freeing defragBlock on alloc of %i.\n", freeNote);
        std::free(defragBlock);
        defragBlock = nullptr;
        block = std::malloc(size);
        AllocDefragBlock();
    }
    if (!block) LogPrintf("malloc failure for %i\n", int(bytes));
    return block;
}

xoHeap::page_s *xoHeap::AllocatePage(unsigned bytes) {
    page_s *p;
    pageRequests++;
    // A reused page keeps its data pointer and size. pageRequests counts every call,
    // systemAllocations only the pages that came from malloc.
    if (swappedPage && swappedPage->size == bytes) {
        p = swappedPage;
        swappedPage = nullptr;
    } else {
        const size_t size = size_t(bytes) + kPageOverhead;
        void *block = SystemAllocate(size, int(size), bytes);
        if (!block) return nullptr;
        p = static_cast<page_s *>(block);
        const uintptr_t start = reinterpret_cast<uintptr_t>(block) + sizeof(page_s);
        // data is the first multiple of 8 at or after the end of the record: if the record ends at
        // 0x1004, data is 0x1008. The 7 spare bytes in kPageOverhead pay for this shift.
        p->data = Bytes(block) + ((start + 7) & ~uintptr_t(7)) - reinterpret_cast<uintptr_t>(block);
        p->size = bytes;
        systemAllocations++;
    }
    p->largestFreeChunk = 0;
    p->freeChunks = nullptr;
    p->next = nullptr;
    p->prev = nullptr;
    allocatedPages++;
    return p;
}

void xoHeap::FreePage(page_s *p) {
    // One page of standard size is kept for the next AllocatePage of that size. It no longer
    // counts as allocated, as the counter drops in both cases.
    if (p->size == pageSize && !swappedPage) {
        swappedPage = p;
    } else {
        FreePageReal(p);
    }
    allocatedPages--;
}

void xoHeap::FreePageReal(page_s *p) { std::free(p); }

void xoHeap::ReleaseSwappedPages() {
    if (swappedPage) FreePageReal(swappedPage);
    swappedPage = nullptr;
}

void xoHeap::AllocDefragBlock() {
    if (defragBlock) return;
    // Starts at 1024 MB and halves until malloc succeeds, so the reserve is the largest of these
    // steps that can be had; if all fail, defragBlock stays null.
    size_t size = 0x40000000;
    for (; size > 0; size >>= 1) {
        defragBlock = std::malloc(size);
        if (defragBlock) break;
    }
    if (defragBlock) LogPrintf("Allocated a %i mb defrag block\n", int(size / (1024 * 1024)));
}

// ---------------------------------------------------------------------------
// Entry points

void *xoHeap::Allocate(unsigned bytes) {
    if (!bytes) return nullptr;
    liveAllocations++;
    if (bytes < kSmallLimit) return SmallAllocate(bytes);
    if (bytes < kMediumLimit) return MediumAllocate(bytes);
    return LargeAllocate(bytes);
}

void xoHeap::Free(void *p) {
    if (!p) return;
    liveAllocations--;
    // Each scheme keeps its tag in the last byte of its header. The free functions replace it with
    // kFreedTag, which has no case here and so ends in the error message.
    switch (Bytes(p)[-1]) {
    case kMediumTag: MediumFree(p); break;
    case kLargeTag: LargeFree(p); break;
    case kSmallTag: SmallFree(p); break;
    default: LogPrintf("xoHeap::Free: invalid memory block\n"); break;
    }
}

// Gives the usable size, which can exceed the request: a small block of class 1 reports 1 * 8 + 6
// = 14, even if only 10 bytes were asked for.
int xoHeap::Msize(void *p) {
    if (!p) return 0;
    switch (Bytes(p)[-1]) {
    case kMediumTag: {
        const mediumChunk_s *c = reinterpret_cast<const mediumChunk_s *>(Bytes(p) - kMediumHeaderSize);
        return int(c->size - kMediumHeaderSize);
    }
    case kLargeTag: {
        largeHeader_s h;
        std::memcpy(&h, Bytes(p) - kLargeHeaderSize, sizeof h);
        const page_s *page = reinterpret_cast<const page_s *>(Bytes(p) - kLargeHeaderSize - h.pageOffset);
        return int(page->size - kLargeHeaderSize);
    }
    case kSmallTag: return int(Bytes(p)[-2]) * 8 + 6;
    default: LogPrintf("xoHeap::Msize: invalid memory block\n"); return 0;
    }
}

// These blocks come straight from malloc and carry no tag, so they must go back through Free16,
// not Free, and Msize cannot measure them. They belong to no page, and ReleaseAll does not free
// them.
void *xoHeap::Allocate16(unsigned bytes) {
    // Room to round up to 16 and still keep the C allocator's pointer just before the block.
    const size_t size = size_t(bytes) + 16 + sizeof(void *);
    void *block = SystemAllocate(size, int(bytes), bytes);
    if (!block) return nullptr;
    uintptr_t aligned = (reinterpret_cast<uintptr_t>(block) + 15) & ~uintptr_t(15);
    // The saved pointer needs room below the result. With 8-byte pointers, a block at 0x1008 gives
    // 0x1010 with a gap of 8, which is enough; one at 0x1010 has no gap and moves on to 0x1020.
    if (aligned - reinterpret_cast<uintptr_t>(block) < sizeof(void *)) aligned += 16;
    unsigned char *p = Bytes(block) + (aligned - reinterpret_cast<uintptr_t>(block));
    std::memcpy(p - sizeof(void *), &block, sizeof(void *));
    return p;
}

void xoHeap::Free16(void *p) {
    if (!p) return;
    void *block;
    std::memcpy(&block, Bytes(p) - sizeof(void *), sizeof(void *));
    std::free(block);
}

// ---------------------------------------------------------------------------
// Small blocks

bool xoHeap::RegisterSmallPage(page_s *p) {
    if (numSmallPages >= kMaxSmallPages) return false;
    if (numSmallPages == maxSmallPages) {
        const int grown = maxSmallPages ? maxSmallPages * 2 : 16;
        page_s **pages = static_cast<page_s **>(std::realloc(smallPages, sizeof(page_s *) * size_t(grown)));
        if (!pages) return false;
        // Stored at once, because realloc has already given up the old array. If the second
        // realloc fails, maxSmallPages stays as it was and the next call asks for both again.
        smallPages = pages;
        smallPageRef_s *refs =
            static_cast<smallPageRef_s *>(std::realloc(smallPagesByAddress, sizeof(smallPageRef_s) * size_t(grown)));
        if (!refs) return false;
        smallPagesByAddress = refs;
        maxSmallPages = grown;
    }
    const uintptr_t start = reinterpret_cast<uintptr_t>(p->data);
    // Insertion keeps this table in address order. The page's number is its order of registration
    // and must not change while the page is in use, because free-list links contain it.
    int at = numSmallPages;
    while (at > 0 && smallPagesByAddress[at - 1].dataStart > start) {
        smallPagesByAddress[at] = smallPagesByAddress[at - 1];
        at--;
    }
    smallPagesByAddress[at].dataStart = start;
    smallPagesByAddress[at].number = numSmallPages;
    smallPages[numSmallPages++] = p;
    return true;
}

xoHeap::page_s *xoHeap::AllocateSmallPage() {
    page_s *p = AllocatePage(pageSize);
    if (p && !RegisterSmallPage(p)) {
        LogPrintf("malloc failure for %i\n", int(pageSize));
        FreePage(p);
        return nullptr;
    }
    return p;
}

// Turns a header address into a link, or 0 if no registered page holds it or its offset is not 6
// modulo 8. Page 0 with offset 22 gives (1 << 13) | 2 = 8194.
uint32_t xoHeap::SmallLinkFor(unsigned char *header) const {
    const uintptr_t addr = reinterpret_cast<uintptr_t>(header);
    int lo = 0, hi = numSmallPages - 1, found = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (smallPagesByAddress[mid].dataStart <= addr) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (found < 0) return 0;
    const smallPageRef_s &ref = smallPagesByAddress[found];
    const uintptr_t offset = addr - ref.dataStart;
    if (offset >= smallPages[ref.number]->size || (offset & 7) != 6) return 0;
    return (uint32_t(ref.number + 1) << kSmallSlotBits) | uint32_t(offset >> 3);
}

// Reverses SmallLinkFor: 8194 gives page 1 - 1 = 0 and slot 2, and 2 * 8 + 6 = 22 is the offset
// again.
unsigned char *xoHeap::SmallHeaderFor(uint32_t link) const {
    if (!link) return nullptr;
    const page_s *p = smallPages[(link >> kSmallSlotBits) - 1];
    return Bytes(p->data) + ((link & ((1u << kSmallSlotBits) - 1)) << 3) + 6;
}

void *xoHeap::SmallAllocate(unsigned bytes) {
    // The header is counted before rounding: 10 bytes need 12, rounded to 16, which is class 1
    // with 14 usable bytes.
    const unsigned blockSize = RoundUp8(bytes + kSmallHeaderSize);
    const unsigned sizeClass = blockSize / 8 - 1;
    const unsigned usable = blockSize - kSmallHeaderSize;

    unsigned char *header = smallFreeLists[sizeClass];
    if (header) {
        // A free block keeps the link to the next free one in its first user bytes. The list head
        // is held twice, as a pointer and as a link, and both must move on together. header[0]
        // still holds the class from when the block was carved.
        uint32_t link;
        std::memcpy(&link, header + kSmallHeaderSize, sizeof link);
        smallFreeLinks[sizeClass] = link;
        smallFreeLists[sizeClass] = SmallHeaderFor(link);
        header[1] = kSmallTag;
        return header + kSmallHeaderSize;
    }

    // If the rest of the active page is too short, the page goes to smallUsedPages and is not
    // carved again; its blocks are reused only through the free lists.
    if (!smallActivePage || usable >= pageSize - smallPageOffset) {
        if (smallActivePage) {
            smallActivePage->next = smallUsedPages;
            smallUsedPages = smallActivePage;
        }
        smallActivePage = AllocateSmallPage();
        if (!smallActivePage) return nullptr;
        smallPageOffset = kSmallHeaderSize * 3;
    }

    header = Bytes(smallActivePage->data) + smallPageOffset;
    header[0] = static_cast<unsigned char>(sizeClass);
    header[1] = kSmallTag;
    smallPageOffset += blockSize;
    return header + kSmallHeaderSize;
}

void xoHeap::SmallFree(void *ptr) {
    unsigned char *header = Bytes(ptr) - kSmallHeaderSize;
    header[1] = kFreedTag;
    const unsigned sizeClass = header[0];
    // The class byte indexes the free lists and the address has to be expressible as a link, so
    // both are checked before the block joins a list. A block that fails is reported and left out.
    const uint32_t self = sizeClass < kSmallClasses ? SmallLinkFor(header) : 0;
    if (!self) {
        LogPrintf("SmallFree: invalid memory block\n");
        return;
    }
    std::memcpy(header + kSmallHeaderSize, &smallFreeLinks[sizeClass], sizeof(uint32_t));
    smallFreeLinks[sizeClass] = self;
    smallFreeLists[sizeClass] = header;
}

// ---------------------------------------------------------------------------
// Medium blocks

void *xoHeap::MediumAllocateFromPage(page_s *p, unsigned sizeNeeded) {
    // Only the head of the free list is considered. largestFreeChunk holds this chunk's size, and
    // the caller has already checked that it covers sizeNeeded.
    mediumChunk_s *best = static_cast<mediumChunk_s *>(p->freeChunks);
    mediumChunk_s *taken;

    if (best->size < sizeNeeded + kMediumSmallestChunk) {
        // Too little would be left over: hand out the whole chunk.
        taken = best;
        mediumChunk_s *nextFree = ChunkAt(p, best->nextFree);
        mediumChunk_s *prevFree = ChunkAt(p, best->prevFree);
        if (prevFree) prevFree->nextFree = best->nextFree;
        else p->freeChunks = nextFree;
        if (nextFree) nextFree->prevFree = best->prevFree;
        best->prevFree = best->nextFree = 0;
        best->isFree = 0;
        // Zero makes MediumAllocate move the page to the full list, where it stays until a
        // MediumFree on it.
        p->largestFreeChunk = 0;
    } else {
        // Split, taking the end of the chunk.
        taken = reinterpret_cast<mediumChunk_s *>(Bytes(best) + best->size - sizeNeeded);
        std::memset(taken, 0, sizeof *taken);
        taken->pageOffset = ChunkOffset(p, taken);
        taken->size = sizeNeeded;
        taken->prev = ChunkOffset(p, best);
        taken->next = best->next;
        // The chunk beyond must point back to the new one, or MediumFree would later merge it with
        // the wrong neighbour.
        if (mediumChunk_s *after = ChunkAt(p, best->next)) after->prev = taken->pageOffset;
        best->next = taken->pageOffset;
        taken->isFree = 0;
        best->size -= sizeNeeded;
        p->largestFreeChunk = best->size;
    }
    taken->tag = kMediumTag;
    return Bytes(taken) + kMediumHeaderSize;
}

void *xoHeap::MediumAllocate(unsigned bytes) {
    // A request of 300 bytes becomes 304 + 32 = 336. Even a fresh page has to hold this sum, so
    // kMediumLimit must stay far enough below the page size.
    const unsigned sizeNeeded = RoundUp8(bytes) + kMediumHeaderSize;
    page_s *p = mediumPartialPages;
    while (p && p->largestFreeChunk < sizeNeeded) p = p->next;

    if (!p) {
        p = AllocatePage(pageSize);
        if (!p) return nullptr;
        p->prev = nullptr;
        p->next = mediumPartialPages;
        if (p->next) p->next->prev = p;
        else mediumPartialTail = p;
        mediumPartialPages = p;

        p->largestFreeChunk = pageSize;
        mediumChunk_s *c = static_cast<mediumChunk_s *>(p->data);
        std::memset(c, 0, sizeof *c);
        c->pageOffset = ChunkOffset(p, c);
        c->size = pageSize & ~7u;
        c->isFree = 1;
        p->freeChunks = c;
    }

    void *data = MediumAllocateFromPage(p, sizeNeeded);

    // A split leaves at least kMediumSmallestChunk, so the page stays partial; a chunk taken whole
    // leaves 0, and the page goes to the full list. MediumFree uses the same limit to tell which
    // list a page is on.
    if (p->largestFreeChunk >= kMediumSmallestChunk) {
        if (p != mediumPartialPages) {
            // Rotate the list so this page leads, keeping the cyclic order.
            mediumPartialTail->next = mediumPartialPages;
            mediumPartialPages->prev = mediumPartialTail;
            // For pages A B C D and p = C the result is C D A B, with B as the new tail.
            mediumPartialTail = p->prev;
            mediumPartialTail->next = nullptr;
            p->prev = nullptr;
            mediumPartialPages = p;
        }
    } else {
        if (p->prev) p->prev->next = p->next;
        else mediumPartialPages = p->next;
        if (p->next) p->next->prev = p->prev;
        else mediumPartialTail = p->prev;

        p->prev = nullptr;
        p->next = mediumFullPages;
        if (mediumFullPages) mediumFullPages->prev = p;
        mediumFullPages = p;
    }
    return data;
}

// Merges the chunk with free neighbours inside its page. The page itself is not given back, even
// when entirely free: it stays on the partial list until ReleaseAll.
void xoHeap::MediumFree(void *ptr) {
    mediumChunk_s *c = reinterpret_cast<mediumChunk_s *>(Bytes(ptr) - kMediumHeaderSize);
    c->tag = kFreedTag;
    page_s *p = ChunkPage(c);
    // Read before merging changes it, since it shows at the end which list the page is on.
    const unsigned oldLargest = p->largestFreeChunk;

    mediumChunk_s *before = ChunkAt(p, c->prev);
    if (before && before->isFree) {
        // The free chunk below absorbs c and stays where it is in the free list, so only the
        // address links change here.
        before->size += c->size;
        before->next = c->next;
        if (mediumChunk_s *after = ChunkAt(p, c->next)) after->prev = ChunkOffset(p, before);
        c = before;
    } else {
        c->prevFree = 0;
        c->nextFree = ChunkOffset(p, static_cast<mediumChunk_s *>(p->freeChunks));
        if (mediumChunk_s *head = static_cast<mediumChunk_s *>(p->freeChunks)) head->prevFree = ChunkOffset(p, c);
        p->freeChunks = c;
        c->isFree = 1;
        p->largestFreeChunk = c->size;
    }

    mediumChunk_s *after = ChunkAt(p, c->next);
    if (after && after->isFree) {
        // Sizes of 336 and 504, for example, become one chunk of 840. after has its own place in
        // the free list and must leave it, as its header is now just bytes inside c.
        c->size += after->size;
        c->next = after->next;
        if (mediumChunk_s *beyond = ChunkAt(p, after->next)) beyond->prev = ChunkOffset(p, c);
        mediumChunk_s *prevFree = ChunkAt(p, after->prevFree);
        mediumChunk_s *nextFree = ChunkAt(p, after->nextFree);
        if (prevFree) prevFree->nextFree = after->nextFree;
        else p->freeChunks = nextFree;
        if (nextFree) nextFree->prevFree = after->prevFree;
    }

    mediumChunk_s *head = static_cast<mediumChunk_s *>(p->freeChunks);
    p->largestFreeChunk = head ? head->size : 0;
    if (c->size > p->largestFreeChunk) {
        // Move the grown chunk to the head of the free list, where allocations take from.
        mediumChunk_s *prevFree = ChunkAt(p, c->prevFree);
        mediumChunk_s *nextFree = ChunkAt(p, c->nextFree);
        if (prevFree) prevFree->nextFree = c->nextFree;
        else p->freeChunks = nextFree;
        if (nextFree) nextFree->prevFree = c->prevFree;
        head = static_cast<mediumChunk_s *>(p->freeChunks);
        c->prevFree = 0;
        c->nextFree = ChunkOffset(p, head);
        if (head) head->prevFree = ChunkOffset(p, c);
        p->freeChunks = c;
        p->largestFreeChunk = c->size;
    }

    if (oldLargest < kMediumSmallestChunk) {
        // The page was on the full list: it can serve again.
        if (p->prev) p->prev->next = p->next;
        else mediumFullPages = p->next;
        if (p->next) p->next->prev = p->prev;

        p->prev = mediumPartialTail;
        p->next = nullptr;
        if (mediumPartialTail) mediumPartialTail->next = p;
        else mediumPartialPages = p;
        mediumPartialTail = p;
    }
}

// ---------------------------------------------------------------------------
// Large blocks

void *xoHeap::LargeAllocate(unsigned bytes) {
    // The header is added in unsigned arithmetic; a sum that wrapped around would ask for a tiny
    // page.
    if (bytes > UINT_MAX - kLargeHeaderSize) {
        LogPrintf("malloc failure for %i\n", int(bytes));
        return nullptr;
    }
    // The page's size is the request plus the header, so Msize can return exactly the bytes asked
    // for.
    page_s *p = AllocatePage(bytes + kLargeHeaderSize);
    if (!p) return nullptr;
    largeHeader_s h;
    std::memset(&h, 0, sizeof h);
    h.pageOffset = uint32_t(Bytes(p->data) - Bytes(p));
    h.tag = kLargeTag;
    std::memcpy(p->data, &h, sizeof h);

    p->prev = nullptr;
    p->next = largePages;
    if (p->next) p->next->prev = p;
    largePages = p;
    return Bytes(p->data) + kLargeHeaderSize;
}

void xoHeap::LargeFree(void *ptr) {
    unsigned char *header = Bytes(ptr) - kLargeHeaderSize;
    header[kLargeHeaderSize - 1] = kFreedTag;
    largeHeader_s h;
    std::memcpy(&h, header, sizeof h);
    page_s *p = reinterpret_cast<page_s *>(header - h.pageOffset);

    // The page has to leave the list before FreePage, which may free the record or keep it as the
    // spare.
    if (p->prev) p->prev->next = p->next;
    else largePages = p->next;
    if (p->next) p->next->prev = p->prev;
    p->next = p->prev = nullptr;
    FreePage(p);
}

// ---------------------------------------------------------------------------

void xoHeap::Dump() {
    for (page_s *p = smallUsedPages; p; p = p->next)
        LogPrintf("%p  bytes %-8d  (in use by small heap)\n", p->data, int(p->size));
    if (smallActivePage)
        LogPrintf("%p  bytes %-8d  (small heap active page)\n", smallActivePage->data, int(smallActivePage->size));
    for (page_s *p = mediumFullPages; p; p = p->next)
        LogPrintf("%p  bytes %-8d  (completely used by medium heap)\n", p->data, int(p->size));
    for (page_s *p = mediumPartialPages; p; p = p->next)
        LogPrintf("%p  bytes %-8d  (partially used by medium heap)\n", p->data, int(p->size));
    for (page_s *p = largePages; p; p = p->next)
        LogPrintf("%p  bytes %-8d  (fully used by large heap)\n", p->data, int(p->size));
    LogPrintf("pages allocated : %d\n", allocatedPages);
}

int xoHeap::CountMediumPartialPages() const {
    int n = 0;
    for (page_s *p = mediumPartialPages; p; p = p->next) n++;
    return n;
}

int xoHeap::CountMediumFullPages() const {
    int n = 0;
    for (page_s *p = mediumFullPages; p; p = p->next) n++;
    return n;
}

int xoHeap::CountLargePages() const {
    int n = 0;
    for (page_s *p = largePages; p; p = p->next) n++;
    return n;
}

// Answers for the page that holds p, and gives 0 if p is not a medium block. The value is the size
// of the chunk at the head of that page's free list.
unsigned xoHeap::MediumLargestFreeChunk(const void *p) const {
    if (!p || static_cast<const unsigned char *>(p)[-1] != kMediumTag) return 0;
    const mediumChunk_s *c =
        reinterpret_cast<const mediumChunk_s *>(static_cast<const unsigned char *>(p) - kMediumHeaderSize);
    const page_s *page = reinterpret_cast<const page_s *>(reinterpret_cast<const unsigned char *>(c) - c->pageOffset);
    return page->largestFreeChunk;
}

// ---------------------------------------------------------------------------
// Memory entry points

namespace {

// Starting values that let the first recorded size set both extremes: it is above -1 and, if under
// 0x0FFFFFFF, also becomes the smallest.
const memoryStats_t kEmptyStats = {0, 0x0FFFFFFF, -1, 0};

} // namespace

xoHeap *mem_heap = nullptr;
memoryStats_t mem_total_allocs = kEmptyStats;
memoryStats_t mem_frame_allocs = {0, 0, 0, 0};
memoryStats_t mem_frame_frees = {0, 0, 0, 0};

void Mem_Init() {
    mem_heap = new (std::nothrow) xoHeap;
    Mem_ClearFrameStats();
}

void Mem_Shutdown() {
    xoHeap *heap = mem_heap;
    // Cleared first, so mem_heap never points at a heap that is being destroyed. Blocks from its
    // pages that callers still hold become invalid.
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
    // The totals describe what is live now, so a free is taken off again, while the smallest and
    // largest sizes stay as records.
    mem_total_allocs.count--;
    mem_total_allocs.total -= size;
}

// The C route is counted against the game's memory ceiling: a file read
// whole is the largest block the game takes.
void *Mem_Alloc(int size) {
    if (!size) return nullptr;
    if (!mem_heap) return MemoryCeiling::Allocate(size_t(unsigned(size)));
    void *mem = mem_heap->Allocate(unsigned(size));
    // The usable size is counted, not the request. Mem_Free subtracts the same figure, so the
    // total returns to where it was.
    Mem_UpdateAllocStats(mem_heap->Msize(mem));
    return mem;
}

void Mem_Free(void *ptr) {
    if (!ptr) return;
    if (!mem_heap) {
        MemoryCeiling::Release(ptr);
        return;
    }
    // Measured before the free, which overwrites the tag that Msize reads.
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
    const size_t len = std::strlen(in) + 1;
    if (len > 0x7FFFFFFF) return nullptr;  // beyond what an int size can carry
    char *out = static_cast<char *>(Mem_Alloc(int(len)));
    if (out) std::memcpy(out, in, len);
    return out;
}

void *Mem_Alloc16(int size) {
    if (!size) return nullptr;
    if (!mem_heap) return MemoryCeiling::Allocate(size_t(unsigned(size)));
    // Aligned blocks do not enter the statistics, either here or in Mem_Free16.
    return mem_heap->Allocate16(unsigned(size));
}

void Mem_Free16(void *ptr) {
    if (!ptr) return;
    if (!mem_heap) {
        MemoryCeiling::Release(ptr);
        return;
    }
    mem_heap->Free16(ptr);
}

void Mem_AllocDefragBlock() {
    if (mem_heap) mem_heap->AllocDefragBlock();
}

} // namespace vesk
