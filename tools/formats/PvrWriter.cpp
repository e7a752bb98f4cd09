/*
 * Writes PVR texture files and the pixel data that goes in them. Uncompressed levels are packed
 * texel by texel from 32-bit RGBA. For PVRTC, small helpers build the two colour halves and the
 * modulation word of a block, and PvrtcLevel puts finished blocks into their storage order.
 * PvrFile then places a header before the levels, which it joins in the order given.
 */
#include "formats/PvrWriter.h"

#include <cstring>

namespace formats {

namespace {

// Block order: bits of y and x interleaved, y lowest, while both sides have
// bits; the longer side's remaining bits go on top.
uint32_t Morton(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    uint32_t out = 0;
    int outBit = 0;
    uint32_t xs = x, ys = y, wr = w, hr = h;
    // In a grid 8 wide and 4 high, x = 5 and y = 2 give 6 from two rounds; the bit left of x adds
    // 16, so the block is number 22.
    while (wr > 1 && hr > 1) {
        out |= (ys & 1) << outBit++;
        out |= (xs & 1) << outBit++;
        xs >>= 1;
        ys >>= 1;
        wr >>= 1;
        hr >>= 1;
    }
    // In a square grid both coordinates are used up by now, and this adds nothing.
    out |= (wr > 1 ? xs : ys) << outBit;
    return out;
}

}  // namespace

Bytes PvrFile(uint32_t pixelType, int width, int height, const std::vector<Bytes> &levels, int mipMapCount) {
    Bytes out;
    uint32_t dataSize = 0;
    for (const Bytes &l : levels) dataSize += uint32_t(l.size());
    // A negative count means it is taken from the levels. The largest level isn't counted, so four
    // levels give 3.
    const uint32_t mips = mipMapCount >= 0 ? uint32_t(mipMapCount) : uint32_t(levels.empty() ? 0 : levels.size() - 1);
    // The header's own size: thirteen 32-bit fields, up to the last one before the levels.
    PutU32(out, 52);
    PutU32(out, uint32_t(height));
    PutU32(out, uint32_t(width));
    PutU32(out, mips);
    PutU32(out, pixelType | (mips ? 0x100u : 0u));
    PutU32(out, dataSize);
    PutU32(out, 0);  // bit count
    for (int i = 0; i < 4; ++i) PutU32(out, 0);
    PutU32(out, 0x21525650);
    PutU32(out, 1);
    for (const Bytes &l : levels) out.insert(out.end(), l.begin(), l.end());
    return out;
}

Bytes PvrUncompressedLevel(uint32_t pixelType, int width, int height, const std::vector<uint32_t> &texels) {
    Bytes out;
    // Negative sides count as 0; converted directly to size_t they would become huge.
    const size_t count = size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0);
    for (size_t i = 0; i < count && i < texels.size(); ++i) {
        const uint32_t t = texels[i];
        const uint32_t r = t >> 24, g = (t >> 16) & 0xFF, b = (t >> 8) & 0xFF, a = t & 0xFF;
        switch (pixelType) {
        case kPvrRgba8888:
            out.insert(out.end(), {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)});
            break;
        case kPvrRgb888:
            out.insert(out.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
            break;
        case kPvrRgb565:
            // The low bits are cut off, not rounded: 255, 128, 0 becomes 31, 32, 0, or 0xFC00.
            PutU16(out, uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
            break;
        case kPvrRgba4444:
            PutU16(out, uint16_t(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4)));
            break;
        case kPvrRgba5551:
            // Alpha keeps only its top bit, so 127 becomes 0 and 128 becomes 1.
            PutU16(out, uint16_t(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7)));
            break;
        default:
            // A type without a case gives an empty level, dropping nothing but the chance to tell
            // it from an empty image.
            return Bytes();
        }
    }
    return out;
}

// The A colours fill the low 16 bits and the B colours the high 16, so OR joins one of each into a
// block's colour word. The top bit of each half is set for opaque and clear for translucent. Masks
// keep oversized values out of neighbouring fields.
uint32_t PvrtcOpaqueA(int r5, int g5, int b4) {
    return 0x8000u | (uint32_t(r5 & 31) << 10) | (uint32_t(g5 & 31) << 5) | (uint32_t(b4 & 15) << 1);
}
uint32_t PvrtcTranslucentA(int a3, int r4, int g4, int b3) {
    return (uint32_t(a3 & 7) << 12) | (uint32_t(r4 & 15) << 8) | (uint32_t(g4 & 15) << 4) | (uint32_t(b3 & 7) << 1);
}
uint32_t PvrtcOpaqueB(int r5, int g5, int b5) {
    return 0x80000000u | (uint32_t(r5 & 31) << 26) | (uint32_t(g5 & 31) << 21) | (uint32_t(b5 & 31) << 16);
}
uint32_t PvrtcTranslucentB(int a3, int r4, int g4, int b4) {
    return (uint32_t(a3 & 7) << 28) | (uint32_t(r4 & 15) << 24) | (uint32_t(g4 & 15) << 20) | (uint32_t(b4 & 15) << 16);
}

uint32_t Pvrtc4Modulation(const int values[16]) {
    uint32_t m = 0;
    // Value i takes bits 2i and 2i + 1: a 3 followed by a 1 and zeros gives 7.
    for (int i = 0; i < 16; ++i) m |= uint32_t(values[i] & 3) << (2 * i);
    return m;
}

Bytes PvrtcLevel(const std::vector<PvrtcBlock> &grid, int blocksX, int blocksY) {
    // Sized up front at 8 bytes a block, because the blocks are written out of order.
    Bytes out(size_t(blocksX) * size_t(blocksY) * 8);
    for (int y = 0; y < blocksY; ++y) {
        for (int x = 0; x < blocksX; ++x) {
            const PvrtcBlock &b = grid[size_t(y) * blocksX + x];
            // The grid is read row by row, but the place in the file comes from Morton, which
            // needs power-of-two sides to give each block its own slot.
            uint8_t *p = &out[size_t(Morton(uint32_t(x), uint32_t(y), uint32_t(blocksX), uint32_t(blocksY))) * 8];
            for (int i = 0; i < 4; ++i) p[i] = uint8_t(b.modulation >> (8 * i));
            for (int i = 0; i < 4; ++i) p[4 + i] = uint8_t(b.colour >> (8 * i));
        }
    }
    return out;
}

}  // namespace formats
