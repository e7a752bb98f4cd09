/*
 * Draws real emitters through OpenGL ES and reads pixels back from the frame. The fixture caches a
 * one-colour white texture and a particle material using it, then places emitters at (100, 200)
 * with no gravity, so a particle's quad stays centred there. Each test ticks the game before
 * drawing, because particles come to life in the tick and not in the draw.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "code/game/materials/MaterialParticle.h"
#include "code/game/objects/ParticleEmitter.h"
#include "tests/code/game/materials/MaterialsKit.h"

using testkit::NearColour;
using testkit::Rgba;

namespace {

boost::shared_ptr<GameObject> NewEmitter(Properties &p) { return boost::shared_ptr<GameObject>(new ParticleEmitter(p)); }

class ParticleEmitterDraw : public materialtest::MaterialsFixture {
protected:
    // The texture is cached before the material whose diffusemap names it. The factory entry lets
    // emitters be made from a bag by class name.
    void SetUp() override {
        MaterialsFixture::SetUp();
        game.objects.factory.Register("ParticleEmitter", &NewEmitter);
        CacheTexel("white.pvr", 0xffffffffu);
        Properties m;
        m.Set("name", "white");
        m.Set("diffusemap", "white.pvr");
        ASSERT_TRUE(Make<MaterialParticle>("MaterialParticle", m));
    }
    // Takes the material by name, so a test can also pass one that was never cached.
    boost::shared_ptr<ParticleEmitter> Emitter(const char *material) {
        Properties p;
        p.Set("classname", "ParticleEmitter");
        p.Set("name", "fx");
        p.Set("material", material);
        p.Set<float>("ParticleLife", 1.0f);
        p.Set<float>("Gravity", 0.0f);
        p.Set<float>("tx", 100.0f);
        p.Set<float>("ty", 200.0f);
        return boost::dynamic_pointer_cast<ParticleEmitter>(game.objects.Instance(p));
    }
};

}  // namespace

TEST_F(ParticleEmitterDraw, OneWhiteParticleCoversItsSixteenUnitQuad) {
    auto fx = Emitter("white");
    ASSERT_TRUE(fx && fx->GetMaterial());
    EXPECT_TRUE(fx->GetMaterial()->blended);
    Clear();
    fx->OnDraw();  // nothing is live before the first tick
    glFinish();
    EXPECT_TRUE(NearColour(FramePixel(100, 200), Rgba(0, 0, 0)));

    game.Tick();
    fx->OnDraw();
    glFinish();
    EXPECT_TRUE(NearColour(FramePixel(100, 200), Rgba(255, 255, 255))) << std::hex << FramePixel(100, 200);
    // The default scale of 8 is half a side, so the quad spans 92 to 108 across and 192 to 208
    // down. 93 and 107 lie just inside it; 90 and 110 in the loop below lie just outside.
    EXPECT_TRUE(NearColour(FramePixel(93, 193), Rgba(255, 255, 255)));
    EXPECT_TRUE(NearColour(FramePixel(107, 207), Rgba(255, 255, 255)));
    for (auto xy : {std::make_pair(90, 200), std::make_pair(110, 200), std::make_pair(100, 190), std::make_pair(100, 210)})
        EXPECT_TRUE(NearColour(FramePixel(xy.first, xy.second), Rgba(0, 0, 0))) << xy.first << "," << xy.second;

    // Drawing must hand back the state it changes: culling and depth writes on, blending off.
    // Anything left over would affect whatever is drawn next.
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(ParticleEmitterDraw, WithoutAMaterialNothingIsDrawn) {
    auto fx = Emitter("not cached");
    ASSERT_TRUE(fx);
    // A name that finds no material still gives an emitter; it ticks as usual and its draw leaves
    // the frame black.
    EXPECT_FALSE(fx->GetMaterial());
    Clear();
    game.Tick();
    fx->OnDraw();
    glFinish();
    EXPECT_TRUE(NearColour(FramePixel(100, 200), Rgba(0, 0, 0)));
}
