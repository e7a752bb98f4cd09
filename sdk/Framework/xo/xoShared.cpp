/*
 * Converts values between machine order and a fixed byte order, and packs 24-bit integers into
 * sixtets. The public functions go through a table of function pointers, which Swap_Init fills
 * with either the swapping or the pass-through versions after probing the machine. That table is
 * the only shared state, and every public wrapper checks it before jumping. The Swap and NoSwap
 * functions hold no state and can be called directly.
 */
#include "xo/xoShared.h"

#include <cstdint>
#include <cstring>

namespace vesk {

namespace {
short (*_BigShort)(short) = nullptr;
short (*_LittleShort)(short) = nullptr;
int (*_BigLong)(int) = nullptr;
int (*_LittleLong)(int) = nullptr;
float (*_BigFloat)(float) = nullptr;
float (*_LittleFloat)(float) = nullptr;
void (*_RevBytes)(void *, int, int) = nullptr;
void (*_SixtetsForInt)(unsigned char *, int) = nullptr;
int (*_IntForSixtets)(const unsigned char *) = nullptr;
} // namespace

// A call before Swap_Init sets the pointers up rather than jumping through null.
// Swap_Init fills all nine at once, the sixtet reader last.
namespace {
// Tests one pointer on behalf of all nine, so Swap_Init must keep assigning this one last.
void Ready() {
    if (!_IntForSixtets) Swap_Init();
}
} // namespace

short BigShort(short l) { Ready(); return _BigShort(l); }
short LittleShort(short l) { Ready(); return _LittleShort(l); }
int BigLong(int l) { Ready(); return _BigLong(l); }
int LittleLong(int l) { Ready(); return _LittleLong(l); }
float BigFloat(float l) { Ready(); return _BigFloat(l); }
float LittleFloat(float l) { Ready(); return _LittleFloat(l); }
void RevBytes(void *bp, int elsize, int elcount) { Ready(); _RevBytes(bp, elsize, elcount); }
void SixtetsForInt(unsigned char *out, int src) { Ready(); _SixtetsForInt(out, src); }
int IntForSixtets(const unsigned char *in) { Ready(); return _IntForSixtets(in); }

// The shifts run in int after promotion, so the cast back to 16 bits drops the excess: 0x1234
// becomes 0x3412.
short ShortSwap(short l) {
    uint16_t u = static_cast<uint16_t>(l);
    return static_cast<short>(static_cast<uint16_t>((u >> 8) | (u << 8)));
}

short ShortNoSwap(short l) { return l; }

// Works unsigned so that the right shifts bring in zeros, not copies of the sign bit. 0x01020304
// becomes 0x04030201.
int LongSwap(int l) {
    uint32_t u = static_cast<uint32_t>(l);
    u = (u >> 24) | ((u >> 8) & 0x0000FF00u) | ((u << 8) & 0x00FF0000u) | (u << 24);
    return static_cast<int>(u);
}

int LongNoSwap(int l) { return l; }

float FloatSwap(float f) {
    // Work on the bit pattern only, so NaN payloads survive the round trip.
    unsigned char b[4], r[4];
    std::memcpy(b, &f, 4);
    r[0] = b[3];
    r[1] = b[2];
    r[2] = b[1];
    r[3] = b[0];
    float out;
    std::memcpy(&out, r, 4);
    return out;
}

float FloatNoSwap(float f) { return f; }

// The two-byte case is a shortcut with the same result as the general loop. There the ends are
// exchanged moving inwards, so an odd middle byte stays put and elsize 1 changes nothing.
void RevBytesSwap(void *bp, int elsize, int elcount) {
    unsigned char *p = static_cast<unsigned char *>(bp);
    if (elsize == 2) {
        for (int i = 0; i < elcount; ++i, p += 2) {
            unsigned char t = p[0];
            p[0] = p[1];
            p[1] = t;
        }
        return;
    }
    for (int i = 0; i < elcount; ++i, p += elsize) {
        for (int front = 0, back = elsize - 1; front < back; ++front, --back) {
            unsigned char t = p[front];
            p[front] = p[back];
            p[back] = t;
        }
    }
}

void RevBytesNoSwap(void *, int, int) {}

// Cuts the low three bytes, lowest first, into six-bit groups from the top of each byte. For src =
// 1 the output is 0, 16, 0, 0. Bits 24 to 31 are dropped.
void SixtetsForIntLittle(unsigned char *out, int src) {
    uint32_t v = static_cast<uint32_t>(src);
    unsigned b0 = v & 0xFF, b1 = (v >> 8) & 0xFF, b2 = (v >> 16) & 0xFF;
    out[0] = static_cast<unsigned char>(b0 >> 2);
    out[1] = static_cast<unsigned char>(((b0 & 3) << 4) | (b1 >> 4));
    out[2] = static_cast<unsigned char>(((b1 & 15) << 2) | (b2 >> 6));
    out[3] = static_cast<unsigned char>(b2 & 63);
}

// Emits the lowest six bits first, so src = 1 gives 1, 0, 0, 0, unlike the little-endian variant.
// Packed data must be read by the matching reader.
void SixtetsForIntBig(unsigned char *out, int src) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<unsigned char>(src & 63);
        src >>= 6;
    }
}

// Undoes SixtetsForIntLittle. The top byte comes back as zero, so -1 returns as 0xFFFFFF.
int IntForSixtetsLittle(const unsigned char *in) {
    unsigned b0 = ((in[0] << 2) & 255) | ((in[1] & 0x30) >> 4);
    unsigned b1 = ((in[1] & 0x0F) << 4) | ((in[2] & 0x3C) >> 2);
    unsigned b2 = (((in[2] & 3) << 6) | in[3]) & 255;
    return static_cast<int>(b0 | (b1 << 8) | (b2 << 16));
}

// Inputs are not masked: each must be at most 63, or its upper bits run into the next group.
int IntForSixtetsBig(const unsigned char *in) {
    uint32_t v = uint32_t(in[0]) | (uint32_t(in[1]) << 6) | (uint32_t(in[2]) << 12) | (uint32_t(in[3]) << 18);
    return static_cast<int>(v);
}

// The bytes 1, 0 read as a short give 1 on a little-endian machine and 256 on a big-endian one.
void Swap_Init() {
    const unsigned char swaptest[2] = {1, 0};
    short probe;
    std::memcpy(&probe, swaptest, 2);
    if (probe == 1) {
        _BigShort = ShortSwap;
        _LittleShort = ShortNoSwap;
        _BigLong = LongSwap;
        _LittleLong = LongNoSwap;
        _BigFloat = FloatSwap;
        _LittleFloat = FloatNoSwap;
        _RevBytes = RevBytesSwap;
        _SixtetsForInt = SixtetsForIntLittle;
        _IntForSixtets = IntForSixtetsLittle;
    } else {
        _BigShort = ShortNoSwap;
        _LittleShort = ShortSwap;
        _BigLong = LongNoSwap;
        _LittleLong = LongSwap;
        _BigFloat = FloatNoSwap;
        _LittleFloat = FloatSwap;
        _RevBytes = RevBytesNoSwap;
        _SixtetsForInt = SixtetsForIntBig;
        _IntForSixtets = IntForSixtetsBig;
    }
}

} // namespace vesk
