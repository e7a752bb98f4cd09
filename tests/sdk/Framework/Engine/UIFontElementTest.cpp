/*
 * Checks reading of font files at two levels: the parser on bytes held in memory, and the widget
 * that loads a file, uploads its image as a texture and answers glyph lookups. The parser tests
 * need no graphics and compare result codes. The others run in a GL fixture, write a font to a
 * temporary folder, load it, and compare the texture, the glyph data and the exact lines printed.
 * The captured output builds up within a test, so it is cleared before each case whose message is
 * checked.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "Engine/Properties.h"
#include "Engine/UIFontElement.h"
#include "Util/MemoryCeiling.h"
#include "formats/FontWriter.h"
#include "WidgetKit.h"
#include "kit/GlDraw.h"
#include "kit/BigFont.h"
#include "kit/GlKit.h"
#include "kit/MemoryFiles.h"
#include "kit/TempDir.h"

using namespace testkit;

namespace {

// Copies by iterator, so zero bytes inside a font file do not end the string early.
std::string AsString(const formats::Bytes &b) { return std::string(b.begin(), b.end()); }

// The properties hold no file name, so the path reaches the font through Load alone. The result is
// never null, even when loading fails; callers must ask IsLoaded.
std::unique_ptr<UIFontElement> LoadFont(const std::string &path) {
    Properties p;
    p.Set("name", "f");
    std::unique_ptr<UIFontElement> font(new UIFontElement(p));
    font->Load(path);
    return font;
}

class FontTest : public GlFixture {
protected:
    // Each call overwrites the same file and returns the same path. A font must therefore be
    // loaded before the next Write, and a path saved earlier still matches later messages.
    std::string Write(const formats::Bytes &bytes) { return dir.Write("font.tvfnt", AsString(bytes)); }
    TempDir dir;
    widgetkit::LogLines capture;
};

// The range 32 to 126 holds 126 - 32 + 1 = 95 glyphs. Each takes 12 bytes of widths (1140 / 95)
// and 4 bytes of origin (380 / 95), after a header of 36 bytes.
TEST(FontParse, CountsAndSectionsOfATypicalRange) {
    formats::FontImage font = formats::SolidFont(32, 126, 0, 3, 1, 8);
    formats::Bytes bytes = formats::FontFile(font);
    // 95 glyphs: 1140 bytes of widths after the header, the image, 380 bytes of origins.
    EXPECT_EQ(bytes.size(), 36u + 1140u + size_t(font.width * font.height) + 380u);
    FontFileData data;
    ASSERT_EQ(ParseFontFile(bytes.data(), bytes.size(), data), kFontParseOk);
    EXPECT_EQ(data.widths.size(), 95u);
    // Origins are stored flat as x, y pairs, two numbers to a glyph, so the second glyph starts at
    // index 2.
    EXPECT_EQ(data.origins.size(), 190u);
    EXPECT_EQ(data.origins[2], 4u);  // second glyph's x
    EXPECT_EQ(data.widths[94].body, 3);
}

// Each row damages a good file in one way. A field that is impossible in itself gives
// kFontParseBadHeader; fields that ask for more bytes than the file has give kFontParseTruncated.
TEST(FontParse, HostileHeadersAreRejectedBeforeAnyAllocation) {
    formats::FontImage font = formats::SolidFont(65, 70, 0, 4, 0, 6);
    const formats::Bytes good = formats::FontFile(font);
    struct Case {
        const char *what;
        size_t at;  // header field to overwrite, or SIZE_MAX for none
        int32_t value;
        size_t keep;  // bytes kept
        FontParseResult expected;
    };
    // The good font has 70 - 65 + 1 = 6 glyphs, so its image starts at 36 + 6 * 12 = 108 and
    // keeping 118 bytes cuts ten bytes into it. The size sums need more than 32 bits: with first
    // at INT32_MIN the count is 70 + 2147483648 + 1, beyond the int range. A height of 0x40000000
    // times a width divisible by 4 is a multiple of 2^32, which would wrap to 0 and look like an
    // image that fits.
    const Case cases[] = {
        {"empty file", SIZE_MAX, 0, 0, kFontParseBadTag},
        {"tag only partly there", SIZE_MAX, 0, 5, kFontParseBadTag},
        {"header cut short", SIZE_MAX, 0, 20, kFontParseTruncated},
        {"cut inside the image", SIZE_MAX, 0, 36 + 72 + 10, kFontParseTruncated},
        {"cut inside the origins", SIZE_MAX, 0, good.size() - 1, kFontParseTruncated},
        {"last below first", 12, 10, good.size(), kFontParseBadHeader},
        {"glyph count of two thousand million", 12, 0x7fffffff, good.size(), kFontParseTruncated},
        {"glyph range across the whole int range", 8, INT32_MIN, good.size(), kFontParseTruncated},
        {"depth 16", 32, 16, good.size(), kFontParseBadHeader},
        {"depth 0", 32, 0, good.size(), kFontParseBadHeader},
        {"width 0", 24, 0, good.size(), kFontParseBadHeader},
        {"negative height", 28, -6, good.size(), kFontParseBadHeader},
        {"image far past the end", 24, 0x7fffffff, good.size(), kFontParseTruncated},
        {"image whose size overflows 32 bits", 28, 0x40000000, good.size(), kFontParseTruncated},
    };
    for (const Case &c : cases) {
        formats::Bytes bytes = good;
        // The field is overwritten while the file still has its full length; the cut comes after.
        if (c.at != SIZE_MAX) formats::SetU32(bytes, c.at, uint32_t(c.value));
        bytes.resize(c.keep);
        FontFileData data;
        EXPECT_EQ(ParseFontFile(bytes.data(), bytes.size(), data), c.expected) << c.what;
        // A refused file must leave the output empty, so a caller cannot pick up half-read
        // sections.
        EXPECT_TRUE(data.widths.empty() && data.image.empty() && data.origins.empty()) << c.what;
    }
    // The unchanged file parses, which shows that the refusals above come from the damage and not
    // from the font itself.
    FontFileData data;
    EXPECT_EQ(ParseFontFile(good.data(), good.size(), data), kFontParseOk);
}

// Checks the texture rectangle of a single glyph whose leading is negative, where adding widths
// with their sign and adding their absolute values give different results.
TEST_F(FontTest, GlyphRectangleUsesAbsoluteWidths) {
    formats::FontImage font;
    font.firstChar = 'A';
    font.lineHeight = 24;
    font.width = 256;
    font.height = 256;
    font.image.assign(256 * 256, 0);
    formats::FontGlyph g;
    g.leading = -1;
    g.body = 10;
    g.trailing = 2;
    g.x = 16;
    g.y = 32;
    font.glyphs.push_back(g);
    std::unique_ptr<UIFontElement> f = LoadFont(Write(formats::FontFile(font)));
    ASSERT_TRUE(f->IsLoaded());
    EXPECT_NE(f->Texture(), 0u);
    const float *r = f->Rect('A');
    ASSERT_NE(r, nullptr);
    // Left and top are 16 / 256 and 32 / 256. The width is |-1| + 10 + 2 = 13, so the right edge
    // is 29 / 256 = 0.11328125; keeping the sign would give 27 / 256. The bottom adds the line
    // height: (32 + 24) / 256 = 0.21875.
    EXPECT_FLOAT_EQ(r[0], 0.0625f);
    EXPECT_FLOAT_EQ(r[1], 0.125f);
    EXPECT_FLOAT_EQ(r[2], 0.11328125f);
    EXPECT_FLOAT_EQ(r[3], 0.21875f);
    // The font holds just 'A', so its neighbours on either side test both ends of the range. A
    // character outside it gives null, which callers must check for.
    EXPECT_EQ(f->Rect('B'), nullptr);
    EXPECT_EQ(f->Width('@'), nullptr);
    EXPECT_EQ(capture.prints + capture.errors, "");
}

// Compares whole messages, so changing the wording in the loader means changing it here too.
TEST_F(FontTest, DamagedFilesPrintTheirLineAndLoadNothing) {
    formats::Bytes good = formats::FontFile(formats::SolidFont(65, 70, 0, 4, 0, 6));

    formats::Bytes older = good;
    // Changes the last of the eight tag bytes and nothing else, so the tag alone is the reason for
    // refusal.
    older[7] = '1';
    const std::string olderPath = Write(older);
    std::unique_ptr<UIFontElement> f = LoadFont(olderPath);
    EXPECT_FALSE(f->IsLoaded());
    EXPECT_EQ(f->Texture(), 0u);
    EXPECT_EQ(f->GlyphCount(), 0);
    // Exactly the eight tag bytes, though nothing in the file ends them.
    EXPECT_EQ(capture.out, "ERROR: font '" + olderPath +
                               "' is not a font this game reads (it begins 'TVFT0001'); its text is not drawn\n");

    // A tag of raw bytes is printed as text only.
    capture.Clear();
    formats::Bytes raw = good;
    // The first four bytes are the terminal sequence that clears the screen. Printed raw they
    // would act on the terminal, so bytes that are not printable must come out as \x and two hex
    // digits, while '[', '2', 'J' and 'A' stay as they are.
    const char rawTag[] = {'\x1b', '[', '2', 'J', '\n', '\x7f', 'A', '\xff'};
    std::copy(rawTag, rawTag + 8, raw.begin());
    f = LoadFont(Write(raw));
    EXPECT_FALSE(f->IsLoaded());
    EXPECT_EQ(capture.out, "ERROR: font '" + olderPath +
                               "' is not a font this game reads (it begins '\\x1B[2J\\x0A\\x7FA\\xFF'); its text is "
                               "not drawn\n");

    // Empty.
    capture.Clear();
    // The parser reports a bad tag for zero bytes, but the loader has a message of its own for an
    // empty file, since there is no tag to quote.
    f = LoadFont(Write(formats::Bytes()));
    EXPECT_FALSE(f->IsLoaded());
    EXPECT_EQ(capture.out, "ERROR: font '" + olderPath + "' is empty or cannot be read; its text is not drawn\n");

    capture.Clear();
    // Sixty bytes keep the 36-byte header and two of the six 12-byte width entries. The tag is
    // intact, so the message speaks of damage and not of a foreign format.
    formats::Bytes cut(good.begin(), good.begin() + 60);
    const std::string path = Write(cut);
    f = LoadFont(path);
    EXPECT_FALSE(f->IsLoaded());
    EXPECT_EQ(f->Texture(), 0u);
    EXPECT_EQ(f->Width('A'), nullptr);
    EXPECT_EQ(capture.out, "ERROR: font '" + path + "' is damaged; its text is not drawn\n");

    capture.Clear();
    formats::Bytes deep = formats::FontFile(formats::SolidFont(65, 70, 0, 4, 0, 6), 16);
    f = LoadFont(Write(deep));
    EXPECT_FALSE(f->IsLoaded());
    EXPECT_EQ(capture.out, "ERROR: font '" + path + "' is damaged; its text is not drawn\n");

    capture.Clear();
    // A missing file leaves the font unloaded without a word, unlike an empty one.
    f = LoadFont(dir.File("missing.tvfnt"));
    EXPECT_FALSE(f->IsLoaded());
    EXPECT_EQ(capture.prints + capture.errors, "");
}

TEST_F(FontTest, OddWidthImageUploadsRowsUnpadded) {
    // A 3-pixel-wide image: with the default unpack alignment of 4 the second
    // row would be read from the wrong bytes.
    formats::FontImage font;
    font.firstChar = 'A';
    font.lineHeight = 2;
    font.width = 3;
    font.height = 2;
    // Row 0 is 0, 255, 0 and row 1 is 255, 0, 255. With 4-byte alignment row 1 would be read from
    // index 4 instead of 3, so its first texel would be 0 and the pixel at (5, 15) black instead
    // of white.
    font.image = {0, 255, 0, 255, 0, 255};
    formats::FontGlyph g;
    g.body = 3;
    font.glyphs.push_back(g);
    std::unique_ptr<UIFontElement> f = LoadFont(Write(formats::FontFile(font)));
    ASSERT_TRUE(f->IsLoaded());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    OrthoPixels(mWidth, mHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Drawn in white with blending over a black frame, a texel of 255 comes out white and one of 0
    // leaves the black.
    glColor4f(1, 1, 1, 1);
    DrawTexturedQuad(f->Texture(), 0, 0, 30, 20);
    glDisable(GL_BLEND);
    glFinish();
    // Row 0 along the bottom, each texel 10 pixels square.
    const struct {
        int x, y;
        uint32_t colour;
    } expected[] = {{5, 5, Rgba(0, 0, 0)}, {15, 5, Rgba(255, 255, 255)}, {5, 15, Rgba(255, 255, 255)},
                    {15, 15, Rgba(0, 0, 0)}};
    for (const auto &e : expected)
        EXPECT_TRUE(NearColour(PixelAt(e.x, e.y), e.colour)) << e.x << "," << e.y << " " << std::hex << PixelAt(e.x, e.y);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Fonts named in content come through the resource folder's guard, as the
// constructor names them: base path and file name.
TEST_F(FontTest, FontsOutsideTheResourceFolderOrNotRegularFilesAreRefused) {
    // Every font file here has these same good bytes, so whether one loads depends on its path
    // alone.
    const std::string bytes = AsString(formats::FontFile(formats::SolidFont(65, 70, 0, 4, 0, 6)));
    const std::string res = dir.Path() + "/res";
    dir.Write("outside.tvfnt", bytes);
    dir.Write("res/good.tvfnt", bytes);
    // Two links to good fonts: the first leads out of the resource folder and must be refused, the
    // second stays inside and must load. Refusing every link would fail the second.
    ASSERT_EQ(symlink(dir.File("outside.tvfnt").c_str(), (res + "/linked.tvfnt").c_str()), 0);
    ASSERT_EQ(symlink((res + "/good.tvfnt").c_str(), (res + "/alias.tvfnt").c_str()), 0);
    // No writer ever opens it: a font read that waited would hang here.
    ASSERT_EQ(mkfifo((res + "/fifo.tvfnt").c_str(), 0644), 0);
    // This device never reaches an end, so a loader that read until the end of the file would not
    // return.
    ASSERT_EQ(symlink("/dev/zero", (res + "/zero.tvfnt").c_str()), 0);
    // A folder and a link in a loop are no font either.
    ASSERT_EQ(mkdir((res + "/folder.tvfnt").c_str(), 0755), 0);
    // The link points to itself, so following it never arrives at a file.
    ASSERT_EQ(symlink((res + "/loop.tvfnt").c_str(), (res + "/loop.tvfnt").c_str()), 0);
    testkit::MemoryFiles files;
    files.SetBasePath(res + "/");
    // Goes through the constructor's filename property, not through Load, because content names
    // its fonts that way, relative to the base path.
    auto construct = [](const std::string &fileName) {
        Properties p;
        p.Set("name", "f");
        p.Set("filename", fileName);
        return std::unique_ptr<UIFontElement>(new UIFontElement(p));
    };
    // The error is a part of the expected output, found by search; an empty one means the font
    // must load without printing anything.
    const struct {
        const char *fileName;
        bool loads;
        std::string error;
    } cases[] = {
        {"good.tvfnt", true, ""},
        {"alias.tvfnt", true, ""},
        {"../outside.tvfnt", false, "refused '../outside.tvfnt' (parent folder)"},
        {"linked.tvfnt", false, "refused 'linked.tvfnt': it links outside the resource folder"},
        {"fifo.tvfnt", false, "ERROR: " + res + "/fifo.tvfnt is not a regular file"},
        {"zero.tvfnt", false, "ERROR: " + res + "/zero.tvfnt is not a regular file"},
        {"folder.tvfnt", false, "ERROR: UIFontElement::Load: refused 'folder.tvfnt': it is a folder\n"},
        {"loop.tvfnt", false, "ERROR: UIFontElement::Load: refused 'loop.tvfnt': it is a link in a loop\n"},
    };
    for (const auto &c : cases) {
        capture.Clear();
        std::unique_ptr<UIFontElement> f = construct(c.fileName);
        EXPECT_EQ(f->IsLoaded(), c.loads) << c.fileName;
        if (c.error.empty()) {
            EXPECT_EQ(capture.Text(), "") << c.fileName;
        } else {
            EXPECT_NE(capture.out.find(c.error), std::string::npos) << c.fileName << ": " << capture.out;
            EXPECT_NE(capture.out.find("ERROR:"), std::string::npos) << c.fileName;
            EXPECT_EQ(f->Texture(), 0u) << c.fileName;
        }
    }
}

// The limit comes from the driver at run time, so the sizes are worked out from it. Width and
// height are tried apart, since a check on one would miss the other.
TEST_F(FontTest, AFontLargerThanAnyTextureIsRefused) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    for (bool wide : {true, false}) {
        formats::FontImage font = formats::SolidFont(65, 65, 0, 1, 0, 1);
        font.width = wide ? maxSize + 1 : 1;
        font.height = wide ? 1 : maxSize + 1;
        // A single row or column of maxSize + 1 texels. The image data matches the header, so the
        // file is complete and its size is the one thing to refuse.
        font.image.assign(size_t(maxSize + 1), 255);
        capture.Clear();
        const std::string path = Write(formats::FontFile(font));
        std::unique_ptr<UIFontElement> f = LoadFont(path);
        EXPECT_FALSE(f->IsLoaded()) << (wide ? "wide" : "tall");
        EXPECT_EQ(f->Texture(), 0u);
        EXPECT_EQ(f->Rect('A'), nullptr);
        EXPECT_EQ(capture.out, "ERROR: font '" + path + "' is damaged; its text is not drawn\n");
    }
    // The largest the driver takes still loads.
    formats::FontImage font = formats::SolidFont(65, 65, 0, 1, 0, 1);
    // The limit itself is allowed: a check that refused sizes equal to it would fail here.
    font.width = maxSize;
    font.height = 1;
    font.image.assign(size_t(maxSize), 255);
    std::unique_ptr<UIFontElement> f = LoadFont(Write(formats::FontFile(font)));
    EXPECT_TRUE(f->IsLoaded());
}

// A font's texture is the driver's once uploaded: that copy is what the
// font holds, counted against the game's memory ceiling while it lives and
// given back as it goes, and the font keeps no second copy of its image.
TEST_F(FontTest, WhatAFontHoldsIsItsTextureCountedOnce) {
    formats::FontImage image = testkit::BigFontImage();
    const size_t texels = image.image.size();
    const std::string path = Write(formats::FontFile(image));
    // Clearing alone keeps the vector's memory. It has to be given back before the first reading,
    // or the test's own copy of the image would blur what the process is seen to hold.
    image.image.clear();
    image.image.shrink_to_fit();
    // Refreshes the process figure so that the starting values are current; the same is done after
    // loading.
    MemoryCeiling::LookAtProcessNow();
    const size_t takenBefore = MemoryCeiling::Taken(), processBefore = MemoryCeiling::ProcessHeld();
    std::unique_ptr<UIFontElement> font = LoadFont(path);
    ASSERT_TRUE(font->IsLoaded());
    MemoryCeiling::LookAtProcessNow();
    // Signed, because either figure may fall between readings and an unsigned difference would
    // wrap to a huge number.
    const long long counted = (long long)MemoryCeiling::Taken() - (long long)takenBefore;
    const long long held = (long long)MemoryCeiling::ProcessHeld() - (long long)processBefore;
    EXPECT_GE(counted, (long long)texels);
    // Half an image is left for other memory. With a million texels counted as a million bytes,
    // the process may grow by less than 1.5 million; a second copy kept by the font would bring it
    // to about two million and fail.
    EXPECT_LT(held, counted + (long long)texels / 2) << "held " << held << ", counted " << counted;
    font.reset();
    const long long drift = (long long)MemoryCeiling::Taken() - (long long)takenBefore;
    // Small drift either way is accepted, up to an eighth of the image. A texture still counted
    // after the font is gone would exceed that.
    EXPECT_LT(drift < 0 ? -drift : drift, (long long)texels / 8);
}

TEST_F(FontTest, DestroyingAFontDeletesItsTexture) {
    std::unique_ptr<UIFontElement> f = LoadFont(Write(formats::FontFile(formats::SolidFont(65, 66, 0, 2, 0, 2))));
    // The name is saved first, because the font cannot be asked for it once destroyed.
    const GLuint name = f->Texture();
    // Without this check a name that never was a texture would pass the final test too.
    ASSERT_TRUE(glIsTexture(name));
    f.reset();
    EXPECT_FALSE(glIsTexture(name));
}

}  // namespace
