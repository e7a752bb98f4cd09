/*
 * Drives ScreenFader through its ticks and then draws it to check the pixels. A start call sets
 * the direction and rate, each Tick moves the fraction and brings the opacity up to date, and Draw
 * paints with the opacity the last Tick left. Several tests rely on that split: changing the
 * fraction or the active flag by hand does not change the opacity until a later Tick. A finished
 * fade-out stays active and covering, while a finished fade-in turns the fader off.
 */
#include "code/game/level/ScreenFader.h"

#include <gtest/gtest.h>

#include "code/game/ui/OverlayKit.h"

using testkit::NearColour;
using testkit::Rgba;

namespace {

// The tick on which a fade-out first covers the screen or a fade-in turns
// the fader off; -1 when neither happens.
int TicksToEnd(ScreenFader &f, int limit = 200) {
    // The direction is read before the first tick, since it decides which ending to wait for.
    const bool out = f.direction > 0.0f;
    for (int tick = 1; tick <= limit; ++tick) {
        f.Tick();
        if (out ? f.fraction >= 1.0f : !f.active) return tick;
    }
    return -1;
}

TEST(ScreenFaderTest, ANewFaderIsIdleBlackAndClear) {
    ScreenFader f;
    EXPECT_FALSE(f.active);
    EXPECT_EQ(f.fraction, 0.0f);
    EXPECT_EQ(f.direction, 1.0f);
    EXPECT_EQ(f.rate, 1.0f / 30.0f);
    EXPECT_EQ(f.red + f.green + f.blue, 0.0f);
    // Drawn before any tick it must not show a stray opacity.
    EXPECT_EQ(f.alpha, 0.0f);
}

TEST(ScreenFaderTest, AFadeOutCoversOnItsThirtiethTickAndHolds) {
    ScreenFader f;
    f.StartFadeOut(1.0f / 30.0f);
    EXPECT_EQ(f.alpha, 0.0f);
    for (int i = 0; i < 29; ++i) f.Tick();
    EXPECT_LT(f.fraction, 1.0f);
    f.Tick();
    // Exact equality holds because the fraction stops at 1 however the thirty rounded steps add
    // up.
    EXPECT_EQ(f.fraction, 1.0f);
    EXPECT_EQ(f.alpha, 1.0f);
    for (int i = 0; i < 100; ++i) f.Tick();
    EXPECT_TRUE(f.active);
    EXPECT_EQ(f.alpha, 1.0f);
}

TEST(ScreenFaderTest, AFadeInEndsInactiveOnItsThirtiethTick) {
    ScreenFader f;
    f.StartFadeIn(1.0f / 30.0f);
    for (int i = 0; i < 29; ++i) f.Tick();
    EXPECT_TRUE(f.active);
    EXPECT_GT(f.alpha, 0.0f);
    // Thirty rounded steps of 1/30 end slightly below 0, not on it, so this fade needs no extra
    // tick, unlike the one at a half in the table of cases below.
    f.Tick();
    EXPECT_FALSE(f.active);
    EXPECT_EQ(f.fraction, 0.0f);
    EXPECT_EQ(f.alpha, 0.0f);
}

TEST(ScreenFaderTest, FadesEndWhereTheirRateTakesThem) {
    struct Case {
        const char *what;
        bool fadeIn;
        float rate;
        int endTick;  // -1: never
    };
    // A fade-out ends on the first tick that reaches or passes 1: at 1/22.5 a tick, 22 ticks give
    // about 0.98 and the 23rd covers. A rate of 0 never moves the fraction, so neither ending
    // comes.
    const Case cases[] = {
        // Landing exactly on 0 keeps it on, drawn clear, for one more tick.
        {"in at a half", true, 0.5f, 3},
        {"out at a half", false, 0.5f, 2},
        {"death fade", false, 1.0f / 15.0f, 15},
        {"level change", false, 1.0f / 22.5f, 23},
        {"frozen", false, 0.0f, -1},
        {"frozen in", true, 0.0f, -1},
        // Taken as passed: a rate above 1 covers in one tick.
        {"oversized", false, 5.0f, 1},
    };
    for (const Case &c : cases) {
        ScreenFader f;
        if (c.fadeIn)
            f.StartFadeIn(c.rate);
        else
            f.StartFadeOut(c.rate);
        EXPECT_EQ(TicksToEnd(f), c.endTick) << c.what;
    }
}

TEST(ScreenFaderTest, ForceFinishJumpsToTheEndAndLeavesTheOpacityToTheNextTick) {
    ScreenFader out;
    out.StartFadeOut(0.1f);
    out.Tick();
    out.ForceFinish();
    EXPECT_TRUE(out.active);
    EXPECT_EQ(out.fraction, 1.0f);
    // Still the opacity of the single 0.1 tick, although the fraction is already 1.
    EXPECT_FLOAT_EQ(out.alpha, 0.1f);
    out.Tick();
    EXPECT_EQ(out.alpha, 1.0f);

    ScreenFader in;
    in.StartFadeIn(0.1f);
    in.ForceFinish();
    EXPECT_FALSE(in.active);
    EXPECT_EQ(in.fraction, 0.0f);

    // A fader that is not running is left alone, even with a fraction partway.
    ScreenFader idle;
    idle.fraction = 0.4f;
    idle.ForceFinish();
    EXPECT_EQ(idle.fraction, 0.4f);
    EXPECT_FALSE(idle.active);
}

TEST(ScreenFaderTest, SetFadeBlackCoversInTheCurrentColourAtTheCurrentRate) {
    ScreenFader f;
    f.StartFadeIn(0.25f);
    f.red = f.green = f.blue = 1.0f;
    f.SetFadeBlack();
    EXPECT_TRUE(f.active);
    EXPECT_EQ(f.fraction, 1.0f);
    // Direction 1 makes later ticks hold the cover; with the direction of the fade-in it would
    // start to clear.
    EXPECT_EQ(f.direction, 1.0f);
    EXPECT_EQ(f.rate, 0.25f);
    EXPECT_EQ(f.red, 1.0f);
}

using ScreenFaderDrawTest = overlaykit::OverlayTest;

TEST_F(ScreenFaderDrawTest, TheFaderMeasuresTheLandscapeDisplay) {
    ScreenFader f;
    ASSERT_EQ(f.mesh.vertices.size(), 6u);
    // Vertex 2 is the corner opposite the origin, so it carries the full width and height.
    EXPECT_EQ(f.mesh.vertices[2].x, 480.0f);
    EXPECT_EQ(f.mesh.vertices[2].y, 320.0f);
    EXPECT_EQ(f.indices.indices, (std::vector<unsigned short>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ScreenFaderDrawTest, ACompleteFadeOutCoversEveryCornerAndEnableFadeZeroUncovers) {
    ScreenFader f;
    f.red = 1.0f;
    f.StartFadeOut(1.0f / 30.0f);
    for (int i = 0; i < 30; ++i) f.Tick();
    Begin(0, 0, 1);
    f.Draw();
    // 479 and 319 are the last column and row, where a cover one pixel short would show.
    for (int x : {0, 240, 479})
        for (int y : {0, 160, 319}) EXPECT_TRUE(NearColour(At(x, y), Rgba(255, 0, 0))) << x << "," << y;

    // Switched off the cover goes at once; fraction and opacity stay for later.
    f.active = false;
    f.Tick();
    Begin(0, 0, 1);
    f.Draw();
    EXPECT_TRUE(NearColour(At(240, 160), Rgba(0, 0, 255)));
    EXPECT_EQ(f.alpha, 1.0f);
    f.active = true;
    // No Tick comes between switching on and drawing, so the cover returns with the opacity kept
    // from the fade.
    f.Draw();
    EXPECT_TRUE(NearColour(At(240, 160), Rgba(255, 0, 0)));
}

TEST_F(ScreenFaderDrawTest, HalfWayTheColourBlendsAndTheStateIsRestored) {
    ScreenFader f;
    f.red = f.green = f.blue = 1.0f;
    f.StartFadeIn(0.5f);
    f.Tick();
    Begin(0, 0, 0);
    f.Draw();
    // One tick at 0.5 leaves half opacity: white over black gives 255 / 2, about 128.
    EXPECT_TRUE(NearColour(At(100, 100), Rgba(128, 128, 128))) << std::hex << At(100, 100);
    // Draw must leave blending off, the current colour white and the vertex array disabled, or
    // whatever is drawn next would inherit its settings.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
    GLint client = 0;
    glGetIntegerv(GL_VERTEX_ARRAY, &client);
    EXPECT_EQ(client, 0);
}

}  // namespace
