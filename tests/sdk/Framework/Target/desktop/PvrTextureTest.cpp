/*
 * Runs PVR textures through three stages: splitting a file into its mip levels, decoding
 * compressed blocks to RGBA in software, and uploading the result to GL. The test images are built
 * in memory by the kit's writers, so each expected offset, weight and colour can be worked out by
 * hand. The parser and decoder tests need no GL context. The upload tests draw the texture and
 * read pixels back, and so depend on the context their fixture sets up.
 */
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Target/desktop/PvrTexture.h"
#include "kit/GlDraw.h"
#include "kit/GlKit.h"
#include "kit/PvrWriter.h"

using namespace testkit;

namespace {

std::vector<uint32_t> Solid(int n, uint32_t colour) { return std::vector<uint32_t>(size_t(n), colour); }

// Rows are tightly packed at four bytes a texel: in an image 8 wide, (5, 3) starts at byte (3 * 8
// + 5) * 4 = 116. There is no bounds check, so width must be the one the image was decoded with.
uint32_t TexelAt(const std::vector<uint8_t> &rgba, int width, int x, int y) {
    const uint8_t *p = &rgba[(size_t(y) * width + x) * 4];
    return Rgba(p[0], p[1], p[2], p[3]);
}

// An 8 x 8 4 bpp image of four identical blocks, so every texel's colours
// are exactly the block's A and B.
std::vector<uint8_t> Decode4(uint32_t colour, const int mod[16], int size = 8) {
    // A level holds at least 2 x 2 blocks however small its image is: size 8 gives 2 blocks a
    // side, and size 2 gives 0, raised to 2.
    const int blocks = size / 4 < 2 ? 2 : size / 4;
    std::vector<PvrtcBlock> grid(size_t(blocks * blocks), PvrtcBlock{Pvrtc4Modulation(mod), colour});
    Bytes level = PvrtcLevel(grid, blocks, blocks);
    std::vector<uint8_t> rgba(size_t(size * size) * 4);
    // A failed decode is reported without stopping, since the fatal ASSERT form cannot be used in
    // a function that returns a value. The caller then compares whatever the buffer holds.
    EXPECT_TRUE(PvrtcDecode(level.data(), level.size(), size, size, false, rgba.data()));
    return rgba;
}

// In the 2 bpp format a block covers 8 x 4 texels, so 2 x 2 blocks make a 16 x 8 image. The
// modulation word is passed raw because the meaning of its bits depends on the mode under test.
std::vector<uint8_t> Decode2(uint32_t colour, uint32_t modulation) {
    std::vector<PvrtcBlock> grid(4, PvrtcBlock{modulation, colour});
    Bytes level = PvrtcLevel(grid, 2, 2);
    std::vector<uint8_t> rgba(16 * 8 * 4);
    EXPECT_TRUE(PvrtcDecode(level.data(), level.size(), 16, 8, true, rgba.data()));
    return rgba;
}

// Two colours that share no channel, so the red and blue of a decoded texel show the weights of A
// and B directly. Tests OR 1 into this word to switch the block to its other modulation mode.
const uint32_t kRedBlue = PvrtcOpaqueA(31, 0, 0) | PvrtcOpaqueB(0, 0, 31);

}  // namespace

// Each case lists its level sizes in bytes, largest first. RGBA at 8 x 4 gives 8 * 4 * 4 = 128,
// then 4 * 2 * 4 = 32, 8 and 4. A 4 bpp level of 4 x 4 texels would need only 8 bytes, but the
// minimum of four 8-byte blocks makes it 32.
TEST(PvrParse, FindsEveryLevelOfTheChain) {
    struct Case {
        uint32_t type;
        int w, h;
        std::vector<size_t> sizes;
    } cases[] = {
        {kPvrTypeRgba8888, 8, 4, {128, 32, 8, 4}},
        {kPvrTypeRgb565, 4, 4, {32, 8, 2}},
        {kPvrTypeRgb888, 3, 1, {9}},
        {kPvrTypePvrtc4, 16, 16, {128, 32, 32, 32, 32}},  // at least 2 x 2 blocks
        {kPvrTypePvrtc2, 32, 8, {64, 32, 32, 32, 32, 32}},
    };
    for (const Case &c : cases) {
        std::vector<Bytes> levels;
        for (size_t s : c.sizes) levels.push_back(Bytes(s, 0x5A));
        Bytes file = PvrFile(c.type, c.w, c.h, levels);
        PvrImage image;
        ASSERT_TRUE(PvrParse(file.data(), file.size(), image)) << c.type;
        EXPECT_EQ(image.header.width, uint32_t(c.w));
        EXPECT_EQ(image.header.height, uint32_t(c.h));
        // The header counts the levels below the base one, so a chain of four sizes is stored as
        // 3.
        EXPECT_EQ(image.header.mipMapCount, uint32_t(c.sizes.size() - 1));
        // Fatal, because the loop below indexes the levels by the expected count.
        ASSERT_EQ(image.levels.size(), c.sizes.size());
        // The header takes 52 bytes, and the levels follow it back to back.
        size_t offset = 52;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(image.levels[i].size, c.sizes[i]);
            // Levels point into the caller's buffer and are not copies, so the file bytes must
            // outlive the parsed image.
            EXPECT_EQ(image.levels[i].data, file.data() + offset);
            // Each side halves by itself and stops at 1: 8 x 4 goes to 4 x 2, 2 x 1 and 1 x 1.
            EXPECT_EQ(image.levels[i].width, std::max(c.w >> i, 1));
            EXPECT_EQ(image.levels[i].height, std::max(c.h >> i, 1));
            offset += c.sizes[i];
        }
    }
}

TEST(PvrParse, RefusesMalformedFilesWithoutCrashing) {
    const Bytes good = PvrFile(kPvrTypeRgba8888, 4, 4, {Bytes(64), Bytes(16), Bytes(4)});
    // Copies the good file and overwrites one 32-bit header field, lowest byte first, so that each
    // patched case is wrong in that field alone. Field 2, for example, is bytes 8 to 11.
    auto patched = [&](int field, uint32_t value) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[size_t(field * 4 + i)] = uint8_t(value >> (8 * i));
        return b;
    };
    // Some values are chosen to overflow. A width of 0x40000000 with 4 rows of 4 bytes is 2^34
    // bytes, which is 0 in 32-bit arithmetic and would seem to fit the file. A mip count of
    // 0xFFFFFFFF plus the base level also wraps to 0. A count of 3 is one more than a 4 x 4 image
    // can have, since it reaches 1 x 1 after two halvings.
    struct Case {
        const char *what;
        Bytes file;
    } cases[] = {
        {"empty", Bytes()},
        {"short header", Bytes(good.begin(), good.begin() + 51)},
        {"old header size", patched(0, 44)},
        {"wrong tag", patched(11, 0x21525651)},
        {"zero width", patched(2, 0)},
        {"zero height", patched(1, 0)},
        {"huge width", patched(2, 0x40000000)},
        {"huge mip count", patched(3, 0xFFFFFFFF)},
        {"more mips than the sides allow", patched(3, 3)},
        {"unknown pixel type", patched(4, 0x05)},
        {"truncated last level", Bytes(good.begin(), good.end() - 1)},
        {"no level data", Bytes(good.begin(), good.begin() + 52)},
        {"compressed, not a power of two", PvrFile(kPvrTypePvrtc4, 12, 8, {Bytes(96)})},
    };
    for (const Case &c : cases) {
        PvrImage image;
        EXPECT_FALSE(PvrParse(c.file.data(), c.file.size(), image)) << c.what;
        // A refusal must leave no levels behind, even if the fault lies in the last of them.
        EXPECT_TRUE(image.levels.empty()) << c.what;
    }
    PvrImage image;
    EXPECT_FALSE(PvrParse(nullptr, 100, image));
    // The unpatched file still parses, so the refusals above come from the patches. The image
    // object used for the failed call can be used again.
    EXPECT_TRUE(PvrParse(good.data(), good.size(), image));
}

TEST(PvrtcDecode, FourBitModulationWeights) {
    // Colour A opaque red, B opaque blue; the standard mode weighs B by 0, 3, 5, 8 eighths.
    const int mod[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    // The modulation repeats every four texels, so the column alone picks the weight: x = 5 falls
    // on entry 1, like x = 1.
    std::vector<uint8_t> rgba = Decode4(kRedBlue, mod);
    EXPECT_EQ(TexelAt(rgba, 8, 0, 0), Rgba(255, 0, 0, 255));
    EXPECT_EQ(TexelAt(rgba, 8, 1, 0), Rgba(159, 0, 95, 255));  // 255 * 5 / 8, 255 * 3 / 8
    EXPECT_EQ(TexelAt(rgba, 8, 2, 0), Rgba(95, 0, 159, 255));
    EXPECT_EQ(TexelAt(rgba, 8, 3, 0), Rgba(0, 0, 255, 255));
    EXPECT_EQ(TexelAt(rgba, 8, 5, 3), Rgba(159, 0, 95, 255));  // second block, same pattern

    // The alternative mode: 0, 4, 4 with alpha punched out, 8.
    rgba = Decode4(kRedBlue | 1, mod);
    EXPECT_EQ(TexelAt(rgba, 8, 0, 0), Rgba(255, 0, 0, 255));
    // Half of each colour, 255 * 4 / 8 = 127.5, is cut down to 127. The punched-out texel beside
    // it keeps this colour and loses only its alpha.
    EXPECT_EQ(TexelAt(rgba, 8, 1, 0), Rgba(127, 0, 127, 255));
    EXPECT_EQ(TexelAt(rgba, 8, 2, 0), Rgba(127, 0, 127, 0));
    EXPECT_EQ(TexelAt(rgba, 8, 3, 0), Rgba(0, 0, 255, 255));
}

TEST(PvrtcDecode, TranslucentColoursExpandTheirBits) {
    // A: alpha 4 of 7 -> 8 of 15 -> 136, red 15 of 15; B: alpha 2 -> 68, green 15.
    const uint32_t colour = PvrtcTranslucentA(4, 15, 0, 0) | PvrtcTranslucentB(2, 0, 15, 0);
    // The entries not listed are zero and show colour A.
    const int mod[16] = {0, 1, 3, 0};
    std::vector<uint8_t> rgba = Decode4(colour, mod);
    EXPECT_EQ(TexelAt(rgba, 8, 0, 0), Rgba(255, 0, 0, 136));
    EXPECT_EQ(TexelAt(rgba, 8, 1, 0), Rgba(159, 95, 0, 110));  // (136 * 5 + 68 * 3) / 8
    // Weight 8 takes everything from B, alpha included, so nothing of A's red is left.
    EXPECT_EQ(TexelAt(rgba, 8, 2, 0), Rgba(0, 255, 0, 68));
}

TEST(PvrtcDecode, BlockColoursBlendBetweenBlockCentresAndWrap) {
    // 2 x 2 blocks, modulation 0 everywhere: each texel shows colour A blended
    // from the four nearest block centres.
    const int zero[16] = {};
    // Blue in colour A has one bit less than red and green, so 15 is its full value and still
    // expands to 255.
    std::vector<PvrtcBlock> grid = {
        {Pvrtc4Modulation(zero), PvrtcOpaqueA(31, 0, 0)},   // (0, 0) red
        {Pvrtc4Modulation(zero), PvrtcOpaqueA(0, 31, 0)},   // (1, 0) green
        {Pvrtc4Modulation(zero), PvrtcOpaqueA(0, 0, 15)},   // (0, 1) blue
        {Pvrtc4Modulation(zero), PvrtcOpaqueA(31, 31, 15)}, // (1, 1) white
    };
    Bytes level = PvrtcLevel(grid, 2, 2);
    std::vector<uint8_t> rgba(8 * 8 * 4);
    ASSERT_TRUE(PvrtcDecode(level.data(), level.size(), 8, 8, false, rgba.data()));
    EXPECT_EQ(TexelAt(rgba, 8, 2, 2), Rgba(255, 0, 0));     // block centres
    EXPECT_EQ(TexelAt(rgba, 8, 6, 2), Rgba(0, 255, 0));
    EXPECT_EQ(TexelAt(rgba, 8, 2, 6), Rgba(0, 0, 255));
    EXPECT_EQ(TexelAt(rgba, 8, 6, 6), Rgba(255, 255, 255));
    // Centres lie at x = 2 and x = 6, so x = 4 takes half of each: 255 / 2, cut down to 127.
    EXPECT_EQ(TexelAt(rgba, 8, 4, 2), Rgba(127, 127, 0));   // halfway red to green
    // The corner is two texels from the centre at 2 and two from the one at -2, which wraps round
    // to 6. The four blocks weigh a quarter each, and every channel is full in two of them: 255 *
    // 2 / 4 = 127.
    EXPECT_EQ(TexelAt(rgba, 8, 0, 0), Rgba(127, 127, 127)); // corner: all four, wrapped
}

TEST(PvrtcDecode, TwoBitModes) {
    // Direct mode: one bit per texel, row by row over 8 x 4.
    std::vector<uint8_t> rgba = Decode2(kRedBlue, 0x00000102);
    // The word has bits 1 and 8 set, which are texels (1, 0) and (0, 1) of each block. A set bit
    // shows B and a clear one A.
    EXPECT_EQ(TexelAt(rgba, 16, 0, 0), Rgba(255, 0, 0));
    EXPECT_EQ(TexelAt(rgba, 16, 1, 0), Rgba(0, 0, 255));
    EXPECT_EQ(TexelAt(rgba, 16, 0, 1), Rgba(0, 0, 255));
    EXPECT_EQ(TexelAt(rgba, 16, 9, 0), Rgba(0, 0, 255));  // the next block

    // Interpolated mode: checkerboard texels stored (rows 0 and 2 hold 0,
    // rows 1 and 3 hold 3); the others average their neighbours.
    rgba = Decode2(kRedBlue | 1, 0xFF00FF00);
    EXPECT_EQ(TexelAt(rgba, 16, 0, 0), Rgba(255, 0, 0));  // stored 0
    EXPECT_EQ(TexelAt(rgba, 16, 1, 1), Rgba(0, 0, 255));  // stored 3
    // The zeros are the left and right neighbours in row 0. The eights are the neighbour in row 1
    // and the one above, which wraps to row 7.
    EXPECT_EQ(TexelAt(rgba, 16, 1, 0), Rgba(127, 0, 127));  // (0 + 0 + 8 + 8 + 2) / 4 = 4
    EXPECT_EQ(TexelAt(rgba, 16, 0, 1), Rgba(127, 0, 127));  // left neighbour wraps to x = 15

    // Horizontal only (first texel's low bit set, centre texel's clear).
    rgba = Decode2(kRedBlue | 1, 0xFF00FF01);
    // Only the left and right neighbours count now, and both are 0 in row 0. The mode bit set in
    // the first texel must not count as part of its value: read as 1 it would weigh 3 and tint
    // this texel.
    EXPECT_EQ(TexelAt(rgba, 16, 1, 0), Rgba(255, 0, 0));
    EXPECT_EQ(TexelAt(rgba, 16, 0, 1), Rgba(0, 0, 255));
    // Vertical only (centre texel's low bit set).
    rgba = Decode2(kRedBlue | 1, 0xFF10FF01);
    // With the neighbours above and below instead, the two results swap: (1, 0) lies between rows
    // of 3, and (0, 1) between rows of 0.
    EXPECT_EQ(TexelAt(rgba, 16, 1, 0), Rgba(0, 0, 255));
    EXPECT_EQ(TexelAt(rgba, 16, 0, 1), Rgba(255, 0, 0));
}

TEST(PvrtcDecode, SmallLevelsCropThePaddedBlocks) {
    const int mod[16] = {3, 0};
    // A 2 x 2 image is still stored as four whole blocks, 32 bytes. Only the top left texels of
    // the first block are written out, so the output needs just 16 bytes.
    std::vector<uint8_t> rgba = Decode4(kRedBlue, mod, 2);
    EXPECT_EQ(TexelAt(rgba, 2, 0, 0), Rgba(0, 0, 255));
    EXPECT_EQ(TexelAt(rgba, 2, 1, 0), Rgba(255, 0, 0));
    std::vector<uint8_t> out(4 * 4 * 4);
    const uint8_t few[8] = {};
    EXPECT_FALSE(PvrtcDecode(few, sizeof few, 4, 4, false, out.data()));  // needs 32 bytes
    EXPECT_FALSE(PvrtcDecode(few, sizeof few, 3, 4, false, out.data()));
}

class PvrUpload : public GlFixture {
protected:
    // Draws texel (x, y) of a texture scaled up by 8 at the origin and reads it.
    uint32_t Shown(GLuint name, int texW, int texH, int x, int y) {
        // Clearing first keeps a quad that fails to draw from passing on the pixels of an earlier
        // one.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        OrthoPixels(mWidth, mHeight);
        DrawTexturedQuad(name, 0, 0, float(texW * 8), float(texH * 8));
        // Reads near the middle of the texel's 8 x 8 square, clear of its edges: texel (1, 0) is
        // read at pixel (12, 4).
        return PixelAt(x * 8 + 4, y * 8 + 4);
    }
};

TEST_F(PvrUpload, UncompressedAndCompressedImagesShowTheirTexels) {
    const std::vector<uint32_t> texels = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 0)};
    // The BGRA case is written with red and blue swapped: the bytes 0, 0, 255 are blue as RGBA but
    // red as BGRA. All three files should therefore show the same four colours.
    struct Case {
        const char *what;
        Bytes file;
        uint32_t expect[4];
    } cases[] = {
        {"RGBA8888", PvrFile(kPvrTypeRgba8888, 2, 2, {PvrRgba8888Level(2, 2, texels)}),
         {texels[0], texels[1], texels[2], texels[3]}},
        {"RGB565", PvrFile(kPvrTypeRgb565, 2, 2, {PvrRgb565Level(2, 2, texels)}),
         {texels[0], texels[1], texels[2], texels[3]}},
        {"BGRA8888", PvrFile(kPvrTypeBgra8888, 2, 2, {PvrRgba8888Level(2, 2, {Rgba(0, 0, 255), Rgba(0, 255, 0),
                                                                               Rgba(255, 0, 0), Rgba(0, 255, 255)})}),
         {texels[0], texels[1], texels[2], texels[3]}},
    };
    for (const Case &c : cases) {
        GLuint name = 0;
        PvrHeader header{};
        ASSERT_NE(PvrLoadTextureFromPointer(c.file.data(), c.file.size(), &name, &header), 0) << c.what;
        EXPECT_NE(name, 0u);
        EXPECT_EQ(header.width, 2u);
        EXPECT_EQ(header.mipMapCount, 0u);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), name) << "the new texture is left bound";
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(NearColour(Shown(name, 2, 2, i % 2, i / 2), c.expect[i])) << c.what << i;
        glDeleteTextures(1, &name);
    }

    // A 4 bpp image decoded in software: the weights of the first row.
    const int mod[16] = {0, 1, 2, 3};
    std::vector<PvrtcBlock> grid(4, PvrtcBlock{Pvrtc4Modulation(mod), kRedBlue});
    Bytes file = PvrFile(kPvrTypePvrtc4, 8, 8, {PvrtcLevel(grid, 2, 2)});
    GLuint name = 0;
    // The header argument may be null when the caller has no use for it.
    ASSERT_NE(PvrLoadTextureFromPointer(file.data(), file.size(), &name, nullptr), 0);
    EXPECT_TRUE(NearColour(Shown(name, 8, 8, 0, 0), Rgba(255, 0, 0)));
    EXPECT_TRUE(NearColour(Shown(name, 8, 8, 1, 0), Rgba(159, 0, 95)));
    EXPECT_TRUE(NearColour(Shown(name, 8, 8, 2, 0), Rgba(95, 0, 159)));
    EXPECT_TRUE(NearColour(Shown(name, 8, 8, 3, 0), Rgba(0, 0, 255)));
    glDeleteTextures(1, &name);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PvrUpload, EveryMipLevelIsUploaded) {
    // Each level its own colour; a quad of a level's size samples that level.
    const uint32_t colours[4] = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255), Rgba(255, 255, 255)};
    std::vector<Bytes> levels;
    for (int l = 0; l < 4; ++l) levels.push_back(PvrRgba8888Level(8 >> l, 8 >> l, Solid((8 >> l) * (8 >> l), colours[l])));
    Bytes file = PvrFile(kPvrTypeRgba8888, 8, 8, levels);
    GLuint name = 0;
    PvrHeader header{};
    ASSERT_NE(PvrLoadTextureFromPointer(file.data(), file.size(), &name, &header), 0);
    EXPECT_EQ(header.mipMapCount, 3u);
    OrthoPixels(mWidth, mHeight);
    for (int l = 0; l < 4; ++l) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const float side = float(8 >> l);
        // A quad of 8 >> l pixels shows the whole 8-texel base, so the scale picks level l: 2
        // pixels give 4 texels a pixel, and log2(4) = 2.
        DrawTexturedQuad(name, 100, 100, 100 + side, 100 + side, GL_NEAREST_MIPMAP_NEAREST);
        EXPECT_TRUE(NearColour(PixelAt(100, 100), colours[l])) << "level " << l;
    }
    glDeleteTextures(1, &name);

    // A short chain still samples as complete: it ends at its last level.
    Bytes shortFile = PvrFile(kPvrTypeRgba8888, 8, 8, {levels[0], levels[1]});
    ASSERT_NE(PvrLoadTextureFromPointer(shortFile.data(), shortFile.size(), &name, nullptr), 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // One pixel would call for level 3, but the chain stops at level 1, whose colour must show.
    // Sampling with a mipmap filter from a chain GL holds incomplete would not show the texture at
    // all.
    DrawTexturedQuad(name, 100, 100, 101, 101, GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_TRUE(NearColour(PixelAt(100, 100), colours[1]));
    glDeleteTextures(1, &name);
}

TEST_F(PvrUpload, RefusedFileLeavesNoTextureAndNamesUntouched) {
    // The header promises 4 x 4 RGBA, 64 bytes, but only 10 follow.
    Bytes file = PvrFile(kPvrTypeRgba8888, 4, 4, {Bytes(10)});
    // Marker values that show whether the failed load wrote to its outputs.
    GLuint name = 77;
    PvrHeader header{};
    header.width = 9;
    EXPECT_EQ(PvrLoadTextureFromPointer(file.data(), file.size(), &name, &header), 0);
    EXPECT_EQ(name, 77u);
    EXPECT_EQ(header.width, 9u);
    GLuint probe = 0;
    glGenTextures(1, &probe);
    // Counts on the fixture's context having no textures yet and on GL handing out 1 as its first
    // name.
    EXPECT_EQ(probe, 1u) << "no texture name was used up";
    glDeleteTextures(1, &probe);
}
