/*
 * Checks the memory functions while no heap object is installed, and the rules for their
 * statistics records. The MemCRoute tests allocate and free through the Mem_ calls and expect the
 * records to stay as they were. Mem_UpdateStats is tried on a local record, and a death test reads
 * the starting values in a new process, because the records are shared by the whole program.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "xo/xoHeap.h"

using namespace vesk;

namespace {

void ExpectStats(const memoryStats_t &s, int count, int smallest, int largest, int total) {
    EXPECT_EQ(s.count, count);
    EXPECT_EQ(s.smallest, smallest);
    EXPECT_EQ(s.largest, largest);
    EXPECT_EQ(s.total, total);
}

} // namespace

TEST(MemCRoute, ZeroSizesAndNullPointers) {
    // The results below hold for a null mem_heap, so the test stops at once if a heap exists.
    ASSERT_EQ(mem_heap, nullptr);
    EXPECT_EQ(Mem_Alloc(0), nullptr);
    EXPECT_EQ(Mem_Alloc16(0), nullptr);
    EXPECT_EQ(Mem_ClearedAlloc(0), nullptr);
    Mem_Free(nullptr);
    Mem_Free16(nullptr);
    Mem_AllocDefragBlock();
}

TEST(MemCRoute, BlocksAreUsableAndStatisticsStayPut) {
    memoryStats_t before, allocsBefore, freesBefore;
    Mem_GetStats(before);
    Mem_GetFrameStats(allocsBefore, freesBefore);

    unsigned char *a = static_cast<unsigned char *>(Mem_Alloc(100));
    ASSERT_NE(a, nullptr);
    std::memset(a, 0x5A, 100);
    unsigned char *z = static_cast<unsigned char *>(Mem_ClearedAlloc(333));
    ASSERT_NE(z, nullptr);
    for (int i = 0; i < 333; ++i) ASSERT_EQ(z[i], 0);
    void *a16 = Mem_Alloc16(64);
    ASSERT_NE(a16, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a16) % 16, 0u);
    std::memset(a16, 1, 64);
    // Blocks go back through the call that matches their allocation: Mem_Free16 for Mem_Alloc16,
    // Mem_Free for the other two.
    Mem_Free(a);
    Mem_Free(z);
    Mem_Free16(a16);

    memoryStats_t after, allocsAfter, freesAfter;
    Mem_GetStats(after);
    Mem_GetFrameStats(allocsAfter, freesAfter);
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof after));
    EXPECT_EQ(0, std::memcmp(&allocsBefore, &allocsAfter, sizeof after));
    EXPECT_EQ(0, std::memcmp(&freesBefore, &freesAfter, sizeof after));
}

TEST(MemCRoute, CopyString) {
    char *empty = Mem_CopyString("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    Mem_Free(empty);
    char *copy = Mem_CopyString("textures/wall.pvr");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "textures/wall.pvr");
    Mem_Free(copy);
}

TEST(MemStats, UpdateRule) {
    // The smallest size starts high and the largest at -1, so the first size replaces both: after
    // 10 they are 10 and 10, after 4 they are 4 and 10.
    memoryStats_t s = {0, 0x0FFFFFFF, -1, 0};
    Mem_UpdateStats(s, 10);
    Mem_UpdateStats(s, 4);
    ExpectStats(s, 2, 4, 10, 14);
}

// Runs in a fresh process (threadsafe death-test style re-executes this test
// alone), so no heap made by another test has touched the records.
TEST(MemStatsDeathTest, FreshProcessStartsEmpty) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto check = [] {
        memoryStats_t total, allocs, frees;
        Mem_GetStats(total);
        Mem_GetFrameStats(allocs, frees);
        const bool empty = total.count == 0 && total.smallest == 0x0FFFFFFF && total.largest == -1 &&
                           total.total == 0;
        const bool zeros = allocs.count == 0 && allocs.smallest == 0 && allocs.largest == 0 && allocs.total == 0 &&
                           frees.count == 0 && frees.smallest == 0 && frees.largest == 0 && frees.total == 0;
        // The exit code is what the child process passes back, so the checks are folded into it.
        std::exit(empty && zeros ? 0 : 1);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}
