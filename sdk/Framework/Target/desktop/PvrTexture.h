#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// PVR texture files, version 2: a 52-byte header of thirteen little-endian
// 32-bit fields, then each surface's mip levels, largest first.
struct PvrHeader {
    uint32_t headerSize;
    uint32_t height;
    uint32_t width;
    uint32_t mipMapCount;  // levels below the base one; 0 when there are none
    uint32_t flags;        // low byte: the pixel type
    uint32_t dataSize;
    uint32_t bitCount;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
    uint32_t pvrTag;
    uint32_t numSurfaces;
};
static_assert(sizeof(PvrHeader) == 52, "the file's header is 52 bytes");

constexpr uint32_t kPvrTag = 0x21525650;  // "PVR!"
constexpr uint32_t kPvrHeaderSize = 52;
constexpr uint32_t kPvrPixelTypeMask = 0xFF;
constexpr uint32_t kPvrFlagMipMaps = 0x100;
constexpr uint32_t kPvrMaxSize = 4096;

enum PvrPixelType : uint32_t {
    kPvrTypePvrtc2Mgl = 0x0C,
    kPvrTypePvrtc4Mgl = 0x0D,
    kPvrTypeRgba4444 = 0x10,
    kPvrTypeRgba5551 = 0x11,
    kPvrTypeRgba8888 = 0x12,
    kPvrTypeRgb565 = 0x13,
    kPvrTypeRgb555 = 0x14,
    kPvrTypeRgb888 = 0x15,
    kPvrTypeI8 = 0x16,
    kPvrTypeAi88 = 0x17,
    kPvrTypePvrtc2 = 0x18,
    kPvrTypePvrtc4 = 0x19,
    kPvrTypeBgra8888 = 0x1A,
    kPvrTypeA8 = 0x1B,
};

struct PvrLevel {
    int width = 0;
    int height = 0;
    const uint8_t *data = nullptr;
    size_t size = 0;
};

struct PvrImage {
    PvrHeader header{};
    uint32_t pixelType = 0;
    std::vector<PvrLevel> levels;  // the first surface's, base level first
};

// Bytes of one level of the given type and size; 0 for a type we don't read.
size_t PvrLevelSize(uint32_t pixelType, int width, int height);

// Checks the header and finds every level of the first surface within the
// size bytes at data. Prints the reason (naming the file when given its
// name) and answers false when malformed.
bool PvrParse(const void *data, size_t size, PvrImage &image, const char *name = nullptr);

// Decodes one PVRTC level (2 or 4 bits per pixel, power-of-two sides) into
// width * height RGBA8888 texels, rows top first as stored.
bool PvrtcDecode(const uint8_t *blocks, size_t size, int width, int height, bool twoBitsPerPixel, uint8_t *rgba);

// Makes a new GL texture from a PVR image in memory, binds it to
// GL_TEXTURE_2D on the active unit and uploads every level; PVRTC levels are
// decoded in software. Copies the header to *header when given, and to
// *uploadedBytes the bytes handed to the driver (every level's texels as
// uploaded: what it holds for the texture). Sets no filtering. Answers
// non-zero on success; on failure no texture is left.
int PvrLoadTextureFromPointer(const void *data, size_t size, unsigned int *glName, PvrHeader *header,
                              const char *fileName = nullptr, size_t *uploadedBytes = nullptr);
