#include "Target/desktop/GfxWindowSdl.h"

#include <GLES/gl.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Target/desktop/GlExtensions.h"
#include "kit/ScopedEnv.h"

// Last: its macros would clash with names above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>

namespace {

const GLfloat kRed[3] = {1, 0, 0};
const GLfloat kGreen[3] = {0, 1, 0};

// A colour as a 24-bit display's pixel holds it.
unsigned long PackedRgb(const GLfloat *c) {
    return (static_cast<unsigned long>(c[0] * 255) << 16) | (static_cast<unsigned long>(c[1] * 255) << 8) |
           static_cast<unsigned long>(c[2] * 255);
}

}  // namespace

// Without a display SDL falls back to drivers that show nothing; the window
// refuses them unless they were asked for by name (as the tests do).
TEST(GfxWindowSdl, DriversThatShowNothingAreRefusedUnlessAskedFor) {
    const struct {
        const char *driver;
        const char *asked;
        bool refused;
    } cases[] = {
        {"offscreen", nullptr, true}, {"dummy", nullptr, true},   {"offscreen", "", true},
        {"dummy", "dummy", false},    {"x11", nullptr, false},    {"wayland", nullptr, false},
        {nullptr, nullptr, false},    {"offscreen", "offscreen", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GfxWindowSdl::DriverShowsNothing(c.driver, c.asked), c.refused)
            << (c.driver ? c.driver : "(none)") << " asked " << (c.asked ? c.asked : "(unset)");
}

namespace {

// The colour the display holds at the middle of the window, read back from
// the display's side (the root window, which a window on top covers).
unsigned long DisplayedMiddle(Display *display, SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &w, &h);
    Window child;
    XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), w / 2, h / 2, &x, &y, &child);
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    const unsigned long pixel = image ? XGetPixel(image, 0, 0) : 0;
    if (image) XDestroyImage(image);
    return pixel;
}

}  // namespace

// Needs an X display (the test command runs the suites under Xvfb). The
// window's contexts come through GLX where the display offers it, through SDL
// otherwise (also when a window opened for GLX must be made again for SDL's),
// and either way a presented frame is what the display shows.
TEST(GfxWindowSdl, APresentedFrameReachesTheDisplayThroughEitherKindOfContext) {
    const char *display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    testkit::ScopedEnv env;
    env.Set("SDL_VIDEODRIVER", "x11");
    // The window's going unloads the software GL driver; held open here, the
    // driver's own leaks stay attributable (and suppressed).
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL);
    // Held from before the first window to after the last: an X server whose
    // last client leaves resets itself, dropping any connection made
    // meanwhile, and the second window would then find no display.
    std::unique_ptr<Display, int (*)(Display *)> reader(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(reader) << "no connection to " << display;
    const struct {
        bool glxAtOpen, glx;
        const char *name;
    } cases[] = {{true, true, "GLX"}, {false, false, "SDL"}, {true, false, "SDL in a window opened for GLX"}};
    for (const auto &c : cases) {
        const bool glx = c.glx;
        SCOPED_TRACE(c.name);
        GfxWindowSdl window;
        window.preferGlx = c.glxAtOpen;
        ASSERT_TRUE(window.Open("test", 480, 320));
        // Clear of the middle of the screen, where the window test of the
        // shell opens its window on the same display.
        SDL_SetWindowPosition(window.Window(), 0, 0);
        window.preferGlx = glx;
        ASSERT_TRUE(window.CreateMainContext());
        EXPECT_EQ(glx, window.ContextsThroughGlx());
        int x = -1, y = -1, w = 0, h = 0;
        SDL_GetWindowPosition(window.Window(), &x, &y);
        SDL_GetWindowSize(window.Window(), &w, &h);
        EXPECT_EQ(0, x);
        EXPECT_EQ(0, y);
        EXPECT_EQ(480, w);
        EXPECT_EQ(320, h);
        window.MainContextDone();
        ASSERT_TRUE(window.CreateDrawContext());
        ASSERT_TRUE(glext::Load());
        GLuint frame = 0;
        glext::GenFramebuffersOES(1, &frame);
        glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frame);
        ASSERT_TRUE(window.AttachFrameTexture());
        // Shown a few times: the window must be up on the display first.
        for (const GLfloat *colour : {kRed, kGreen}) {
            glClearColor(colour[0], colour[1], colour[2], 1);
            unsigned long shown = 0;
            for (int i = 0; i < 100 && shown != PackedRgb(colour); ++i) {
                SDL_RaiseWindow(window.Window());
                SDL_PumpEvents();
                glClear(GL_COLOR_BUFFER_BIT);
                window.Present(frame, -90);
                window.WaitForDisplay();
                shown = DisplayedMiddle(reader.get(), window.Window());
            }
            EXPECT_EQ(PackedRgb(colour), shown) << std::hex << shown;
        }
        glext::DeleteFramebuffersOES(1, &frame);
        window.Close();
    }
}

// Through GLX the window is drawn without depth or stencil buffers (the
// display ties its default visual to a configuration that has them, which
// the driver would keep at the window's size for a frame that never tests
// depth), the first context is current on a drawable of its own, so it
// holds none of the window's buffers at the size they had when it was made,
// and the window has none of SDL's OpenGL (which would start the driver a
// second time).
TEST(GfxWindowSdl, TheWindowKeepsNoDepthBufferAndTheFirstContextKeepsOffIt) {
    const char *display = getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display";
    testkit::ScopedEnv env;
    env.Set("SDL_VIDEODRIVER", "x11");
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL);
    void *glxLibrary = dlopen("libGLX.so.0", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(glxLibrary);
    const auto currentDrawable =
        reinterpret_cast<unsigned long (*)()>(dlsym(glxLibrary, "glXGetCurrentDrawable"));
    ASSERT_TRUE(currentDrawable);
    std::unique_ptr<Display, int (*)(Display *)> reader(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(reader) << "no connection to " << display;
    GfxWindowSdl window;
    ASSERT_TRUE(window.Open("test", 480, 320));
    SDL_SetWindowPosition(window.Window(), 0, 0);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window.Window(), &info));
    ASSERT_TRUE(window.CreateMainContext());
    ASSERT_TRUE(window.ContextsThroughGlx());
    EXPECT_FALSE(SDL_GetWindowFlags(window.Window()) & SDL_WINDOW_OPENGL);
    EXPECT_NE(0u, currentDrawable());
    EXPECT_NE(static_cast<unsigned long>(info.info.x11.window), currentDrawable());
    window.MainContextDone();
    ASSERT_TRUE(window.CreateDrawContext());
    EXPECT_EQ(static_cast<unsigned long>(info.info.x11.window), currentDrawable());
    ASSERT_TRUE(glext::Load());
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    GLint depth = -1, stencil = -1;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(0, depth);
    EXPECT_EQ(0, stencil);
    // The first context is made current again as the game ends.
    window.ReleaseCurrent();
    ASSERT_TRUE(window.MakeMainContextCurrent());
    EXPECT_NE(static_cast<unsigned long>(info.info.x11.window), currentDrawable());
    window.ReleaseCurrent();
    window.Close();
}
