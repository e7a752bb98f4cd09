#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Engine/Properties.h"
#include "Engine/UIFontElement.h"
#include "FontMaker.h"
#include "Util/Log.h"
#include "kit/GlFixture.h"
#include "kit/TempDir.h"

using namespace testkit;

namespace {

const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontMakerTest : public GlFixture {};

TEST_F(FontMakerTest, RealFontLoadsWithGlyphsInTheirCells) {
    formats::FontImage font;
    std::string error;
    ASSERT_TRUE(MakeFont(kSans, 16, 32, 126, font, error)) << error;
    EXPECT_EQ(font.glyphs.size(), 95u);
    EXPECT_GT(font.lineHeight, 14);
    const formats::FontGlyph &space = font.glyphs[0];
    EXPECT_EQ(space.body, 0);
    EXPECT_GT(space.leading + space.trailing, 2);  // a space still moves the pen
    const formats::FontGlyph &m = font.glyphs['M' - 32];
    EXPECT_GT(m.body, 8);
    // Some ink inside M's cell, none in the space's.
    auto ink = [&](const formats::FontGlyph &g) {
        int sum = 0;
        const int cell = std::abs(g.leading) + std::abs(g.body) + std::abs(g.trailing);
        for (int y = 0; y < font.lineHeight; ++y)
            for (int x = 0; x < cell; ++x) sum += font.image[size_t(g.y + y) * size_t(font.width) + g.x + x];
        return sum;
    };
    EXPECT_GT(ink(m), 255 * 20);
    EXPECT_EQ(ink(space), 0);

    TempDir dir;
    const std::string path = dir.File("sans.tvfnt");
    ASSERT_TRUE(formats::WriteBytes(path, formats::FontFile(font)));
    Properties p;
    std::unique_ptr<UIFontElement> loaded(new UIFontElement(p));
    loaded->Load(path);
    ASSERT_TRUE(loaded->IsLoaded());
    EXPECT_EQ(loaded->FirstChar(), 32);
    EXPECT_EQ(loaded->LastChar(), 126);
    EXPECT_EQ(loaded->Width('M')->body, m.body);
}

TEST(FontMaker, RefusesWhatItCannotMake) {
    formats::FontImage font;
    std::string error;
    EXPECT_FALSE(MakeFont("/nonexistent.ttf", 16, 32, 126, font, error));
    EXPECT_NE(error.find("/nonexistent.ttf"), std::string::npos);
    EXPECT_FALSE(MakeFont(kSans, 16, 100, 50, font, error));
    EXPECT_FALSE(MakeFont(kSans, 16, 32, 200, font, error));
    EXPECT_FALSE(MakeFont(kSans, 0, 32, 126, font, error));
}

}  // namespace
