/*
 * Creates window and fill bar widgets through the resource manager, draws their own vertex and
 * index buffers with a four-colour texture, and compares the pixels read back with the texture
 * columns that should land there. The fixture holds the texture and the widget world; a test makes
 * an element, draws it from its buffers and then samples the screen. Because each texel column has
 * its own colour, a pixel shows both where the geometry lies and which texture coordinates it
 * carries.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "Engine/UIFillBar.h"
#include "Engine/UIWindow.h"
#include "Engine/VertexFormats.h"
#include "WidgetKit.h"
#include "kit/GlKit.h"

using namespace testkit;
using namespace widgetkit;

namespace {

class FrameTest : public GlFixture {
protected:
    // The base SetUp runs before the first GL call here, and the base TearDown after the last one,
    // so the texture is made and deleted within the base fixture's span.
    void SetUp() override {
        GlFixture::SetUp();
        ClearForScreenPoints(0, 0, 0);
        // Four texel columns: red, green, blue, white.
        const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        // Nearest filtering keeps the four columns pure, where linear filtering would blend
        // neighbours. The minifying default expects mipmaps, and with level 0 alone the texture
        // would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    void TearDown() override {
        glDeleteTextures(1, &texture);
        GlFixture::TearDown();
    }
    // Draws the element's own buffers at its position, textured.
    void DrawBuffers(const UIElement &e) {
        glPushMatrix();
        glTranslatef(e.x, e.y, 0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindBuffer(GL_ARRAY_BUFFER, e.vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.indexBuffer);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // With a buffer bound, the pointer arguments are byte offsets into it: positions at 0,
        // texture coordinates at 12, after three floats.
        glVertexPointer(3, GL_FLOAT, sizeof(VertexPosTex), nullptr);
        glTexCoordPointer(2, GL_FLOAT, sizeof(VertexPosTex), reinterpret_cast<const void *>(12));
        glDrawElements(GL_TRIANGLES, e.indexCount, GL_UNSIGNED_SHORT, nullptr);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        // Left bound, these buffers would turn later client pointers and index pointers into
        // offsets.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisable(GL_TEXTURE_2D);
        glPopMatrix();
        glFinish();
    }
    // Takes y from the top, as the widgets do, and flips it for PixelAt: y 0 becomes row mHeight -
    // 1.
    uint32_t At(int x, int y) { return PixelAt(x, mHeight - 1 - y); }
    // The class name decides which type is created, so the static_casts in the tests hold only
    // while they match the name passed here.
    boost::shared_ptr<UIElement> Make(Properties p, const char *classname) {
        p.Set("classname", classname);
        boost::shared_ptr<UIElement> e;
        world.Resources().CreateResource(e, p);
        return e;
    }

    WidgetWorld world;
    GLuint texture = 0;
};

TEST(WindowFrame, GeometryKeepsCornersAndStretchesTheRest) {
    VertexPosTex v[16];
    uint16_t idx[UIWindow::kIndexCount];
    UIWindow::FrameGeometry(100, 60, 8, v, idx);
    // Corner squares 8 x 8, edges 84 along x and 44 along y, centre 84 x 44.
    EXPECT_EQ(v[3].x - v[0].x, 8.0f);
    EXPECT_EQ(v[3].y - v[0].y, 8.0f);
    EXPECT_EQ(v[4].x - v[2].x, 84.0f);
    EXPECT_EQ(v[12].y - v[1].y, 44.0f);
    EXPECT_EQ(v[11].x, 100.0f);
    EXPECT_EQ(v[11].y, 60.0f);
    EXPECT_EQ(v[9].uv.y, 0.0f);  // the bottom corners read the strip upside down
    // Index 48 opens the ninth quad (8 x 6 = 48), the centre. It starts at vertex 3, which lies 8
    // along x and 8 along y from vertex 0.
    EXPECT_EQ(idx[48], 3);
    EXPECT_EQ(idx[53], 8);
}

TEST_F(FrameTest, WindowHasFiftyFourIndicesAndAnUnscaledBorder) {
    Properties p = Bag("win", 10, 10, 50, 30);
    // Scale doubles the width from 50 to 100 but must leave the border at 8.
    p.Set<float>("scale", 2.0f);
    boost::shared_ptr<UIElement> e = Make(p, "UIWindow");
    UIWindow &win = static_cast<UIWindow &>(*e);
    EXPECT_EQ(win.indexCount, 54);
    EXPECT_EQ(win.borderSize, 8.0f);
    EXPECT_EQ(win.w, 100.0f);
    DrawBuffers(win);
    // Top-left corner: red column (u 0..0.25); top edge: the middle columns;
    // right corner: white; the centre stretches the row at v 0.25.
    EXPECT_TRUE(NearColour(At(13, 13), Rgba(255, 0, 0))) << std::hex << At(13, 13);
    // The window spans x 10 to 110 and its right corner 102 to 110, so 106 falls inside the corner
    // and 112 outside the window.
    EXPECT_TRUE(NearColour(At(106, 13), Rgba(255, 255, 255))) << std::hex << At(106, 13);
    EXPECT_TRUE(NearColour(At(5, 5), Rgba(0, 0, 0)));
    EXPECT_TRUE(NearColour(At(112, 13), Rgba(0, 0, 0)));  // past the 100-point width

    Properties q = Bag("thick", 0, 0, 100, 60);
    q.Set<float>("bordersize", 20.0f);
    EXPECT_EQ(static_cast<UIWindow &>(*Make(q, "UIWindow")).borderSize, 20.0f);
}

TEST_F(FrameTest, FillBarShowsTheFilledPartAndClamps) {
    Properties p = Bag("bar", 0, 50, 200, 20);
    boost::shared_ptr<UIElement> e = Make(p, "UIFillBar");
    UIFillBar &bar = static_cast<UIFillBar &>(*e);
    EXPECT_EQ(bar.indexCount, 6);
    struct Case {
        float sent;
        float fill;
    };
    // Out-of-range values are clamped to 0..1. Even at fraction 0, with a width of 0, the bar
    // keeps its six indices and a live buffer.
    for (Case c : {Case{0.25f, 0.25f}, Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}}) {
        Properties m;
        m.Set<float>("FillPercentage", c.sent);
        bar.RecvMessage("UpdateFillPercentage", m);
        EXPECT_EQ(bar.fillPercentage, c.fill);
        EXPECT_EQ(bar.w, 200.0f * c.fill);
        EXPECT_EQ(bar.indexCount, 6);
        EXPECT_NE(bar.vertexBuffer, 0u);
    }
    Properties m;
    m.Set<float>("FillPercentage", 0.25f);
    bar.RecvMessage("UpdateFillPercentage", m);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawBuffers(bar);
    // 50 points of the texture's left quarter (red), nothing beyond.
    EXPECT_TRUE(NearColour(At(2, 60), Rgba(255, 0, 0))) << std::hex << At(2, 60);
    // The texture is cropped, not squeezed: if all four columns were squeezed into the 50 points,
    // x 47 would be at u 0.94 and come out white.
    EXPECT_TRUE(NearColour(At(47, 60), Rgba(255, 0, 0))) << std::hex << At(47, 60);
    EXPECT_TRUE(NearColour(At(53, 60), Rgba(0, 0, 0))) << std::hex << At(53, 60);
    // A missing value keeps the fraction.
    Properties empty;
    bar.RecvMessage("UpdateFillPercentage", empty);
    EXPECT_EQ(bar.fillPercentage, 0.25f);
}

}  // namespace
