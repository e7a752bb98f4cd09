/*
 * Makes fonts from an installed TrueType file and follows them to the screen. The first test
 * checks the glyph table and the ink in the image, then writes the font to disk and reads it back
 * through the engine's loader. The second sends such a file through the widget resources to a text
 * box and judges the drawn pixels. The last gives the maker input it must refuse. The drawing test
 * swaps out the global gFile and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <GLES/gl.h>

#include "../../sdk/Framework/Engine/WidgetKit.h"
#include "Engine/Properties.h"
#include "Engine/UITextBox.h"
#include "System/SystemModuleFile.h"
#include "Engine/UIFontElement.h"
#include "FontMaker.h"
#include "Util/Log.h"
#include "kit/GlKit.h"
#include "kit/TempDir.h"

using namespace testkit;

namespace {

// The refusal cases use this font too, so that there only the range or the size is at fault.
const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontMakerTest : public GlFixture {};

TEST_F(FontMakerTest, RealFontLoadsWithGlyphsInTheirCells) {
    formats::FontImage font;
    std::string error;
    ASSERT_TRUE(MakeFont(kSans, 16, 32, 126, font, error)) << error;
    // Both ends of the range count: 126 - 32 + 1 = 95. Character c therefore sits at index c - 32.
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
        // The three parts are added by magnitude, so a negative one still widens the cell that is
        // searched.
        const int cell = std::abs(g.leading) + std::abs(g.body) + std::abs(g.trailing);
        for (int y = 0; y < font.lineHeight; ++y)
            for (int x = 0; x < cell; ++x) sum += font.image[size_t(g.y + y) * size_t(font.width) + g.x + x];
        return sum;
    };
    // As much ink as twenty fully covered pixels.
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
    // The loader is asked by character, where the maker's array above is indexed from the first
    // character.
    EXPECT_EQ(loaded->Width('M')->body, m.body);
}

TEST_F(FontMakerTest, TextBoxDrawsARealFontWithItsShadow) {
    formats::FontImage font;
    std::string error;
    ASSERT_TRUE(MakeFont(kSans, 48, 32, 126, font, error)) << error;
    TempDir dir;
    const std::string path = dir.File("sans.tvfnt");
    ASSERT_TRUE(formats::WriteBytes(path, formats::FontFile(font)));
    boost::shared_ptr<SystemModuleFile> savedFile = gFile;
    gFile.reset();  // the file name below is a full path
    {
        widgetkit::WidgetWorld world;
        Properties f;
        f.Set("name", "sans");
        f.Set("classname", "UIFont");
        f.Set("filename", path);
        boost::shared_ptr<UIFontElement> loaded;
        ASSERT_TRUE(world.Resources().CreateResource(loaded, f));
        Properties p = widgetkit::Bag("label", 100, 100, 300, 80);
        p.Set("classname", "UITextBox");
        p.Set("font", "sans");
        p.Set("text", "HI");
        boost::shared_ptr<UIElement> box;
        world.Resources().CreateResource(box, p);
        // One glyph a letter: the shadow adds none to the count.
        ASSERT_EQ(static_cast<UITextBox &>(*box).GetGlyphCount(), 2u);

        ClearForScreenPoints(0.5f, 0.5f, 0.5f);
        box->Draw();
        glFinish();
        // Antialiased white ink and its black shadow inside the box, untouched
        // grey outside.
        int white = 0, black = 0, outside = 0;
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x) {
                // Here y counts from the top, as the box's position does, so the row is turned
                // over: y = 0 reads row mHeight - 1.
                const uint32_t c = PixelAt(x, mHeight - 1 - y);
                // The box spans 300 by 80 from (100, 100). Row 180, one past its height, is still
                // counted as inside.
                const bool inBox = x >= 100 && x < 400 && y >= 100 && y < 181;
                if (!inBox) {
                    outside += !NearColour(c, Rgba(128, 128, 128));
                    continue;
                }
                white += NearColour(c, Rgba(255, 255, 255), 40);
                // The shadow shows only as a thin antialiased rim, well below the grey.
                black += NearColour(c, Rgba(0, 0, 0), 90);
            }
        EXPECT_GT(white, 200) << black;
        EXPECT_GT(black, 40) << white;
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    gFile = savedFile;
}

// The refusals are a missing file, whose path the message must hold, a range that ends before it
// starts, a range that runs to 200, and a size of 0.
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
