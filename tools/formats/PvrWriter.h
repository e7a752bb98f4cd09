#pragma once
#include <cstdint>
#include <vector>

#include "formats/Bytes.h"

// Writers of PVR version 2 files: the 52-byte header of thirteen 32-bit
// fields, then each level as stored, largest first.
namespace formats {

// Pixel types of the header's low flag byte.
constexpr uint32_t kPvrRgba4444 = 0x10;
constexpr uint32_t kPvrRgba5551 = 0x11;
constexpr uint32_t kPvrRgba8888 = 0x12;
constexpr uint32_t kPvrRgb565 = 0x13;
constexpr uint32_t kPvrRgb888 = 0x15;

// A whole file: the 52-byte header, then the levels' bytes as given.
// mipMapCount defaults to levels.size() - 1.
Bytes PvrFile(uint32_t pixelType, int width, int height, const std::vector<Bytes> &levels, int mipMapCount = -1);

// One level of an uncompressed type above from texels packed with r in the
// top byte and a in the lowest; narrower channels keep the high bits. 16-bit
// texels are little-endian shorts. Empty for any other type.
Bytes PvrUncompressedLevel(uint32_t pixelType, int width, int height, const std::vector<uint32_t> &texels);
inline Bytes PvrRgba8888Level(int width, int height, const std::vector<uint32_t> &texels) {
    return PvrUncompressedLevel(kPvrRgba8888, width, height, texels);
}
inline Bytes PvrRgb565Level(int width, int height, const std::vector<uint32_t> &texels) {
    return PvrUncompressedLevel(kPvrRgb565, width, height, texels);
}

// PVRTC block colours. Colour A sits in the low half of the colour word,
// colour B in the high half; bit 0 selects the alternative modulation mode.
uint32_t PvrtcOpaqueA(int r5, int g5, int b4);
uint32_t PvrtcTranslucentA(int a3, int r4, int g4, int b3);
uint32_t PvrtcOpaqueB(int r5, int g5, int b5);
uint32_t PvrtcTranslucentB(int a3, int r4, int g4, int b4);

struct PvrtcBlock {
    uint32_t modulation = 0;
    uint32_t colour = 0;
};

// 4 bpp modulation word from 16 values (0-3), row by row.
uint32_t Pvrtc4Modulation(const int values[16]);

// Lays out a blocksX by blocksY grid (row-major) in the file's block order.
Bytes PvrtcLevel(const std::vector<PvrtcBlock> &grid, int blocksX, int blocksY);

}  // namespace formats
