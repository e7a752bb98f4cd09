/*
 * Checks field-by-field delta coding over bit messages, and the packing of unit directions into
 * integers. A delta writer walks a base message in step with its fields, puts change flags and
 * changed values into a delta message, and can build a new base; a reader walks an equal base with
 * that delta to recover the values. Both sides need the same field order, widths and old values,
 * and a base already walked is rewound before it is walked again. The direction tests need no
 * base.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "XoBitMsgKit.h"
#include "xo/xoBitMsg.h"
#include "xo/xoVec.h"

using namespace vesk;
using namespace bitmsgtest;

namespace {

// One pass of a small state: a few bit fields, a delta value, counters, bytes and a string.
struct State {
    // The values fit their fields: -90 lies within 10 signed bits (-512 to 511), and 30 within 6
    // unsigned bits (0 to 63).
    int health = 100, ammo = 30, angle = -90, sequence = 0x1234, stamp = 7, frame = 0x55;
    unsigned char blob[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::string name = "zombie";
};

// ReadState must mirror this order and these widths, since nothing in the message names a field.
// Only the delta value and the counters use old. There are eight calls, so a state equal to its
// base costs eight bits.
void WriteState(xoBitMsgDelta &d, const State &s, const State &old) {
    d.WriteBits(s.health, 8);
    d.WriteBits(s.angle, -10);
    d.WriteDelta(old.ammo, s.ammo, 6);
    d.WriteDeltaByteCounter(old.frame, s.frame);
    d.WriteDeltaShortCounter(old.sequence, s.sequence);
    d.WriteDeltaLongCounter(old.stamp, s.stamp);
    d.WriteData(s.blob, sizeof s.blob);
    d.WriteString(s.name.c_str(), 32);
}

// old must equal the one given to WriteState: an ammo flagged as unchanged from old is not in the
// message and is taken from here.
State ReadState(const xoBitMsgDelta &d, const State &old) {
    State s;
    s.health = d.ReadBits(8);
    s.angle = d.ReadBits(-10);
    s.ammo = d.ReadDelta(old.ammo, 6);
    s.frame = d.ReadDeltaByteCounter(old.frame);
    s.sequence = d.ReadDeltaShortCounter(old.sequence);
    s.stamp = d.ReadDeltaLongCounter(old.stamp);
    d.ReadData(s.blob, sizeof s.blob);
    char name[32];
    d.ReadString(name, sizeof name);
    s.name = name;
    return s;
}

void ExpectSame(const State &a, const State &b) {
    EXPECT_EQ(a.health, b.health);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.ammo, b.ammo);
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.sequence, b.sequence);
    EXPECT_EQ(a.stamp, b.stamp);
    EXPECT_EQ(0, std::memcmp(a.blob, b.blob, sizeof a.blob));
    EXPECT_EQ(a.name, b.name);
}

} // namespace

TEST(BitMsgDelta, UnchangedFieldCostsOneBit) {
    ExactMsg base, delta;
    // One base field for each write below: the writer steps through the base even when a value is
    // unchanged.
    base.msg.WriteBits(5, 8);
    base.msg.WriteBits(5, 8);
    xoBitMsgDelta d;
    d.Init(&base.msg, nullptr, &delta.msg);
    d.WriteBits(5, 8);
    EXPECT_EQ(delta.msg.GetNumBitsWritten(), 1);
    EXPECT_FALSE(d.HasChanged());
    d.WriteBits(6, 8);
    EXPECT_EQ(delta.msg.GetNumBitsWritten(), 1 + 1 + 8);
    EXPECT_TRUE(d.HasChanged());
    EXPECT_EQ(delta.buf[0], 0x1A);  // 0, 1, then 6 from bit 2

    // Writing moved the base's read position, so it goes back to the start for the reader to meet
    // the same fields.
    base.msg.BeginReading();
    xoBitMsgDelta r;
    r.Init(&base.msg, nullptr, static_cast<const xoBitMsg *>(&delta.msg));
    EXPECT_EQ(r.ReadBits(8), 5);
    EXPECT_FALSE(r.HasChanged());
    EXPECT_EQ(r.ReadBits(8), 6);
    EXPECT_TRUE(r.HasChanged());
}

TEST(BitMsgDelta, DeltaValueAgainstABase) {
    ExactMsg base, delta;
    base.msg.WriteBits(7, 8);
    xoBitMsgDelta d;
    d.Init(&base.msg, nullptr, &delta.msg);
    d.WriteDelta(3, 3, 8);  // differs from the base's 7, equals old
    // The first flag is 1 because 3 is not the base's 7, the second 0 because 3 equals old. No
    // value bits follow, so the byte is 0x01 and the reader takes 3 from its own old value.
    EXPECT_EQ(delta.msg.GetNumBitsWritten(), 2);
    EXPECT_EQ(delta.buf[0], 0x01);
    EXPECT_TRUE(d.HasChanged());
    base.msg.BeginReading();
    xoBitMsgDelta r;
    r.Init(&base.msg, nullptr, static_cast<const xoBitMsg *>(&delta.msg));
    EXPECT_EQ(r.ReadDelta(3, 8), 3);
    EXPECT_TRUE(r.HasChanged());
}

TEST(BitMsgDelta, WithoutABaseTheBareFormIsWritten) {
    ExactMsg delta;
    xoBitMsgDelta d;
    d.Init(nullptr, nullptr, &delta.msg);
    d.WriteBits(0x2A, 8);
    EXPECT_EQ(delta.msg.GetNumBitsWritten(), 8);
    EXPECT_EQ(delta.buf[0], 0x2A);
    d.WriteDelta(4, 4, 8);  // the value's own change flag only, yet marked changed
    EXPECT_EQ(delta.msg.GetNumBitsWritten(), 9);
    EXPECT_TRUE(d.HasChanged());
    xoBitMsgDelta r;
    r.Init(nullptr, nullptr, static_cast<const xoBitMsg *>(&delta.msg));
    EXPECT_FALSE(r.HasChanged());
    EXPECT_EQ(r.ReadBits(8), 0x2A);
    EXPECT_TRUE(r.HasChanged());
    EXPECT_EQ(r.ReadDelta(4, 8), 4);
}

TEST(BitMsgDelta, StringsAgainstABase) {
    ExactMsg base, delta;
    base.msg.WriteString("fiend");
    xoBitMsgDelta d;
    d.Init(&base.msg, nullptr, &delta.msg);
    d.WriteString("fiend");
    EXPECT_EQ(delta.msg.GetNumBitsWritten(), 1);
    EXPECT_FALSE(d.HasChanged());
    base.msg.BeginReading();
    xoBitMsgDelta r;
    r.Init(&base.msg, nullptr, static_cast<const xoBitMsg *>(&delta.msg));
    // Room for three characters and the terminator, so the text copied from the base is cut to
    // "fie" and still ends properly.
    char small[4] = {'?', '?', '?', '?'};
    r.ReadString(small, sizeof small);
    EXPECT_STREQ(small, "fie");
    EXPECT_FALSE(r.HasChanged());
}

TEST(BitMsgDelta, PassesRoundTripAndBuildTheSameNewBase) {
    State s0;
    // First pass: no base. Both sides build their new bases.
    ExactMsg delta0, writerBase0, readerBase0;
    xoBitMsgDelta w;
    w.Init(nullptr, &writerBase0.msg, &delta0.msg);
    WriteState(w, s0, State());
    xoBitMsgDelta r;
    r.Init(nullptr, &readerBase0.msg, static_cast<const xoBitMsg *>(&delta0.msg));
    State got0 = ReadState(r, State());
    ExpectSame(got0, s0);
    // The sizes must agree before memcmp reads the writer's length from both buffers. Bases that
    // differed would make the next delta decode to other values.
    ASSERT_EQ(writerBase0.msg.GetSize(), readerBase0.msg.GetSize());
    EXPECT_EQ(0, std::memcmp(writerBase0.buf.get(), readerBase0.buf.get(), size_t(writerBase0.msg.GetSize())));

    // Second pass against those bases, a few fields changed.
    State s1 = s0;
    s1.health = 80;
    s1.ammo = 29;
    s1.frame = 0xD5;       // top bit of the byte counter changes
    s1.stamp = int(0x80000007u);
    s1.blob[7] = 9;
    s1.name = "zombie2";
    ExactMsg delta1, writerBase1, readerBase1;
    w.Init(&writerBase0.msg, &writerBase1.msg, &delta1.msg);
    WriteState(w, s1, s0);
    EXPECT_TRUE(w.HasChanged());
    r.Init(&readerBase0.msg, &readerBase1.msg, static_cast<const xoBitMsg *>(&delta1.msg));
    ExpectSame(ReadState(r, s0), s1);
    EXPECT_TRUE(r.HasChanged());
    ASSERT_EQ(writerBase1.msg.GetSize(), readerBase1.msg.GetSize());
    EXPECT_EQ(0, std::memcmp(writerBase1.buf.get(), readerBase1.buf.get(), size_t(writerBase1.msg.GetSize())));

    // Third pass with nothing changed: one bit per field.
    ExactMsg delta2;
    // Init on a used object must clear the changed flag: the second pass left it set, and this one
    // expects it unset.
    w.Init(&writerBase1.msg, nullptr, &delta2.msg);
    WriteState(w, s1, s1);
    EXPECT_FALSE(w.HasChanged());
    EXPECT_EQ(delta2.msg.GetNumBitsWritten(), 8);
    r.Init(&readerBase1.msg, nullptr, static_cast<const xoBitMsg *>(&delta2.msg));
    ExpectSame(ReadState(r, s1), s1);
    EXPECT_FALSE(r.HasChanged());
}

TEST(BitMsgDelta, LongDataFieldsCompareInPieces) {
    std::vector<unsigned char> blob(3000);
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<unsigned char>(i * 13);
    ExactMsg base(4096), delta(4096);
    base.msg.WriteData(blob.data(), int(blob.size()));
    base.msg.WriteBits(0x5A, 8);
    xoBitMsgDelta d;
    d.Init(&base.msg, nullptr, &delta.msg);
    d.WriteData(blob.data(), int(blob.size()));
    d.WriteBits(0x5A, 8);  // the base stays in step after the long field
    EXPECT_EQ(delta.msg.GetNumBitsWritten(), 2);
    EXPECT_FALSE(d.HasChanged());

    // One flipped bit deep in the field: a comparison that stopped early would flag the field as
    // unchanged and the reader would copy the old bytes.
    blob[2500] ^= 1;
    base.msg.BeginReading();
    ExactMsg delta2(4096);
    d.Init(&base.msg, nullptr, &delta2.msg);
    d.WriteData(blob.data(), int(blob.size()));
    EXPECT_TRUE(d.HasChanged());
    base.msg.BeginReading();
    xoBitMsgDelta r;
    r.Init(&base.msg, nullptr, static_cast<const xoBitMsg *>(&delta2.msg));
    std::vector<unsigned char> out(3000);
    r.ReadData(out.data(), int(out.size()));
    EXPECT_EQ(out, blob);
}

TEST(BitMsgDelta, ShortBaseCountsAsChanged) {
    ExactMsg base, delta;
    base.msg.WriteData("ab", 2);
    xoBitMsgDelta d;
    d.Init(&base.msg, nullptr, &delta.msg);
    // The base holds only "ab". If its missing bytes were read as zeros, this field would compare
    // equal to it, so running short has to count as a change.
    const unsigned char four[4] = {'a', 'b', 0, 0};
    d.WriteData(four, 4);
    EXPECT_TRUE(d.HasChanged());
    base.msg.BeginReading();
    xoBitMsgDelta r;
    r.Init(&base.msg, nullptr, static_cast<const xoBitMsg *>(&delta.msg));
    unsigned char out[4] = {9, 9, 9, 9};
    r.ReadData(out, 4);
    EXPECT_EQ(0, std::memcmp(out, four, 4));
}

TEST(BitMsgDelta, ExhaustedMessagesStayInside) {
    // A base with nothing left yields -1 for bit fields; a delta with nothing left reads as changed.
    ExactMsg base(1), delta(1);
    // Nothing was written to either message, so the reads run out at once although each buffer has
    // a byte of room.
    xoBitMsgDelta r;
    r.Init(&base.msg, nullptr, static_cast<const xoBitMsg *>(&delta.msg));
    EXPECT_EQ(r.ReadBits(8), -1);
    EXPECT_TRUE(r.HasChanged());
    char s[8];
    r.ReadString(s, sizeof s);
    EXPECT_STREQ(s, "");
    unsigned char bytes[16];
    r.ReadData(bytes, sizeof bytes);
    EXPECT_EQ(r.ReadDeltaLongCounter(5), -1);

    // Writing past the end of a one-byte delta overflows it without leaving the buffer.
    ExactMsg small(1);
    xoBitMsgDelta w;
    w.Init(nullptr, nullptr, &small.msg);
    CaptureStdout();
    // Sixteen bits cannot fit in one byte, so the first write already overflows and the next two
    // meet an overflowed message. ExactMsg allows overflow by default.
    w.WriteBits(0xFFFF, 16);
    w.WriteString("longer than the buffer");
    w.WriteData(bytes, 16);
    GetCapturedStdout();
    EXPECT_TRUE(small.msg.IsOverflowed());
}

TEST(BitMsgDelta, MissingMessagesArePrinted) {
    // Without Init there is neither base nor delta. Calls still return: -1 for bits, the old value
    // 3 for a delta value, and an empty string.
    xoBitMsgDelta d;
    CaptureStdout();
    d.WriteBits(1, 1);
    d.WriteString("x");
    EXPECT_EQ(d.ReadBits(4), -1);
    EXPECT_EQ(d.ReadDelta(3, 4), 3);
    char s[4] = {'?'};
    d.ReadString(s, sizeof s);
    EXPECT_STREQ(s, "");
    const std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("xoBitMsgDelta: no delta message to write to"), std::string::npos);
    EXPECT_NE(out.find("xoBitMsgDelta: no message to read from"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Direction packing

TEST(DirectionPacking, WorkedExamples) {
    // 24 bits give each component 8, x highest and z lowest, as a sign bit over a 7-bit magnitude.
    // So z = -1 is 0x80 + 0x7F = 0xFF, and x = 1 puts 0x7F at bit 16.
    EXPECT_EQ(xoBitMsg::DirToBits(xoVec3(0, 0, -1), 24), 0xFF);
    EXPECT_EQ(xoBitMsg::DirToBits(xoVec3(1, 0, 0), 24), 0x7F0000);
    EXPECT_EQ(xoBitMsg::DirToBits(xoVec3(0, 1, 0), 24), 0x007F00);
    EXPECT_EQ(xoBitMsg::DirToBits(xoVec3(-0.0f, 0, 0), 24), 0x800000);  // the float's sign bit counts
    const xoVec3 d = xoBitMsg::BitsToDir(0xFF, 24);
    EXPECT_FLOAT_EQ(d.x, 0.0f);
    EXPECT_FLOAT_EQ(d.y, 0.0f);
    EXPECT_NEAR(d.z, -0.99831f, 0.00001f);
    const xoVec3 zero = xoBitMsg::BitsToDir(0, 24);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(DirectionPacking, ErrorBoundsAcrossWidths) {
    std::mt19937 rng(7);
    // Three normal draws scaled to unit length spread evenly over the sphere, with no bias toward
    // the axes.
    std::normal_distribution<float> gauss;
    for (int width : {6, 9, 12, 15, 18, 24, 30, 32}) {
        // Rounded down, so width 32 gives 10 bits per component and leaves two over. One bit is
        // the sign, which makes max 511 there and only 1 at width 6.
        const int n = width / 3;
        const float max = float((1 << (n - 1)) - 1);
        // Rounding to the nearest step, then the single-step normalisation (about 0.18 % short).
        const float bound = 1.8f * (0.5f / max) + 0.0025f;
        // At width 24 the bound is 1.8 * 0.5 / 127 + 0.0025, about 0.0096; at width 6 it is about
        // 0.9.
        float worst = 0.0f;
        for (int i = 0; i < 2000; ++i) {
            xoVec3 v(gauss(rng), gauss(rng), gauss(rng));
            const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (len < 1e-3f) continue;
            v = xoVec3(v.x / len, v.y / len, v.z / len);
            const int bits = xoBitMsg::DirToBits(v, width);
            if (width < 32) {
                EXPECT_EQ(uint32_t(bits) >> (3 * n), 0u) << "bits above the width";
            }
            const xoVec3 back = xoBitMsg::BitsToDir(bits, width);
            for (int c = 0; c < 3; ++c) {
                const float err = std::fabs(back[c] - v[c]);
                worst = std::max(worst, err);
                ASSERT_LE(err, bound) << "width " << width;
                // A small component can round to zero, such as 0.3 at width 6, so signs are
                // compared only where both sides are nonzero.
                if (v[c] != 0.0f && back[c] != 0.0f) {
                    ASSERT_EQ(std::signbit(v[c]), std::signbit(back[c]));
                }
            }
        }
        EXPECT_GT(worst, 0.0f);
    }
}

TEST(DirectionPacking, FieldsAndWidthsStayInRange) {
    // Components beyond [-1, 1] (and NaN) keep to their own field.
    const int bits = xoBitMsg::DirToBits(xoVec3(1.5f, -3.0f, std::nanf("")), 24);
    // 1.5 clamps to 127, and -3 to the same magnitude with the sign bit set, 0xFF. The NaN field's
    // value is not checked, but a spill from it would reach y's field first.
    EXPECT_EQ((bits >> 16) & 0xFF, 0x7F);
    EXPECT_EQ((bits >> 8) & 0xFF, 0xFF);
    EXPECT_EQ(uint32_t(bits) >> 24, 0u);
    CaptureStdout();
    // Widths 6 and 32 are accepted above, so 5 and 33 lie just outside; each gives 0 and prints a
    // line.
    EXPECT_EQ(xoBitMsg::DirToBits(xoVec3(1, 0, 0), 5), 0);
    EXPECT_EQ(xoBitMsg::DirToBits(xoVec3(1, 0, 0), 33), 0);
    const xoVec3 v = xoBitMsg::BitsToDir(0x7F, 3);
    EXPECT_EQ(GetCapturedStdout(),
              "xoBitMsg::DirToBits: bad numBits 5\nxoBitMsg::DirToBits: bad numBits 33\n"
              "xoBitMsg::BitsToDir: bad numBits 3\n");
    EXPECT_EQ(v.x, 0.0f);
    // Packed directions travel through a message.
    unsigned char buf[4];
    xoBitMsg m;
    m.Init(buf, 4);
    m.WriteBits(xoBitMsg::DirToBits(xoVec3(0, 0, 1), 30), 30);
    const xoVec3 z = xoBitMsg::BitsToDir(m.ReadBits(30), 30);
    EXPECT_NEAR(z.z, 0.99831f, 0.0001f);
}
