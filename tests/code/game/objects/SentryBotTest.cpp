/*
 * Drives a SentryBot by sending it messages and ticking a game double, then reads its public
 * fields, its events, its log lines and what it draws. Spheres queried against the object manager
 * stand for shots. A probe model put in the resource manager under the sentry's model name notes
 * the material of each draw. Models and materials are added before the sentry is spawned, because
 * spawning is when it ties its glow to the model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/ApplicationModule.h"
#include "Engine/Material.h"
#include "Engine/Model.h"
#include "Engine/ResourceManager.h"
#include "WorldObjectsKit.h"
#include "code/game/objects/SentryBot.h"
#include "kit/GfxKit.h"
#include "kit/XanWriter.h"

using namespace worldobjects;

namespace {

// Notes the material and its colour at every draw.
class GlowProbeModel : public Model {
public:
    explicit GlowProbeModel(Properties &props) : Model(props) {}
    // The colour is copied at once because the material is shared and may change after the draw. A
    // draw without a material adds a null to drawn and nothing to colors, so the two share indexes
    // only while every draw had one.
    void Draw() override {
        boost::shared_ptr<Material> material = GetMaterial();
        drawn.push_back(material.get());
        if (material) colors.push_back(Vector3(material->color[0], material->color[1], material->color[2]));
    }
    std::vector<Material *> drawn;
    std::vector<Vector3> colors;
};

class SentryBotTest : public testkit::ModuleGfxFixture {
protected:
    // The factory must know the world objects before Sentry() asks it for a "SentryBot".
    void SetUp() override {
        ModuleGfxFixture::SetUp();
        RegisterWorldObjects(game.objects.factory);
    }
    // Objects go first, while the graphics module whose models and materials they use is still up.
    void TearDown() override {
        game.objects.objects.Clear();
        ModuleGfxFixture::TearDown();
    }

    boost::shared_ptr<GlowProbeModel> AddModel(const std::string &name) {
        Properties p;
        boost::shared_ptr<GlowProbeModel> model(new GlowProbeModel(p));
        model->name = name;
        // The manager and the test share one object, so the draws a sentry causes can be read from
        // the returned pointer.
        boost::shared_ptr<Model> stored = model;
        module->GetResourceManager().models.objects.Set(name, stored);
        return model;
    }
    boost::shared_ptr<Material> AddMaterial(const std::string &name) {
        Properties p;
        boost::shared_ptr<Material> material(new Material(p));
        module->GetResourceManager().materials.objects.Set(name, material);
        return material;
    }

    // A null model leaves "modelname" out of the bag altogether, while the default name with no
    // AddModel gives a sentry whose name finds no model.
    boost::shared_ptr<SentryBot> Sentry(const Vector3 &at = Vector3(), const char *model = "sentry") {
        Properties p = Bag("SentryBot", "sentry1");
        SetPosition(p, at);
        if (model) p.Set("modelname", model);
        return boost::dynamic_pointer_cast<SentryBot>(game.objects.Instance(p));
    }

    // Which objects a sphere query touches.
    size_t Touching(const Vector3 &centre, float radius) {
        // Not a mere look: touching a shootable sentry also makes it send "TookDamage" at its next
        // tick, so a query placed before a tick affects the counts after it.
        GameObjectManager::GetObjectsTouchingSphereInfo query;
        query.centre = centre;
        query.radius = radius;
        game.objects.GetObjectsTouchingSphere(query);
        return query.results.size();
    }

    testkit::DebugCapture lines;
    testkit::GameDouble game;
};

void Send(GameObject &object, const char *message, Properties payload = Properties()) {
    object.RecvMessage(message, payload);
}

Properties Color(float r, float g, float b) {
    Properties p;
    p.Set<float>("r", r);
    p.Set<float>("g", g);
    p.Set<float>("b", b);
    return p;
}

}  // namespace

TEST_F(SentryBotTest, ReachedWithinEightOnlyWhileShootable) {
    boost::shared_ptr<SentryBot> sentry = Sentry(Vector3(10.0f, 0.0f, 0.0f));
    EventCounter hits(sentry.get(), "TookDamage");

    // A query made before the sentry is shootable is neither answered nor remembered: the tick
    // after it reports no hit.
    EXPECT_EQ(Touching(Vector3(10.0f, 0.0f, 0.0f), 500.0f), 0u);
    game.Tick();
    EXPECT_EQ(hits.count, 0);

    Send(*sentry, "EnableShootable");
    // The query's own radius plays no part.
    struct Case {
        float distance;
        float radius;
        size_t touched;
    };
    // Reach is 8 from the sentry, bounds included. At 8.1 even a query radius of 1000 misses, and
    // at 8 a radius of 0 still touches.
    for (const Case &c : {Case{8.0f, 0.0f, 1u}, Case{8.1f, 1000.0f, 0u}, Case{0.0f, 1.0f, 1u}}) {
        EXPECT_EQ(Touching(Vector3(10.0f, c.distance, 0.0f), c.radius), c.touched) << c.distance;
    }
    // Two touches between ticks are one report, on the next tick.
    EXPECT_EQ(hits.count, 0);
    game.Tick();
    EXPECT_EQ(hits.count, 1);
    game.Tick();
    EXPECT_EQ(hits.count, 1);

    GameObjectManager::GetObjectsTouchingSphereInfo query;
    // The query's centre is 4 above the sentry, yet the point comes back at height 8: on the
    // sentry's own sphere, in the direction of the centre.
    query.centre = Vector3(10.0f, 0.0f, 4.0f);
    game.objects.GetObjectsTouchingSphere(query);
    ASSERT_EQ(query.results.size(), 1u);
    EXPECT_EQ(query.results[0].point, Vector3(10.0f, 0.0f, 8.0f));

    Send(*sentry, "DisableShootable");
    EXPECT_EQ(Touching(Vector3(10.0f, 0.0f, 0.0f), 1.0f), 0u);
    // The sentry has no health: the projectile passes it by.
    EXPECT_FALSE(sentry->HasHealth());
}

TEST_F(SentryBotTest, GlowFadesToEachNewColourOverFifteenTicks) {
    boost::shared_ptr<SentryBot> sentry = Sentry();
    game.Tick(3);
    EXPECT_EQ(sentry->glowColor, Vector3());

    Send(*sentry, "LerpToColor", Color(1.0f, 0.0f, 0.0f));
    std::vector<float> reds;
    for (int tick = 0; tick < 20; ++tick) {
        game.Tick();
        reds.push_back(sentry->glowColor.x);
    }
    // Tick n of a fade shows n/15 of the way, so the first tick still shows the start and the
    // fifteenth shows 14/15. The glow then rests there, just short of full red.
    for (int tick = 0; tick < 15; ++tick) EXPECT_NEAR(reds[tick], tick / 15.0f, 1e-5f) << tick;
    for (int tick = 15; tick < 20; ++tick) EXPECT_NEAR(reds[tick], 14.0f / 15.0f, 1e-5f) << tick;

    // The next change starts from the first target, not the colour shown;
    // a missing channel keeps the previous target's.
    Properties blue;
    blue.Set<float>("b", 1.0f);
    Send(*sentry, "LerpToColor", blue);
    // The first tick shows the new start, so red steps from 14/15 to 1. Blue alone was sent, which
    // makes the target (1, 0, 1).
    game.Tick();
    EXPECT_EQ(sentry->glowColor, Vector3(1.0f, 0.0f, 0.0f));
    game.Tick(6);
    // Changed again midway: from the old start toward the new target.
    Send(*sentry, "LerpToColor", Color(0.0f, 1.0f, 0.0f));
    // Seven ticks had brought blue to 6/15. The new message drops that: the fade restarts at (1,
    // 0, 0), and its second tick stands 1/15 of the way to green, with no blue left.
    game.Tick(2);
    EXPECT_NEAR(sentry->glowColor.x, 1.0f - 1.0f / 15.0f, 1e-5f);
    EXPECT_NEAR(sentry->glowColor.y, 1.0f / 15.0f, 1e-5f);
    EXPECT_NEAR(sentry->glowColor.z, 0.0f, 1e-5f);
}

TEST_F(SentryBotTest, HoverFadesWhenDisabledOrAnimatedAndGrowsBack) {
    boost::shared_ptr<SentryBot> sentry = Sentry();
    game.Tick();
    EXPECT_FLOAT_EQ(sentry->hoverFactor, 1.0f);
    // The bob is 1.5 times the cosine of an angle that is 0 at the first tick and a third of a
    // radian at the second.
    EXPECT_FLOAT_EQ(sentry->hoverOffset, 1.5f);
    game.Tick();
    EXPECT_FLOAT_EQ(sentry->hoverOffset, 1.5f * std::cos(0.33333334f));

    Send(*sentry, "DisableHover");
    // Fading multiplies by 0.85 a tick with no floor on the way down: after 30 ticks about 0.0076
    // is left.
    float expected = 1.0f;
    for (int tick = 0; tick < 30; ++tick) {
        game.Tick();
        expected *= 0.85f;
        EXPECT_FLOAT_EQ(sentry->hoverFactor, expected) << tick;
    }
    ASSERT_LT(sentry->hoverFactor, 0.01f);
    Send(*sentry, "EnableHover");
    game.Tick();
    // Growth starts from at least 0.15, then multiplies by 1.15 a tick. From 0.0076 itself it
    // would need about 35 ticks to reach 1; from 0.15 it takes 14, and then stays capped at 1.
    EXPECT_FLOAT_EQ(sentry->hoverFactor, 0.15f * 1.15f);
    game.Tick();
    EXPECT_FLOAT_EQ(sentry->hoverFactor, 0.15f * 1.15f * 1.15f);
    game.Tick(20);
    EXPECT_FLOAT_EQ(sentry->hoverFactor, 1.0f);

    // A scripted path fades the bob as if it were disabled.
    game.LoadLevelAnimations(testkit::XanFile({testkit::XanAnimation{"path", {{0, 0, 0, 0}, {40, 0, 0, 40}},
                                                                     {{0, 0, 0, 0, 1}, {40, 0, 0, 0, 1}}}}));
    // Hover is still enabled here, so the running path alone causes the drop from 1 to 0.85.
    sentry->PlayXanim("path", false, 1.0f, false);
    ASSERT_TRUE(sentry->IsXanimValid());
    game.Tick();
    EXPECT_FLOAT_EQ(sentry->hoverFactor, 0.85f);
}

TEST_F(SentryBotTest, DrawsTheModelThenItsGlowInTheGlowColour) {
    boost::shared_ptr<GlowProbeModel> model = AddModel("sentry");
    boost::shared_ptr<Material> own = AddMaterial("sentry_metal");
    model->SetMaterial(own, 0);
    // Spawning the sentry is what puts this material in the model's slot 1, so it has to exist by
    // then.
    boost::shared_ptr<Material> glow = AddMaterial("sentry_glow");
    boost::shared_ptr<SentryBot> sentry = Sentry();
    EXPECT_EQ(model->GetMaterial(1), glow);

    sentry->glowColor = Vector3(0.25f, 0.5f, 0.75f);
    sentry->OnDraw();
    ASSERT_EQ(model->drawn, std::vector<Material *>({own.get(), glow.get()}));
    EXPECT_EQ(model->colors[1], Vector3(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(glow->color[3], 1.0f);
    // The model is shared through the resource manager, so its own material must be back in slot 0
    // once the glow pass is done.
    EXPECT_EQ(model->GetMaterial(0), own);
}

TEST_F(SentryBotTest, WithoutTheGlowOrTheModelTheGlowPassIsSkipped) {
    boost::shared_ptr<GlowProbeModel> model = AddModel("sentry");
    boost::shared_ptr<SentryBot> sentry = Sentry();
    // No glow material was added, so the model is drawn once, plainly, and not a second time
    // without a material.
    sentry->OnDraw();
    EXPECT_EQ(model->drawn.size(), 1u);
    game.Tick();

    // Both sentries are named "sentry1", so the first is removed before the second is made.
    game.objects.objects.Clear();
    boost::shared_ptr<SentryBot> bare = Sentry(Vector3(), nullptr);
    EXPECT_NE(lines.Errors().find("ERROR: Missing required property 'modelname'"), std::string::npos);
    // The missing name costs an error line but the sentry is still made, so drawing and ticking
    // must both cope with having no model.
    bare->OnDraw();
    game.Tick();
}

TEST_F(SentryBotTest, PlayAnimNeedsItsAnimName) {
    boost::shared_ptr<SentryBot> sentry = Sentry();
    Properties noName;
    noName.Set<bool>("loop", true);
    Send(*sentry, "PlayAnim", noName);
    EXPECT_NE(lines.Errors().find("ERROR: Missing required property 'anim'"), std::string::npos);
    Properties anim;
    anim.Set("anim", "alert");
    anim.Set<float>("speed", 2.0f);
    // No model was added, yet the controller takes the name: the request is kept whether or not
    // there is anything to animate.
    Send(*sentry, "PlayAnim", anim);
    EXPECT_EQ(sentry->modelController.GetAnimationName(), "alert");
}
