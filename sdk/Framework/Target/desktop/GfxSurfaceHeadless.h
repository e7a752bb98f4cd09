#pragma once
#include "Target/desktop/EglHeadless.h"
#include "Target/desktop/GfxSurface.h"

// A surface without a screen: two EGL pbuffer contexts on Mesa's surfaceless
// platform. Presenting finishes the frame, which stays in the framebuffer to
// be read back.
class GfxSurfaceHeadless : public GfxSurface {
public:
    GfxSurfaceHeadless() = default;
    GfxSurfaceHeadless(int width, int height) {
        mWidth = width;
        mHeight = height;
    }

    // Before the drawing context is made: presents as a window of width x
    // height shows the frame, into the drawing context's pbuffer of that
    // size (what a window's present costs, without a display).
    void ShowAsWindow(int width, int height) {
        mShowWidth = width;
        mShowHeight = height;
    }
    int ShownWidth() const { return mShowWidth; }
    int ShownHeight() const { return mShowHeight; }

    bool CreateMainContext() override;
    bool CreateDrawContext() override;
    bool MakeDrawContextCurrent() override;
    bool MakeMainContextCurrent() override { return mMain.MakeCurrent(); }
    void ReleaseCurrent() override { EglHeadless::ReleaseCurrent(); }
    bool FrameInTexture() const override { return mShowWidth > 0 && mShowHeight > 0; }
    // Nothing waits on a headless frame, so without this the driver queues
    // frame after frame and the process grows without bound.
    void Present(unsigned int frameBuffer, int rotationDegrees) override;

private:
    // The contexts' own pbuffers are tiny: every frame goes to the framebuffer
    // object (and, shown as a window, is drawn into the drawing context's).
    EglHeadless mMain;
    EglHeadless mDraw;
    int mShowWidth = 0;
    int mShowHeight = 0;
};
