// Storage rules of the variable-size vector and matrix, and the in-place edits.
#include <gtest/gtest.h>

#include "XoMatXKit.h"

using namespace vesk;
using namespace xokit;

TEST(XoVecXStorage, SizingRoundsToFourAndClearsTheTail) {
    xoVecX v;
    EXPECT_EQ(v.GetSize(), 0);
    EXPECT_EQ(v.GetCapacity(), 0);
    EXPECT_EQ(v.ToFloatPtr(), nullptr);
    // Sizes 1, 3 and 4 get a capacity of 4, size 5 gets 8 and size 9 gets 12.
    for (int n : {1, 3, 4, 5, 9}) {
        xoVecX x;
        x.Resize(n);
        EXPECT_EQ(x.GetCapacity(), (n + 3) / 4 * 4) << n;
        for (int i = n; i < x.GetCapacity(); i++) EXPECT_EQ(x.ToFloatPtr()[i], 0.0f) << n;
    }
    // Shrinking keeps the block; growing past the capacity replaces it.
    xoVecX x(8);
    const float *p = x.ToFloatPtr();
    // Size 2 still rounds to a group of four, so entries 2 and 3 form the tail, and entry 2 is
    // cleared although the block was not replaced.
    x.Resize(2);
    EXPECT_EQ(x.ToFloatPtr(), p);
    EXPECT_EQ(x.ToFloatPtr()[2], 0.0f);
    x.Resize(9);
    EXPECT_EQ(x.GetCapacity(), 12);
}

TEST(XoVecXStorage, BorrowedStorageIsNeverReplaced) {
    float buffer[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    xoVecX v(3, buffer);
    // A capacity of -1 marks storage that belongs to the caller. Such a buffer needs room for the
    // size rounded up to four, since the tail is written too: 3 entries touch 4 floats.
    EXPECT_EQ(v.GetCapacity(), -1);
    EXPECT_EQ(buffer[3], 0.0f);  // tail cleared to the group of four
    v.Resize(8);                 // the caller promised room
    EXPECT_EQ(v.ToFloatPtr(), buffer);
    // Copying a borrowed vector does not share the buffer; the copy has storage of its own.
    xoVecX copy(v);
    EXPECT_NE(copy.ToFloatPtr(), buffer);
}

TEST(XoVecXStorage, ExpressionsUseTheTempRegionUntilTheNextAssignment) {
    xoVecX a = Vec({1, 2, 3});
    xoVecX b = Vec({4, 5, 6});
    // The index is static and shared by all vectors, so it is reset here to make the offsets below
    // predictable.
    xoVecX::tempIndex = 0;
    {
        xoVecX n = -a;
        EXPECT_TRUE(xoVecX::InTemp(n.ToFloatPtr()));
        // Three floats take a slot of four, so the next result d starts four floats after n.
        EXPECT_EQ(xoVecX::tempIndex, 4);
        xoVecX d = b - a;
        EXPECT_EQ(d.ToFloatPtr(), n.ToFloatPtr() + 4);
        EXPECT_TRUE(Near(n, Vec({-1, -2, -3}), 0));
        EXPECT_TRUE(Near(d, Vec({3, 3, 3}), 0));
        EXPECT_TRUE(Near(a + b, Vec({5, 7, 9}), 0));
        EXPECT_TRUE(Near(a * 2.0f, Vec({2, 4, 6}), 0));
    }
    xoVecX c;
    // The assignment copies the values out of the region and then hands the whole region back. n
    // and d went out of scope before this, because their slots can be given out again from here
    // on.
    c = -a;
    EXPECT_EQ(xoVecX::tempIndex, 0);  // every assignment returns the region
    EXPECT_FALSE(xoVecX::InTemp(c.ToFloatPtr()));

    // The region wraps when a request would run past its end.
    xoVecX::tempIndex = xoVecX::TEMP_LIMIT - 4;
    xoVecX t;
    // Five floats round up to 8, but 4 are left at the end, so the slot starts at the beginning of
    // the region and the index becomes 8.
    t.UseTemp(5);
    EXPECT_EQ(t.ToFloatPtr(), xoVecX::tempPtr);
    EXPECT_EQ(xoVecX::tempIndex, 8);
}

TEST(XoVecXStorage, ExpressionLargerThanTheTempRegionGetsItsOwnBlock) {
    // Ten floats more than the whole region, so wrapping would not help and the result needs a
    // separate block. The last entry is checked to show that the full length was written.
    xoVecX big(xoVecX::TEMP_LIMIT + 10);
    for (int i = 0; i < big.GetSize(); i++) big[i] = static_cast<float>(i);
    xoVecX n = -big;
    EXPECT_FALSE(xoVecX::InTemp(n.ToFloatPtr()));
    EXPECT_EQ(n[xoVecX::TEMP_LIMIT + 9], -static_cast<float>(xoVecX::TEMP_LIMIT + 9));
}

TEST(XoMatXStorage, ResizeBufferAndTemp) {
    xoMatX m(3, 3);
    // Nine floats round up to 12, and entry 9 is the first of the cleared tail.
    EXPECT_EQ(m.GetCapacity(), 12);
    EXPECT_EQ(m.ToFloatPtr()[9], 0.0f);
    float buffer[13];
    xoMatX b(2, 3, buffer);
    EXPECT_EQ(b.GetCapacity(), -1);
    // 3 x 4 = 12 floats fit the 13 in the buffer. The borrowed pointer stays in use, and the fit
    // is the caller's duty.
    b.Resize(3, 4);
    EXPECT_EQ(b.ToFloatPtr(), buffer);
    xoMatX::tempIndex = 0;
    xoMatX t;
    t.UseTemp(2, 2);
    EXPECT_TRUE(xoMatX::InTemp(t.ToFloatPtr()));
    // The matrix class keeps a temp index of its own, and assigning to a matrix resets it as with
    // vectors.
    m = t;
    EXPECT_EQ(xoMatX::tempIndex, 0);
    xoMatX big;
    big.UseTemp(40, 40);
    EXPECT_FALSE(xoMatX::InTemp(big.ToFloatPtr()));
}

// Growing and shrinking keeps the overlapping top-left block, whether the
// storage is reallocated or reused in place.
TEST(XoMatXStorage, ChangeSizeKeepsTheTopLeftBlock) {
    // Rows and columns before and after the change. The borrowed cases are the delicate ones: the
    // row length changes inside one block, so growing from 3 to 5 columns moves the start of row 1
    // from float 3 to float 5, where old data still lies.
    struct Case { int r0, c0, r1, c1; bool borrowed; };
    const Case cases[] = {
        {3, 3, 4, 5, false}, {3, 3, 4, 5, true}, {4, 5, 3, 3, false}, {4, 5, 3, 3, true},
        {2, 4, 5, 2, false}, {2, 4, 5, 2, true}, {3, 2, 3, 6, true},  {0, 0, 2, 2, false},
    };
    for (const Case &k : cases) {
        float buffer[64];
        xoMatX m;
        if (k.borrowed) m.UseBuffer(k.r0, k.c0, buffer);
        else m.Resize(k.r0, k.c0);
        // The + 1 keeps every stored value away from 0, so a lost entry cannot pass for a cleared
        // one.
        for (int r = 0; r < k.r0; r++)
            for (int c = 0; c < k.c0; c++) m[r][c] = static_cast<float>(10 * r + c + 1);
        // The last argument asks for the new entries to be cleared, which is why 0 is expected
        // outside the old block. Without it the leftovers in the buffer could show through.
        m.ChangeSize(k.r1, k.c1, true);
        ASSERT_EQ(m.GetNumRows(), k.r1);
        ASSERT_EQ(m.GetNumColumns(), k.c1);
        for (int r = 0; r < k.r1; r++)
            for (int c = 0; c < k.c1; c++) {
                const float want = r < k.r0 && c < k.c0 ? static_cast<float>(10 * r + c + 1) : 0.0f;
                EXPECT_EQ(m[r][c], want) << k.r0 << "x" << k.c0 << " -> " << k.r1 << "x" << k.c1 << " at " << r
                                         << "," << c << (k.borrowed ? " borrowed" : "");
            }
    }
}

TEST(XoMatXEdits, RemoveAndSwap) {
    xoMatX m = Mat(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The edits work in place, so a is set back to m before each new case.
    xoMatX a = m;
    a.RemoveRow(1);
    EXPECT_TRUE(Near(a, Mat(2, 3, {1, 2, 3, 7, 8, 9}), 0));
    a = m;
    a.RemoveColumn(0);
    EXPECT_TRUE(Near(a, Mat(3, 2, {2, 3, 5, 6, 8, 9}), 0));
    a = m;
    a.RemoveRowColumn(1);
    EXPECT_TRUE(Near(a, Mat(2, 2, {1, 3, 7, 9}), 0));
    a = m;
    a.Update_Decrement(2);
    EXPECT_TRUE(Near(a, Mat(2, 2, {1, 2, 4, 5}), 0));
    a = m;
    a.SwapRows(0, 2);
    EXPECT_TRUE(Near(a, Mat(3, 3, {7, 8, 9, 4, 5, 6, 1, 2, 3}), 0));
    // Swapping a row with itself has to leave the matrix as it is.
    a.SwapRows(1, 1);
    EXPECT_TRUE(Near(a, Mat(3, 3, {7, 8, 9, 4, 5, 6, 1, 2, 3}), 0));
}

TEST(XoMatXEdits, Updates) {
    const xoMatX m = Mat(2, 2, {1, 2, 3, 4});
    const xoVecX v = Vec({1, 2}), w = Vec({3, 5});
    xoMatX a = m;
    // Adds 2 v wt, which is {6, 10, 12, 20}: the corners go from 1 to 7 and from 4 to 24.
    a.Update_RankOne(v, w, 2.0f);
    EXPECT_TRUE(Near(a, Mat(2, 2, {7, 12, 15, 24}), 0));
    a = m;
    a.Update_RankOneSymmetric(v, 1.0f);
    EXPECT_TRUE(Near(a, Mat(2, 2, {2, 4, 5, 8}), 0));
    a = m;
    // v is added to column 1 and w to row 1, so the corner receives both: 4 + 2 + 5 = 11.
    a.Update_RowColumn(v, w, 1);  // corner gains v[1] + w[1]
    EXPECT_TRUE(Near(a, Mat(2, 2, {1, 3, 6, 11}), 0));
    a = m;
    // The one vector goes to row 0 and column 0. The corner becomes 1 + 1 = 2, since adding it
    // twice would give 3.
    a.Update_RowColumnSymmetric(v, 0);  // corner gains v[0] once
    EXPECT_TRUE(Near(a, Mat(2, 2, {2, 4, 5, 4}), 0));
    a = m;
    // The new corner is the last entry of the column vector, 9; the 100 at the end of the row
    // vector is ignored.
    a.Update_Increment(Vec({7, 8, 9}), Vec({5, 6, 100}));
    EXPECT_TRUE(Near(a, Mat(3, 3, {1, 2, 7, 3, 4, 8, 5, 6, 9}), 0));
    a = m;
    a.Update_IncrementSymmetric(Vec({7, 8, 9}));
    EXPECT_TRUE(Near(a, Mat(3, 3, {1, 2, 7, 3, 4, 8, 7, 8, 9}), 0));
}
