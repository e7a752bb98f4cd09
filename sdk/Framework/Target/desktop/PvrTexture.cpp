/*
 * Turns a PVR file held in memory into a GL texture. PvrLoadTextureFromPointer has PvrParse check
 * the header and locate the mip levels, then walks them in order and hands each to glTexImage2D,
 * either as stored or by way of a scratch buffer. PvrLevelSize gives the byte counts by which the
 * parser steps from one level to the next, and PvrtcDecode unpacks a compressed level in two
 * passes, first its blocks, then its texels. Parsing and decoding make no GL calls; the loader
 * needs a current context.
 */
#include "Target/desktop/PvrTexture.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Util/ByteReader.h"
#include "Util/Log.h"
#include "xo/xoFileSystem.h"

namespace {

// "name: " for a line about the file, printable; empty without a name.
std::string FileLabel(const char *name) {
    return name ? vesk::PrintableText(name, std::strlen(name)) + ": " : std::string();
}

// v & (v - 1) clears the lowest set bit, so a power of two leaves nothing: 64 & 63 is 0, while 96
// & 95 is 64. Zero would pass that test too and is ruled out first.
bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

bool IsPvrtc(uint32_t type) {
    return type == kPvrTypePvrtc2 || type == kPvrTypePvrtc4 || type == kPvrTypePvrtc2Mgl ||
           type == kPvrTypePvrtc4Mgl;
}

bool IsTwoBit(uint32_t type) { return type == kPvrTypePvrtc2 || type == kPvrTypePvrtc2Mgl; }

// How a pixel type that needs no conversion is described to glTexImage2D; format serves as both
// the internal and the external format, which GL ES 1 requires to match.
struct DirectUpload {
    uint32_t pixelType;
    GLenum format;
    GLenum glType;
};

// BGRA 8888, RGB 555 and the PVRTC types are left out because the loader converts those before
// upload. A type added here also needs its size in TypeBytesPerPixel, or PvrParse turns it down.
const DirectUpload kDirectUploads[] = {
    {kPvrTypeRgba4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {kPvrTypeRgba5551, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {kPvrTypeRgba8888, GL_RGBA, GL_UNSIGNED_BYTE},
    {kPvrTypeRgb565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {kPvrTypeRgb888, GL_RGB, GL_UNSIGNED_BYTE},
    {kPvrTypeI8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {kPvrTypeAi88, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {kPvrTypeA8, GL_ALPHA, GL_UNSIGNED_BYTE},
};

const DirectUpload *FindDirectUpload(uint32_t pixelType) {
    for (const DirectUpload &d : kDirectUploads)
        if (d.pixelType == pixelType) return &d;
    return nullptr;
}

// A block colour: 5 bits each of red, green and blue, 4 bits of alpha.
struct Colour5554 {
    int r, g, b, a;
};

// Colour A: bits 1-15 of the colour word, bit 15 telling opaque from translucent.
Colour5554 ColourA(uint32_t c) {
    // Opaque: 5 bits of red, 5 of green and 4 of blue. Blue is widened to 5 bits by repeating its
    // top bit at the bottom, so that full stays full: 15 becomes 31, and 10 becomes 20 | 1 = 21.
    if (c & 0x8000) {
        int b4 = int((c >> 1) & 0xF);
        return {int((c >> 10) & 0x1F), int((c >> 5) & 0x1F), (b4 << 1) | (b4 >> 3), 0xF};
    }
    // Translucent: 3 bits of alpha, 4 of red, 4 of green and 3 of blue. Blue 5 (101) widens to 20
    // | 2 = 22. Alpha is just doubled, so it reaches 14 at most and full alpha, 15, is left to the
    // opaque form.
    int a3 = int((c >> 12) & 0x7), r4 = int((c >> 8) & 0xF), g4 = int((c >> 4) & 0xF), b3 = int((c >> 1) & 0x7);
    return {(r4 << 1) | (r4 >> 3), (g4 << 1) | (g4 >> 3), (b3 << 2) | (b3 >> 1), a3 << 1};
}

// Colour B: bits 16-31, bit 31 telling opaque from translucent.
Colour5554 ColourB(uint32_t c) {
    // Colour B has a full 5 bits of blue here, one more than colour A, whose half of the word
    // gives up bit 0 to the block's modulation flag.
    if (c & 0x80000000u) return {int((c >> 26) & 0x1F), int((c >> 21) & 0x1F), int((c >> 16) & 0x1F), 0xF};
    int a3 = int((c >> 28) & 0x7), r4 = int((c >> 24) & 0xF), g4 = int((c >> 20) & 0xF), b4 = int((c >> 16) & 0xF);
    return {(r4 << 1) | (r4 >> 3), (g4 << 1) | (g4 >> 3), (b4 << 1) | (b4 >> 3), a3 << 1};
}

// Blocks are stored in Morton order, y in the lower bit; past the shorter
// side the longer side's remaining bits follow.
uint32_t BlockIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY) {
    const uint32_t shorter = std::min(blocksX, blocksY);
    uint32_t index = 0, shift = 0;
    // Interleaves as many bits as the shorter side has. With 8 x 4 blocks, x = 5 and y = 2 give 2
    // from x's lowest bit and 4 from y's second, so 6, and shift ends at 2.
    for (uint32_t bit = 1; bit < shorter; bit <<= 1, ++shift) {
        if (y & bit) index |= 1u << (2 * shift);
        if (x & bit) index |= 1u << (2 * shift + 1);
    }
    // Continuing the 8 x 4 example, x >> 2 is 1 and lands above the four interleaved bits: 16 + 6
    // = 22. For a square the remainder is 0. Both sides must be powers of two for the indices to
    // stay within the block count.
    const uint32_t rest = (blocksX > blocksY ? x : y) >> shift;
    return index | (rest << (2 * shift));
}

const int kWeights[4] = {0, 3, 5, 8};    // eighths of colour B
// A marker rather than a weight: it lies above 8 so that no real weight, nor an average of
// weights, can equal it. PvrtcDecode turns it back into 4 before blending.
const int kPunchThrough = 14;             // 4 eighths with alpha 0
const int kWeightsAlt[4] = {0, 4, kPunchThrough, 8};

int TypeBytesPerPixel(uint32_t type) {
    switch (type) {
    case kPvrTypeRgba4444:
    case kPvrTypeRgba5551:
    case kPvrTypeRgb565:
    case kPvrTypeRgb555:
    case kPvrTypeAi88:
        return 2;
    case kPvrTypeRgba8888:
    case kPvrTypeBgra8888:
        return 4;
    case kPvrTypeRgb888:
        return 3;
    case kPvrTypeI8:
    case kPvrTypeA8:
        return 1;
    default:
        // Zero makes PvrLevelSize answer 0, which is how PvrParse recognises a type it can't read.
        return 0;
    }
}

}  // namespace

size_t PvrLevelSize(uint32_t type, int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    if (IsPvrtc(type)) {
        const int blockWidth = IsTwoBit(type) ? 8 : 4;
        // A compressed level takes at least 2 x 2 blocks of 8 bytes, however small it is: a 1 x 1
        // level still occupies 32 bytes. PvrtcDecode applies the same minimum, and the two must
        // agree or the levels after the small ones would be looked for in the wrong place.
        return size_t(std::max(width / blockWidth, 2)) * size_t(std::max(height / 4, 2)) * 8;
    }
    return size_t(width) * size_t(height) * size_t(TypeBytesPerPixel(type));
}

bool PvrParse(const void *data, size_t size, PvrImage &image, const char *name) {
    const std::string from = FileLabel(name);
    // Cleared before the first check, so a caller that reuses an image finds no levels of an
    // earlier file after a failure.
    image = PvrImage();
    if (!data || size < kPvrHeaderSize) {
        LogPrintf("ERROR: PVR: %s%zu bytes are too few for a header\n", from.c_str(), size);
        return false;
    }
    ByteReader in(data, size);
    uint32_t fields[13];
    // Read field by field as little-endian words, then copied over the struct, which works because
    // PvrHeader is thirteen 32-bit members in file order without padding.
    for (uint32_t &field : fields) in.U32(field);
    memcpy(&image.header, fields, sizeof fields);
    const PvrHeader &h = image.header;
    if (h.headerSize != kPvrHeaderSize || h.pvrTag != kPvrTag) {
        LogPrintf("ERROR: PVR: %snot a version 2 PVR file\n", from.c_str());
        return false;
    }
    // The upper limit also keeps the size arithmetic small: 4096 x 4096 texels at 4 bytes are 64
    // MB, far from overflowing.
    if (h.width == 0 || h.height == 0 || h.width > kPvrMaxSize || h.height > kPvrMaxSize) {
        LogPrintf("ERROR: PVR: %sbad size %u x %u\n", from.c_str(), h.width, h.height);
        return false;
    }
    image.pixelType = h.flags & kPvrPixelTypeMask;
    // A 1 x 1 level has a size above 0 for each type that can be read, so 0 here means an unknown
    // type.
    if (PvrLevelSize(image.pixelType, 1, 1) == 0) {
        LogPrintf("ERROR: PVR: %spixel type 0x%02x is not supported\n", from.c_str(), image.pixelType);
        return false;
    }
    if (IsPvrtc(image.pixelType) && (!IsPowerOfTwo(h.width) || !IsPowerOfTwo(h.height))) {
        LogPrintf("ERROR: PVR: %scompressed image of %u x %u is not a power of two\n", from.c_str(), h.width, h.height);
        return false;
    }
    // Levels from the longer side down to 1: a 64 x 16 image has 64, 32, 16, 8, 4, 2 and 1, seven
    // in all. mipMapCount leaves out the base level, so 6 is the most it may say here. The limit
    // also keeps the shifts by level below well under 32.
    uint32_t fullChain = 1;
    for (uint32_t side = std::max(h.width, h.height); side > 1; side >>= 1) ++fullChain;
    if (h.mipMapCount >= fullChain) {
        LogPrintf("ERROR: PVR: %s%u mip levels for %u x %u\n", from.c_str(), h.mipMapCount, h.width, h.height);
        return false;
    }
    in.Seek(kPvrHeaderSize);
    for (uint32_t level = 0; level <= h.mipMapCount; ++level) {
        PvrLevel l;
        // The shorter side reaches 1 before the longer one does and has to stay there: level 5 of
        // 64 x 16 is 2 x 1, not 2 x 0.
        l.width = int(std::max(h.width >> level, 1u));
        l.height = int(std::max(h.height >> level, 1u));
        l.size = PvrLevelSize(image.pixelType, l.width, l.height);
        // The level refers to the file's bytes and owns no copy, so the caller's buffer must
        // outlive the image.
        l.data = in.Take(l.size);
        if (!l.data) {
            LogPrintf("ERROR: PVR: %slevel %u runs past the end of the file\n", from.c_str(), level);
            image.levels.clear();
            return false;
        }
        image.levels.push_back(l);
    }
    return true;
}

// The first pass unpacks each block into two colours and its modulation values; the second blends
// the colours of neighbouring blocks for each texel and mixes A and B by the texel's weight. rgba
// must have room for width * height * 4 bytes. Answers false, with nothing written, on bad sides
// or too few bytes.
bool PvrtcDecode(const uint8_t *blocks, size_t size, int width, int height, bool twoBit, uint8_t *rgba) {
    if (!blocks || !rgba || width <= 0 || height <= 0 || !IsPowerOfTwo(uint32_t(width)) ||
        !IsPowerOfTwo(uint32_t(height)))
        return false;
    const int bw = twoBit ? 8 : 4, bh = 4;
    // Small levels are decoded as part of a padded image of at least 2 x 2 blocks; just the width
    // x height corner of it is written out.
    const int bx = std::max(width / bw, 2), by = std::max(height / bh, 2);
    if (size < size_t(bx) * size_t(by) * 8) return false;
    const int pw = bx * bw, ph = by * bh;

    // Stored row by row, not in the file's Morton order, so that the second pass can reach
    // neighbouring blocks by plain index.
    std::vector<Colour5554> colourA(size_t(bx) * by), colourB(size_t(bx) * by);
    // Per texel of the padded image: the raw modulation value and the
    // block's modulation mode (2 bpp: 0 direct, 1 both ways, 2 across, 3 down).
    std::vector<uint8_t> raw(size_t(pw) * ph), mode(size_t(pw) * ph);
    for (int y = 0; y < by; ++y) {
        for (int x = 0; x < bx; ++x) {
            const uint8_t *block = blocks + size_t(BlockIndex(uint32_t(x), uint32_t(y), uint32_t(bx), uint32_t(by))) * 8;
            uint32_t mod = ByteReader::LoadU32(block);
            const uint32_t colour = ByteReader::LoadU32(block + 4);
            colourA[size_t(y) * bx + x] = ColourA(colour);
            colourB[size_t(y) * bx + x] = ColourB(colour);
            const bool flag = colour & 1;
            uint8_t blockMode = flag ? 1 : 0;
            if (twoBit && flag) {
                // The first stored texel's low bit picks the mode; the centre
                // texel's low bit says which one-way mode and borrows its high bit.
                if (mod & 1) {
                    blockMode = (mod & (1u << 20)) ? 3 : 2;
                    if (mod & (1u << 21)) mod |= 1u << 20;
                    else mod &= ~(1u << 20);
                }
                // The low bit was spent on picking the mode, so the first texel gets its high bit
                // in both places and reads as 0 or 3.
                if (mod & 2) mod |= 1;
                else mod &= ~1u;
            }
            for (int j = 0; j < bh; ++j) {
                for (int i = 0; i < bw; ++i) {
                    const size_t at = size_t(y * bh + j) * pw + size_t(x * bw + i);
                    mode[at] = blockMode;
                    if (!twoBit) {
                        raw[at] = uint8_t(mod & 3);
                        mod >>= 2;
                    } else if (!flag) {
                        // One bit per texel, stretched to 0 or 3 so that kWeights gives 0 or 8:
                        // purely colour A or purely colour B.
                        raw[at] = (mod & 1) ? 3 : 0;
                        mod >>= 1;
                    } else if (((i ^ j) & 1) == 0) {
                        raw[at] = uint8_t(mod & 3);
                        mod >>= 2;
                    }
                }
            }
        }
    }

    // Wraps at the padded image's edges; adding the side first keeps the remainder from going
    // negative at x or y = -1.
    auto rawAt = [&](int x, int y) { return int(raw[size_t((y + ph) % ph) * pw + size_t((x + pw) % pw)]); };
    auto weightAt = [&](int x, int y) -> int {
        const int m = mode[size_t(y) * pw + x];
        if (!twoBit) return m ? kWeightsAlt[rawAt(x, y)] : kWeights[rawAt(x, y)];
        // Blocks are 8 x 4, both even, so the parity of x ^ y over the image matches that of i ^ j
        // within a block, and a gap's four neighbours are never gaps themselves.
        if (m == 0 || ((x ^ y) & 1) == 0) return kWeights[rawAt(x, y)];
        const int left = kWeights[rawAt(x - 1, y)], right = kWeights[rawAt(x + 1, y)];
        const int up = kWeights[rawAt(x, y - 1)], down = kWeights[rawAt(x, y + 1)];
        // Averages are rounded to nearest: weights 0, 8, 8 and 3 give (19 + 2) / 4 = 5.
        if (m == 1) return (left + right + up + down + 2) / 4;
        if (m == 2) return (left + right + 1) / 2;
        return (up + down + 1) / 2;
    };

    // Each block's colours sit at its centre and are blended bilinearly
    // between the four nearest centres, wrapping at the edges.
    const int shiftHi = twoBit ? 7 : 6, shiftLo = twoBit ? 2 : 1;
    // The four blend weights add up to a block's texel count, 16 or 32, and the shifts divide that
    // out while widening to 8 bits. At 4 bpp, red 31 sums to 496 and gives 7 + 248 = 255; alpha 15
    // sums to 240 and gives 15 + 240 = 255.
    const int alphaHi = twoBit ? 5 : 4, alphaLo = twoBit ? 1 : 0;
    for (int y = 0; y < height; ++y) {
        // Measured from the block centres. Adding ph keeps the value from going negative: for y =
        // 0 it is ph - 2, which selects the last block row with py = 2, halfway to row 0. At y = 2
        // the texel sits on row 0's centre and py is 0.
        const int ys = y + ph - bh / 2;
        const int by0 = (ys / bh) % by, by1 = (by0 + 1) % by, py = ys % bh;
        for (int x = 0; x < width; ++x) {
            const int xs = x + pw - bw / 2;
            const int bx0 = (xs / bw) % bx, bx1 = (bx0 + 1) % bx, px = xs % bw;
            const int wP = (bw - px) * (bh - py), wQ = px * (bh - py), wR = (bw - px) * py, wS = px * py;
            const size_t iP = size_t(by0) * bx + bx0, iQ = size_t(by0) * bx + bx1;
            const size_t iR = size_t(by1) * bx + bx0, iS = size_t(by1) * bx + bx1;
            auto blend = [&](const std::vector<Colour5554> &c, int Colour5554::*ch) {
                return c[iP].*ch * wP + c[iQ].*ch * wQ + c[iR].*ch * wR + c[iS].*ch * wS;
            };
            int a[4], b[4];
            int Colour5554::*channels[4] = {&Colour5554::r, &Colour5554::g, &Colour5554::b, &Colour5554::a};
            for (int k = 0; k < 3; ++k) {
                const int sa = blend(colourA, channels[k]), sb = blend(colourB, channels[k]);
                a[k] = (sa >> shiftHi) + (sa >> shiftLo);
                b[k] = (sb >> shiftHi) + (sb >> shiftLo);
            }
            const int sa = blend(colourA, &Colour5554::a), sb = blend(colourB, &Colour5554::a);
            a[3] = (sa >> alphaHi) + (sa >> alphaLo);
            b[3] = (sb >> alphaHi) + (sb >> alphaLo);

            int w = weightAt(x, y);
            const bool punch = w == kPunchThrough;
            if (punch) w = 4;
            uint8_t *out = rgba + (size_t(y) * width + x) * 4;
            for (int k = 0; k < 4; ++k) out[k] = uint8_t((a[k] * (8 - w) + b[k] * w) / 8);
            // After the blend, because the loop has just written an ordinary alpha; the colour
            // stays the even mix of A and B.
            if (punch) out[3] = 0;
        }
    }
    return true;
}

int PvrLoadTextureFromPointer(const void *data, size_t size, unsigned int *glName, PvrHeader *header,
                              const char *fileName, size_t *uploadedBytes) {
    PvrImage image;
    if (!PvrParse(data, size, image, fileName)) return 0;

    // Drops errors left by earlier calls, so that the check after the upload sees this texture's
    // alone. The count is bounded in case glGetError goes on reporting one.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLint oldAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
    // Rows are packed without padding. Under GL's default of 4, an RGB 888 level 2 texels wide
    // would be read at 8 bytes a row instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);

    // Shared by the levels: glTexImage2D has copied the texels by the time it returns, so the next
    // level may overwrite them.
    std::vector<uint8_t> scratch;
    size_t uploaded = 0;
    bool ok = true;
    for (size_t level = 0; level < image.levels.size() && ok; ++level) {
        const PvrLevel &l = image.levels[level];
        const GLint lv = GLint(level);
        const size_t texels = size_t(l.width) * size_t(l.height);
        switch (image.pixelType) {
        case kPvrTypePvrtc2:
        case kPvrTypePvrtc4:
        case kPvrTypePvrtc2Mgl:
        case kPvrTypePvrtc4Mgl:
            scratch.resize(texels * 4);
            ok = PvrtcDecode(l.data, l.size, l.width, l.height, IsTwoBit(image.pixelType), scratch.data());
            if (ok)
                glTexImage2D(GL_TEXTURE_2D, lv, GL_RGBA, l.width, l.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             scratch.data());
            uploaded += scratch.size();
            break;
        case kPvrTypeBgra8888:
            scratch.assign(l.data, l.data + l.size);
            // GL ES 1 itself has no BGRA format, so blue and red trade places in a copy; the
            // file's bytes are const.
            for (size_t i = 0; i < texels; ++i) std::swap(scratch[i * 4], scratch[i * 4 + 2]);
            glTexImage2D(GL_TEXTURE_2D, lv, GL_RGBA, l.width, l.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
            uploaded += scratch.size();
            break;
        case kPvrTypeRgb555: {
            // No 5-5-5 upload in GL ES 1: widen to 5-5-5-1, opaque.
            scratch.resize(texels * 2);
            for (size_t i = 0; i < texels; ++i) {
                const uint16_t v = uint16_t(l.data[i * 2] | (l.data[i * 2 + 1] << 8));
                // The shift pushes out the unused top bit and frees the lowest for alpha: pure red
                // 0x7C00 becomes 0xF801.
                const uint16_t w = uint16_t((v << 1) | 1);
                memcpy(&scratch[i * 2], &w, 2);
            }
            glTexImage2D(GL_TEXTURE_2D, lv, GL_RGBA, l.width, l.height, 0, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1,
                         scratch.data());
            uploaded += scratch.size();
            break;
        }
        default:
            // Layouts GL ES 1 takes as they are stored.
            if (const DirectUpload *direct = FindDirectUpload(image.pixelType)) {
                glTexImage2D(GL_TEXTURE_2D, lv, direct->format, l.width, l.height, 0, direct->format, direct->glType,
                             l.data);
                uploaded += l.size;
            } else
                ok = false;
            break;
        }
    }
    // Put back before the error check, so that the failure path restores it as well.
    glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);
    const GLenum error = glGetError();
    if (!ok || error != GL_NO_ERROR) {
        LogPrintf("ERROR: PVR: %stexture upload failed (0x%x)\n", FileLabel(fileName).c_str(), error);
        // Deleting the bound texture also sets the GL_TEXTURE_2D binding back to 0; what was bound
        // before the call is not restored.
        glDeleteTextures(1, &name);
        return 0;
    }
    // A chain that stops short of 1 x 1 would leave the texture incomplete
    // under mip-mapped filtering: end the chain at the last level given.
    const size_t full = [&] {
        size_t n = 1;
        for (uint32_t s = std::max(image.header.width, image.header.height); s > 1; s >>= 1) ++n;
        return n;
    }();
    // With 4 levels of a 64 x 64 image, full is 7 and the last level becomes 3. A lone base level
    // is left alone.
    if (image.levels.size() > 1 && image.levels.size() < full)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, GLint(image.levels.size() - 1));
    // The upload has already been judged: an error from the parameter above, say where the
    // extension is missing, must neither fail the load nor linger for the next caller.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    if (glName) *glName = name;
    if (header) *header = image.header;
    if (uploadedBytes) *uploadedBytes = uploaded;
    return 1;
}
