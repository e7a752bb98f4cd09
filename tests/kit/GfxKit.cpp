/*
 * Gives tests a graphics module on a headless surface, on request with an application and module
 * around it, and a ready material to draw with. The derived fixture nests inside the base one:
 * graphics come up first and go down last.
 */
#include "kit/GfxKit.h"

#include <vector>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/Material.h"
#include "Engine/Properties.h"
#include "Engine/Texture.h"
#include "kit/GlKit.h"
#include "kit/MemoryFiles.h"
#include "kit/PvrWriter.h"
#include "Target/desktop/PvrTexture.h"

namespace testkit {

void GfxFixture::SetUp() {
    mSurface.reset(new GfxSurfaceHeadless());
    ASSERT_TRUE(SystemModuleGfx::Create());
    ASSERT_TRUE(gGfx->Initialize(mSurface.get())) << "no headless framebuffer";
    ASSERT_TRUE(gGfx->Initialize(mSurface.get())) << "no drawing context";
    gGfx->FrameBegin();
}

void GfxFixture::TearDown() {
    gGfx.reset();
    if (mSurface) mSurface->ReleaseCurrent();
    mSurface.reset();
}

uint32_t GfxFixture::FramePixel(int x, int y) const {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // A failed read or a point outside the frame gives 0, which no opaque pixel packs to, since
    // opaque black is 0x000000FF.
    if (!static_cast<SystemModuleGfxDesktop *>(gGfx.get())->ReadFrame(rgba, w, h) || x < 0 || y < 0 || x >= w ||
        y >= h)
        return 0;
    const uint8_t *p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return Rgba(p[0], p[1], p[2], p[3]);
}

void ModuleGfxFixture::SetUp() {
    GfxFixture::SetUp();
    saved = gApplication;
    gApplication.reset(new Application);
    module = new ApplicationModule;
    gApplication->SetActiveModule(module);
}

void ModuleGfxFixture::TearDown() {
    // Putting the earlier application back drops the fixture's hold on its own one while gGfx
    // still exists.
    gApplication = saved;
    GfxFixture::TearDown();
}

boost::shared_ptr<Material> HalvesMaterial(MemoryFiles &files) {
    std::vector<uint32_t> texels;
    for (int i = 0; i < 8; ++i) texels.push_back(i < 4 ? Rgba(255, 0, 0) : Rgba(0, 255, 0));
    // The file has to be in place before the Texture below is made from its name.
    files.Add("halves.pvr", PvrFile(kPvrTypeRgba8888, 8, 1, {PvrRgba8888Level(8, 1, texels)}));
    Properties props;
    props.Set("filename", "halves.pvr");
    boost::shared_ptr<Texture> texture(new Texture(props));
    Properties none;
    boost::shared_ptr<Material> material(new Material(none));
    if (!material->AddTexture(0, texture)) material.reset();
    return material;
}

}  // namespace testkit
