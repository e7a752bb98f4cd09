#include "Target/desktop/GfxWindowSdl.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib-xcb.h>

#include <atomic>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Target/desktop/GlExtensions.h"
#include "Util/Log.h"

namespace {

std::atomic<bool> sDisplayLost{false};

// Xlib's default ends the process at once when the connection breaks, from
// whichever thread met it: destructors then run under the drawing thread.
// Both handlers return instead, which leaves the connection dead (every later
// call on it does nothing), and the shell ends the game as on a close.
int OnDisplayBroken(Display *) {
    if (!sDisplayLost.exchange(true))
        Log(kLogError, "ERROR: the display went away; the game ends as on closing its window\n");
    return 0;
}

void OnDisplayLost(Display *display, void *) { OnDisplayBroken(display); }

Display *WatchDisplay(SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return nullptr;
    XSetIOErrorHandler(OnDisplayBroken);
    XSetIOErrorExitHandler(info.info.x11.display, OnDisplayLost, nullptr);
    return info.info.x11.display;
}

}  // namespace

GfxWindowSdl::~GfxWindowSdl() { Close(); }

bool GfxWindowSdl::DisplayLost() { return sDisplayLost.load(); }

bool GfxWindowSdl::DriverShowsNothing(const char *driver, const char *asked) {
    if (!driver || (asked && *asked)) return false;
    return !strcmp(driver, "offscreen") || !strcmp(driver, "dummy");
}

bool GfxWindowSdl::Open(const char *title, int width, int height) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log(kLogError, "ERROR: SDL: no video (%s)\n", SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing: a
    // player would face a program that runs unseen. Only a driver asked for
    // by name may be one of those.
    if (DriverShowsNothing(SDL_GetCurrentVideoDriver(), getenv("SDL_VIDEODRIVER"))) {
        Log(kLogError,
            "ERROR: no display to open the game window on; run with TOLVANE_HEADLESS=1 to play without one\n");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // A window for GLX's contexts is made without SDL's OpenGL: SDL would
    // load and start the graphics driver once more for it through EGL (its
    // threads and a megabyte or two) to be left unused. Should GLX not
    // serve, the window is made again for SDL's contexts.
    const char *driver = SDL_GetCurrentVideoDriver();
    const bool glxLikely = preferGlx && driver && !strcmp(driver, "x11");
    mWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               (glxLikely ? 0 : SDL_WINDOW_OPENGL) | SDL_WINDOW_RESIZABLE);
    if (!mWindow) {
        Log(kLogError, "ERROR: SDL: no OpenGL ES window (%s)\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    mDisplay = WatchDisplay(mWindow);
    return true;
}

void GfxWindowSdl::Close() {
    if (!mWindow) return;
    const bool gone = DisplayGone();
    if (mGlx.Made()) {
        if (!gone && mGlx.MakeCurrent(true)) ReleaseFrameTexture();
        if (gone)
            mGlx.Abandon();
        else
            mGlx.Destroy();
    }
    if ((mDraw || mMain) && !gone) SDL_GL_MakeCurrent(mWindow, mDraw ? mDraw : mMain);
    if (!gone) ReleaseFrameTexture();
    SDL_GL_MakeCurrent(mWindow, nullptr);
    if (mDraw) SDL_GL_DeleteContext(mDraw);
    if (mMain) SDL_GL_DeleteContext(mMain);
    mDraw = mMain = nullptr;
    mFrameTexture = 0;
    mFrameTextureSide = 0;
    // Taking a window down waits for the display's answers, which a display
    // that has gone never gives: leave the window and SDL's video to the
    // process's end.
    if (!gone) {
        SDL_DestroyWindow(mWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    mWindow = nullptr;
    mDisplay = nullptr;
}

bool GfxWindowSdl::CreateMainContext() {
    if (!mWindow || mMain || mGlx.Made()) return false;
    if (preferGlx && mDisplay) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        XWindowAttributes attributes;
        if (SDL_GetWindowWMInfo(mWindow, &info) && info.subsystem == SDL_SYSWM_X11 &&
            XGetWindowAttributes(mDisplay, info.info.x11.window, &attributes) &&
            mGlx.Create(DisplayString(mDisplay), info.info.x11.window, XVisualIDFromVisual(attributes.visual)))
            return true;
    }
    if (!(SDL_GetWindowFlags(mWindow) & SDL_WINDOW_OPENGL) && !ReopenForSdlContexts()) return false;
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    mMain = SDL_GL_CreateContext(mWindow);
    if (!mMain) {
        Log(kLogError, "ERROR: SDL: no OpenGL ES 1.1 context (%s)\n", SDL_GetError());
        return false;
    }
    // The drawing context must be made while the first one is current to
    // share its objects; it is taken over by the drawing thread later.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    mDraw = SDL_GL_CreateContext(mWindow);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!mDraw) Log(kLogError, "ERROR: SDL: no shared drawing context (%s)\n", SDL_GetError());
    return SDL_GL_MakeCurrent(mWindow, mMain) == 0;
}

namespace {

// Drops the events of a window that has gone.
int NotOfWindow(void *windowId, SDL_Event *event) {
    return event->type != SDL_WINDOWEVENT || event->window.windowID != *static_cast<Uint32 *>(windowId);
}

}  // namespace

bool GfxWindowSdl::ReopenForSdlContexts() {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(mWindow, &x, &y);
    SDL_GetWindowSize(mWindow, &w, &h);
    const std::string title = SDL_GetWindowTitle(mWindow);
    Uint32 gone = SDL_GetWindowID(mWindow);
    SDL_DestroyWindow(mWindow);
    mDisplay = nullptr;
    SDL_PumpEvents();
    SDL_FilterEvents(NotOfWindow, &gone);
    mWindow = SDL_CreateWindow(title.c_str(), x, y, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!mWindow) {
        Log(kLogError, "ERROR: SDL: no OpenGL ES window (%s)\n", SDL_GetError());
        return false;
    }
    mDisplay = WatchDisplay(mWindow);
    return true;
}

void GfxWindowSdl::MainContextDone() {
    // A window can be current on one thread only: let the drawing thread have it.
    ReleaseCurrent();
}

bool GfxWindowSdl::CreateDrawContext() { return MakeDrawContextCurrent(); }

bool GfxWindowSdl::MakeDrawContextCurrent() {
    if (mGlx.Made()) return mWindow && mGlx.MakeCurrent(true);
    if (!mWindow || !mDraw) return false;
    if (SDL_GL_GetCurrentContext() == mDraw) return true;
    return SDL_GL_MakeCurrent(mWindow, mDraw) == 0;
}

bool GfxWindowSdl::MakeMainContextCurrent() {
    // A window on a display that has gone has nothing left to draw on.
    if (!mWindow || DisplayGone()) return false;
    if (mGlx.Made()) return mGlx.MakeCurrent(false);
    if (!mMain) return false;
    return SDL_GL_MakeCurrent(mWindow, mMain) == 0;
}

void GfxWindowSdl::ReleaseCurrent() {
    if (!mWindow) return;
    if (mGlx.Made())
        mGlx.ReleaseCurrent();
    else
        SDL_GL_MakeCurrent(mWindow, nullptr);
}

int GfxWindowSdl::DisplayFd() const { return mDisplay ? ConnectionNumber(mDisplay) : -1; }

bool GfxWindowSdl::DisplayGone() const {
    if (DisplayLost() || mGlx.Broken()) return true;
    if (!mDisplay) return false;
    xcb_connection_t *connection = XGetXCBConnection(mDisplay);
    return !connection || xcb_connection_has_error(connection);
}

void GfxWindowSdl::WaitForDisplay() {
    if (mGlx.Made()) {
        mGlx.WaitForDisplay();
        return;
    }
    std::lock_guard<std::mutex> lock(mDisplayMutex);
    if (mDisplay && !DisplayGone()) XSync(mDisplay, False);
}

void GfxWindowSdl::Present(unsigned int frameBuffer, int rotationDegrees) {
    if (!mWindow || DisplayGone()) return;
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(mWindow, &ww, &wh);
    // Drawn to the window's own framebuffer, then shown.
    PortraitBlit::Draw(frameBuffer, mFrameTexture, mFrameTextureSide, mWidth, mHeight, rotationDegrees, ww, wh);
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    if (mGlx.Made()) {
        // A connection of its own: the event pump never reads it.
        mGlx.Swap();
        glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
        return;
    }
    // The driver's swap loops for good on a connection that broke before it
    // began. The shell's event pump keeps off the display meanwhile, so it
    // can only break during the swap, which then ends; once broken, never
    // swap again.
    {
        std::lock_guard<std::mutex> lock(mDisplayMutex);
        if (!DisplayGone()) SDL_GL_SwapWindow(mWindow);
    }
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
}
