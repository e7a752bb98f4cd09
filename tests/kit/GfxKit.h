#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "System/SystemModuleGfxDesktop.h"
#include "Target/desktop/GfxSurfaceHeadless.h"

class Application;
class ApplicationModule;
class Material;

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

// The same, with an application whose active module keeps the resources
// (materials, textures) made through its store; the previous application
// comes back afterwards.
class ModuleGfxFixture : public GfxFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    boost::shared_ptr<Application> saved;
    ApplicationModule *module = nullptr;
};

class MemoryFiles;
// A texture file "halves.pvr" of 8 x 1 texels, red then green, added to
// files, and a plain material drawing it; null if the texture did not load.
boost::shared_ptr<Material> HalvesMaterial(MemoryFiles &files);

}  // namespace testkit
