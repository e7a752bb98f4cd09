/*
 * Checks that ByteReader takes values from a block of bytes in order and refuses whatever does not
 * fit. A refused read returns false or null and turns Ok false, while asking with Has leaves Ok
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "Util/ByteReader.h"

TEST(ByteReader, ReadsLittleEndianValuesInOrder) {
    const unsigned char bytes[] = {0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB, 0x7F, 0x00, 0x00, 0x80, 0x3F};
    ByteReader in(bytes, sizeof bytes);
    uint32_t u32 = 0;
    uint16_t u16 = 0;
    uint8_t u8 = 0;
    float f = 0;
    ASSERT_TRUE(in.U32(u32));
    ASSERT_TRUE(in.U16(u16));
    ASSERT_TRUE(in.U8(u8));
    // The reads before took 4 + 2 + 1 bytes, so this seeks to where the reader already stands. The
    // last four bytes are 0x3F800000, which is 1.0f.
    ASSERT_TRUE(in.Seek(7));
    ASSERT_TRUE(in.F32(f));
    EXPECT_EQ(u32, 0x12345678u);
    EXPECT_EQ(u16, 0xABCDu);
    EXPECT_EQ(u8, 0x7Fu);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_TRUE(in.Ok());
}

TEST(ByteReader, AReadPastTheEndFailsAndChangesNothing) {
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char *what;
        bool (*read)(ByteReader &);
    };
    // Each case starts with two of six bytes left and returns true if the read succeeded or, where
    // checked, changed its target. The overflow case asks for (max / 2 + 2) * 2 bytes, which wraps
    // round to 2 and would seem to fit.
    const Case cases[] = {
        {"u32 over the end", [](ByteReader &r) { uint32_t v = 7; return r.U32(v) || v != 7; }},
        {"u16 over the end", [](ByteReader &r) { r.Skip(1); uint16_t v = 7; return r.U16(v) || v != 7; }},
        {"skip over the end", [](ByteReader &r) { return r.Skip(3); }},
        {"seek past the end", [](ByteReader &r) { return r.Seek(7); }},
        {"take over the end", [](ByteReader &r) { return r.Take(3) != nullptr; }},
        {"copy over the end", [](ByteReader &r) { unsigned char b[4] = {}; return r.Bytes(b, 3); }},
        {"count times size overflows",
         [](ByteReader &r) { return r.Skip(std::numeric_limits<size_t>::max() / 2 + 2, 2); }},
        {"array larger than the rest",
         [](ByteReader &r) {
             std::vector<uint32_t> v(1, 9);
             return r.Array(v, 1) || v.size() != 1 || v[0] != 9;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ByteReader in(bytes, sizeof bytes);
        in.Skip(4);
        const size_t at = in.Offset();
        EXPECT_FALSE(c.read(in));
        EXPECT_FALSE(in.Ok());
        // The u16 case skips one byte itself before it fails, hence the 1.
        EXPECT_LE(in.Offset(), at + 1);
    }
}

TEST(ByteReader, EmptyAndNullBlocks) {
    ByteReader none(nullptr, 100);
    EXPECT_EQ(none.Size(), 0u);
    uint32_t v = 0;
    EXPECT_FALSE(none.U32(v));
    ByteReader empty("", 0);
    std::vector<uint16_t> nothing(3);
    // Zero records succeed even here, and empty the vector of its three.
    EXPECT_TRUE(empty.Array(nothing, 0));
    EXPECT_TRUE(nothing.empty());
    EXPECT_TRUE(empty.Has(0, 1000));
    EXPECT_FALSE(empty.Has(1, 1));
    EXPECT_TRUE(empty.Ok());
}

TEST(ByteReader, ArraysCopyRecordsAsTheyLie) {
    const unsigned char bytes[] = {1, 0, 2, 0, 3, 0, 0xFF};
    ByteReader in(bytes, sizeof bytes);
    std::vector<uint16_t> v;
    ASSERT_TRUE(in.Array(v, 3));
    EXPECT_EQ(v, (std::vector<uint16_t>{1, 2, 3}));
    // Three records of two bytes end at 6, leaving only 0xFF.
    EXPECT_EQ(in.Offset(), 6u);
    EXPECT_EQ(*in.Here(), 0xFF);
    EXPECT_TRUE(in.Has(1));
    EXPECT_FALSE(in.Has(2));
}
