#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Target/desktop/ShellWindowSdl.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/shell/ShellKit.h"
#include "code/game/shell/TolvaneAppDelegate.h"
#include "code/game/ui/HudKeys.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

using shelltest::SharedLog;
using shelltest::ShellTestModule;

namespace {

TEST(ShellWindowTest, WindowPointsMapToTheLandscapeScreen) {
    struct Case {
        float wx, wy;
        int w, h;
        float sx, sy;
    };
    const Case cases[] = {
        {0, 0, 960, 640, 0, 0},          // exact double size
        {480, 320, 960, 640, 240, 160},  // centre
        {20, 40, 960, 640, 10, 20},
        {0, 100, 480, 520, 0, 0},        // taller window: bars above and below
        {240, 420, 480, 520, 240, 320},
    };
    for (const Case &c : cases) {
        float sx = -1, sy = -1;
        ShellWindowSdl::WindowToScreen(c.wx, c.wy, c.w, c.h, sx, sy);
        EXPECT_FLOAT_EQ(sx, c.sx);
        EXPECT_FLOAT_EQ(sy, c.sy);
    }
}

// The window names the key; the game gives it its HUD action.
TEST(ShellWindowTest, KeysAPlayerExpectsStandForTheControls) {
    struct Case {
        int sdlKey;
        DesktopKey key;
        const char *action;  // none: the window's own tilt and shake
    };
    const char *const fire = "OnClickPlayerMain_FireStart";
    const Case cases[] = {
        {SDLK_UP, kKeyAimUp, nullptr},
        {SDLK_DOWN, kKeyAimDown, nullptr},
        {SDLK_LEFT, kKeyAimLeft, nullptr},
        {SDLK_RIGHT, kKeyAimRight, nullptr},
        {SDLK_SPACE, kKeyShake, nullptr},
        {SDLK_LCTRL, kKeyLeftCtrl, fire},
        {SDLK_f, kKeyF, fire},
        {SDLK_r, kKeyR, "OnClickPlayerMain_Reload"},
        {SDLK_q, kKeyQ, "OnClickPlayerMain_ChangeWeapon"},
        {SDLK_LSHIFT, kKeyShift, "Evade"},
        {SDLK_RSHIFT, kKeyShift, "Evade"},
        {SDLK_ESCAPE, kKeyEscape, "OnClickPlayerMain_Pause"},
    };
    for (const Case &c : cases) {
        DesktopKey key = kDesktopKeyCount;
        EXPECT_TRUE(ShellWindowSdl::DesktopKeyForSdl(c.sdlKey, key)) << c.sdlKey;
        EXPECT_EQ(key, c.key) << c.sdlKey;
        EXPECT_STREQ(HudKeyAction(key), c.action) << c.sdlKey;
    }
    DesktopKey key = kDesktopKeyCount;
    EXPECT_FALSE(ShellWindowSdl::DesktopKeyForSdl(SDLK_x, key));
    EXPECT_FALSE(ShellWindowSdl::DesktopKeyForSdl(SDLK_RETURN, key));
    EXPECT_EQ(key, kDesktopKeyCount);
}

// Needs an X display (the test command runs the suites under Xvfb).
TEST(ShellWindowTest, TheWindowShowsFramesAndClosesOnACloseEvent) {
    const char *display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    testkit::ScopedEnv env;
    env.Set("SDL_VIDEODRIVER", "x11");
    // The X11 path unloads the software GL driver when the window goes;
    // held open here, the driver's own leaks stay attributable (and suppressed).
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL);
    testkit::TempDir data, docs;
    env.Set("TOLVANE_DATA", data.Path().c_str());
    data.Write("Startup.lua", "StartModule = \"ShellTestModule\"\n");
    UserDefaults::Standard().Open(docs.File("defaults.json"));
    SharedLog log;
    ShellTestModule::sLog = &log;
    ShellTestModule::sDraws = 0;

    ShellWindowSdl shell;
    ASSERT_TRUE(shell.Open(480, 320));
    int status = -1;
    {
        TolvaneAppDelegate delegate(shell);
        delegate.createApplication = shelltest::CreateTestApplication;
        // The close request comes from outside while the loop runs.
        std::thread closer([&shell] {
            for (int i = 0; i < 2000 && ShellTestModule::sDraws < 5; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = SDL_GetWindowID(shell.Window().Window());
            SDL_PushEvent(&e);
        });
        status = shell.Run(delegate);
        closer.join();
        delegate.ReleaseServices();
    }
    shell.Close();
    ShellTestModule::sLog = nullptr;
    UserDefaults::Standard().Open(std::string());
    EXPECT_EQ(status, 0);
    EXPECT_GE(ShellTestModule::sDraws.load(), 5);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), "shutdown");
}

}  // namespace
