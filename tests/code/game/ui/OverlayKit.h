#pragma once
#include <GLES/gl.h>

#include <cstdint>

#include "kit/GfxKit.h"
#include "kit/GlKit.h"

namespace overlaykit {

// The game's overlay pass on the headless display turned to landscape
// (480 x 320 points, y down), over a cleared frame; pixels are read back by
// screen point.
class OverlayTest : public testkit::ModuleGfxFixture {
protected:
    void SetUp() override {
        testkit::ModuleGfxFixture::SetUp();
        gGfx->SetDisplayRotation(-90);
    }
    void Begin(float r, float g, float b) {
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glRotatef(float(gGfx->GetDisplayRotation()), 0, 0, 1);
        glOrthof(0, float(gGfx->GetDisplayWidth()), float(gGfx->GetDisplayHeight()), 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The pixel under screen point (x, y) of the landscape screen; the frame
    // itself is portrait, 320 x 480 with its origin at the bottom left.
    uint32_t At(int x, int y) {
        glFinish();
        return FramePixel(319 - y, 479 - x);
    }
};

}  // namespace overlaykit
