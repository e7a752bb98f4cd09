/*
 * Drives xoHeap, and then the Mem_ functions on top of it, with real requests, and compares
 * addresses, usable sizes, page counts and printed text with exact numbers. Requests up to 255
 * bytes go to small size classes, those up to 32767 to chunks cut from a shared medium page, and
 * larger ones to a page of their own. Each PageHeap test builds a local heap, so its counts start
 * from one active small page. The MemHeapRoute tests share the global mem_heap and its statistics,
 * so each has to shut the heap down before the next one starts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "xo/xoHeap.h"

using namespace vesk;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

bool Aligned(const void *p, uintptr_t to) { return reinterpret_cast<uintptr_t>(p) % to == 0; }

// The byte just before a block tells its size range, or that it is freed, so reading it shows
// which path Allocate took.
unsigned char Tag(const void *p) { return static_cast<const unsigned char *>(p)[-1]; }

} // namespace

TEST(PageHeap, SmallSizeClasses) {
    xoHeap heap;
    struct Case {
        unsigned size;
        int usable;
    };
    // Usable sizes come from two bytes in front of the block and rounding up to 8: a request of 7
    // needs 9 bytes, takes 16 and leaves 14; 255 needs 257, takes 264 and leaves 262.
    const Case cases[] = {{1, 6}, {6, 6}, {7, 14}, {14, 14}, {15, 22}, {100, 102}, {254, 254}, {255, 262}};
    for (const Case &c : cases) {
        void *p = heap.Allocate(c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Aligned(p, 8)) << c.size;
        EXPECT_EQ(Tag(p), xoHeap::kSmallTag) << c.size;
        EXPECT_EQ(heap.Msize(p), c.usable) << c.size;
        std::memset(p, 0xEE, size_t(c.usable));
        heap.Free(p);
        // The small page still belongs to the heap, so this byte can be read after the release.
        // Sizes 1 and 6 share a class and can get the same block in turn, so Allocate has to set
        // the small tag anew each time.
        EXPECT_EQ(Tag(p), xoHeap::kFreedTag);
    }
    EXPECT_EQ(heap.Allocate(0), nullptr);
    EXPECT_EQ(heap.GetLiveAllocations(), 0);
}

TEST(PageHeap, SizeRangesAndTheirThresholds) {
    xoHeap heap;
    void *small = heap.Allocate(255);
    void *medium = heap.Allocate(256);
    void *top = heap.Allocate(32767);
    void *large = heap.Allocate(32768);
    EXPECT_EQ(Tag(small), xoHeap::kSmallTag);
    EXPECT_EQ(Tag(medium), xoHeap::kMediumTag);
    EXPECT_EQ(Tag(top), xoHeap::kMediumTag);
    EXPECT_EQ(Tag(large), xoHeap::kLargeTag);
    // A medium chunk is 32 bytes larger than its usable size and rounded up to 8: 256 takes 288,
    // while 32767 needs 32799, takes 32800 and gives one byte more than asked.
    EXPECT_EQ(heap.Msize(medium), 256);
    EXPECT_EQ(heap.Msize(top), 32768);  // a 32800-byte chunk
    EXPECT_EQ(heap.Msize(large), 32768);  // a page of 32776 data bytes
    for (void *p : {medium, top, large}) EXPECT_TRUE(Aligned(p, 8));
    std::memset(large, 1, 32768);
    std::memset(top, 2, 32768);
    EXPECT_EQ(heap.CountLargePages(), 1);
    EXPECT_EQ(heap.GetLiveAllocations(), 4);
    for (void *p : {small, medium, top, large}) heap.Free(p);
    EXPECT_EQ(heap.GetLiveAllocations(), 0);
    EXPECT_EQ(heap.CountLargePages(), 0);
}

TEST(PageHeap, FirstMediumBlockCarvesTheEndOfAFreshPage) {
    xoHeap heap;
    EXPECT_EQ(heap.GetPageSize(), 65512u);
    EXPECT_EQ(heap.GetAllocatedPages(), 1);  // the active small page
    void *p = heap.Allocate(256);
    EXPECT_EQ(heap.GetAllocatedPages(), 2);
    // The 288-byte chunk leaves 65512 - 288 = 65224 in one free piece.
    EXPECT_EQ(heap.MediumLargestFreeChunk(p), 65224u);
    EXPECT_EQ(heap.CountMediumPartialPages(), 1);
    // Later blocks come from the same page, each below the one before.
    void *q = heap.Allocate(1000);
    EXPECT_LT(static_cast<char *>(q), static_cast<char *>(p));
    EXPECT_EQ(static_cast<char *>(p) - static_cast<char *>(q), 1032);
    EXPECT_EQ(heap.MediumLargestFreeChunk(q), 65224u - 1032u);
    heap.Free(p);
    heap.Free(q);
}

TEST(PageHeap, WholeChunkTakePutsThePageOnTheFullList) {
    xoHeap heap;
    void *a = heap.Allocate(32767);  // chunk 32800, leaves 32712
    EXPECT_EQ(heap.MediumLargestFreeChunk(a), 32712u);
    void *b = heap.Allocate(32680);  // needs 32712: fewer than 288 would be left, so all of it
    EXPECT_EQ(heap.Msize(b), 32680);
    EXPECT_EQ(heap.MediumLargestFreeChunk(b), 0u);
    EXPECT_EQ(heap.CountMediumPartialPages(), 0);
    EXPECT_EQ(heap.CountMediumFullPages(), 1);
    std::memset(a, 3, 32768);
    std::memset(b, 4, 32680);
    heap.Free(b);
    // Giving back b moves the page from the full to the partial list while a is still live, so the
    // 32712 free bytes are b's chunk alone.
    EXPECT_EQ(heap.CountMediumFullPages(), 0);
    EXPECT_EQ(heap.CountMediumPartialPages(), 1);
    EXPECT_EQ(heap.MediumLargestFreeChunk(a), 32712u);
    heap.Free(a);
}

TEST(PageHeap, ReleasedMediumChunksMergeBackIntoOne) {
    xoHeap heap;
    std::vector<void *> blocks;
    // The chunks take 288, 336, 4032, 288, 10032 and 816 bytes, 15792 in all, so they share one
    // page, each below the one before. Blocks 1 and 3 are released between live neighbours; 2 then
    // joins both, 5 joins the free rest below it, 0 joins the run under it, and 4 closes the last
    // gap.
    for (unsigned size : {256u, 300u, 4000u, 256u, 10000u, 777u}) {
        blocks.push_back(heap.Allocate(size));
        std::memset(blocks.back(), 0x55, size);
    }
    // Release in an order that merges with the chunk before, after, and both.
    for (int i : {1, 3, 2, 5, 0, 4}) heap.Free(blocks[size_t(i)]);
    // Taken after the releases, so an unchanged count further down proves that both big blocks fit
    // the merged page; a chunk left unmerged would force another page.
    const int requests = heap.GetPageRequests();
    // The page's single free chunk is 65512 bytes again: 32800 then 32712 fill it exactly.
    void *a = heap.Allocate(32767);
    EXPECT_EQ(heap.MediumLargestFreeChunk(a), 32712u);
    void *b = heap.Allocate(32680);
    EXPECT_EQ(heap.GetPageRequests(), requests);
    EXPECT_EQ(heap.CountMediumFullPages(), 1);
    heap.Free(a);
    heap.Free(b);
    EXPECT_EQ(heap.CountMediumPartialPages(), 1);
}

TEST(PageHeap, ReleasedStandardPageIsKeptForReuse) {
    xoHeap heap;
    void *big = heap.Allocate(65504);  // page data 65512: a standard page
    EXPECT_EQ(heap.Msize(big), 65504);
    std::memset(big, 7, 65504);
    const int pages = heap.GetAllocatedPages();
    heap.Free(big);
    EXPECT_TRUE(heap.HasSwappedPage());
    EXPECT_EQ(heap.GetAllocatedPages(), pages - 1);
    // Two counters tell reuse from a fresh page: the page request is counted either way, but the
    // system count stays put when the kept page is used.
    const int system = heap.GetSystemAllocations();
    const int requests = heap.GetPageRequests();
    void *medium = heap.Allocate(256);  // needs a standard page: takes the kept one
    EXPECT_FALSE(heap.HasSwappedPage());
    EXPECT_EQ(heap.GetSystemAllocations(), system);
    EXPECT_EQ(heap.GetPageRequests(), requests + 1);
    EXPECT_EQ(heap.MediumLargestFreeChunk(medium), 65224u);
    heap.Free(medium);

    // A page of another size is not kept.
    void *other = heap.Allocate(40000);
    // This page holds 40008 bytes. The medium block freed before it does not fill the kept slot
    // either, because an emptied medium page stays with the medium heap.
    heap.Free(other);
    EXPECT_FALSE(heap.HasSwappedPage());
}

TEST(PageHeap, SmallFreeListsAreLastInFirstOutAcrossPages) {
    xoHeap heap;
    // Fill more than one small page with 262-byte blocks.
    std::vector<void *> blocks;
    // Each block takes 264 bytes, so at most 248 fit in a page of 65512 and 600 of them need three
    // pages. Blocks 0, 300 and 599 therefore lie on different pages.
    for (int i = 0; i < 600; ++i) {
        void *p = heap.Allocate(255);
        ASSERT_NE(p, nullptr);
        std::memset(p, i & 0xFF, 262);
        blocks.push_back(p);
    }
    EXPECT_GE(heap.GetAllocatedPages(), 3);
    void *first = blocks.front();
    void *last = blocks.back();
    void *mid = blocks[300];
    heap.Free(first);
    heap.Free(last);
    heap.Free(mid);
    EXPECT_EQ(heap.Allocate(255), mid);
    EXPECT_EQ(heap.Allocate(255), last);
    EXPECT_EQ(heap.Allocate(255), first);
    // Other classes keep lists of their own.
    heap.Free(mid);
    // A request of 250 belongs to the 254-byte class and 255 to the 262-byte class, so mid stays
    // on its list.
    void *other = heap.Allocate(250);
    EXPECT_NE(other, mid);
    EXPECT_EQ(heap.Allocate(255), mid);
    heap.Free(other);
    // By now mid, last and first have been handed out again, so each pointer in the vector is live
    // and is released once.
    for (void *p : blocks) heap.Free(p);
}

TEST(PageHeap, BadPointersArePrintedNotFollowed) {
    xoHeap heap;
    void *p = heap.Allocate(10);
    heap.Free(p);
    CaptureStdout();
    // The first release left the freed tag in front of the block, which is how the second one is
    // refused.
    heap.Free(p);
    EXPECT_EQ(GetCapturedStdout(), "xoHeap::Free: invalid memory block\n");
    CaptureStdout();
    EXPECT_EQ(heap.Msize(p), 0);
    EXPECT_EQ(GetCapturedStdout(), "xoHeap::Msize: invalid memory block\n");
    EXPECT_EQ(heap.Msize(nullptr), 0);

    void *q = heap.Allocate(20);
    // Changes the class byte but leaves the small tag valid, so Free passes the block on and
    // SmallFree has to refuse it.
    static_cast<unsigned char *>(q)[-2] = 40;  // no such size class
    CaptureStdout();
    heap.Free(q);
    EXPECT_EQ(GetCapturedStdout(), "SmallFree: invalid memory block\n");
    heap.Free(nullptr);

    // A block that was never linked does not come back.
    void *r = heap.Allocate(20);
    EXPECT_NE(r, q);
    heap.Free(r);
}

TEST(PageHeap, Aligned16Blocks) {
    xoHeap heap;
    std::vector<void *> blocks;
    for (unsigned size = 1; size < 200; size += 7) {
        void *p = heap.Allocate16(size);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Aligned(p, 16));
        std::memset(p, 0x11, size);
        blocks.push_back(p);
    }
    for (void *p : blocks) heap.Free16(p);
    heap.Free16(nullptr);
    EXPECT_EQ(heap.GetLiveAllocations(), 0);
}

TEST(PageHeap, Dump) {
    xoHeap heap;
    void *m = heap.Allocate(300);
    void *l = heap.Allocate(40000);
    CaptureStdout();
    heap.Dump();
    const std::string out = GetCapturedStdout();
    // Each range holds one page here: the active small page, the medium page cut for 300 bytes,
    // and a large page of 40000 + 8 bytes.
    EXPECT_NE(out.find("  bytes 65512     (small heap active page)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  bytes 65512     (partially used by medium heap)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  bytes 40008     (fully used by large heap)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("pages allocated : 3\n"), std::string::npos) << out;
    heap.Free(m);
    heap.Free(l);
}

TEST(PageHeap, DefragBlockIsReservedOnce) {
    xoHeap heap;
    CaptureStdout();
    heap.AllocDefragBlock();
    heap.AllocDefragBlock();
    const std::string out = GetCapturedStdout();
    EXPECT_TRUE(heap.HasDefragBlock());
    EXPECT_EQ(out.find("Allocated a "), 0u) << out;
    EXPECT_EQ(out.find("Allocated a ", 1), std::string::npos) << out;
    EXPECT_NE(out.find(" mb defrag block\n"), std::string::npos) << out;
}

TEST(PageHeap, InitStartsOverWithoutLeaking) {
    xoHeap heap;
    // One block of each range is left unreleased on purpose: Init itself has to give their pages
    // back, and the old pointers are dead afterwards.
    heap.Allocate(100);
    heap.Allocate(1000);
    heap.Allocate(100000);
    heap.Init();
    EXPECT_EQ(heap.GetAllocatedPages(), 1);
    EXPECT_EQ(heap.GetLiveAllocations(), 0);
    EXPECT_EQ(heap.CountLargePages(), 0);
    EXPECT_EQ(heap.CountMediumPartialPages(), 0);
}

// Many blocks of every range, each filled with its own pattern and checked
// before release: any header or link written over a neighbour shows here (and
// pages given back to the C allocator are checked by AddressSanitizer).
TEST(PageHeap, RandomTrafficKeepsEveryBlockIntact) {
    xoHeap heap;
    std::mt19937 rng(42);
    struct Live {
        unsigned char *p;
        unsigned size;
        unsigned char fill;
    };
    std::vector<Live> live;
    auto check = [](const Live &b) {
        for (unsigned i = 0; i < b.size; ++i)
            if (b.p[i] != b.fill) return false;
        return true;
    };
    for (int step = 0; step < 20000; ++step) {
        // With 55 allocations to 45 releases the live set grows by about 0.1 block a step, to
        // roughly 2000 at the end. An empty list always allocates, so the other branch never
        // computes a remainder by zero.
        const bool alloc = live.empty() || rng() % 100 < 55;
        if (alloc) {
            unsigned size;
            const unsigned r = rng() % 100;
            // Gives 60 percent small blocks (1 to 255), 37 percent medium (256 to 32767) and 3
            // percent large (32768 to 132767).
            if (r < 60) size = 1 + rng() % 255;
            else if (r < 97) size = 256 + rng() % (32768 - 256);
            else size = 32768 + rng() % 100000;
            unsigned char *p = static_cast<unsigned char *>(heap.Allocate(size));
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(Aligned(p, 8));
            ASSERT_GE(heap.Msize(p), int(size));
            // The low byte of the step: blocks made up to 255 steps apart have different fills, so
            // a stray write between them is noticed.
            const unsigned char fill = static_cast<unsigned char>(step);
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        } else {
            const size_t i = rng() % live.size();
            ASSERT_TRUE(check(live[i])) << "block of " << live[i].size << " bytes was overwritten";
            heap.Free(live[i].p);
            live[i] = live.back();
            live.pop_back();
        }
    }
    for (const Live &b : live) {
        ASSERT_TRUE(check(b));
        heap.Free(b.p);
    }
    EXPECT_EQ(heap.GetLiveAllocations(), 0);
    EXPECT_EQ(heap.CountLargePages(), 0);
    EXPECT_EQ(heap.CountMediumFullPages(), 0);
}

// ---------------------------------------------------------------------------
// The memory entry points on the heap route.

namespace {

// Ties the global heap to the scope of a test. A failed ASSERT_ macro returns early, and the
// destructor still shuts the heap down then.
struct HeapRoute {
    HeapRoute() { Mem_Init(); }
    ~HeapRoute() { Mem_Shutdown(); }
};

} // namespace

TEST(MemHeapRoute, StatisticsRecordUsableSizes) {
    HeapRoute route;
    ASSERT_NE(mem_heap, nullptr);
    memoryStats_t total0, allocs, frees;
    // The totals may already hold earlier allocations, so later checks compare with this snapshot,
    // while the frame statistics are checked against absolute values.
    Mem_GetStats(total0);
    Mem_GetFrameStats(allocs, frees);
    EXPECT_EQ(allocs.count, 0);
    // With these start values the first recorded size replaces both the smallest and the largest.
    EXPECT_EQ(allocs.smallest, 0x0FFFFFFF);
    EXPECT_EQ(allocs.largest, -1);

    void *p = Mem_Alloc(1);
    ASSERT_NE(p, nullptr);
    memoryStats_t total;
    Mem_GetStats(total);
    EXPECT_EQ(total.count, total0.count + 1);
    EXPECT_EQ(total.total, total0.total + 6);
    Mem_GetFrameStats(allocs, frees);
    EXPECT_EQ(allocs.count, 1);
    EXPECT_EQ(allocs.smallest, 6);
    EXPECT_EQ(allocs.largest, 6);
    EXPECT_EQ(allocs.total, 6);

    Mem_Free(p);
    Mem_GetStats(total);
    EXPECT_EQ(total.count, total0.count);
    EXPECT_EQ(total.total, total0.total);
    Mem_GetFrameStats(allocs, frees);
    EXPECT_EQ(frees.count, 1);
    EXPECT_EQ(frees.smallest, 6);
    EXPECT_EQ(frees.total, 6);

    Mem_ClearFrameStats();
    Mem_GetFrameStats(allocs, frees);
    EXPECT_EQ(allocs.count, 0);
    EXPECT_EQ(frees.largest, -1);
}

TEST(MemHeapRoute, BlocksOfEveryKind) {
    HeapRoute route;
    EXPECT_EQ(Mem_Alloc(0), nullptr);
    EXPECT_EQ(Mem_Alloc16(0), nullptr);
    EXPECT_EQ(Mem_ClearedAlloc(0), nullptr);
    Mem_Free(nullptr);
    Mem_Free16(nullptr);

    unsigned char *z = static_cast<unsigned char *>(Mem_ClearedAlloc(5000));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(z[i], 0);
    char *s = Mem_CopyString("");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(mem_heap->Msize(s), 6);
    void *a = Mem_Alloc16(100);
    EXPECT_TRUE(Aligned(a, 16));
    std::memset(a, 9, 100);
    void *big = Mem_Alloc(200000);
    std::memset(big, 1, 200000);

    memoryStats_t allocs, frees;
    Mem_GetFrameStats(allocs, frees);
    // The three are the 5000 cleared bytes, the string's 6 and the 200000; the zero-size requests
    // above gave null and are not counted.
    EXPECT_EQ(allocs.count, 3);  // the aligned block is outside the statistics
    EXPECT_EQ(allocs.largest, 200000);
    EXPECT_EQ(allocs.smallest, 6);

    Mem_Free(z);
    Mem_Free(s);
    Mem_Free16(a);
    Mem_Free(big);
    EXPECT_EQ(mem_heap->GetLiveAllocations(), 0);
}

TEST(MemHeapRoute, ShutdownReturnsToTheCRoute) {
    Mem_Shutdown();  // without a heap: nothing happens
    EXPECT_EQ(mem_heap, nullptr);
    Mem_Init();
    EXPECT_NE(mem_heap, nullptr);
    void *p = Mem_Alloc(64);
    Mem_Free(p);
    Mem_Shutdown();
    EXPECT_EQ(mem_heap, nullptr);
    // p was released before Mem_Shutdown and q is both taken and freed after it, so no block
    // passes from one allocator to the other.
    void *q = Mem_Alloc(64);  // the C allocator again
    std::memset(q, 0, 64);
    Mem_Free(q);
}
