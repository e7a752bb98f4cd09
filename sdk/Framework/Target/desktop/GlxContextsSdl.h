#pragma once

typedef struct _XDisplay Display;

// The two OpenGL ES 1.1 contexts of an SDL window on X11 made through GLX, on
// a display connection of their own. SDL makes OpenGL ES 1 contexts through
// EGL only, whose software path sends every shown frame's pixels down the
// display connection; through GLX the same driver hands them over in shared
// memory, which at full-HD sizes is the difference between a frame's time
// and a small part of it. The library is loaded when first asked for, so a
// system without it (or a display without the extension) keeps SDL's way.
// Made and destroyed on one thread; the contexts are then made current on
// whichever thread draws, one thread at a time.
class GlxContextsSdl {
public:
    GlxContextsSdl() = default;
    ~GlxContextsSdl();
    GlxContextsSdl(const GlxContextsSdl &) = delete;
    GlxContextsSdl &operator=(const GlxContextsSdl &) = delete;

    // Opens a connection to the display named, finds a configuration that
    // draws into the window's visual without depth or stencil buffers where
    // the display has one, and makes the first context and a second one
    // sharing its objects; leaves the first current. False, with nothing
    // left made, when any of that cannot be had.
    bool Create(const char *displayName, unsigned long window, unsigned long visualId);
    bool Made() const { return mDisplay != nullptr; }
    // Makes the first or the drawing context current on the calling thread.
    bool MakeCurrent(bool drawing);
    void ReleaseCurrent();
    // Shows the back buffer in the window.
    void Swap();
    // Waits until the display has done everything asked on the connection.
    void WaitForDisplay();
    // True once the connection has broken: nothing may be asked of it then.
    bool Broken() const;
    // Releases the contexts (none may be current elsewhere) and the connection.
    void Destroy();
    // Releases nothing but forgets it all: for a display that has gone, whose
    // answers would be waited for in vain.
    void Abandon();

private:
    // Makes both contexts of the configuration given on the display's
    // connection, the drawing one tried on the window, the first made
    // current on a one-pixel drawable where asked and to be had (on the
    // window otherwise); keeps them and answers true, or leaves nothing made.
    bool Make(Display *display, unsigned long window, void *fbConfig, bool pbufferOk);

    Display *mDisplay = nullptr;
    unsigned long mWindow = 0;
    // Where the first context is made current: a drawable of its own of one
    // pixel (mSmall) where the display offers one, the window otherwise.
    unsigned long mMainDrawable = 0;
    unsigned long mSmall = 0;
    void *mMain = nullptr;
    void *mDraw = nullptr;
};
