#pragma once
#include <mutex>

#include "Target/desktop/GfxSurface.h"
#include "Target/desktop/GlxContextsSdl.h"
#include "Target/desktop/PortraitBlit.h"

struct SDL_Window;
typedef struct _XDisplay Display;

// A desktop window showing the portrait frame turned upright, drawn from the
// frame's texture to the window's size (PortraitBlit). Both contexts
// are made by the thread that opens the window; the first is released from
// it once the frame's objects exist, so the drawing thread can take the
// window.
class GfxWindowSdl : public GfxSurface {
public:
    // Whether an SDL video driver shows nothing to a player while nobody
    // asked for it by name (asked: the SDL_VIDEODRIVER setting, or null).
    static bool DriverShowsNothing(const char *driver, const char *asked);
    GfxWindowSdl() = default;
    ~GfxWindowSdl() override;

    // Opens a window of width x height; prints the reason and answers false
    // when there is no OpenGL ES window to be had.
    bool Open(const char *title, int width, int height);
    // True once the window's display has gone away under it (its X server
    // ended): the window shows nothing more and the game should end as on a
    // close. Any thread.
    static bool DisplayLost();
    void Close();
    SDL_Window *Window() const { return mWindow; }
    // The X connection's descriptor, to wait on without reading (-1 when SDL
    // drives no X11 display), and the lock held while the display is read
    // or written: the event pump holds it, and so does the swap.
    int DisplayFd() const;
    std::mutex &DisplayMutex() { return mDisplayMutex; }

    bool CreateMainContext() override;
    void MainContextDone() override;
    bool CreateDrawContext() override;
    bool MakeDrawContextCurrent() override;
    bool MakeMainContextCurrent() override;
    void ReleaseCurrent() override;
    bool FrameInTexture() const override { return true; }
    void Present(unsigned int frameBuffer, int rotationDegrees) override;

    // On X11 the contexts come through GLX when the display offers it (see
    // GlxContextsSdl), otherwise through SDL; false before the contexts are
    // made keeps SDL's way (the benchmark compares the two). Set before the
    // window opens, it also opens the window without SDL's OpenGL where GLX
    // is likely (on X11).
    bool preferGlx = true;
    bool ContextsThroughGlx() const { return mGlx.Made(); }
    // Waits until the display has done everything asked of it, the copy of
    // the last frame shown included (a benchmark's round trip).
    void WaitForDisplay();

private:
    // Makes the window again, where it was and as large, for SDL's contexts
    // (a window opened for GLX's has no OpenGL of SDL's); false, said, when
    // there is none to be had (the window is then gone).
    bool ReopenForSdlContexts();
    // Whether the window's X connection is broken, so it must not be used.
    bool DisplayGone() const;

    SDL_Window *mWindow = nullptr;
    Display *mDisplay = nullptr;  // the X display when SDL drives X11
    std::mutex mDisplayMutex;
    void *mMain = nullptr;
    void *mDraw = nullptr;
    GlxContextsSdl mGlx;
};
