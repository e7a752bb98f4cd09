#include <gtest/gtest.h>

#include <cmath>
#include <lua.hpp>

#include "Engine/CameraAnim.h"
#include "Game/GameObject.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/script/TolvaneGameScript.h"
#include "formats/GeometryFiles.h"
#include "kit/GameDouble.h"
#include "kit/LogCapture.h"

using testkit::GameDouble;
using testkit::LogCapture;

namespace {

// A target with a health and a monster switch.
class Target : public GameObject {
public:
    explicit Target(Properties &p) : GameObject(p) {
        p.Get("monster", monster);
        p.Get("health", health);
    }
    void OnFrameTick() override {}
    bool IsMonster() const override { return monster; }
    // The conversion drops the fraction, so a health of 0.9 would count as 0.
    int GetHealth() const override { return int(health); }
    static boost::shared_ptr<GameObject> Create(Properties &p) { return boost::shared_ptr<GameObject>(new Target(p)); }
    bool monster = false;
    float health = 100.0f;
};

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both events exist before Initialize runs; the free-look test sends them and expects the
        // client to react.
        game.AddEvent("EnterLevel");
        game.AddEvent("ToggleFreeLook");
        game.objects.factory.Register("Target", &Target::Create);
        client.Initialize();
    }
    // Goes through the factory registered in SetUp, so the classname must match that registration.
    // Tests drop the returned pointer on purpose: a kept one would hold the target alive after the
    // store is cleared.
    boost::shared_ptr<GameObject> Spawn(const std::string &name, Vector3 at, bool monster = false,
                                        float health = 100.0f) {
        Properties p;
        p.Set("classname", "Target");
        p.Set("name", name);
        p.Set("tx", at.x);
        p.Set("ty", at.y);
        p.Set("tz", at.z);
        p.Set("monster", monster);
        p.Set("health", health);
        return game.objects.Instance(p);
    }
    void Look(const std::string &name, float weight = 1.0f, float emphasis = 1.0f) {
        Properties p;
        p.Set("target", name);
        p.Set("weight", weight);
        p.Set("emphasis", emphasis);
        client.AddLookAtObject(p);
    }
    // Angles are in radians. The x angle moves the aim vertically and the y angle horizontally.
    void Tilt(float x, float y) {
        EV_Accelerate e;
        e.tiltAngleX = x;
        e.tiltAngleY = y;
        client.OnAccelerate(e);
    }
    // Must stay above client: members are built in this order and destroyed in reverse, so the
    // game whose address the client receives outlives it.
    GameDouble game;
    TolvaneClient client{0, &game};
};

}  // namespace

TEST_F(ClientTest, AimPointEasesHalfwayEveryTick) {
    client.aimTarget = Vector2(240, 160);
    client.Tick();
    EXPECT_EQ(client.aimPoint.x, 120.0f);
    EXPECT_EQ(client.aimPoint.y, 80.0f);
    // Half of the remaining way again: 120 of 240 are left, so x goes to 180, and y goes from 80
    // to 120.
    client.Tick();
    EXPECT_EQ(client.aimPoint.x, 180.0f);
    EXPECT_EQ(client.aimPoint.y, 120.0f);
}

TEST_F(ClientTest, TiltPutsTheAimTargetOnTheScreen) {
    // 20 degrees in radians, the tilt that reaches the screen edge at sensitivity 1. Horizontally
    // the aim is 240 - 240 * y / limit, so -limit gives 480. Five times the limit stops at the
    // edge, and a NAN angle ends at the right edge instead of spreading into the aim.
    const float limit = 0.3490659f;
    struct Case {
        float x, y;
        Vector2 aim;
    };
    for (const Case &c : {Case{0, 0, Vector2(240, 160)}, Case{0, limit, Vector2(0, 160)},
                          Case{0, -limit, Vector2(480, 160)}, Case{limit, 0, Vector2(240, 0)},
                          Case{-5 * limit, 5 * limit, Vector2(0, 320)}, Case{0, NAN, Vector2(480, 160)}}) {
        SCOPED_TRACE(c.y);
        Tilt(c.x, c.y);
        EXPECT_NEAR(client.aimTarget.x, c.aim.x, 1e-3);
        EXPECT_NEAR(client.aimTarget.y, c.aim.y, 1e-3);
    }
    // At the third sensitivity level 20 / 1.8 degrees already reaches the edge.
    client.UpdateSensitivity(2);
    EXPECT_FLOAT_EQ(client.sensitivity, 1.8f);
    Tilt(0, 0.1939255f);
    EXPECT_NEAR(client.aimTarget.x, 0.0f, 1e-3);
    // A level out of range leaves the sensitivity in force, here still 1.8.
    client.UpdateSensitivity(7);
    EXPECT_FLOAT_EQ(client.sensitivity, 1.8f);
    client.UpdateSensitivity(0);
    EXPECT_FLOAT_EQ(client.sensitivity, 1.0f);
}

TEST_F(ClientTest, OneTargetIsLookedAtStraight) {
    Spawn("gate", Vector3(50, 10, 30));
    // The weight of 0.25 shortens the look point's distance, not its direction, which is why only
    // normalised vectors are compared below.
    Look("gate", 0.25f);
    EXPECT_EQ(client.inputState, TolvaneClient::InputLookAt);
    client.Tick();
    EXPECT_TRUE(client.camera.lookOverride);
    // Whatever the weight, the look point lies on the way to the target's eye.
    Vector3 toLook = client.camera.lookPoint - client.camera.Position();
    Vector3 toTarget = Vector3(50, 10, 30) - client.camera.Position();
    toLook.Normalize();
    toTarget.Normalize();
    EXPECT_NEAR(toLook.Dot(toTarget), 1.0f, 1e-5);

    // Opened only now, so that errors holds just the line for the unknown name and can be compared
    // whole. The failed lookup must not add an entry either.
    LogCapture log;
    Look("nobody");
    EXPECT_EQ(log.errors, "ERROR: Missing required object 'nobody'\n");
    EXPECT_EQ(client.lookAtObjects.size(), 1u);
    client.ClearLookAtObject();
    EXPECT_EQ(client.inputState, TolvaneClient::InputNormal);
    client.Tick();
    EXPECT_FALSE(client.camera.lookOverride);
}

TEST_F(ClientTest, NewEmphasisedTargetPullsPastTheBlendThenSettles) {
    Spawn("a", Vector3(100, 0, 0));
    Spawn("b", Vector3(0, 0, 100));
    Look("a");
    // The weighted sum is divided by the number of targets, 2, and not by the weights' sum of 1.5:
    // x is 100 / 2 = 50 and z is 0.5 * 100 / 2 = 25. The emphasis of 3 multiplies b's pull only
    // for a while.
    Look("b", 0.5f, 3.0f);
    client.Tick();
    const Vector3 first = client.camera.lookPoint;
    // Enough ticks for the emphasis to fade, leaving the plain blend.
    for (int i = 0; i < 200; ++i) client.Tick();
    const Vector3 settled = client.camera.lookPoint;
    // Settled: the weighted blend (100, 0, 50) / 2 around the camera at the origin.
    EXPECT_NEAR(settled.x, 50.0f, 1e-3);
    EXPECT_NEAR(settled.z, 25.0f, 1e-3);
    // The first look must exceed 62.5 in z, well past the settled 25.
    EXPECT_GT(first.z, 2.5f * settled.z);
}

TEST_F(ClientTest, DeadMonstersDropOutButTheLastStays) {
    Spawn("dead", Vector3(10, 0, 0), true, 0.0f);
    Spawn("alive", Vector3(0, 0, 10), true, 50.0f);
    Look("dead");
    Look("alive");
    // The dead monster is dropped in Tick, not when it is added, and only because another target
    // remains.
    client.Tick();
    ASSERT_EQ(client.lookAtObjects.size(), 1u);
    EXPECT_EQ(client.lookAtObjects[0].object.lock()->name, "alive");

    client.ClearLookAtObject();
    // Alone in the list, the same dead monster is kept, so the camera still has something to look
    // at.
    Look("dead");
    client.Tick();
    EXPECT_EQ(client.lookAtObjects.size(), 1u);

    // A destroyed target leaves the list; with none left the rail takes over.
    game.objects.objects.Clear();
    client.Tick();
    EXPECT_TRUE(client.lookAtObjects.empty());
    EXPECT_EQ(client.inputState, TolvaneClient::InputNormal);
}

TEST_F(ClientTest, FreeLookTogglesAndDragsTheCamera) {
    Spawn("a", Vector3(100, 0, 0));
    Look("a");
    game.SendEvent("ToggleFreeLook");
    EXPECT_EQ(client.inputState, TolvaneClient::InputFreeLook);
    const float yaw = client.camera.TargetYaw();
    EV_ClickStart start;
    start.clicks.push_back(ClickData(Vector2(100, 100), kTouchPhaseBegan));
    client.OnClickStart(start);
    EV_ClickUpdate drag;
    drag.clicks.push_back(ClickData(Vector2(70, 120), kTouchPhaseMoved));
    client.OnClickUpdate(drag);
    // The finger moved from x 100 to 70, and each unit to the left adds 0.33 to the yaw: 30 * 0.33
    // = 9.9.
    EXPECT_NEAR(client.camera.TargetYaw(), yaw + 0.33f * 30.0f, 1e-4);
    // No Tick has run yet, so a drag sets the yaw itself and not just its target.
    EXPECT_EQ(client.camera.Yaw(), client.camera.TargetYaw());
    const Vector3 at = client.camera.PositionNoOffset();
    client.Tick();
    EXPECT_EQ(client.camera.PositionNoOffset().x, at.x);

    // Leaving free look returns to the look-at state because "a" is still in the list; EnterLevel
    // goes to the normal state instead.
    game.SendEvent("ToggleFreeLook");
    EXPECT_EQ(client.inputState, TolvaneClient::InputLookAt);
    game.SendEvent("EnterLevel");
    EXPECT_EQ(client.inputState, TolvaneClient::InputNormal);

    // Without a finger down a drag does nothing.
    client.OnClickEnd(EV_ClickEnd());
    client.OnClickUpdate(drag);
    EXPECT_EQ(client.lastTouch.x, 70.0f);
}

// The input state can be set outright, to any of its values.
TEST_F(ClientTest, TheInputStateIsTheOneLastSet) {
    for (TolvaneClient::InputState state :
         {TolvaneClient::InputFreeLook, TolvaneClient::InputLookAt, TolvaneClient::InputNormal}) {
        // No target is listed and no Tick runs before the check, so the look-at state is accepted
        // here without anything to look at.
        client.ChangeInputState(state);
        EXPECT_EQ(client.inputState, state);
    }
}

TEST_F(ClientTest, ScriptConfigTunesTheCameraAndAMissingGlobalIsReported) {
    client.LoadScriptConfig();  // no script state: nothing
    TolvaneGameScript script;
    game.script = &script;
    ASSERT_EQ(luaL_dostring(script.GetState(), "SlashKickMinX = -1 SlashKickMinY = -2 SlashKickMinZ = -3 "
                                               "SlashKickMaxX = 1 SlashKickMaxY = 2 SlashKickMaxZ = 3 "
                                               "CameraOvershootScalePerFrame = 0.9"),
              0);
    client.LoadScriptConfig();
    EXPECT_EQ(client.camera.slashKickMin.y, -2.0f);
    EXPECT_EQ(client.camera.slashKickMax.z, 3.0f);
    EXPECT_FLOAT_EQ(client.overshootScale, 0.9f);

    // The two bad globals are treated differently: a missing vector component becomes 0 while its
    // neighbours keep their values, but a non-numeric overshoot scale leaves the earlier 0.9 in
    // force.
    ASSERT_EQ(luaL_dostring(script.GetState(), "SlashKickMaxZ = nil CameraOvershootScalePerFrame = 'fast'"), 0);
    LogCapture log;
    client.LoadScriptConfig();
    EXPECT_NE(log.out.find("'SlashKickMaxZ'"), std::string::npos) << log.out;
    EXPECT_NE(log.out.find("'CameraOvershootScalePerFrame'"), std::string::npos) << log.out;
    EXPECT_EQ(client.camera.slashKickMax.z, 0.0f);
    EXPECT_EQ(client.camera.slashKickMax.y, 2.0f);
    EXPECT_FLOAT_EQ(client.overshootScale, 0.9f);
}
