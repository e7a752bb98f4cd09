/*
 * Tests a hash index that maps integer keys to chains of integer indices. First gives the head of
 * a key's bucket, Next follows the chain, and -1 ends it. Storage is allocated by the first valid
 * Add or by Allocate; until then lookups find nothing and sizes are only recorded. The tests
 * follow the two sizes and the chains through growth, Free and reallocation.
 */
#include <gtest/gtest.h>

#include <vector>

#include "xo/xoHashIndex.h"

using namespace vesk;

namespace {

// Collects the whole bucket, including indices added under other keys that share it.
std::vector<int> Chain(const xoHashIndex &h, int key) {
    std::vector<int> out;
    for (int i = h.First(key); i != -1; i = h.Next(i)) {
        out.push_back(i);
        if (out.size() > 100000) break;  // a broken chain must not hang the test
    }
    return out;
}

} // namespace

TEST(HashIndex, FreshIndexFindsNothingWithoutAllocating) {
    xoHashIndex h(4096, 4096);
    EXPECT_FALSE(h.IsAllocated());
    for (int key : {0, 1, -1, 4095, 4096, 0x7FFFFFFF, int(0x80000000u)}) EXPECT_EQ(h.First(key), -1);
    EXPECT_EQ(h.Next(0), -1);
    EXPECT_EQ(h.Next(123456), -1);
    EXPECT_FALSE(h.IsAllocated());
    EXPECT_EQ(h.GetSpread(), 100);
}

TEST(HashIndex, ChainsRunNewestFirst) {
    xoHashIndex h(16, 16);
    h.Add(3, 0);
    // The bucket is the key masked with the bucket count minus one: 19 & 15 and 259 & 15 are both
    // 3. Keys are not stored, so a lookup for 3 also returns the other two.
    h.Add(3 + 16, 1);   // same bucket, other key
    h.Add(3 + 256, 2);  // same bucket again
    h.Add(4, 3);
    EXPECT_TRUE(h.IsAllocated());
    EXPECT_EQ(Chain(h, 3), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(Chain(h, 4), (std::vector<int>{3}));
    EXPECT_EQ(Chain(h, 5), std::vector<int>{});
    // Negative keys are masked like any other.
    h.Add(-1, 4);
    EXPECT_EQ(Chain(h, 15), (std::vector<int>{4}));
}

TEST(HashIndex, ChainArrayGrowth) {
    xoHashIndex h(1024, 1024);
    h.Add(7, 5000);  // the first allocation takes index + 1 exactly
    EXPECT_EQ(h.GetIndexSize(), 5001);
    // Index 6000 needs 6001 entries, rounded up to 6 * 1024 = 6144.
    h.Add(7, 6000);  // later growth rounds up to the granularity
    EXPECT_EQ(h.GetIndexSize(), 6144);
    EXPECT_EQ(Chain(h, 7), (std::vector<int>{6000, 5000}));
    h.ResizeIndex(100);  // never shrinks
    EXPECT_EQ(h.GetIndexSize(), 6144);
    h.ResizeIndex(7168);  // already a multiple
    EXPECT_EQ(h.GetIndexSize(), 7168);
    EXPECT_EQ(Chain(h, 7), (std::vector<int>{6000, 5000}));
    EXPECT_EQ(h.Next(7000), -1);  // new entries start empty
}

TEST(HashIndex, ResizeBeforeAllocationOnlyRecordsTheSize) {
    xoHashIndex h(64, 10);
    h.ResizeIndex(11);
    EXPECT_EQ(h.GetIndexSize(), 1024);
    EXPECT_FALSE(h.IsAllocated());
    // Index 1000 fits the recorded 1024, so allocation uses that size as it stands.
    h.Add(1, 1000);
    EXPECT_EQ(h.GetIndexSize(), 1024);
}

TEST(HashIndex, FreeForgetsEntriesButKeepsSizes) {
    xoHashIndex h(128, 128);
    h.Add(9, 100);
    h.Add(9, 5000);
    const int grown = h.GetIndexSize();
    h.Free();
    EXPECT_FALSE(h.IsAllocated());
    EXPECT_EQ(h.First(9), -1);
    EXPECT_EQ(h.Next(100), -1);
    EXPECT_EQ(h.GetHashSize(), 128);
    EXPECT_EQ(h.GetIndexSize(), grown);
    // Storage is allocated again at the kept sizes, not at index + 1.
    h.Add(9, 1);
    EXPECT_EQ(h.GetIndexSize(), grown);
    EXPECT_EQ(Chain(h, 9), (std::vector<int>{1}));
}

TEST(HashIndex, AllocateClearsEverything) {
    xoHashIndex h(8, 8);
    h.Add(1, 1);
    h.Allocate(32, 64);
    EXPECT_TRUE(h.IsAllocated());
    EXPECT_EQ(h.First(1), -1);
    EXPECT_EQ(h.GetHashSize(), 32);
    EXPECT_EQ(h.GetIndexSize(), 64);
    // 33 & 31 is 1, and 63 is the last index that fits in 64 entries.
    h.Add(33, 63);
    EXPECT_EQ(Chain(h, 1), (std::vector<int>{63}));
}

TEST(HashIndex, NegativeIndicesAreIgnored) {
    xoHashIndex h(8, 8);
    // Ignored before any allocation takes place; the later -7 must leave the existing chain
    // intact.
    h.Add(1, -1);
    EXPECT_FALSE(h.IsAllocated());
    h.Add(1, 2);
    h.Add(1, -7);
    EXPECT_EQ(Chain(h, 1), (std::vector<int>{2}));
}

TEST(HashIndex, Spread) {
    struct Case {
        const char *what;
        int buckets;
        std::vector<int> keys;  // index i is added with keys[i]
        int spread;
    };
    // A bucket's error is its distance from the average, less one. The score is 100 minus the
    // summed error as a percentage of the entries. Sixteen in one of 8 buckets: the average is 2,
    // the full bucket adds 13 and seven empty ones add 1 each, so 100 - 20 * 100 / 16 = -25. The
    // score can therefore go below zero.
    const Case cases[] = {
        {"single index", 8, {3}, 100},
        {"one per bucket", 8, {0, 1, 2, 3, 4, 5, 6, 7}, 100},
        {"all sixteen in one bucket", 8, std::vector<int>(16, 0), -25},
        // average 1: bucket 0 holds 4 (error 2), three buckets hold 0 (deviation 1 adds nothing)
        {"four in one bucket", 4, {0, 0, 0, 0}, 50},
        {"two per bucket", 4, {0, 1, 2, 3, 4, 5, 6, 7}, 100},
    };
    for (const Case &c : cases) {
        xoHashIndex h(c.buckets, 64);
        for (size_t i = 0; i < c.keys.size(); ++i) h.Add(c.keys[i], int(i));
        EXPECT_EQ(h.GetSpread(), c.spread) << c.what;
    }
}
