#include "code/game/shell/SplashLogos.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Texture.h"
#include "System/SystemModuleGfxDesktop.h"
#include "kit/GfxKit.h"
#include "kit/GlKit.h"
#include "kit/MemoryFiles.h"
#include "kit/PvrWriter.h"
#include "kit/TempDir.h"

namespace {

using testkit::Rgba;

const float kStep = 1.0f / 45.0f;

// Ticks until the stage changes; the number of ticks that took.
int TicksUntilStageChanges(SplashLogos &splash) {
    const int stage = splash.stage;
    int ticks = 0;
    while (splash.stage == stage && ticks < 1000) {
        splash.Tick();
        ++ticks;
    }
    return ticks;
}

TEST(SplashLogosTest, RunsBothLogosThroughTheirFadesAndHolds) {
    SplashLogos splash;
    // Missing images still leave their texture objects.
    ASSERT_TRUE(splash.firstLogo && splash.secondLogo);
    EXPECT_EQ(splash.firstLogo->fileName, "xo_logo.pvr");
    EXPECT_EQ(splash.secondLogo->fileName, "wex_logo.pvr");
    EXPECT_EQ(splash.stage, 0);
    EXPECT_TRUE(splash.active);
    EXPECT_FLOAT_EQ(splash.fraction, 1.0f);

    splash.Tick();
    EXPECT_FLOAT_EQ(splash.alpha, 1.0f - kStep);
    EXPECT_EQ(splash.stage, 0);

    // About 45 ticks of fade-in, counting the first.
    const int fadeIn = 1 + TicksUntilStageChanges(splash);
    EXPECT_NEAR(fadeIn, 45, 1);
    EXPECT_EQ(splash.stage, 1);
    EXPECT_FALSE(splash.active);

    // The fade-out starts on the 80th tick after the fade-in ended.
    EXPECT_EQ(TicksUntilStageChanges(splash), 80);
    EXPECT_EQ(splash.stage, 2);
    EXPECT_TRUE(splash.active);
    EXPECT_GT(splash.direction, 0.0f);

    // The tick that reaches full black already starts the second fade-in.
    const int fadeOut = TicksUntilStageChanges(splash);
    EXPECT_NEAR(fadeOut, 45, 1);
    EXPECT_EQ(splash.stage, 3);
    EXPECT_FLOAT_EQ(splash.alpha, 1.0f);
    EXPECT_LT(splash.direction, 0.0f);
    EXPECT_FLOAT_EQ(splash.fraction, 1.0f);

    EXPECT_NEAR(TicksUntilStageChanges(splash), 45, 1);
    EXPECT_EQ(splash.stage, 4);
    EXPECT_EQ(TicksUntilStageChanges(splash), 80);
    EXPECT_EQ(splash.stage, 5);
    EXPECT_FALSE(splash.IsFinished());

    const int lastFade = TicksUntilStageChanges(splash);
    EXPECT_NEAR(lastFade, 45, 1);
    EXPECT_TRUE(splash.IsFinished());
    EXPECT_FLOAT_EQ(splash.alpha, 1.0f);

    // Finished: the ticks still count, the stage stays.
    splash.Tick();
    splash.Tick();
    EXPECT_EQ(splash.stage, 6);
    EXPECT_EQ(splash.stageTicks, 2);
}

const uint32_t kRed = Rgba(255, 0, 0);
const uint32_t kGreen = Rgba(0, 255, 0);

class SplashLogosDrawTest : public testkit::ModuleGfxFixture {
protected:
    void SetUp() override {
        ModuleGfxFixture::SetUp();
        gGfx->SetDisplayRotation(90);
        files.SetBasePath(dir.Path() + "/");
        files.Add("xo_logo.pvr", Texel(kRed));
        files.Add("wex_logo.pvr", Texel(kGreen));
    }
    static std::vector<uint8_t> Texel(uint32_t rgba) {
        using namespace testkit;
        return PvrFile(kPvrRgba8888, 8, 8, {PvrRgba8888Level(8, 8, std::vector<uint32_t>(64, rgba))});
    }
    // The frame's pixel under the landscape screen point (x, y).
    uint32_t At(int x, int y) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!Gfx().ReadFrame(rgba, w, h) || y >= w || x >= h) return 0;
        const uint8_t *p = &rgba[(size_t(x) * size_t(w) + size_t(y)) * 4];
        return Rgba(p[0], p[1], p[2], p[3]);
    }
    static int Red(uint32_t c) { return int(c >> 24); }

    testkit::TempDir dir;
    testkit::MemoryFiles files;
};

TEST_F(SplashLogosDrawTest, FramesShowTheLogoAtItsSizeUnderTheOverlay) {
    SplashLogos splash;
    ASSERT_TRUE(splash.firstLogo->loaded && splash.secondLogo->loaded);

    // The first frame: the logo under black at 1 - 1/45.
    splash.Tick();
    splash.Draw();
    EXPECT_LE(Red(At(2, 2)), 8);
    EXPECT_EQ(Red(At(100, 100)), 0);

    while (splash.stage == 0) splash.Tick();
    splash.Tick();
    splash.Draw();
    EXPECT_EQ(At(2, 2), kRed);
    EXPECT_EQ(Red(At(20, 20)), 0);  // drawn at its own size only

    while (splash.stage < 4) splash.Tick();
    splash.Draw();
    EXPECT_EQ(At(2, 2), kGreen);

    while (!splash.IsFinished()) splash.Tick();
    // Finished: no frame is begun, the last one stays as it was.
    splash.Draw();
    EXPECT_EQ(At(2, 2), kGreen);
}

}  // namespace
