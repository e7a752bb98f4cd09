#include "Target/desktop/GfxSurfaceHeadless.h"

#include <GLES/gl.h>

bool GfxSurfaceHeadless::CreateMainContext() {
    if (mMain.IsValid()) return false;
    return mMain.Create(16, 16) && mMain.MakeCurrent();
}

bool GfxSurfaceHeadless::CreateDrawContext() {
    if (!mMain.IsValid() || mDraw.IsValid()) return false;
    return mDraw.Create(16, 16, &mMain) && mDraw.MakeCurrent();
}

bool GfxSurfaceHeadless::MakeDrawContextCurrent() { return mDraw.IsValid() && mDraw.MakeCurrent(); }

void GfxSurfaceHeadless::Present(unsigned int, int) { glFinish(); }
