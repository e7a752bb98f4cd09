/*
 * Sets up and takes down drawing on a headless surface around a test, and reads single pixels back
 * from the drawn frame.
 */
#include "kit/GfxFixture.h"

#include <vector>

#include "kit/GlFixture.h"

namespace testkit {

void GfxFixture::SetUp() {
    mSurface.reset(new GfxSurfaceHeadless());
    ASSERT_TRUE(SystemModuleGfx::Create());
    ASSERT_TRUE(gGfx->Initialize(mSurface.get())) << "no headless framebuffer";
    ASSERT_TRUE(gGfx->Initialize(mSurface.get())) << "no drawing context";
    gGfx->FrameBegin();
}

void GfxFixture::TearDown() {
    // gGfx was handed a bare pointer to the surface, so it has to go before the surface does.
    gGfx.reset();
    if (mSurface) mSurface->ReleaseCurrent();
    mSurface.reset();
}

uint32_t GfxFixture::FramePixel(int x, int y) const {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!static_cast<SystemModuleGfxDesktop *>(gGfx.get())->ReadFrame(rgba, w, h) || x < 0 || y < 0 || x >= w ||
        y >= h)
        return 0;
    const uint8_t *p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return Rgba(p[0], p[1], p[2], p[3]);
}

}  // namespace testkit
