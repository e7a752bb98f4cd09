#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <array>
#include <cmath>

#include "Engine/ApplicationModule.h"
#include "Engine/ModelMdl.h"
#include "Engine/ModelSprite.h"
#include "Engine/ResourceManager.h"
#include "Math/MathDefs.h"
#include "Math/Matrix.h"
#include "VisKit.h"
#include "code/game/objects/AmbientModel.h"
#include "kit/GeometryFiles.h"
#include "kit/GfxKit.h"
#include "kit/MemoryFiles.h"

using namespace vistest;

namespace {

typedef std::array<float, 16> GlMatrix;

// A sprite that notes the modelview matrix it is drawn under.
class CaptureSprite : public ModelSprite {
public:
    explicit CaptureSprite(Properties &props) : ModelSprite(props) {}
    void Draw() override {
        glGetFloatv(GL_MODELVIEW_MATRIX, drawnUnder.data());
        ++draws;
    }
    GlMatrix drawnUnder{};
    int draws = 0;
};

class AmbientModelDraw : public testkit::ModuleGfxFixture {
protected:
    void SetUp() override {
        ModuleGfxFixture::SetUp();
        RegisterWorldObjects(game.objects.factory);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        game.objects.objects.Clear();
        ModuleGfxFixture::TearDown();
    }

    boost::shared_ptr<CaptureSprite> Sprite(const std::string &name, bool billboard) {
        Properties p;
        p.Set<float>("width", 8.0f);
        p.Set<float>("height", 8.0f);
        p.Set<bool>("billboard", billboard);
        boost::shared_ptr<CaptureSprite> sprite(new CaptureSprite(p));
        sprite->name = name;
        boost::shared_ptr<Model> stored = sprite;
        module->GetResourceManager().models.objects.Set(name, stored);
        return sprite;
    }
    boost::shared_ptr<AmbientModel> Object(const std::string &name, const std::string &model, const Vector3 &at) {
        Properties p;
        p.Set("classname", "AmbientModel");
        p.Set("name", name);
        p.Set("modelname", model);
        p.Set<float>("tx", at.x);
        p.Set<float>("ty", at.y);
        p.Set<float>("tz", at.z);
        return boost::dynamic_pointer_cast<AmbientModel>(game.objects.Instance(p));
    }
    static GlMatrix Current() {
        GlMatrix m;
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        return m;
    }
    static void ExpectNear(const GlMatrix &actual, const GlMatrix &expected) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
    }

    testkit::DebugCapture lines;
    VisGame game;
};

}  // namespace

TEST_F(AmbientModelDraw, ABillboardFacesTheCameraWhateverItsRotationAndScale) {
    boost::shared_ptr<CaptureSprite> sprite = Sprite("glow", true);
    boost::shared_ptr<AmbientModel> glow = Object("glow1", "glow", Vector3(10, 0, 0));
    ASSERT_TRUE(glow);
    game.PlaceCamera(Vector3(0, 0, 0));
    ASSERT_TRUE(game.camera.Up().IsNear(Vector3(0, 1, 0), 1e-6f));

    const GlMatrix identity = Current();
    glow->OnDraw();
    ASSERT_EQ(sprite->draws, 1);
    // x along up x forward = (0, 0, -1), y up, z away from the camera, at the object.
    const GlMatrix expected = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 0, 1};
    ExpectNear(sprite->drawnUnder, expected);
    ExpectNear(Current(), identity);  // popped

    glow->transform.rotation = Quat(0.3f, 0.5f, 0.1f, 0.8f);
    glow->transform.scale = Vector3(4, 5, 6);
    glow->OnDraw();
    ExpectNear(sprite->drawnUnder, expected);

    // It keeps facing the camera as the camera moves; the offsets count.
    game.PlaceCamera(Vector3(10, 0, -10));
    game.camera.SetPosOffset(Vector3(0, 0, 5));
    glow->OnDraw();
    ExpectNear(sprite->drawnUnder, GlMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1});
}

TEST_F(AmbientModelDraw, WithoutTheFlagRotationAndScaleApply) {
    boost::shared_ptr<CaptureSprite> sprite = Sprite("flat", false);
    boost::shared_ptr<AmbientModel> flat = Object("flat1", "flat", Vector3(1, 2, 3));
    flat->OnDraw();
    ExpectNear(sprite->drawnUnder, GlMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});

    // A quarter turn about Y, its rows handed over as they are built, then the scale.
    const float h = std::sqrt(0.5f);
    flat->transform.rotation = Quat(0, h, 0, h);
    flat->transform.scale = Vector3(2, 3, 4);
    flat->OnDraw();
    ExpectNear(sprite->drawnUnder, GlMatrix{0, 0, -2, 0, 0, 3, 0, 0, 4, 0, 0, 0, 1, 2, 3, 1});

    // Without a view camera a billboard is drawn the same way.
    boost::shared_ptr<CaptureSprite> glowSprite = Sprite("glow", true);
    boost::shared_ptr<AmbientModel> glow = Object("glow1", "glow", Vector3(1, 2, 3));
    game.withCamera = false;
    glow->OnDraw();
    ExpectNear(glowSprite->drawnUnder, GlMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
}

namespace {

// A box 4 on a side that counts its draws.
class CountedBox : public Model {
public:
    explicit CountedBox(Properties &props) : Model(props) {}
    bool GetBounds(Vector3 &mins, Vector3 &maxs) const override {
        mins = Vector3(-2, -2, -2);
        maxs = Vector3(2, 2, 2);
        return true;
    }
    void Draw() override { ++draws; }
    int draws = 0;
};

// A model read from files whose draws are counted; its bounds are its own.
class CountedMdl : public ModelMdl {
public:
    explicit CountedMdl(Properties &props) : ModelMdl(props) {}
    void Draw() override { ++draws; }
    int draws = 0;
};

// The rail camera's view: the eye at the origin looking down -z.
void RailView() {
    Matrix projection;
    MatrixPerspectiveFovRH(projection, 60.0f * TOLVANE_M_DEG2RAD, 1.5f, 1.0f, 2048.0f, 0);
    projection.Transpose();  // OpenGL reads columns first
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace

// A world model that the eye passes through (a wisp, a fireball, a gib) is
// left out while the near plane cuts it, so its inside never shows as
// lines across the screen; ahead or beside, it is drawn as ever.
TEST_F(AmbientModelDraw, AModelPassingThroughTheEyeIsLeftOutUntilItIsClear) {
    Properties p;
    p.Set("name", "box");
    boost::shared_ptr<CountedBox> box(new CountedBox(p));
    boost::shared_ptr<Model> stored = box;
    module->GetResourceManager().models.objects.Set("box", stored);
    boost::shared_ptr<AmbientModel> object = Object("box1", "box", Vector3(0, 0, 0));
    ASSERT_TRUE(object);
    RailView();
    const struct {
        Vector3 at;
        int draws;
    } cases[] = {{Vector3(0, 0, 0), 0}, {Vector3(0, 0, -2.5f), 0}, {Vector3(0.5f, 1, 2.5f), 0},
                 {Vector3(0, 0, -40), 1}, {Vector3(30, 0, 0), 1},      {Vector3(0, 0, 40), 1}};
    for (const auto &c : cases) {
        object->transform.position = c.at;
        box->draws = 0;
        object->OnDraw();
        EXPECT_EQ(box->draws, c.draws) << c.at.x << " " << c.at.y << " " << c.at.z;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

// What counts is the frame shown: a monster 30 ahead whose swing reaches
// through the eye in one frame is left out in that frame only; standing, or
// at the swing's start, it is drawn, whatever another object sharing the
// model shows at the time.
TEST_F(AmbientModelDraw, OnlyTheFrameShownThatReachesTheEyeIsLeftOut) {
    auto at = [](float x, float y, float z) {
        return testkit::AnimVertex{int16_t(x * 128), int16_t(y * 128), int16_t(z * 128), 255, 255, 255, 255};
    };
    // Standing: 4 wide and tall round its origin. Swing frame 1 reaches 40
    // forward (towards the eye, which is 30 away).
    const std::vector<testkit::AnimVertex> stand = {at(-2, -2, -2), at(2, 2, 2), at(0, 0, 0)};
    const std::vector<testkit::AnimVertex> reach = {at(-2, -2, -2), at(2, 2, 40), at(0, 0, 0)};
    testkit::MemoryFiles files;
    files.Add("grabber.mdl", testkit::ModelFile({{0, 0}, {0, 1}, {1, 0}}, {0, 1, 2}));
    files.Add("idle.anm", testkit::VertexAnimationFile({stand}));
    files.Add("swing.anm", testkit::VertexAnimationFile({stand, reach, stand}));
    Properties p;
    p.Set("name", "grabber");
    p.Set("filename", "grabber.mdl");
    boost::shared_ptr<CountedMdl> model(new CountedMdl(p));
    model->AddAnimation(kStringIdle, "idle.anm");
    model->AddAnimation("swing", "swing.anm");
    boost::shared_ptr<Model> stored = model;
    module->GetResourceManager().models.objects.Set("grabber", stored);
    boost::shared_ptr<AmbientModel> standing = Object("standing", "grabber", Vector3(0, 0, -30));
    boost::shared_ptr<AmbientModel> swinging = Object("swinging", "grabber", Vector3(0, 0, -30));
    ASSERT_TRUE(standing && swinging);
    swinging->modelController.PlayAnimation("swing", false, 1.0f);
    RailView();
    const struct {
        float swingFrame;
        int standingDraws, swingingDraws;
    } cases[] = {{0, 1, 1}, {1, 1, 0}, {2, 1, 1}};
    for (const auto &c : cases) {
        swinging->modelController.SetAnimationFrame(c.swingFrame);
        model->draws = 0;
        swinging->OnDraw();
        EXPECT_EQ(model->draws, c.swingingDraws) << "swing frame " << c.swingFrame;
        model->draws = 0;
        standing->OnDraw();
        EXPECT_EQ(model->draws, c.standingDraws) << "standing beside swing frame " << c.swingFrame;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}
