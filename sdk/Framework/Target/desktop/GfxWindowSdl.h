#pragma once
#include "Target/desktop/GfxSurface.h"
#include "Target/desktop/PortraitBlit.h"

struct SDL_Window;

// A desktop window showing the portrait frame turned upright. Both contexts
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
    void Close();
    SDL_Window *Window() const { return mWindow; }

    bool CreateMainContext() override;
    void MainContextDone() override;
    bool CreateDrawContext() override;
    bool MakeDrawContextCurrent() override;
    bool MakeMainContextCurrent() override;
    void ReleaseCurrent() override;
    void Present(unsigned int frameBuffer, int rotationDegrees) override;

private:
    SDL_Window *mWindow = nullptr;
    void *mMain = nullptr;
    void *mDraw = nullptr;
    PortraitBlit mBlit;
};
