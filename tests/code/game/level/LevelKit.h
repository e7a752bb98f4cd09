#pragma once
#include <GLES/gl.h>

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/Material.h"
#include "Engine/Properties.h"
#include "formats/MapWriter.h"
#include "kit/GfxKit.h"
#include "kit/GlKit.h"
#include "kit/MemoryFiles.h"

namespace leveltest {

// Headless GL with a frame begun, an application whose active module keeps
// the materials, and in-memory level files.
class LevelFixture : public testkit::ModuleGfxFixture {
protected:
    // A plain material cached under name; it draws the vertex colours.
    boost::shared_ptr<Material> CacheMaterial(const std::string &name) {
        Properties p;
        p.Set("classname", "MaterialBlank");
        p.Set("name", name);
        boost::shared_ptr<Material> out;
        module->GetResourceManager().CreateResource(out, p);
        return out;
    }

    // The view from the origin along +Z.
    static std::vector<formats::PathKey> RailAlongZ(int frames) {
        std::vector<formats::PathKey> path;
        for (int i = 0; i < frames; ++i) path.push_back({0, 0, float(i), 0, 0, 0, 1});
        return path;
    }
    // A quad at distance z across the view's centre, in one colour.
    static void AddQuad(std::vector<formats::MapVertex> &v, std::vector<uint16_t> &set, float z, uint8_t r,
                        uint8_t g, uint8_t b) {
        const uint16_t base = uint16_t(v.size());
        const float s = 3.0f;
        v.push_back({-s, -s, z, r, g, b, 255, 0, 0});
        v.push_back({s, -s, z, r, g, b, 255, 1, 0});
        v.push_back({-s, s, z, r, g, b, 255, 0, 1});
        v.push_back({s, s, z, r, g, b, 255, 1, 1});
        for (uint16_t i : {0, 1, 2, 2, 1, 3}) set.push_back(uint16_t(base + i));
    }
    // Clears to colour and begins the frame again.
    void NewFrame(float r, float g, float b) {
        gGfx->SetClearColor(r, g, b, 1.0f);
        gGfx->FrameBegin();
    }
    uint32_t Centre() const { return FramePixel(160, 240); }

    testkit::MemoryFiles files;
};

}  // namespace leveltest
