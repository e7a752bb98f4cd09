/*
 * Checks a message that packs values bit by bit into bytes: which bytes a write produces, what a
 * read gives back, and what happens at the edges of the buffer. Tests fill an ExactMsg or wrap
 * given bytes in a ReadMsg, then read the fields in the order they were written, with matching
 * widths and old values, because the stream holds only the packed bits. Failure shows as a return
 * value such as -1, null or a short count, as the overflow flag, or as text on stdout. Calls
 * expected to print therefore run between CaptureStdout and GetCapturedStdout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "XoBitMsgKit.h"
#include "xo/xoBitMsg.h"

using namespace vesk;
using namespace bitmsgtest;

namespace {

// A read-only message over an exactly sized copy of bytes.
struct ReadMsg {
    // Declared before msg, so it is destroyed after it and the bytes handed to Init outlive the
    // message.
    std::unique_ptr<unsigned char[]> buf;
    xoBitMsg msg;
    // An empty vector still gets one byte of storage, while Init and SetSize are told 0.
    explicit ReadMsg(const std::vector<unsigned char> &bytes) : buf(new unsigned char[bytes.empty() ? 1 : bytes.size()]) {
        if (!bytes.empty()) std::memcpy(buf.get(), bytes.data(), bytes.size());
        // The pointer to const makes the message read-only; NoBufferTouchesNothing checks that
        // such a message refuses writes.
        const unsigned char *data = buf.get();
        msg.Init(data, int(bytes.size()));
        // Reads stop at the message size, not at the end of the buffer, so the size must cover all
        // the bytes.
        msg.SetSize(int(bytes.size()));
    }
};

// Works out what reading a value back at a given width must return: the low bits are kept, and a
// negative width copies the field's top bit upwards. For value 8 and width -4, v is 8, bit 3 is
// set, and or-ing in ~0u << 4 gives 0xFFFFFFF8, which is -8.
int Expected(int value, int width) {
    const int n = width < 0 ? -width : width;
    uint32_t v = uint32_t(value);
    // Width 32 keeps every bit and must skip the mask, since shifting a 32-bit value by 32 is
    // undefined.
    if (n < 32) v &= (1u << n) - 1;
    // The same limit applies to the sign fill, so callers may pass signed widths down to -31 only.
    if (width < 0 && (v & (1u << (n - 1)))) v |= ~0u << n;
    return int(v);
}

} // namespace

// The 5 (101) takes bits 0 to 2 of the first byte. Five ones of 0xFF fill bits 3 to 7, giving
// 0xFD, and the other three land at the bottom of the second byte as 0x07.
TEST(BitMsg, BitsFillEachByteFromTheBottom) {
    ExactMsg m(4);
    m.msg.WriteBits(5, 3);
    m.msg.WriteBits(0xFF, 8);
    EXPECT_EQ(m.msg.GetSize(), 2);
    EXPECT_EQ(m.buf[0], 0xFD);
    EXPECT_EQ(m.buf[1], 0x07);
    // Eleven bits are one full byte and 3 bits of the next; the write bit counts only those 3.
    EXPECT_EQ(m.msg.GetWriteBit(), 3);
    EXPECT_EQ(m.msg.GetNumBitsWritten(), 11);
    EXPECT_EQ(m.msg.ReadBits(3), 5);
    EXPECT_EQ(m.msg.ReadBits(8), 255);
    EXPECT_EQ(m.msg.GetNumBitsRead(), 11);
}

TEST(BitMsg, SignedReads) {
    ExactMsg m(1);
    m.msg.WriteBits(8, 4);
    EXPECT_EQ(m.msg.ReadBits(-4), -8);
    // Rewinds, so the same four bits are read again, this time without sign extension.
    m.msg.BeginReading();
    EXPECT_EQ(m.msg.ReadBits(4), 8);
    ExactMsg n(4);
    // Stores 31 one bits. The signed read extends them to -1, the unsigned one leaves bit 31
    // clear.
    n.msg.WriteBits(-1, -31);
    EXPECT_EQ(n.msg.ReadBits(-31), -1);
    n.msg.BeginReading();
    EXPECT_EQ(n.msg.ReadBits(31), 0x7FFFFFFF);
}

TEST(BitMsg, EveryWidthRoundTripsInMixedOrder) {
    std::mt19937 rng(1234);
    std::vector<std::pair<int, int>> fields;  // value, width
    for (int round = 0; round < 4; ++round) {
        for (int w = 1; w <= 32; ++w) fields.push_back({int(rng()), w});
        // Signed widths stop at -31 because -32 is reported on stdout, as BadWidths shows, and
        // would break the empty-output check below.
        for (int w = -1; w >= -31; --w) fields.push_back({int(rng()), w});
    }
    // Shuffling makes fields of one width start at different bit offsets and cross byte borders in
    // different ways.
    std::shuffle(fields.begin(), fields.end(), rng);
    int totalBits = 0;
    for (auto &f : fields) totalBits += f.second < 0 ? -f.second : f.second;

    // One round holds 528 unsigned and 496 signed bits, so four rounds make 4096 bits and fill 512
    // bytes to the last bit. With false, an overflow prints an extra complaint, so silence below
    // also shows that everything fitted.
    ExactMsg m((totalBits + 7) / 8, false);
    CaptureStdout();
    for (auto &f : fields) m.msg.WriteBits(f.first, f.second);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_FALSE(m.msg.IsOverflowed());
    EXPECT_EQ(m.msg.GetNumBitsWritten(), totalBits);
    EXPECT_EQ(m.msg.GetSize(), (totalBits + 7) / 8);
    for (auto &f : fields) ASSERT_EQ(m.msg.ReadBits(f.second), Expected(f.first, f.second)) << "width " << f.second;
    EXPECT_EQ(m.msg.GetRemainingReadBits(), m.msg.GetSize() * 8 - totalBits);
}

TEST(BitMsg, BitOverflow) {
    ExactMsg m(2);
    m.msg.WriteBits(0xFFFF, 16);
    ASSERT_EQ(m.msg.GetSize(), 2);
    CaptureStdout();
    m.msg.WriteBits(1, 1);  // a new byte is needed and none is left
    EXPECT_EQ(GetCapturedStdout(), "xoBitMsg: overflow\n");
    EXPECT_TRUE(m.msg.IsOverflowed());
    // Overflow discards what was written: size and write bit return to 0, and the bit that did not
    // fit is not stored.
    EXPECT_EQ(m.msg.GetSize(), 0);
    EXPECT_EQ(m.msg.GetWriteBit(), 0);

    ExactMsg h(2);
    h.msg.WriteBits(0xFF, 8);
    h.msg.WriteBits(0xF, 4);
    h.msg.WriteBits(1, 1);  // fits into the free bits of the last byte
    EXPECT_FALSE(h.msg.IsOverflowed());
    EXPECT_EQ(h.msg.GetSize(), 2);
    // The low nibble 0xF plus the single bit at position 4 makes 0x1F.
    EXPECT_EQ(h.buf[1], 0x1F);
    h.msg.WriteBits(0x7, 3);  // exactly fills it
    EXPECT_FALSE(h.msg.IsOverflowed());
    // Even a zero bit needs room, and both bytes are full by now.
    h.msg.WriteBits(0, 1);
    EXPECT_TRUE(h.msg.IsOverflowed());
}

TEST(BitMsg, OverflowMessages) {
    // Passing false is what adds the first line of output; the second appears because 3 bytes
    // could not fit even into an empty 2-byte message.
    ExactMsg m(2, false);
    CaptureStdout();
    m.msg.WriteData("abc", 3);
    EXPECT_EQ(GetCapturedStdout(),
              "xoBitMsg: overflow without allowOverflow set\n"
              "xoBitMsg: 3 is > full message size\n"
              "xoBitMsg: overflow\n");
    EXPECT_TRUE(m.msg.IsOverflowed());
    EXPECT_EQ(m.msg.GetSize(), 0);
}

// "xyz" leaves one free byte, so "ab" does not fit and the message is reset. Unlike the single bit
// in BitOverflow, the byte write then goes ahead from offset 0. The overflow flag stays set, which
// is how a caller learns that earlier content is gone.
TEST(BitMsg, ByteWritesAfterOverflowStartAtTheFront) {
    ExactMsg m(4);
    m.msg.WriteData("xyz", 3);
    CaptureStdout();
    m.msg.WriteData("ab", 2);
    GetCapturedStdout();
    EXPECT_TRUE(m.msg.IsOverflowed());
    EXPECT_EQ(m.msg.GetSize(), 2);
    EXPECT_EQ(0, std::memcmp(m.buf.get(), "ab", 2));
}

TEST(BitMsg, WritesLargerThanTheWholeBufferStayInside) {
    // Bytes that no write has reached are expected to hold 0xCD in this buffer.
    ExactMsg m(4);
    const char big[] = "0123456789";
    CaptureStdout();
    EXPECT_EQ(m.msg.GetByteSpace(5), nullptr);
    m.msg.WriteData(big, 10);
    m.msg.WriteString(big);
    // The limit of 8 bytes still exceeds the 4-byte buffer, so the string is dropped, not cut
    // further to fit.
    m.msg.WriteString(big, 8);
    const std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("xoBitMsg: 10 is > full message size"), std::string::npos);
    EXPECT_EQ(m.msg.GetSize(), 0);
    EXPECT_TRUE(m.msg.IsOverflowed());
    // The buffer itself was never written.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.buf[i], 0xCD);
    // Filling exactly to the end works, one more byte overflows.
    m.msg.BeginWriting();
    // BeginWriting has also cleared the overflow flag. "abc" and its terminator take exactly 4
    // bytes.
    m.msg.WriteString("abc");
    EXPECT_EQ(m.msg.GetSize(), 4);
    EXPECT_FALSE(m.msg.IsOverflowed());
    CaptureStdout();
    m.msg.WriteBits(1, 1);
    GetCapturedStdout();
    EXPECT_TRUE(m.msg.IsOverflowed());
}

// A bad length must leave the message as it was: no reset, no overflow, no movement. WriteData
// reports through GetByteSpace, which is why both lines of output carry that name.
TEST(BitMsg, NegativeLengthsReserveNothing) {
    ExactMsg m(4);
    m.msg.WriteBits(3, 8);
    CaptureStdout();
    EXPECT_EQ(m.msg.GetByteSpace(-1), nullptr);
    m.msg.WriteData("abc", -3);
    EXPECT_EQ(GetCapturedStdout(), "xoBitMsg::GetByteSpace: bad length -1\nxoBitMsg::GetByteSpace: bad length -3\n");
    EXPECT_EQ(m.msg.GetSize(), 1);
    char out[4];
    EXPECT_EQ(m.msg.ReadData(out, -5), 0);
    // The negative ReadData consumed nothing, so the value written first is still next.
    EXPECT_EQ(m.msg.ReadBits(8), 3);
}

TEST(BitMsg, ReadsPastTheEndStayInside) {
    // One byte, read whole: nothing is left.
    ReadMsg one({0xA5});
    EXPECT_EQ(one.msg.ReadBits(8), 0xA5);
    EXPECT_EQ(one.msg.ReadBits(1), -1);
    EXPECT_EQ(one.msg.ReadBits(32), -1);
    EXPECT_EQ(one.msg.GetReadCount(), 1);

    // Partly read: a wider read fails without consuming anything.
    ReadMsg two({0x0F, 0xF0});
    EXPECT_EQ(two.msg.ReadBits(4), 0xF);
    // Twelve of the 16 bits are left, so 13 fail as a whole. The following read of 12 takes the
    // high nibble 0 of the first byte as its low bits and 0xF0 above it: 0xF00.
    EXPECT_EQ(two.msg.ReadBits(13), -1);
    EXPECT_EQ(two.msg.ReadBits(12), 0xF00);
    EXPECT_EQ(two.msg.ReadBits(1), -1);

    // Block reads return short counts.
    ReadMsg three({1, 2, 3});
    unsigned char out[8] = {};
    EXPECT_EQ(three.msg.ReadBits(1), 1);
    EXPECT_EQ(three.msg.ReadData(out, 8), 2);  // the partly read first byte is skipped
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(three.msg.ReadData(out, 1), 0);
    // The message is already used up here, so a null target is only tried with nothing to copy.
    EXPECT_EQ(three.msg.ReadData(nullptr, 4), 0);

    // A string without terminator ends at the end of the message.
    ReadMsg four({'a', 'b', 'c'});
    char s[8];
    EXPECT_EQ(four.msg.ReadString(s, sizeof s), 3);
    EXPECT_STREQ(s, "abc");
    // An exhausted message still stores a terminator, so s never keeps the previous string.
    EXPECT_EQ(four.msg.ReadString(s, sizeof s), 0);
    EXPECT_STREQ(s, "");

    // Delta and counter reads on an exhausted message.
    ReadMsg empty({});
    // A failed read must come back as -1 and not as the old value 7, which would look like
    // "unchanged".
    EXPECT_EQ(empty.msg.ReadDelta(7, 8), -1);
    EXPECT_EQ(empty.msg.ReadDeltaByteCounter(7), -1);
    EXPECT_EQ(empty.msg.ReadDeltaLongCounter(7), -1);
}

TEST(BitMsg, ReadsNeverPassTheSizeEvenInsideTheBuffer) {
    ExactMsg m(8);
    m.msg.WriteBits(0x1234, 16);
    EXPECT_EQ(m.msg.GetSize(), 2);
    EXPECT_EQ(m.msg.ReadBits(16), 0x1234);
    EXPECT_EQ(m.msg.ReadBits(8), -1);  // bytes 2..7 exist but hold nothing
    unsigned char out[8];
    EXPECT_EQ(m.msg.ReadData(out, 8), 0);
    // Shrinking the size below what was read leaves nothing to read.
    m.msg.SetSize(1);
    // Two bytes were read but the size is now one; the difference of -8 bits is reported as 0.
    EXPECT_EQ(m.msg.GetRemainingReadBits(), 0);
    EXPECT_EQ(m.msg.ReadData(out, 1), 0);
    m.msg.SetSize(100);  // clamped to the buffer
    EXPECT_EQ(m.msg.GetSize(), 8);
}

TEST(BitMsg, Strings) {
    ExactMsg m(16);
    // The limit counts the terminator: 3 bytes hold "ab" and a zero.
    m.msg.WriteString("abc", 3);
    EXPECT_EQ(m.msg.GetSize(), 3);
    EXPECT_EQ(0, std::memcmp(m.buf.get(), "ab", 3));
    // The byte 0xE9 is replaced by a dot on writing.
    m.msg.WriteString("x\xE9y");
    EXPECT_EQ(0, std::memcmp(m.buf.get() + 3, "x.y", 4));
    // A limit of 0 writes nothing, not even a terminator, whereas a null string is written as an
    // empty one and takes one byte.
    m.msg.WriteString("ignored", 0);
    EXPECT_EQ(m.msg.GetSize(), 7);
    m.msg.WriteString(nullptr);
    EXPECT_EQ(m.msg.GetSize(), 8);
    EXPECT_EQ(m.buf[7], 0);

    char s[16];
    EXPECT_EQ(m.msg.ReadString(s, sizeof s), 2);
    EXPECT_STREQ(s, "ab");
    EXPECT_EQ(m.msg.ReadString(s, sizeof s), 3);
    EXPECT_STREQ(s, "x.y");
    EXPECT_EQ(m.msg.ReadString(s, sizeof s), 0);
    EXPECT_STREQ(s, "");
}

TEST(BitMsg, StringsStartOnAByteBoundary) {
    ExactMsg m(8);
    m.msg.WriteBits(1, 1);
    // The string skips the 7 free bits and fills bytes 1 to 3. The next 3 bits open byte 4, hence
    // size 5; the reader skips the same bits.
    m.msg.WriteString("hi");
    m.msg.WriteBits(5, 3);
    EXPECT_EQ(m.msg.GetSize(), 5);
    EXPECT_EQ(m.buf[0], 0x01);  // unused high bits stay zero
    EXPECT_EQ(m.msg.ReadBits(1), 1);
    char s[8];
    EXPECT_EQ(m.msg.ReadString(s, sizeof s), 2);
    EXPECT_STREQ(s, "hi");
    EXPECT_EQ(m.msg.ReadBits(3), 5);
}

TEST(BitMsg, ReadStringFiltersAndTruncates) {
    ReadMsg r({'a', '%', 'b', 0, 'c', 'd', 'e', 0, 'f', 0xFF, 'g', 0});
    char s[8];
    EXPECT_EQ(r.msg.ReadString(s, sizeof s), 3);
    EXPECT_STREQ(s, "a.b");
    char small[2] = {'?', '?'};
    // The skipped "de" and its terminator matter for the next call, which has to start at 'f'.
    EXPECT_EQ(r.msg.ReadString(small, 2), 1);  // "cde": one character fits, the rest is consumed
    EXPECT_EQ(small[0], 'c');
    EXPECT_EQ(small[1], 0);
    EXPECT_EQ(r.msg.ReadString(s, sizeof s), 1);  // 0xFF ends a string too
    EXPECT_STREQ(s, "f");
    char none[1] = {'?'};
    // "g" is consumed although nothing is stored, which the last check confirms.
    EXPECT_EQ(r.msg.ReadString(none, 0), 0);  // no room at all: nothing stored
    EXPECT_EQ(none[0], '?');
    EXPECT_EQ(r.msg.GetRemainingReadBits(), 0);
}

TEST(BitMsg, DeltaValues) {
    ExactMsg m(8);
    m.msg.WriteDelta(10, 10, 8);
    m.msg.WriteDelta(10, 200, 8);
    m.msg.WriteDelta(-5, -3, -8);
    // An equal value costs one flag bit; a changed one costs the flag and its 8 bits, 19 in all.
    EXPECT_EQ(m.msg.GetNumBitsWritten(), 1 + 9 + 9);
    EXPECT_EQ(m.msg.ReadDelta(10, 8), 10);
    EXPECT_EQ(m.msg.ReadDelta(10, 8), 200);
    EXPECT_EQ(m.msg.ReadDelta(-5, -8), -3);
}

TEST(BitMsg, CounterLayout) {
    ExactMsg m(4);
    // 0x10 and 0x13 differ up to bit 1, so two bits follow the 3-bit count.
    m.msg.WriteDeltaByteCounter(0x10, 0x13);
    EXPECT_EQ(m.msg.GetNumBitsWritten(), 5);
    EXPECT_EQ(m.buf[0], 0x1A);  // count 2 (010), then the bits 11
    // Equal values send just the count 0, which takes 3 more bits.
    m.msg.WriteDeltaByteCounter(0x55, 0x55);
    EXPECT_EQ(m.msg.GetNumBitsWritten(), 8);
    EXPECT_EQ(m.msg.ReadDeltaByteCounter(0x10), 0x13);
    EXPECT_EQ(m.msg.ReadDeltaByteCounter(0x55), 0x55);
}

TEST(BitMsg, CountersRoundTrip) {
    struct Case {
        int kind;  // 0 byte, 1 short, 2 long
        int oldValue, newValue;
    };
    // Besides no change and small changes, the pairs include wraps such as 0xFF to 0x00, where all
    // bits of the counter differ.
    const Case cases[] = {
        {0, 0x10, 0x13},       {0, 0, 0},           {0, 0x00, 0x40},      {0, 0x00, 0x7F},
        {0, 0x00, 0x80},  // the counter's top bit changes
        {0, 0xFF, 0x00},       {0, 0x7F, 0x80},     {0, 0x1FF, 0x180},  // bits above the counter come from old
        {1, 0x1234, 0x1235},   {1, 0x0000, 0x4000}, {1, 0x0000, 0x8000}, {1, 0xFFFF, 0x0000},
        {2, 1, 2},             {2, 0, 0x40000000},  {2, 0, int(0x80000000u)}, {2, -1, 0},
        {2, 0x7FFFFFFF, int(0x80000000u)},
    };
    for (const Case &c : cases) {
        ExactMsg m(8);
        switch (c.kind) {
        case 0: m.msg.WriteDeltaByteCounter(c.oldValue, c.newValue); break;
        case 1: m.msg.WriteDeltaShortCounter(c.oldValue, c.newValue); break;
        default: m.msg.WriteDeltaLongCounter(c.oldValue, c.newValue); break;
        }
        int got;
        switch (c.kind) {
        case 0: got = m.msg.ReadDeltaByteCounter(c.oldValue); break;
        case 1: got = m.msg.ReadDeltaShortCounter(c.oldValue); break;
        default: got = m.msg.ReadDeltaLongCounter(c.oldValue); break;
        }
        const int bits = c.kind == 0 ? 8 : c.kind == 1 ? 16 : 32;
        const uint32_t mask = bits == 32 ? ~0u : (1u << bits) - 1;
        // For old 0x1FF and new 0x180 as a byte counter, 0x100 is kept from old and 0x80 taken
        // from new, giving 0x180.
        const int want = int((uint32_t(c.oldValue) & ~mask) | (uint32_t(c.newValue) & mask));
        EXPECT_EQ(got, want) << "kind " << c.kind << " old " << c.oldValue << " new " << c.newValue;
        // The reader must consume exactly the bits that were written, or the next field would be
        // misread.
        EXPECT_EQ(m.msg.GetRemainingReadBits(), m.msg.GetSize() * 8 - m.msg.GetNumBitsWritten());
    }
}

TEST(BitMsg, CounterCutShortReadsAsFailure) {
    // Count 6, but only 5 bits follow.
    ReadMsg r({0x06});
    // The low three bits of 0x06 are 110. A partial value must not be returned when the sixth bit
    // is absent.
    EXPECT_EQ(r.msg.ReadDeltaByteCounter(1), -1);
}

TEST(BitMsg, NoBufferTouchesNothing) {
    xoBitMsg m;
    CaptureStdout();
    m.WriteBits(1, 8);
    EXPECT_EQ(m.GetByteSpace(4), nullptr);
    m.WriteData("abcd", 4);
    m.WriteString("abc");
    EXPECT_EQ(m.ReadBits(8), -1);
    char s[4] = {'?', '?', '?', '?'};
    // Even without a buffer the target string is terminated; its other characters are not checked.
    EXPECT_EQ(m.ReadString(s, 4), 0);
    EXPECT_STREQ(s, "");
    EXPECT_EQ(m.ReadData(s, 4), 0);
    const std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("xoBitMsg::WriteBits: cannot write to message\n"), std::string::npos);
    EXPECT_NE(out.find("xoBitMsg::GetByteSpace: cannot write to message"), std::string::npos);
    EXPECT_NE(out.find("xoBitMsg::ReadBits: cannot read from message"), std::string::npos);
    EXPECT_EQ(m.GetSize(), 0);

    // A read-only message refuses writes.
    const unsigned char data[2] = {1, 2};
    xoBitMsg r;
    r.Init(data, 2);
    r.SetSize(2);
    CaptureStdout();
    r.WriteBits(1, 1);
    EXPECT_EQ(GetCapturedStdout(), "xoBitMsg::WriteBits: cannot write to message\n");
    // The first byte supplies the low bits, so {1, 2} reads as 0x0201. The refused write changed
    // nothing.
    EXPECT_EQ(r.ReadBits(16), 0x0201);
}

TEST(BitMsg, BadWidths) {
    ExactMsg m(8);
    CaptureStdout();
    m.msg.WriteBits(7, 0);
    m.msg.WriteBits(7, 33);
    m.msg.WriteBits(7, -40);
    EXPECT_EQ(GetCapturedStdout(),
              "xoBitMsg::WriteBits: bad numBits 0\nxoBitMsg::WriteBits: bad numBits 33\n"
              "xoBitMsg::WriteBits: bad numBits -40\n");
    EXPECT_EQ(m.msg.GetSize(), 0);
    CaptureStdout();
    m.msg.WriteBits(-2, -32);  // reported, then written as 32 bits
    EXPECT_EQ(GetCapturedStdout(), "xoBitMsg::WriteBits: bad numBits -32\n");
    EXPECT_EQ(m.msg.GetSize(), 4);
    CaptureStdout();
    EXPECT_EQ(m.msg.ReadBits(0), 0);
    EXPECT_EQ(m.msg.ReadBits(64), -1);
    // Neither bad read before this consumed anything, so all 32 bits are still there.
    EXPECT_EQ(m.msg.ReadBits(-32), -2);
    EXPECT_EQ(GetCapturedStdout(),
              "xoBitMsg::ReadBits: bad numBits 0\nxoBitMsg::ReadBits: bad numBits 64\n"
              "xoBitMsg::ReadBits: bad numBits -32\n");
}
