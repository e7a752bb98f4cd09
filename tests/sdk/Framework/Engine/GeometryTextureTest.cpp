/*
 * Draws the same two-coloured square through a mesh, an animated model and a sprite, then reads
 * pixels back from the frame. SetUp prepares the material, a pixel-sized projection and a black
 * background; each test builds its geometry by its drawer's own means and ends in ExpectHalves.
 * Swapped, shifted or missing texture coordinates would change the sampled colours.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <vector>

#include "Engine/Material.h"
#include "Engine/Mesh.h"
#include "Engine/ModelMdl.h"
#include "Engine/ModelSprite.h"
#include "Engine/Properties.h"
#include "Engine/Texture.h"
#include "Target/desktop/PvrTexture.h"
#include "kit/GeometryFiles.h"
#include "kit/GfxKit.h"
#include "kit/GlDraw.h"
#include "kit/GlKit.h"
#include "kit/MemoryFiles.h"
#include "kit/PvrWriter.h"

using namespace testkit;

namespace {

// Texture coordinates must reach OpenGL from each drawer's own layout: a
// texture red in its left half and green in its right half is drawn over a
// square from x = 20 to 100, so the left part shows red and the right green.
class GeometryTexture : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        material = HalvesMaterial(files);
        ASSERT_TRUE(material);
        OrthoPixels(320, 480);
        // Without culling the winding of the triangles cannot hide the square, so a failure points
        // to the texture coordinates.
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(material->TextureIsValid(0));
    }

    // The halves meet at x = 60, so 40 and 80 lie well inside red and green. At 110, outside the
    // square, the clear colour must remain, which catches geometry drawn too wide.
    void ExpectHalves(const char *drawer) {
        glFinish();
        EXPECT_TRUE(NearColour(FramePixel(40, 60), Rgba(255, 0, 0))) << drawer;
        EXPECT_TRUE(NearColour(FramePixel(80, 60), Rgba(0, 255, 0))) << drawer;
        EXPECT_TRUE(NearColour(FramePixel(110, 60), Rgba(0, 0, 0))) << drawer;
    }

    // Declared before the material, so it is destroyed after it.
    MemoryFiles files;
    boost::shared_ptr<Material> material;
};

}  // namespace

TEST_F(GeometryTexture, WorldMesh) {
    Mesh<VertexPosClrTex> mesh;
    mesh.material = material;
    // White vertex colours leave the texture's colours unchanged. u runs from 0 at x = 20 to 1 at
    // x = 100.
    mesh.vertices = {VertexPosClrTex(20, 20, 0, 0xFFFFFFFFu, 0, 0), VertexPosClrTex(20, 100, 0, 0xFFFFFFFFu, 0, 1),
                     VertexPosClrTex(100, 20, 0, 0xFFFFFFFFu, 1, 0), VertexPosClrTex(100, 100, 0, 0xFFFFFFFFu, 1, 1)};
    MeshIndices set(std::vector<unsigned short>{0, 1, 2, 2, 1, 3});
    ASSERT_TRUE(mesh.CreateHardwareBufferObject());
    ASSERT_TRUE(set.CreateHardwareBufferObject());
    DrawMesh(mesh, set);
    ExpectHalves("mesh");
}

TEST_F(GeometryTexture, Model) {
    files.Add("square.mdl", ModelFile({{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {0, 1, 2, 2, 1, 3}));
    // Positions are stored as 16-bit integers in units of 1/128, so x = 100 becomes 12800. Values
    // from 256 up would no longer fit.
    auto v = [](int x, int y) { return AnimVertex{int16_t(x * 128), int16_t(y * 128), 0, 255, 255, 255, 255}; };
    files.Add("square.anm", VertexAnimationFile({{v(20, 20), v(20, 100), v(100, 20), v(100, 100)}}));
    Properties props;
    props.Set("name", "square");
    props.Set("filename", "square.mdl");
    ModelMdl model(props);
    model.SetMaterial(material, 0);
    model.AddAnimation("idle", "square.anm");
    ASSERT_TRUE(model.SetAnimation("idle"));
    model.Draw();
    ExpectHalves("model");
}

TEST_F(GeometryTexture, Sprite) {
    Properties props;
    props.Set("name", "sprite");
    props.Set("width", 80.0f);
    props.Set("height", 80.0f);
    ModelSprite sprite(props);
    sprite.SetMaterial(material, 0);
    glMatrixMode(GL_MODELVIEW);
    // The sprite is centred on its origin: with a width of 80, moving it to 60 covers 20 to 100,
    // the same square as in the other tests.
    glTranslatef(60, 60, 0);
    sprite.Draw();
    ExpectHalves("sprite");
}
