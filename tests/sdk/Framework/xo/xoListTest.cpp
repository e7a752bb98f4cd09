/*
 * Exercises a growable array template with int and string elements: how its storage grows, how
 * copies stay apart, how removal and resizing change the count, and how sorting moves elements.
 * Each test builds its own lists, so no state passes between them. The checks pin down that Append
 * returns the index of the new element and grows the capacity in steps of the granularity, while
 * Resize sets the capacity exactly.
 */
#include <gtest/gtest.h>

#include "xo/xoList.h"
#include "xo/xoStr.h"

using vesk::xoList;
using vesk::xoStr;

TEST(xoList, GrowsByGranularity) {
    xoList<int> list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Granularity(), 16);
    EXPECT_EQ(list.Append(7), 0);
    EXPECT_EQ(list.Capacity(), 16);
    for (int i = 1; i < 16; i++) EXPECT_EQ(list.Append(i), i);
    EXPECT_EQ(list.Capacity(), 16);
    EXPECT_EQ(list.Append(99), 16);  // the 17th
    EXPECT_EQ(list.Capacity(), 32);
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(list[16], 99);

    xoList<int> zero;
    // A granularity of 0 must not stop growth: the list then grows as if it were 16, so 17
    // elements give 32.
    zero.SetGranularity(0);
    for (int i = 0; i < 17; i++) zero.Append(i);
    EXPECT_EQ(zero.Capacity(), 32);
    EXPECT_EQ(zero[16], 16);

    list.SetGranularity(5);  // capacity becomes count rounded up
    // 17 elements round up to 20, the next multiple of 5, and the values move along.
    EXPECT_EQ(list.Capacity(), 20);
    EXPECT_EQ(list[16], 99);
    list.Clear();
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Granularity(), 5);
}

TEST(xoList, CopiesOwnSeparateArrays) {
    xoList<xoStr> a;
    a.Append("one");
    a.Append("a text long enough to live on the heap");
    xoList<xoStr> b;
    b.Append("old");
    b = a;
    // Writing through b after the assignment would show up in a if the two shared one array.
    b[0] = "changed";
    b.Append("three");
    EXPECT_STREQ(a[0].c_str(), "one");
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(b.Count(), 3);
    EXPECT_STREQ(b[1].c_str(), "a text long enough to live on the heap");
    xoList<xoStr> c(b);
    EXPECT_STREQ(c[0].c_str(), "changed");
}

TEST(xoList, RemoveIndexAndResize) {
    xoList<int> list;
    for (int i = 0; i < 5; i++) list.Append(i * 10);
    list.RemoveIndex(4);  // last: only the count drops
    EXPECT_EQ(list.Count(), 4);
    // With four elements, -1 and 4 are both outside the range and change nothing.
    list.RemoveIndex(-1);
    list.RemoveIndex(4);
    EXPECT_EQ(list.Count(), 4);
    // The later elements close the gap in order: 0, 10, 20, 30 becomes 0, 20, 30.
    list.RemoveIndex(1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], 0);
    EXPECT_EQ(list[1], 20);
    EXPECT_EQ(list[2], 30);
    list.Resize(2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Capacity(), 2);
    list.Resize(0);
    EXPECT_EQ(list.Capacity(), 0);
    EXPECT_EQ(list.Count(), 0);
}

namespace {
// Sort passes pointers to element pointers, hence the double dereference.
int ComparePaths(const void *a, const void *b) {
    return xoStr::IcmpPath((*(const xoStr *const *)a)->c_str(), (*(const xoStr *const *)b)->c_str());
}
}  // namespace

TEST(xoList, SortKeepsInlineTextsIntact) {
    xoList<xoStr> list;
    const char *names[] = {"b.pkz", "A.pkz", "a/b/c", "a/bz", "zz", "a/b", "a very long name past inline"};
    for (const char *n : names) list.Append(n);
    list.Sort(ComparePaths);
    const char *sorted[] = {"a/b/c", "a/b", "a/bz", "a very long name past inline", "A.pkz", "b.pkz", "zz"};
    ASSERT_EQ(list.Count(), 7);
    for (int i = 0; i < 7; i++) EXPECT_STREQ(list[i].c_str(), sorted[i]) << i;
    EXPECT_EQ(list.Capacity(), 16);
    // The sorted strings still own their storage: growing one leaves the others alone.
    list[0] += " grown past the inline buffer";
    EXPECT_STREQ(list[1].c_str(), "a/b");
}
