#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "System/SystemModuleGfxDesktop.h"
#include "Target/desktop/GfxSurfaceHeadless.h"

namespace testkit {

// gGfx made and brought up on a headless surface with both contexts on the
// test's thread, and a frame begun in the framebuffer.
class GfxFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    SystemModuleGfxDesktop &Gfx() { return *static_cast<SystemModuleGfxDesktop *>(gGfx.get()); }
    // RGBA of the frame's pixel (x, y) in portrait pixels, origin bottom left.
    uint32_t FramePixel(int x, int y) const;

    std::unique_ptr<GfxSurfaceHeadless> mSurface;
};

}  // namespace testkit
