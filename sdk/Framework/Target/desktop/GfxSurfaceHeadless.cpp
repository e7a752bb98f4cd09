/*
 * Runs the graphics surface on two EglHeadless contexts, the main one first because the drawing
 * one joins its share group. A request for a context that already exists answers false. Present
 * draws into the pbuffer only when a window size was set, and otherwise just finishes the frame.
 */
#include "Target/desktop/GfxSurfaceHeadless.h"

#include <GLES/gl.h>

#include "Target/desktop/PortraitBlit.h"

bool GfxSurfaceHeadless::CreateMainContext() {
    if (mMain.IsValid()) return false;
    return mMain.Create(16, 16) && mMain.MakeCurrent();
}

bool GfxSurfaceHeadless::CreateDrawContext() {
    if (!mMain.IsValid() || mDraw.IsValid()) return false;
    const bool shown = FrameInTexture();
    return mDraw.Create(shown ? mShowWidth : 16, shown ? mShowHeight : 16, &mMain) && mDraw.MakeCurrent();
}

bool GfxSurfaceHeadless::MakeDrawContextCurrent() { return mDraw.IsValid() && mDraw.MakeCurrent(); }

void GfxSurfaceHeadless::Present(unsigned int frameBuffer, int rotationDegrees) {
    if (FrameInTexture())
        PortraitBlit::Draw(frameBuffer, mFrameTexture, mFrameTextureSide, mWidth, mHeight, rotationDegrees,
                           mShowWidth, mShowHeight);
    glFinish();
}
