#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApplicationModule.h"
#include "Engine/FactoryCreators.h"
#include "Engine/Material.h"
#include "Engine/Texture.h"
#include "Engine/UIElement.h"
#include "Engine/UIFontElement.h"
#include "Engine/UITextBox.h"
#include "System/SystemModuleFileDesktop.h"
#include "System/SystemModuleGfxDesktop.h"
#include "System/SystemModulePlatform.h"
#include "code/game/materials/GameMaterials.h"
#include "code/game/materials/MaterialBlend.h"
#include "code/game/materials/MaterialDiffuse.h"
#include "code/game/ui/LoadScreen.h"
#include "formats/FontWriter.h"
#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"
#include "kit/GfxKit.h"
#include "kit/GlKit.h"
#include "kit/MemoryFiles.h"
#include "kit/PvrWriter.h"
#include "kit/SteppedClock.h"
#include "kit/TempDir.h"

using namespace testkit;

namespace {

// Passes everything to the real module and counts the frames begun and
// presented, so a test can tell a frame of the screen's own from none.
class CountingGfx : public SystemModuleGfx {
public:
    explicit CountingGfx(boost::shared_ptr<SystemModuleGfx> real) : real(real) {}
    void Tick() override { real->Tick(); }
    bool IsValid() override { return real->IsValid(); }
    bool Initialize(void *layer) override { return real->Initialize(layer); }
    void FrameBegin() override {
        ++begins;
        real->FrameBegin();
    }
    void FrameEnd(bool present) override {
        if (present) ++presents;
        real->FrameEnd(present);
        // What showing the frame costs on the platform clock (a large window).
        if (present && clock && presentCostMs > 0) clock->StepMs(presentCostMs);
    }
    int GetDisplayWidth() override { return real->GetDisplayWidth(); }
    int GetDisplayHeight() override { return real->GetDisplayHeight(); }
    int GetDisplayRotation() override { return real->GetDisplayRotation(); }
    void SetDisplayRotation(int degrees) override { real->SetDisplayRotation(degrees); }
    void SetDisplayDimensions(int w, int h) override { real->SetDisplayDimensions(w, h); }
    bool LoadTexture2D(const std::string &f, TextureInfo &info) override { return real->LoadTexture2D(f, info); }
    void UnloadTexture2D(const std::string &f) override { real->UnloadTexture2D(f); }
    void SetupView(const Matrix &v, const Matrix &p) override { real->SetupView(v, p); }
    void SetClearColor(float r, float g, float b, float a) override { real->SetClearColor(r, g, b, a); }
    void BindTexture2D(unsigned int unit, unsigned int name) override { real->BindTexture2D(unit, name); }

    boost::shared_ptr<SystemModuleGfx> real;
    int begins = 0;
    int presents = 0;
    SteppedClock *clock = nullptr;
    double presentCostMs = 0;
};

// Landscape screen points, y downward, as the game module's 2-D passes see
// them: the 480 x 320 display turned by its rotation.
void LandscapeOrtho() {
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glRotatef(float(gGfx->GetDisplayRotation()), 0, 0, 1);
    glOrthof(0, 480, 320, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// The game module's side: its store, its "Tap", and the resource hook that
// ticks the screen and draws it when it is up and a draw is due.
class HostDouble : public LoadScreenHooks {
public:
    HostDouble(ResourceManager &resources, EventHost<Properties> &events) : resources(resources), events(events) {}

    ResourceManager &GetLoadScreenResources() override { return resources; }
    void OnCreateResource() override {
        storeSizes.push_back(StoreSize());
        if (!screen) return;
        screen->Tick();
        if (screen->enabled && screen->drawDue && gGfx && gGfx->IsValid()) {
            LandscapeOrtho();
            screen->Draw();
        }
    }
    // As the game's level start: the screen goes off.
    void StartLevel() override {
        ++starts;
        if (screen) screen->Enable(false);
    }
    EventHost<Properties> &GetGameEvents() override { return events; }

    size_t StoreSize() const {
        return resources.textures.objects.pairs.size() + resources.materials.objects.pairs.size() +
               resources.widgets.objects.pairs.size() + resources.fonts.objects.pairs.size();
    }

    ResourceManager &resources;
    EventHost<Properties> &events;
    LoadScreen *screen = nullptr;
    std::vector<size_t> storeSizes;
    int starts = 0;
};

const uint32_t kBlue = Rgba(0, 0, 255);
const uint32_t kRed = Rgba(255, 0, 0);

class LoadScreenTest : public ModuleGfxFixture {
protected:
    void SetUp() override {
        ModuleGfxFixture::SetUp();
        if (!gPlatform) SystemModulePlatform::Create();
        RegisterMaterials();
        // The game runs landscape: with the display turned by 90 degrees a
        // screen point (x, y) lands on the portrait pixel (y, x).
        gGfx->SetDisplayRotation(90);
        counting = new CountingGfx(gGfx);
        gGfx.reset(counting);
        files.SetBasePath(dir.Path() + "/");
        host.reset(new HostDouble(module->GetResourceManager(), game));
        screen.reset(new LoadScreen);
        host->screen = screen.get();
    }
    void TearDown() override {
        screen.reset();
        ModuleGfxFixture::TearDown();
    }

    virtual void RegisterMaterials() { RegisterGameMaterials(module->GetResourceManager()); }

    // The screen's content: plain colours, a solid font and no strings.
    void AddContent() {
        files.Add("loading.pvr", Texel(kBlue));
        files.Add("loading_bar.pvr", Texel(kRed));
        files.Add("scanline.pvr", Texel(Rgba(255, 255, 255)));
        const formats::Bytes font = formats::FontFile(formats::SolidFont(32, 126, 1, 8, 1, 16));
        dir.Write("loadingfont.tvfnt", std::string(font.begin(), font.end()));
    }
    static std::vector<uint8_t> Texel(uint32_t rgba) {
        return PvrFile(kPvrRgba8888, 4, 4, {PvrRgba8888Level(4, 4, std::vector<uint32_t>(16, rgba))});
    }

    void Init() {
        AddContent();
        screen->Initialize(*host);
    }
    // The load's end for a level that waits for the tap.
    void Loaded() { screen->SetIsLevelLoaded(true); }
    void Tap() { game.SendEvent("Tap"); }
    uint32_t ScanSteps() const { return static_cast<MaterialBlend &>(*screen->scanMaterial).tickCount; }

    // The frame's pixel under the landscape screen point (x, y).
    uint32_t At(int x, int y) const {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!static_cast<SystemModuleGfxDesktop &>(*counting->real).ReadFrame(rgba, w, h) || y >= w || x >= h)
            return 0;
        const uint8_t *p = &rgba[(size_t(x) * size_t(w) + size_t(y)) * 4];
        return Rgba(p[0], p[1], p[2], p[3]);
    }

    DebugCapture capture;
    SteppedClock clock;
    TempDir dir;
    MemoryFiles files;
    GameDouble game;
    CountingGfx *counting = nullptr;
    std::unique_ptr<HostDouble> host;
    std::unique_ptr<LoadScreen> screen;
};

TEST_F(LoadScreenTest, InitializeBuildsEachResourceAfterTheHookAndKeepsSix) {
    const size_t before = host->StoreSize();
    Init();
    // Thirteen hooks, each one just before its resource joined the store.
    ASSERT_EQ(13u, host->storeSizes.size());
    for (size_t i = 0; i < 13; ++i) EXPECT_EQ(before + i, host->storeSizes[i]) << "hook " << i;
    EXPECT_EQ(before + 13, host->StoreSize());
    // Not yet enabled while building, so nothing was drawn.
    EXPECT_EQ(0, counting->begins);

    EXPECT_TRUE(screen->enabled);
    EXPECT_FALSE(screen->levelLoaded);
    ASSERT_TRUE(screen->background && screen->scanLine && screen->scanBack && screen->loadingText &&
                screen->tapPrompt && screen->scanMaterial);
    EXPECT_EQ("loadscreen", screen->background->name);
    EXPECT_EQ("LoadingScan", screen->scanLine->name);
    EXPECT_EQ("LoadingScanBack", screen->scanBack->name);
    EXPECT_EQ("TextLoading", screen->loadingText->name);
    EXPECT_EQ("loadscreentext", screen->tapPrompt->name);
    EXPECT_TRUE(dynamic_cast<MaterialBlend *>(screen->scanMaterial.get()));
    EXPECT_TRUE(screen->scanMaterial->blended);
    EXPECT_TRUE(dynamic_cast<UITextBox *>(screen->loadingText.get()));
    EXPECT_TRUE(screen->tapPrompt->voobEnabled);
    EXPECT_FLOAT_EQ(0.25f, screen->tapPrompt->voobScale);
    EXPECT_FLOAT_EQ(0.3f, screen->scanLine->color[3]);
    // Both fonts read the one file.
    boost::shared_ptr<UIFontElement> f24, f36;
    ASSERT_TRUE(module->GetResource("LoadingScreenFont24", f24));
    ASSERT_TRUE(module->GetResource("LoadingScreenFont36", f36));
    EXPECT_TRUE(f24->IsLoaded() && f36->IsLoaded());
    EXPECT_EQ(1u, screen->subscriptions.size());
}

TEST_F(LoadScreenTest, TheScreenKeepsItsPiecesWhenTheStoreLetsGo) {
    Init();
    // A level change releases every resource of another level from the store.
    module->GetResourceManager().GarbageCollect(99);
    boost::shared_ptr<UIElement> stored;
    EXPECT_FALSE(module->GetResource("loadscreen", stored));
    screen->Enable(true);
    host->OnCreateResource();
    EXPECT_TRUE(NearColour(kBlue, At(10, 10)));
    EXPECT_TRUE(NearColour(kRed, At(114, 265)));
}

TEST_F(LoadScreenTest, LifecycleFromLoadingToTheTappedStart) {
    Init();
    screen->Enable(true);
    Tap();  // while loading
    EXPECT_EQ(0, host->starts);

    Loaded();
    EXPECT_TRUE(screen->levelLoaded);
    EXPECT_TRUE(screen->drawDue);
    EXPECT_EQ(0u, screen->ticksSinceLoaded);
    // Taps in the first four ticks are the touch that may still be down.
    for (int tick = 1; tick <= 4; ++tick) {
        screen->Tick();
        Tap();
        EXPECT_EQ(0, host->starts) << "tap after tick " << tick;
        EXPECT_TRUE(screen->enabled);
    }
    screen->Tick();
    EXPECT_TRUE(screen->drawDue);  // stays set while waiting
    Tap();
    EXPECT_EQ(1, host->starts);
    EXPECT_FALSE(screen->enabled);
    EXPECT_FALSE(screen->levelLoaded);
    Tap();
    EXPECT_EQ(1, host->starts);

    // Off: ticks count nothing and a later load starts over.
    const uint32_t counted = screen->ticksSinceLoaded;
    screen->Tick();
    EXPECT_EQ(counted, screen->ticksSinceLoaded);
    screen->Enable(true);
    EXPECT_FALSE(screen->levelLoaded);
}

TEST_F(LoadScreenTest, TheTapStartsTheLevelEvenWhenTheStartEnablesNothing) {
    // A host whose start leaves the screen alone: the tap itself turns it off.
    Init();
    host->screen = nullptr;
    screen->Enable(true);
    Loaded();
    for (int i = 0; i < 5; ++i) screen->Tick();
    Tap();
    EXPECT_EQ(1, host->starts);
    EXPECT_FALSE(screen->enabled);
    EXPECT_FALSE(screen->levelLoaded);
}

TEST_F(LoadScreenTest, LevelLoadedAndEnableRules) {
    Init();
    // While off the load's end is not taken.
    screen->Enable(false);
    Loaded();
    EXPECT_FALSE(screen->levelLoaded);
    EXPECT_FALSE(screen->enabled);

    screen->Enable(true);
    screen->SetIsLevelLoaded(false);
    EXPECT_FALSE(screen->levelLoaded);
    Loaded();
    for (int i = 0; i < 3; ++i) screen->Tick();
    screen->SetIsLevelLoaded(false);  // never clears anything
    EXPECT_TRUE(screen->levelLoaded);
    EXPECT_EQ(3u, screen->ticksSinceLoaded);
    Loaded();  // again: the count starts over
    EXPECT_EQ(0u, screen->ticksSinceLoaded);

    // Off while waiting forgets the load; on again is loading.
    screen->Enable(false);
    EXPECT_FALSE(screen->levelLoaded);
    EXPECT_TRUE(screen->drawDue);
    screen->Enable(true);
    EXPECT_FALSE(screen->levelLoaded);
    for (int i = 0; i < 6; ++i) screen->Tick();
    Tap();
    EXPECT_EQ(0, host->starts);
}

TEST_F(LoadScreenTest, MainMenuLoadShowsLoadingFramesAndNeverThePrompt) {
    Init();
    screen->Enable(true);
    host->OnCreateResource();  // before the new level is built
    clock.StepMs(120);  // past the least gap between two loading frames
    host->OnCreateResource();  // a resource the level script caches
    EXPECT_EQ(2, counting->presents);
    // "mainmenu" starts at once: the start switches the screen off.
    host->StartLevel();
    EXPECT_FALSE(screen->enabled);
    for (int i = 0; i < 10; ++i) screen->Tick();
    Tap();
    EXPECT_EQ(1, host->starts);
    screen->Draw();
    EXPECT_EQ(2, counting->begins);
    EXPECT_EQ(0.0, screen->tapPrompt->voobTime);
}

TEST_F(LoadScreenTest, FramesArePacedFromTheEndOfTheLastFrameShown) {
    Init();
    screen->Enable(true);
    // At start-up the first hook draws at once.
    host->OnCreateResource();
    EXPECT_EQ(1, counting->begins);
    EXPECT_EQ(1, counting->presents);

    struct Case {
        double stepMs;
        bool frame;
    };
    // A frame only once 100 ms have passed since the last one was shown.
    const Case cases[] = {{10, false}, {50, false}, {39.9, false}, {0.2, true}, {99.9, false},
                          {0.2, true}, {500, true}, {0, false}};
    int frames = 1;
    for (const Case &c : cases) {
        clock.StepMs(c.stepMs);
        host->OnCreateResource();
        if (c.frame) ++frames;
        EXPECT_EQ(frames, counting->presents) << "after " << c.stepMs << " ms";
        EXPECT_EQ(frames, counting->begins);
        // Shown, or not due: either way no second frame for the same step.
        EXPECT_FALSE(screen->drawDue) << "after " << c.stepMs << " ms";
    }
    screen->Draw();
    EXPECT_EQ(frames, counting->presents);
}

TEST_F(LoadScreenTest, AFrameThatIsSlowToShowDoesNotTakeOverTheLoad) {
    Init();
    counting->clock = &clock;
    counting->presentCostMs = 150;  // a frame costs more than the gap to show
    screen->Enable(true);
    // A load of 200 resources, one every 5 ms of the load's own work.
    for (int i = 0; i < 200; ++i) {
        host->OnCreateResource();
        clock.StepMs(5);
    }
    // Each frame shown costs its 150 ms, and the next comes 100 ms of work
    // after it: one frame per 20 resources, where every resource got one
    // when the pace was taken from the start of the last frame.
    EXPECT_EQ(10, counting->presents);
}

TEST_F(LoadScreenTest, TheScanLineMovesByTheClockWhateverTheFrameRate) {
    Init();
    screen->Enable(true);
    host->OnCreateResource();
    EXPECT_EQ(1u, ScanSteps());

    struct Case {
        double stepMs;
        uint32_t steps;  // the line's steps in all, one per 33.333 ms
    };
    // Frames come at most ten a second; the line catches up the steps it
    // missed between them. A stall of more than a second starts it afresh.
    const Case cases[] = {{50, 1}, {60, 4}, {100, 7}, {150, 11}, {5000, 12}, {120, 15}};
    for (const Case &c : cases) {
        clock.StepMs(c.stepMs);
        host->OnCreateResource();
        EXPECT_EQ(c.steps, ScanSteps()) << "after " << c.stepMs << " ms";
    }
}

TEST_F(LoadScreenTest, BetweenLoadsTheFirstLateTickSteps) {
    Init();
    screen->Enable(true);
    host->OnCreateResource();
    screen->Enable(false);
    clock.StepMs(1000);
    screen->Tick();  // off: no step
    EXPECT_EQ(1u, ScanSteps());
    screen->Enable(true);
    screen->Tick();
    EXPECT_EQ(2u, ScanSteps());
    EXPECT_TRUE(screen->drawDue);
}

TEST_F(LoadScreenTest, WaitingPulsesThePromptAroundItsColour) {
    Init();
    screen->Enable(true);
    Loaded();
    const float base[3] = {0.41f, 0.58f, 0.6f};
    for (int tick = 1; tick <= 15; ++tick) {
        screen->Tick();
        const double s = std::sin(2.0 * M_PI * 2.0 * tick / 30.0);
        for (int c = 0; c < 3; ++c) {
            const double want = std::min(1.0, std::max(0.0, base[c] + 0.25 * s));
            EXPECT_NEAR(want, screen->tapPrompt->color[c], 1e-4) << "tick " << tick << " channel " << c;
        }
        EXPECT_FLOAT_EQ(1.0f, screen->tapPrompt->color[3]);
    }
    // Waiting ticks take no scan-line steps.
    EXPECT_EQ(0u, ScanSteps());
}

TEST_F(LoadScreenTest, LoadingFrameShowsBackgroundBarScanLineAndCaption) {
    Init();
    screen->Enable(true);
    host->OnCreateResource();
    ASSERT_EQ(1, counting->presents);
    EXPECT_TRUE(NearColour(kBlue, At(10, 10)));
    EXPECT_TRUE(NearColour(kBlue, At(470, 310)));
    // The bar back, 112..368 across and 263..295 down, outside the scan line.
    EXPECT_TRUE(NearColour(kRed, At(114, 265)));
    EXPECT_TRUE(NearColour(kRed, At(360, 293)));
    EXPECT_TRUE(NearColour(kBlue, At(110, 279)));
    EXPECT_TRUE(NearColour(kBlue, At(240, 260)));
    // The scan line adds cyan at 0.3 onto the bar: 129..351, 268..292.
    EXPECT_TRUE(NearColour(Rgba(255, 77, 77), At(240, 275))) << std::hex << At(240, 275);
    EXPECT_TRUE(NearColour(Rgba(255, 77, 77), At(131, 270)));
    EXPECT_TRUE(NearColour(kRed, At(126, 275)));
    // The caption's glyphs are dark cyan below the bar, in the middle.
    EXPECT_TRUE(NearColour(Rgba(0, 115, 115), At(241, 300))) << std::hex << At(241, 300);
    // No prompt while loading: its box ends far below, at 345, and would
    // cover the left of the screen with its glyphs only in the middle.
    EXPECT_TRUE(NearColour(kBlue, At(40, 300)));
}

TEST_F(LoadScreenTest, WaitingDrawsBackgroundAndPromptIntoTheCurrentFrame) {
    Init();
    screen->Enable(true);
    Loaded();
    screen->Tick();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    LandscapeOrtho();
    screen->Draw();
    glFinish();
    EXPECT_EQ(0, counting->begins);  // no frame of its own
    EXPECT_TRUE(NearColour(kBlue, At(10, 10)));
    // No bar, no scan line.
    EXPECT_TRUE(NearColour(kBlue, At(114, 265)));
    EXPECT_TRUE(NearColour(kBlue, At(126, 275)));
    // The prompt's glyphs, in its pulsing grey-blue, from y 265 down.
    const uint32_t prompt = At(240, 272);
    EXPECT_FALSE(NearColour(kBlue, prompt, 40)) << std::hex << prompt;
    EXPECT_TRUE(NearColour(kBlue, At(10, 272)));
}

TEST_F(LoadScreenTest, NothingIsDrawnWhileOff) {
    Init();
    screen->Enable(true);
    host->OnCreateResource();
    screen->Enable(false);
    screen->Draw();
    EXPECT_EQ(1, counting->begins);
}

// A store without the blending material kind: the bar back and the scan line
// get no material.
class LoadScreenWithoutBlendTest : public LoadScreenTest {
protected:
    void RegisterMaterials() override {
        module->GetResourceManager().materials.factory.Register("MaterialDiffuse", &NewMaterial<MaterialDiffuse>);
    }
};

TEST_F(LoadScreenWithoutBlendTest, AMissingResourceLeavesItDisabledAndEverythingGoesOn) {
    Init();
    EXPECT_NE(std::string::npos, capture.All().find("Resource failed to create: MaterialBlend (LoadingScanm)"));
    EXPECT_FALSE(screen->enabled);
    EXPECT_FALSE(screen->scanMaterial);
    EXPECT_TRUE(screen->background);

    // The game enables it anyway: it paces, draws and waits without the scan line.
    screen->Enable(true);
    host->OnCreateResource();
    EXPECT_EQ(1, counting->presents);
    EXPECT_TRUE(NearColour(kBlue, At(10, 10)));
    Loaded();
    for (int i = 0; i < 5; ++i) screen->Tick();
    Tap();
    EXPECT_EQ(1, host->starts);
}

TEST_F(LoadScreenTest, NoContentAtAllIsReportedAndSurvived) {
    screen->Initialize(*host);  // no files
    EXPECT_NE(std::string::npos, capture.All().find("loading.pvr")) << capture.All();
    screen->Enable(true);
    host->OnCreateResource();
    Loaded();
    for (int i = 0; i < 5; ++i) {
        screen->Tick();
        screen->Draw();
    }
    Tap();
    EXPECT_EQ(1, host->starts);
}

TEST_F(LoadScreenTest, AGoneScreenHearsNoTap) {
    Init();
    screen->Enable(true);
    Loaded();
    for (int i = 0; i < 5; ++i) screen->Tick();
    host->screen = nullptr;
    screen.reset();
    Tap();
    EXPECT_EQ(0, host->starts);
}

TEST_F(LoadScreenTest, TheSampleContentShowsTheLoadingScreen) {
    const char *data = getenv("TOLVANE_DATA");
    if (!data) GTEST_SKIP() << "no TOLVANE_DATA";
    boost::shared_ptr<SystemModuleFile> saved = gFile;
    gFile.reset(new SystemModuleFileDesktop());
    gFile->SetBasePath(std::string(data) + "/");
    screen->Initialize(*host);
    EXPECT_TRUE(screen->enabled);
    // No fault (the file system's start-up is on the trace).
    EXPECT_EQ("", capture.Errors());
    EXPECT_EQ(std::string::npos, capture.Prints().find("ERROR")) << capture.Prints();
    EXPECT_EQ("Loading...", static_cast<UITextBox &>(*screen->loadingText).GetText());
    EXPECT_EQ("Click to go on", static_cast<UITextBox &>(*screen->tapPrompt).GetText());
    EXPECT_GT(static_cast<UITextBox &>(*screen->tapPrompt).GetGlyphCount(), 0u);

    screen->Enable(true);
    host->OnCreateResource();
    ASSERT_EQ(1, counting->presents);
    // The bar's steel-blue rim on the dark picture.
    EXPECT_TRUE(NearColour(Rgba(90, 130, 150), At(112, 279), 12)) << std::hex << At(112, 279);
    EXPECT_TRUE(NearColour(Rgba(6, 8, 24), At(10, 10), 12)) << std::hex << At(10, 10);
    gFile = saved;
}

}  // namespace
