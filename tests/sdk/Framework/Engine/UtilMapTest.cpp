/*
 * Checks a map that stores its pairs sorted by a 64-bit hash of the key and finds them by
 * bisection. Set, Get and Find all go through that hash, so walk order, equality of names and the
 * position given for an absent key follow from it. The lock stops growth but not replacement, and
 * the bulk SetAll is held to the same results as a run of single Sets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/UtilMap.h"

namespace {

std::vector<unsigned long long> Keys(const UtilMap<std::string, int> &map) {
    std::vector<unsigned long long> keys;
    for (auto it = map.Begin(); it != map.End(); ++it) keys.push_back(it->first);
    return keys;
}

}  // namespace

TEST(UtilMap, KeysAreNameHashesWalkedInAscendingOrder) {
    UtilMap<std::string, int> map;
    const char *names[] = {"zombie", "alpha", "FrameTick", "Destruct", "", "mmm"};
    for (int i = 0; i < 6; ++i) map.Set(names[i], i);
    ASSERT_EQ(map.Size(), 6u);
    std::vector<unsigned long long> keys = Keys(map);
    // Strictly less, so this also rules out two entries with the same hash.
    for (size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]);
    for (int i = 0; i < 6; ++i) {
        int v = -1;
        EXPECT_TRUE(map.Get(names[i], v)) << names[i];
        EXPECT_EQ(v, i);
    }
    // The stored key is the FNV-1a hash; the empty name hashes to the basis.
    UtilMap<std::string, int>::iterator where;
    EXPECT_TRUE(map.Find(0xCBF29CE484222325ULL, where));
    EXPECT_EQ(where->second, 4);
    EXPECT_TRUE(map.Find(HashName("alpha"), where));
}

TEST(UtilMap, FindGivesTheBisectionPositionOfAnAbsentHash) {
    UtilMap<unsigned long long, char> map;
    map.Set(10ull, 'a');
    map.Set(30ull, 'c');
    map.Set(20ull, 'b');
    UtilMap<unsigned long long, char>::iterator where;
    // The keys are 10, 20 and 30, so 25 yields the first larger one, 30. Past the largest key the
    // position is End, before the smallest it is Begin.
    EXPECT_FALSE(map.Find(25ull, where));
    ASSERT_NE(where, map.End());
    EXPECT_EQ(where->first, 30ull);
    EXPECT_FALSE(map.Find(31ull, where));
    EXPECT_EQ(where, map.End());
    EXPECT_FALSE(map.Find(1ull, where));
    EXPECT_EQ(where, map.Begin());
    // Hashes are compared unsigned: the top bit sorts last.
    map.Set(0x8000000000000000ull, 'z');
    // A signed comparison would take this key for the most negative number and place it at Begin
    // instead.
    EXPECT_EQ((map.End() - 1)->second, 'z');
}

TEST(UtilMap, SetReplacesAndGetLeavesOutputAloneWhenAbsent) {
    UtilMap<std::string, int> map;
    map.Set("count", 1);
    map.Set("count", 2);
    EXPECT_EQ(map.Size(), 1u);
    // The 99 is a marker: it must be overwritten on a hit and survive a miss.
    int v = 99;
    EXPECT_TRUE(map.Get("count", v));
    EXPECT_EQ(v, 2);
    v = 99;
    EXPECT_FALSE(map.Get("missing", v));
    EXPECT_EQ(v, 99);
}

TEST(UtilMap, LockedMapDropsNewKeysButReplacesPresentOnes) {
    UtilMap<std::string, int> map;
    map.Set("a", 1);
    map.locked = true;
    map.Set("b", 2);
    map.Set("a", 3);
    EXPECT_EQ(map.Size(), 1u);
    int v = 0;
    EXPECT_FALSE(map.Get("b", v));
    EXPECT_TRUE(map.Get("a", v));
    EXPECT_EQ(v, 3);
    map.locked = false;
    // The same Set that was dropped above now stores its pair, so the lock matters only at the
    // time of the call.
    map.Set("b", 2);
    EXPECT_EQ(map.Size(), 2u);
}

TEST(UtilMap, NamesEqualUpToAnEmbeddedNulAreOneKey) {
    UtilMap<std::string, int> map;
    // The explicit length keeps the NUL and the byte after it in the string. The hash stops at the
    // NUL, so all three Sets land on the key for "ab" and the last value, 3, wins.
    map.Set(std::string("ab\0x", 4), 1);
    map.Set(std::string("ab\0y", 4), 2);
    map.Set("ab", 3);
    EXPECT_EQ(map.Size(), 1u);
    int v = 0;
    EXPECT_TRUE(map.Get(std::string("ab\0z", 4), v));
    EXPECT_EQ(v, 3);
}

TEST(UtilMap, SetAllStoresLikeSetOneAfterTheOther) {
    // Keys in random order with repeats, over a map that already holds some,
    // unlocked and locked: the same pairs as a Set for each, in order.
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        UtilMap<unsigned long long, int> bySet, byAll;
        for (unsigned long long k : {5ull, 500ull, 77ull}) {
            bySet.Set(k, -int(k));
            byAll.Set(k, -int(k));
        }
        bySet.locked = byAll.locked = locked;
        std::vector<UtilMap<unsigned long long, int>::Pair> batch;
        unsigned long long x = 12345;
        for (int i = 0; i < 3000; ++i) {
            // A linear congruential generator with a fixed seed gives the same batch on each run.
            // Its low bits repeat with short periods, so the key is taken from the high ones.
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            unsigned long long key = i == 7 ? 500 : (x >> 33) % 1000;  // many repeats, and a present key
            bySet.Set(key, i);
            batch.push_back(std::make_pair(key, i));
        }
        byAll.SetAll(batch);
        // SetAll takes the batch over and leaves the caller's vector empty.
        EXPECT_TRUE(batch.empty());
        // The three-argument std::equal below reads as many entries from bySet as byAll has, so
        // the sizes must match first.
        ASSERT_EQ(byAll.Size(), bySet.Size());
        EXPECT_TRUE(std::equal(byAll.Begin(), byAll.End(), bySet.Begin()));
        int v = 0;
        EXPECT_TRUE(byAll.Get(500ull, v));
        // Key 500 began as -500 and was set at i = 7; later repeats can only raise the value.
        EXPECT_GE(v, 7);  // replaced, locked or not
        // Locked, only 5, 77 and 500 remain. Unlocked, 3000 draws over 1000 keys should miss about
        // 5 in 100, leaving roughly 950, hence the bound of 900.
        if (locked) {
            EXPECT_EQ(byAll.Size(), 3u);
        }
        else EXPECT_GT(byAll.Size(), 900u);
    }
    UtilMap<std::string, int> empty;
    std::vector<UtilMap<std::string, int>::Pair> none;
    empty.SetAll(none);
    EXPECT_TRUE(empty.Empty());
}
