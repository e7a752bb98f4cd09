#pragma once
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/Material.h"
#include "Engine/Properties.h"
#include "Engine/Texture.h"
#include "code/game/materials/GameMaterials.h"
#include "kit/GameDouble.h"
#include "kit/GfxKit.h"
#include "kit/GlDraw.h"
#include "kit/GlKit.h"
#include "kit/MemoryFiles.h"
#include "kit/PvrWriter.h"
#include "Target/desktop/PvrTexture.h"

namespace materialtest {

// Headless GL with a frame begun, an application whose active module knows
// the game's material kinds, in-memory texture files and a game double for
// "FrameTick". Textures and materials go through the module's store, as the
// level scripts make them.
class MaterialsFixture : public testkit::ModuleGfxFixture {
protected:
    void SetUp() override {
        ModuleGfxFixture::SetUp();
        RegisterGameMaterials(module->GetResourceManager());
        testkit::OrthoPixels(320, 480);
        glEnable(GL_CULL_FACE);
        glDisable(GL_DITHER);
    }

    // A 1x1 texture file of one RGBA texel, cached in the store.
    boost::shared_ptr<Texture> CacheTexel(const std::string &file, uint32_t rgba) {
        files.Add(file, testkit::PvrFile(kPvrTypeRgba8888, 1, 1, {testkit::PvrRgba8888Level(1, 1, {rgba})}));
        Properties p;
        p.Set("classname", "Texture");
        p.Set("filename", file);
        boost::shared_ptr<Texture> out;
        module->GetResourceManager().CreateResource(out, p);
        return out;
    }

    // A material of the class through the store; p needs no "classname".
    template <class T>
    boost::shared_ptr<T> Make(const char *classname, Properties p) {
        p.Set("classname", classname);
        if (!p.Get<std::string>("name", scratch)) p.Set("name", std::string("m") + std::to_string(++made));
        boost::shared_ptr<Material> out;
        module->GetResourceManager().CreateResource(out, p);
        return boost::dynamic_pointer_cast<T>(out);
    }

    // Draws the rectangle (x0, y0)-(x1, y1) by the material protocol with the
    // streams asked for; during runs between SetCombinerOperations and the
    // draw. colours: four RGBA bytes for each of the four corners.
    void Draw(Material &m, float x0, float y0, float x1, float y1, bool unit0, bool unit1,
              const GLubyte *colours = nullptr, const std::function<void()> &during = nullptr) {
        const GLfloat verts[] = {x0, y0, x1, y0, x0, y1, x1, y1};
        const GLfloat uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
        const GLushort ccw[] = {0, 1, 2, 2, 1, 3};
        m.SetVertexStream(2, GL_FLOAT, 0, verts);
        if (colours) m.SetColorStream(4, GL_UNSIGNED_BYTE, 0, colours);
        if (unit0) m.SetTextureStream(GL_TEXTURE0, 2, GL_FLOAT, 0, uvs);
        if (unit1) m.SetTextureStream(GL_TEXTURE1, 2, GL_FLOAT, 0, uvs);
        m.Begin();
        m.SetCombinerOperations();
        if (during) during();
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, ccw);
        m.End();
        glFinish();
    }
    // The common case: a quad at (10, 10)-(60, 60) with both texture streams.
    uint32_t DrawAndRead(Material &m, const GLubyte *colours = nullptr) {
        Draw(m, 10, 10, 60, 60, true, true, colours);
        return FramePixel(35, 35);
    }

    void Clear(float r = 0, float g = 0, float b = 0) {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    testkit::MemoryFiles files;
    testkit::GameDouble game;
    std::string scratch;
    int made = 0;
};

}  // namespace materialtest
