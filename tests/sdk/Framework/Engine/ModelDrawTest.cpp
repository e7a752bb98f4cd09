#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <boost/shared_ptr.hpp>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Material.h"
#include "Engine/MaterialBlank.h"
#include "Engine/ModelController.h"
#include "Engine/ModelMdl.h"
#include "Engine/ModelSprite.h"
#include "Engine/Properties.h"
#include "Engine/Texture.h"
#include "Math/MathDefs.h"
#include "Math/Matrix.h"
#include "kit/DebugCapture.h"
#include "kit/GeometryFiles.h"
#include "kit/GlDraw.h"
#include "kit/GlKit.h"
#include "kit/MemoryFiles.h"

using testkit::AnimVertex;
using testkit::NearColour;
using testkit::Rgba;

namespace {

const uint32_t kBlack = Rgba(0, 0, 0);
const uint32_t kFrameColours[3] = {Rgba(255, 0, 0), Rgba(0, 255, 0), Rgba(0, 0, 255)};

// A 40-pixel square (in 1/128 units) at x0, y0, in one colour; corners in
// the order 0 bottom left, 1 top left, 2 bottom right, 3 top right.
std::vector<AnimVertex> Square(int x0, int y0, uint32_t rgba) {
    uint8_t r = uint8_t(rgba >> 24), g = uint8_t(rgba >> 16), b = uint8_t(rgba >> 8);
    auto v = [&](int x, int y) { return AnimVertex{int16_t(x * 128), int16_t(y * 128), 0, r, g, b, 255}; };
    return {v(x0, y0), v(x0, y0 + 40), v(x0 + 40, y0), v(x0 + 40, y0 + 40)};
}

// Frame k of "walk" is the square at x = 20 + 60k in the k-th colour.
int FrameCentreX(int k) { return 40 + 60 * k; }

boost::shared_ptr<Material> Blank(float r = 1, float g = 1, float b = 1) {
    Properties props;
    props.Set("r", r);
    props.Set("g", g);
    props.Set("b", b);
    return boost::shared_ptr<Material>(new MaterialBlank(props));
}

class ModelDraw : public testkit::GlFixture {
protected:
    void SetUp() override {
        testkit::GlFixture::SetUp();
        // Triangles 0-1-2 and 2-1-3 run clockwise on screen.
        files.Add("thing.mdl", testkit::ModelFile({{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {0, 1, 2, 2, 1, 3}));
        std::vector<std::vector<AnimVertex> > walk;
        for (int k = 0; k < 3; ++k) walk.push_back(Square(20 + 60 * k, 20, kFrameColours[k]));
        files.Add("walk.anm", testkit::VertexAnimationFile(walk));
        files.Add("still.anm", testkit::VertexAnimationFile(
                                    {Square(20, 200, Rgba(255, 255, 0)), Square(80, 200, Rgba(0, 255, 255))}));
        files.Add("none.anm", testkit::VertexAnimationFile({}));
        files.Add("gap.anm", testkit::VertexAnimationFile({{}}));
        testkit::OrthoPixels(mWidth, mHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glFrontFace(GL_CCW);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    boost::shared_ptr<ModelMdl> MakeModel() {
        Properties props;
        props.Set("name", "thing");
        props.Set("filename", "thing.mdl");
        boost::shared_ptr<ModelMdl> model(new ModelMdl(props));
        model->SetMaterial(Blank(), 0);
        model->AddAnimation("walk", "walk.anm");
        model->AddAnimation("still", "still.anm");
        model->AddAnimation("none", "none.anm");
        model->AddAnimation("gap", "gap.anm");
        return model;
    }

    // Which of the three walk frames' squares are lit, as a bit set.
    int LitWalkFrames() {
        int lit = 0;
        for (int k = 0; k < 3; ++k)
            if (!NearColour(PixelAt(FrameCentreX(k), 40), kBlack)) lit |= 1 << k;
        return lit;
    }

    testkit::MemoryFiles files;
};

}  // namespace

TEST_F(ModelDraw, DrawsFrameKWhereItLies) {
    boost::shared_ptr<ModelMdl> model = MakeModel();
    ASSERT_TRUE(model->IsValid());
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    for (int k = 0; k < 3; ++k) {
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(model->SetAnimation("walk"));
        model->SetAnimationFrame(float(k) + 0.75f);
        model->Draw();
        EXPECT_EQ(LitWalkFrames(), 1 << k) << "frame " << k;
        EXPECT_TRUE(NearColour(PixelAt(FrameCentreX(k), 40), kFrameColours[k])) << "frame " << k;
        // Square corners: inside at 22..58, outside beyond 20..60.
        EXPECT_FALSE(NearColour(PixelAt(FrameCentreX(k) - 18, 22), kBlack)) << k;
        EXPECT_TRUE(NearColour(PixelAt(FrameCentreX(k) - 22, 40), kBlack)) << k;
        EXPECT_TRUE(NearColour(PixelAt(FrameCentreX(k), 62), kBlack)) << k;
        EXPECT_EQ(model->GetCurrentAnimation()->currentFrame, unsigned(k));
    }
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << "the model must restore the matrix";
    GLint cull = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(cull, GL_BACK);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelDraw, ControllersDrawTheirOwnFrameOfASharedModel) {
    boost::shared_ptr<ModelMdl> model = MakeModel();
    ModelController a, b;
    a.SetModel(model);
    b.SetModel(model);
    a.PlayAnimation("walk", false, 1.0f);
    b.PlayAnimation("walk", false, 1.0f);
    b.SetAnimationFrame(2.0f);
    a.Tick();
    a.Tick();  // position 1.0
    a.Draw();
    EXPECT_EQ(LitWalkFrames(), 1 << 1);
    b.Draw();
    EXPECT_EQ(LitWalkFrames(), (1 << 1) | (1 << 2));
}

TEST_F(ModelDraw, FrameTooLargeForANewAnimationWrapsAround) {
    boost::shared_ptr<ModelMdl> model = MakeModel();
    model->SetAnimation("walk");
    model->SetAnimationFrame(2.0f);
    model->SetAnimation("still");
    model->Draw();
    // Frame 2 of a two-frame animation shows its frame 0.
    EXPECT_TRUE(NearColour(PixelAt(40, 220), Rgba(255, 255, 0)));
    EXPECT_TRUE(NearColour(PixelAt(100, 220), kBlack));
}

TEST_F(ModelDraw, NothingIsDrawnWithoutFramesMaterialOrTriangles) {
    boost::shared_ptr<ModelMdl> model = MakeModel();
    // No frames at all, and an empty frame: nothing, and no division by zero.
    for (const char *name : {"none", "gap"}) {
        ASSERT_TRUE(model->SetAnimation(name));
        model->SetAnimationFrame(0.0f);
        model->Draw();
    }
    // No current animation.
    testkit::DebugCapture debug;
    model->SetAnimation("missing");
    model->Draw();
    // No material in the active slot.
    Properties props;
    props.Set("name", "bare");
    props.Set("filename", "thing.mdl");
    ModelMdl bare(props);
    bare.AddAnimation("walk", "walk.anm");
    bare.SetAnimation("walk");
    EXPECT_FALSE(bare.IsValid());
    bare.Draw();
    // A damaged model file.
    files.Add("broken.mdl", testkit::ModelFile({{0, 0}}, {0, 1, 2}));
    props.Set("filename", "broken.mdl");
    debug.TakeOut();
    ModelMdl broken(props);
    debug.TakeOut();
    broken.SetMaterial(Blank(), 0);
    broken.AddAnimation("walk", "walk.anm");
    broken.SetAnimation("walk");
    broken.Draw();

    std::vector<uint8_t> pixels = ReadPixels();
    for (size_t i = 0; i < pixels.size(); i += 4) ASSERT_LT(pixels[i] + pixels[i + 1] + pixels[i + 2], 24) << i / 4;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelDraw, ModelWithoutTexCoordsDrawsUntextured) {
    files.Add("bare.mdl", testkit::ModelFile({}, {0, 1, 2, 2, 1, 3}));
    Properties props;
    props.Set("name", "bare");
    props.Set("filename", "bare.mdl");
    testkit::DebugCapture debug;
    ModelMdl model(props);
    model.SetMaterial(Blank(), 0);
    model.AddAnimation("walk", "walk.anm");
    model.SetAnimation("walk");
    model.SetAnimationFrame(1.0f);
    model.Draw();
    EXPECT_EQ(LitWalkFrames(), 1 << 1);
}

TEST_F(ModelDraw, ModelWithoutTexCoordsIgnoresATexturedMaterialsTexture) {
    // A blue texture: a textured draw of the green frame comes out black.
    GLuint blue = 0;
    glGenTextures(1, &blue);
    glBindTexture(GL_TEXTURE_2D, blue);
    const uint8_t texel[4] = {0, 0, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    Properties none;
    boost::shared_ptr<Texture> texture(new Texture(none));
    texture->loaded = true;
    texture->info.glName = blue;
    texture->info.width = texture->info.height = 1;
    boost::shared_ptr<Material> textured(new Material(none));
    ASSERT_TRUE(textured->AddTexture(0, texture));

    files.Add("bare.mdl", testkit::ModelFile({}, {0, 1, 2, 2, 1, 3}));
    testkit::DebugCapture debug;
    // The textured model first, so the material has had a texture stream.
    for (const char *file : {"thing.mdl", "bare.mdl"}) {
        SCOPED_TRACE(file);
        Properties props;
        props.Set("name", "model");
        props.Set("filename", file);
        ModelMdl model(props);
        model.SetMaterial(textured, 0);
        model.AddAnimation("walk", "walk.anm");
        model.SetAnimation("walk");
        model.SetAnimationFrame(1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        model.Draw();
        const bool bare = std::string(file) == "bare.mdl";
        EXPECT_EQ(NearColour(PixelAt(FrameCentreX(1), 40), kFrameColours[1]), bare);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    texture->loaded = false;
    glDeleteTextures(1, &blue);
}

TEST_F(ModelDraw, MaterialSlots) {
    Properties props;
    props.Set("name", "slots");
    ModelMdl model(props);
    boost::shared_ptr<Material> five = Blank();
    model.SetMaterial(five, 5);
    EXPECT_EQ(model.GetMaterial(5), five);
    EXPECT_FALSE(model.GetMaterial(0));
    EXPECT_FALSE(model.GetMaterial(6));
    EXPECT_FALSE(model.GetMaterial(-1));
    EXPECT_FALSE(model.IsValid());
    model.SetActiveMaterial(3);   // empty slot
    model.SetActiveMaterial(-1);  // negative
    model.SetActiveMaterial(9);   // past the end
    EXPECT_FALSE(model.GetMaterial());
    model.SetActiveMaterial(5);
    EXPECT_EQ(model.GetMaterial(), five);
    EXPECT_TRUE(model.IsValid());
    model.SetMaterial(boost::shared_ptr<Material>(), 5);
    EXPECT_FALSE(model.IsValid());
    model.SetMaterial(five, -2);
    EXPECT_FALSE(model.GetMaterial(-2));
}

TEST_F(ModelDraw, SpriteCoversItsRectangle) {
    Properties props;
    props.Set("name", "flare");
    props.Set("width", 100.0f);
    props.Set("height", 50.0f);
    props.Set("billboard", true);
    ModelSprite sprite(props);
    EXPECT_TRUE(sprite.billboard);
    const std::vector<VertexPosTex> &quad = sprite.GetQuad().vertices;
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_EQ(quad[0].x, -50.0f);
    EXPECT_EQ(quad[1].y, 25.0f);
    EXPECT_EQ(quad[3].uv.x, 1.0f);
    EXPECT_EQ(quad[1].uv.y, 1.0f);
    EXPECT_EQ(sprite.GetIndices().indices, std::vector<unsigned short>({0, 1, 2, 2, 1, 3}));
    EXPECT_FALSE(sprite.SetAnimation("idle"));
    EXPECT_EQ(sprite.GetFrameCount(), 0u);

    sprite.SetMaterial(Blank(1, 0, 1), 0);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(240, 160, 0);
    ModelController controller;
    controller.SetModel(boost::shared_ptr<Model>(new ModelSprite(props)));
    controller.GetModel()->SetMaterial(Blank(1, 0, 1), 0);
    controller.PlayAnimation("spin", true, 1.0f);
    EXPECT_TRUE(controller.IsAnimationFinished());
    controller.Draw();
    struct Probe {
        int x, y;
        bool inside;
    } probes[] = {{240, 160, true},  {192, 137, true},  {288, 183, true},  {192, 183, true},
                  {186, 160, false}, {294, 160, false}, {240, 131, false}, {240, 189, false}};
    for (const Probe &p : probes) {
        uint32_t pixel = PixelAt(p.x, p.y);
        EXPECT_TRUE(NearColour(pixel, p.inside ? Rgba(255, 0, 255) : kBlack)) << p.x << "," << p.y;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ModelDraw, SpriteWithoutSizeOrMaterial) {
    testkit::DebugCapture debug;
    Properties props;
    props.Set("name", "nosize");
    ModelSprite sprite(props);
    EXPECT_NE(debug.Errors().find("ERROR: Missing required property 'width'"), std::string::npos);
    EXPECT_NE(debug.Errors().find("ERROR: Missing required property 'height'"), std::string::npos);
    EXPECT_EQ(sprite.GetWidth(), 0.0f);
    EXPECT_FALSE(sprite.billboard);
    EXPECT_FALSE(sprite.IsValid());
    sprite.Draw();
    EXPECT_TRUE(NearColour(PixelAt(0, 0), kBlack));
}

namespace {

// A blank material that counts the draws it begins.
class CountingMaterial : public MaterialBlank {
public:
    explicit CountingMaterial(Properties &props) : MaterialBlank(props) {}
    void Begin() override {
        ++begun;
        MaterialBlank::Begin();
    }
    int begun = 0;
};

}  // namespace

// A frame wholly outside the view is not drawn at all; one that reaches a
// single pixel in, at any side or through a turn, is drawn as before. The
// test is on the sphere round the frame's box (the square's: 28.3 pixels
// about its centre).
TEST_F(ModelDraw, AFrameWhollyOutsideTheViewIsLeftUndrawn) {
    boost::shared_ptr<ModelMdl> model = MakeModel();
    Properties props;
    boost::shared_ptr<CountingMaterial> material(new CountingMaterial(props));
    model->SetMaterial(material, 0);
    model->SetAnimation("walk");
    model->SetAnimationFrame(0.0f);  // the square over x and y 20..60
    struct Case {
        const char *where;
        float dx, dy, turn;
        bool drawn;
        int px, py;  // a pixel the square lights when drawn
    } cases[] = {
        {"left, off", -70.0f, 0, 0, false, 0, 0},
        {"left, a pixel in", -59.0f, 0, 0, true, 0, 40},
        {"right, off", 470.0f, 0, 0, false, 0, 0},
        {"right, a pixel in", 421.0f, 0, 0, true, 479, 40},
        {"below, off", 0, -70.0f, 0, false, 0, 0},
        {"above, a pixel in", 0, 279.0f, 0, true, 40, 319},
        {"turned off past the left", 0, 0, 180.0f, false, 0, 0},
        {"turned in at the middle", 240, 160, 90.0f, true, 200, 200},
    };
    for (const Case &c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        material->begun = 0;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslatef(c.dx, c.dy, 0.0f);
        glRotatef(c.turn, 0, 0, 1);
        model->Draw();
        glPopMatrix();
        EXPECT_EQ(material->begun, c.drawn ? 1 : 0) << c.where;
        if (c.drawn) {
            EXPECT_FALSE(NearColour(PixelAt(c.px, c.py), kBlack)) << c.where;
        }
        GLint cull = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        EXPECT_EQ(cull, GL_BACK) << c.where;
    }
    // Behind a perspective camera: not drawn; in front of it: drawn.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustumf(-1, 1, -1, 1, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    for (float z : {50.0f, -200.0f}) {
        material->begun = 0;
        glPushMatrix();
        glTranslatef(-40.0f, -40.0f, z);
        model->Draw();
        glPopMatrix();
        EXPECT_EQ(material->begun, z < 0 ? 1 : 0) << z;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

namespace {

// Eye at the origin looking down -z through a 60-degree, 480 x 320 view
// whose near plane is 1 unit ahead (the rail camera's).
void PerspectiveView(int width, int height) {
    Matrix projection;
    MatrixPerspectiveFovRH(projection, 60.0f * TOLVANE_M_DEG2RAD, float(width) / float(height), 1.0f, 2048.0f, 0);
    projection.Transpose();  // OpenGL reads columns first
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// An upright plate along the view, 80 tall and 3 deep (z from -2.5 to 0.5),
// a hair to the right of the eye, both sides drawn: a fireball's flame or a
// wisp's jaw passing through the eye.
std::vector<AnimVertex> Plate() {
    auto v = [](float y, float z) {
        return AnimVertex{int16_t(0.03f * 128), int16_t(y * 128), int16_t(z * 128), 255, 255, 255, 255};
    };
    return {v(-40, 0.5f), v(40, 0.5f), v(-40, -2.5f), v(40, -2.5f)};
}

}  // namespace

// The plate, cut open by the near plane, draws as a thin line the whole
// height of the screen: that is left out while the near plane cuts the
// model, which draws again once it is clear of it.
TEST_F(ModelDraw, AModelTheNearPlaneCutsIsLeftOut) {
    files.Add("plate.mdl", testkit::ModelFile({{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {0, 1, 2, 2, 1, 3, 2, 1, 0, 3, 1, 2}));
    files.Add("plate.anm", testkit::VertexAnimationFile({Plate()}));
    Properties props;
    props.Set("name", "plate");
    props.Set("filename", "plate.mdl");
    ModelMdl plate(props);
    plate.SetMaterial(Blank(), 0);
    plate.AddAnimation("idle", "plate.anm");
    ASSERT_TRUE(plate.SetAnimation("idle"));
    glDisable(GL_CULL_FACE);
    PerspectiveView(mWidth, mHeight);
    auto litRows = [this]() {
        const std::vector<uint8_t> px = ReadPixels();
        int rows = 0;
        for (int y = 0; y < mHeight; ++y) {
            bool lit = false;
            for (int x = 0; x < mWidth && !lit; ++x) lit = px[(size_t(y) * mWidth + x) * 4] > 128;
            rows += lit;
        }
        return rows;
    };

    Vector3 mins, maxs;
    ASSERT_TRUE(plate.GetBounds(mins, maxs));
    // Drawn regardless, it is the line across the whole screen.
    glClear(GL_COLOR_BUFFER_BIT);
    plate.Draw();
    EXPECT_EQ(litRows(), mHeight);
    EXPECT_TRUE(BoxReachesNearPlane(mins, maxs));

    // Clear of the near plane, 10 units on and 2 aside, it is drawn.
    glTranslatef(2.0f, 0.0f, -10.0f);
    EXPECT_FALSE(BoxReachesNearPlane(mins, maxs));
    glClear(GL_COLOR_BUFFER_BIT);
    if (!BoxReachesNearPlane(mins, maxs)) plate.Draw();
    EXPECT_GT(litRows(), 0);
}

// A model's box is the one of the frame it would draw, not of every frame
// it has: each walk frame lies 60 further on.
TEST_F(ModelDraw, TheBoundsAreThoseOfTheFrameShown) {
    boost::shared_ptr<ModelMdl> model = MakeModel();
    Vector3 mins, maxs;
    EXPECT_FALSE(model->GetBounds(mins, maxs)) << "no animation chosen";
    ASSERT_TRUE(model->SetAnimation("walk"));
    for (int k = 0; k < 3; ++k) {
        model->SetAnimationFrame(float(k));
        ASSERT_TRUE(model->GetBounds(mins, maxs));
        EXPECT_EQ(mins.x, float(20 + 60 * k)) << k;
        EXPECT_EQ(maxs.x, float(60 + 60 * k)) << k;
        EXPECT_EQ(mins.y, 20.0f);
        EXPECT_EQ(maxs.y, 60.0f);
    }
    for (const char *empty : {"none", "gap"}) {
        ASSERT_TRUE(model->SetAnimation(empty));
        EXPECT_FALSE(model->GetBounds(mins, maxs)) << empty;
    }
}

// Where a box stands against the eye: only within the near plane's
// corners' reach of the eye does it count, whatever the object's turn and
// scale; never in a 2-D pass.
TEST_F(ModelDraw, OnlyABoxWithinTheNearPlanesReachOfTheEyeReachesIt) {
    // A cube 2 on a side around its origin.
    const Vector3 mins(-1, -1, -1), maxs(1, 1, 1);

    PerspectiveView(mWidth, mHeight);
    // The near plane's corners lie 1.44 from the eye in this view.
    const struct {
        const char *where;
        float x, y, z, turn, scale;
        bool reaches;
    } cases[] = {
        {"round the eye", 0, 0, 0, 0, 1, true},
        {"just behind the eye", 0, 0, 2, 0, 1, true},
        {"its face 1.2 ahead", 0, 0, -2.2f, 0, 1, true},
        {"its face 2 ahead", 0, 0, -3, 0, 1, false},
        {"far ahead", 0, 0, -50, 0, 1, false},
        {"far behind", 0, 0, 50, 0, 1, false},
        {"beside, 1 off", 2, 0, 0, 0, 1, true},
        {"beside, 3 off", 4, 0, 0, 0, 1, false},
        {"turned 45 degrees, its edge 1.2 ahead", 0, 0, -2.614f, 45, 1, true},
        {"scaled by 4, its face 2 ahead", 0, 0, -6, 0, 4, false},
        {"scaled by 4, its face 1 ahead", 0, 0, -5, 0, 4, true},
    };
    for (const auto &c : cases) {
        glLoadIdentity();
        glTranslatef(c.x, c.y, c.z);
        glRotatef(c.turn, 0.0f, 1.0f, 0.0f);
        glScalef(c.scale, c.scale, c.scale);
        EXPECT_EQ(BoxReachesNearPlane(mins, maxs), c.reaches) << c.where;
    }
    // The 2-D passes have no near plane to cut anything.
    testkit::OrthoPixels(mWidth, mHeight);
    EXPECT_FALSE(BoxReachesNearPlane(mins, maxs));
}
