/*
 * Tests the material classes on live GL state: what a property bag sets, and what the streams,
 * Begin and End switch on and put back. The drawing tests build a material from Properties, clear
 * the frame, draw one rectangle through DrawWithMaterial, then compare a pixel inside it and query
 * the GL flags. GL state outlives a draw, so the checks made after End matter as much as the
 * picture: a flag left on would leak into whatever is drawn next.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include "Engine/Material.h"
#include "Engine/MaterialBlank.h"
#include "Engine/Properties.h"
#include "Engine/Texture.h"
#include "MaterialDraw.h"
#include "kit/DebugCapture.h"
#include "kit/GfxKit.h"
#include "kit/GlDraw.h"
#include "kit/GlKit.h"
#include "kit/MemoryFiles.h"
#include "Target/desktop/PvrTexture.h"
#include "kit/PvrWriter.h"

using namespace testkit;

namespace {

// Yellow, cyan, their product green and untextured white are all distinct, so a single pixel tells
// which texture units took part in a draw.
class MaterialTest : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        files.Add("yellow.pvr", PvrFile(kPvrTypeRgba8888, 1, 1, {PvrRgba8888Level(1, 1, {Rgba(255, 255, 0)})}));
        files.Add("cyan.pvr", PvrFile(kPvrTypeRgba8888, 1, 1, {PvrRgba8888Level(1, 1, {Rgba(0, 255, 255)})}));
        OrthoPixels(320, 480);
        // With culling on from the start, a back face can show only if the material itself turns
        // culling off.
        glEnable(GL_CULL_FACE);
    }
    // The result is never null, even when the file does not exist: a failed load is a Texture
    // object that the material has to refuse by itself.
    boost::shared_ptr<Texture> Load(const std::string &file) {
        Properties p;
        p.Set("filename", file);
        return boost::shared_ptr<Texture>(new Texture(p));
    }
    bool Enabled(GLenum what) { return glIsEnabled(what) == GL_TRUE; }
    // GL_TEXTURE_2D follows the active unit and GL_TEXTURE_COORD_ARRAY the client active unit, so
    // both are selected and either flag can be asked for. The unit stays selected after the call.
    bool EnabledOnUnit(unsigned int unit, GLenum what) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glClientActiveTexture(GL_TEXTURE0 + unit);
        return Enabled(what);
    }
    void Clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    MemoryFiles files;
};

void ExpectCurrentColour(float r, float g, float b, float a) {
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], r);
    EXPECT_FLOAT_EQ(c[1], g);
    EXPECT_FLOAT_EQ(c[2], b);
    EXPECT_FLOAT_EQ(c[3], a);
}

}  // namespace

TEST_F(MaterialTest, EmptyBagGivesDefaults) {
    Properties empty;
    Material m(empty);
    EXPECT_TRUE(m.name.empty());
    for (float c : m.color) EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_FALSE(m.twoSided);
    EXPECT_FALSE(m.blended);
    EXPECT_TRUE(m.IsValid());
    ASSERT_EQ(m.textures.size(), 2u);
    EXPECT_FALSE(m.TextureIsValid(0));
    EXPECT_FALSE(m.TextureIsValid(1));
    // Texturing is switched on for both units by hand, so the checks below pass only if Begin
    // turns it off for slots that hold no texture.
    for (unsigned int u = 0; u < 2; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glEnable(GL_TEXTURE_2D);
    }
    m.Begin();
    EXPECT_FALSE(EnabledOnUnit(0, GL_TEXTURE_2D));
    EXPECT_FALSE(EnabledOnUnit(1, GL_TEXTURE_2D));
    m.End();
}

TEST_F(MaterialTest, ReadsItsKeys) {
    // The capture has to exist before the materials are built, because it is their construction
    // that may report errors.
    DebugCapture capture;
    Properties p;
    p.Set("name", "shiny");
    p.Set("r", 0.25f);
    p.Set("g", 0.5f);
    p.Set("b", 0.75f);
    p.Set("a", 0.5f);
    p.Set("twosided", true);
    Material m(p);
    EXPECT_EQ(m.name, "shiny");
    EXPECT_FLOAT_EQ(m.color[0], 0.25f);
    EXPECT_FLOAT_EQ(m.color[1], 0.5f);
    EXPECT_FLOAT_EQ(m.color[2], 0.75f);
    EXPECT_FLOAT_EQ(m.color[3], 0.5f);
    EXPECT_TRUE(m.twoSided);
    EXPECT_TRUE(capture.Errors().empty());

    // Script numbers are floats: "twosided" = 1 warns and stays one-sided.
    Properties q;
    q.Set("twosided", 1.0f);
    q.Set("r", 1.0);  // a double is not a float either
    Material n(q);
    EXPECT_FALSE(n.twoSided);
    EXPECT_FLOAT_EQ(n.color[0], 1.0f);
    EXPECT_FALSE(capture.Errors().empty());
}

// The bag has no "a", which leaves alpha at its default. Blue 0.5 gives 0.5 * 255 = 127.5, hence
// the 128 expected in the pixel.
TEST_F(MaterialTest, ColourTakesEffectAndEndRestoresWhite) {
    Properties p;
    p.Set("r", 1.0f);
    p.Set("g", 0.0f);
    p.Set("b", 0.5f);
    Material m(p);
    Clear();
    DrawWithMaterial(m, 10, 10, 60, 60, false, false);
    EXPECT_TRUE(NearColour(FramePixel(30, 30), Rgba(255, 0, 128)));
    ExpectCurrentColour(1, 1, 1, 1);
    EXPECT_FALSE(Enabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(m.vertexStreamSet);
}

TEST_F(MaterialTest, TwoSidedDrawsBackFacesAndCullingComesBack) {
    Properties one;
    Material oneSided(one);
    Properties two;
    two.Set("twosided", true);
    Material twoSided(two);

    Clear();
    // The last argument flips the winding, so the rectangle faces away. The frame stays black
    // here, which lets the next draw use it without another clear.
    DrawWithMaterial(oneSided, 10, 10, 60, 60, false, false, true);
    EXPECT_TRUE(NearColour(FramePixel(30, 30), Rgba(0, 0, 0))) << "back faces culled";
    DrawWithMaterial(twoSided, 10, 10, 60, 60, false, false, true);
    EXPECT_TRUE(NearColour(FramePixel(30, 30), Rgba(255, 255, 255))) << "drawn from behind";
    EXPECT_TRUE(Enabled(GL_CULL_FACE)) << "End enables culling again";

    // DrawWithMaterial returns only after End, so Begin and End are called by hand to see culling
    // off between them. The null pointer is never read, as nothing is drawn.
    twoSided.SetVertexStream(2, GL_FLOAT, 0, nullptr);
    twoSided.Begin();
    EXPECT_FALSE(Enabled(GL_CULL_FACE));
    twoSided.End();
    EXPECT_TRUE(Enabled(GL_CULL_FACE));
}

TEST_F(MaterialTest, TextureSlotsShowOnlyWithTheirStreams) {
    Properties p;
    Material m(p);
    ASSERT_TRUE(m.AddTexture(0, Load("yellow.pvr")));
    ASSERT_TRUE(m.AddTexture(1, Load("cyan.pvr")));
    ASSERT_TRUE(m.TextureIsValid(0));
    ASSERT_TRUE(m.TextureIsValid(1));

    // Both textures are loaded in every case; only the streams differ. With both units on, yellow
    // (1, 1, 0) times cyan (0, 1, 1) gives green (0, 1, 0).
    struct Case {
        bool unit0, unit1;
        uint32_t expect;
    } cases[] = {
        {false, false, Rgba(255, 255, 255)},  // untextured
        {true, false, Rgba(255, 255, 0)},     // unit 0 only
        {false, true, Rgba(0, 255, 255)},     // unit 1 only
        {true, true, Rgba(0, 255, 0)},        // both, modulated
    };
    // One material serves all cases, so a stream flag left over from one would show in the next.
    // The checks also leave unit 1 selected, so the next draw has to select its own units.
    for (const Case &c : cases) {
        Clear();
        DrawWithMaterial(m, 10, 10, 60, 60, c.unit0, c.unit1);
        EXPECT_TRUE(NearColour(FramePixel(30, 30), c.expect)) << c.unit0 << c.unit1;
        // End undoes the units and the streams.
        EXPECT_FALSE(EnabledOnUnit(0, GL_TEXTURE_2D));
        EXPECT_FALSE(EnabledOnUnit(1, GL_TEXTURE_2D));
        EXPECT_FALSE(EnabledOnUnit(0, GL_TEXTURE_COORD_ARRAY));
        EXPECT_FALSE(EnabledOnUnit(1, GL_TEXTURE_COORD_ARRAY));
        EXPECT_FALSE(Enabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(m.textureStreamSet[0] || m.textureStreamSet[1] || m.vertexStreamSet);
    }
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
}

// The return value does not tell whether the texture was stored: an index out of range and a
// texture that failed to load both give true, and only a null pointer gives false. TextureIsValid
// is what tells whether a slot can be used.
TEST_F(MaterialTest, AddTextureTakesOnlyLoadedTexturesInTwoSlots) {
    Properties p;
    Material m(p);
    boost::shared_ptr<Texture> good = Load("yellow.pvr");
    boost::shared_ptr<Texture> missing = Load("nothere.pvr");
    EXPECT_TRUE(m.AddTexture(2, good));
    EXPECT_TRUE(m.AddTexture(-1, good));
    EXPECT_TRUE(m.AddTexture(0, missing));
    EXPECT_FALSE(m.TextureIsValid(0));
    EXPECT_FALSE(m.TextureIsValid(1));
    EXPECT_FALSE(m.AddTexture(0, boost::shared_ptr<Texture>()));
    EXPECT_TRUE(m.AddTexture(1, good));
    EXPECT_TRUE(m.TextureIsValid(1));
    EXPECT_FALSE(m.TextureIsValid(2));
    EXPECT_TRUE(m.AddTexture(1, missing));
    EXPECT_EQ(m.textures[1], good) << "a refused texture keeps what the slot held";
}

TEST_F(MaterialTest, RestoreStreamSettingsActsOnce) {
    Properties p;
    Material m(p);
    // Sixteen floats are enough for four colours or four normals, though no draw reads them here.
    const GLfloat colours[16] = {};
    m.SetVertexStream(2, GL_FLOAT, 0, nullptr);
    m.SetColorStream(4, GL_FLOAT, 0, colours);
    m.SetNormalStream(3, GL_FLOAT, 0, colours);
    m.RestoreStreamSettings();
    EXPECT_FALSE(Enabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(Enabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(Enabled(GL_NORMAL_ARRAY));
    // The array is enabled behind the material's back. The first restore cleared the stream flags,
    // so a second one must leave alone an array that the material did not set.
    glEnableClientState(GL_VERTEX_ARRAY);
    m.RestoreStreamSettings();
    EXPECT_TRUE(Enabled(GL_VERTEX_ARRAY)) << "nothing left to restore";
    glDisableClientState(GL_VERTEX_ARRAY);
}

// MaterialBlank keeps its colour in blankColor, and its End has to clean up the streams just as
// Material's does.
TEST_F(MaterialTest, BlankMaterialDrawsItsColourAndRestoresTheArrays) {
    Properties p;
    p.Set("r", 0.0f);
    p.Set("g", 1.0f);
    p.Set("b", 0.0f);
    p.Set("twosided", true);
    MaterialBlank m(p);
    EXPECT_FLOAT_EQ(m.blankColor[1], 1.0f);
    EXPECT_FLOAT_EQ(m.blankColor[0], 0.0f);

    Clear();
    DrawWithMaterial(m, 10, 10, 60, 60, false, false);
    EXPECT_TRUE(NearColour(FramePixel(30, 30), Rgba(0, 255, 0)));
    ExpectCurrentColour(1, 1, 1, 1);
    // Its End disables the arrays the draw enabled.
    EXPECT_FALSE(Enabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(EnabledOnUnit(0, GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(m.vertexStreamSet);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);

    // "twosided" has no effect on the blank material: back faces stay culled.
    Clear();
    // Unit 0 gets coordinates this time, so the check below also covers End disabling the
    // coordinate array after a draw.
    DrawWithMaterial(m, 10, 10, 60, 60, true, false, true);
    EXPECT_TRUE(NearColour(FramePixel(30, 30), Rgba(0, 0, 0)));
    EXPECT_TRUE(Enabled(GL_CULL_FACE));
    EXPECT_FALSE(EnabledOnUnit(0, GL_TEXTURE_COORD_ARRAY));
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
}
