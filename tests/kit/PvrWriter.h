#pragma once
#include <cstdint>
#include <vector>

// Writers of PVR version 2 files for tests and content tools.
namespace testkit {

using Bytes = std::vector<uint8_t>;

// A whole file: the 52-byte header, then the levels' bytes as given.
// mipMapCount defaults to levels.size() - 1.
Bytes PvrFile(uint32_t pixelType, int width, int height, const std::vector<Bytes> &levels, int mipMapCount = -1);

// One level of RGBA8888 from texels packed as testkit::Rgba (r in the top byte).
Bytes PvrRgba8888Level(int width, int height, const std::vector<uint32_t> &texels);
// One level of RGB565, little-endian shorts, from 8-bit channels (truncated).
Bytes PvrRgb565Level(int width, int height, const std::vector<uint32_t> &texels);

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

}  // namespace testkit
