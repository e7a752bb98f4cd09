/*
 * Checks the SDL window at two levels. Point and key translation are tested through static
 * functions, with no window open. The last test runs the whole shell on an X display: a startup
 * script names the test module, a second thread waits for frames and then asks the window to
 * close, and the log shows whether the module was shut down.
 */
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Target/desktop/ShellWindowSdl.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/shell/ShellKit.h"
#include "code/game/shell/TolvaneAppDelegate.h"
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
    // The 480 x 320 screen is scaled to fit and centred. At 960 x 640 the scale is 2, so (480,320)
    // gives (240,160). At 480 x 520 the scale is 1 and the 200 spare rows make two bars of 100, so
    // (240,420) gives (240,320).
    const Case cases[] = {
        {0, 0, 960, 640, 0, 0},          // exact double size
        {480, 320, 960, 640, 240, 160},  // centre
        {20, 40, 960, 640, 10, 20},
        {0, 100, 480, 520, 0, 0},        // taller window: bars above and below
        {240, 420, 480, 520, 240, 320},
    };
    for (const Case &c : cases) {
        // No case expects -1, so an output left unwritten fails.
        float sx = -1, sy = -1;
        ShellWindowSdl::WindowToScreen(c.wx, c.wy, c.w, c.h, sx, sy);
        EXPECT_FLOAT_EQ(sx, c.sx);
        EXPECT_FLOAT_EQ(sy, c.sy);
    }
}

// The window names every key a binding may use by the platform's own name
// (what each does is the binding table's).
TEST(ShellWindowTest, TheWindowNamesEveryKeyByThePlatformsName) {
    struct Case {
        int sdlKey;
        const char *name;
    };
    const Case cases[] = {
        {SDLK_UP, "Up"},
        {SDLK_DOWN, "Down"},
        {SDLK_LEFT, "Left"},
        {SDLK_RIGHT, "Right"},
        {SDLK_SPACE, "Space"},
        {SDLK_LCTRL, "LeftCtrl"},
        {SDLK_f, "F"},
        {SDLK_r, "R"},
        {SDLK_q, "Q"},
        {SDLK_LSHIFT, "LeftShift"},
        {SDLK_RSHIFT, "RightShift"},
        {SDLK_ESCAPE, "Escape"},
        {SDLK_a, "A"},
        {SDLK_z, "Z"},
        {SDLK_0, "0"},
        {SDLK_9, "9"},
        {SDLK_F1, "F1"},
        {SDLK_F12, "F12"},
        {SDLK_TAB, "Tab"},
        {SDLK_RETURN, "Enter"},
        {SDLK_BACKSPACE, "Backspace"},
        {SDLK_RCTRL, "RightCtrl"},
        {SDLK_LALT, "LeftAlt"},
        {SDLK_RALT, "RightAlt"},
    };
    for (const Case &c : cases) {
        DesktopKey key = kDesktopKeyCount;
        EXPECT_TRUE(ShellWindowSdl::DesktopKeyForSdl(c.sdlKey, key)) << c.sdlKey;
        EXPECT_STREQ(DesktopKeyName(key), c.name) << c.sdlKey;
    }
    DesktopKey key = kDesktopKeyCount;
    for (int unknown : {int(SDLK_KP_0), int(SDLK_CAPSLOCK), int(SDLK_F13), int(SDLK_PRINTSCREEN), int(SDLK_MINUS)})
        EXPECT_FALSE(ShellWindowSdl::DesktopKeyForSdl(unknown, key)) << unknown;
    // One variable went through all the refused keys, so this shows that none of them wrote to it.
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
    // The counter is static and may hold draws from an earlier test, which would end the closer's
    // wait too soon.
    ShellTestModule::sDraws = 0;

    ShellWindowSdl shell;
    ASSERT_TRUE(shell.Open(480, 320));
    int status = -1;
    {
        TolvaneAppDelegate delegate(shell);
        delegate.createApplication = shelltest::CreateTestApplication;
        // The close request comes from outside while the loop runs.
        std::thread closer([&shell] {
            // Waits at most about ten seconds (2000 sleeps of 5 ms), then posts the close event
            // anyway, so that a window that draws nothing fails the draw count below instead of
            // keeping the loop running.
            for (int i = 0; i < 2000 && ShellTestModule::sDraws < 5; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = SDL_GetWindowID(shell.Window().Window());
            // SDL copies the event into its queue and accepts pushes from other threads, so a
            // local event is enough.
            SDL_PushEvent(&e);
        });
        status = shell.Run(delegate);
        // The closer reads the window's ID through shell, so it has to finish before the window is
        // closed.
        closer.join();
        delegate.ReleaseServices();
    }
    shell.Close();
    // The module's pointer refers to a local log, so it is cleared before the assertions, one of
    // which can leave the test early.
    ShellTestModule::sLog = nullptr;
    UserDefaults::Standard().Open(std::string());
    EXPECT_EQ(status, 0);
    EXPECT_GE(ShellTestModule::sDraws.load(), 5);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), "shutdown");
}

}  // namespace
