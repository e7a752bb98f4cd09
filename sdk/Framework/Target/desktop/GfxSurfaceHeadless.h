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

    bool CreateMainContext() override;
    bool CreateDrawContext() override;
    bool MakeDrawContextCurrent() override;
    bool MakeMainContextCurrent() override { return mMain.MakeCurrent(); }
    void ReleaseCurrent() override { EglHeadless::ReleaseCurrent(); }
    // Nothing waits on a headless frame, so without this the driver queues
    // frame after frame and the process grows without bound.
    void Present(unsigned int, int) override;

private:
    // The contexts' own pbuffers are tiny: every frame goes to the framebuffer object.
    EglHeadless mMain;
    EglHeadless mDraw;
};
