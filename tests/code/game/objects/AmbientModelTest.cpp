/*
 * Checks how an AmbientModel starts, plays, pauses and reports its animations as messages arrive
 * and the game ticks. The fixture caches one model before each test, and the tests spawn objects
 * that look it up by name. They send PlayAnim, PauseAnim or UnpauseAnim, advance the game with
 * Tick, and read the outcome from the object's modelController. Complaints about missing or
 * mistyped properties are read from the captured error text.
 */
#include <gtest/gtest.h>

#include "VisKit.h"
#include "code/game/objects/AmbientModel.h"

using namespace vistest;

namespace {

class AmbientModelTest : public VisTest {
protected:
    // The numbers are frame counts, and the expectations below depend on them: dobreak with 5
    // frames ends on frame 4, and wave with 4 frames wraps at position 4.0.
    void SetUp() override { CacheModel("statue", {{"idle", 8}, {"dobreak", 5}, {"wave", 4}}); }
    boost::shared_ptr<AmbientModel> Statue(const std::string &name = "statue1") {
        Properties p;
        p.Set("modelname", "statue");
        return SpawnAs<AmbientModel>("AmbientModel", name, p);
    }
    void Play(GameObject &object, const std::string &table) {
        Properties payload = Table(table);
        object.RecvMessage("PlayAnim", payload);
    }
    // Counts the AnimDone events of one object. The delegate holds this counter's address, so the
    // counter must not move while it is subscribed.
    struct AnimDoneCounter {
        explicit AnimDoneCounter(GameObject &object) {
            client.Subscribe(&object, "AnimDone", fastdelegate::MakeDelegate(this, &AnimDoneCounter::On));
        }
        void On(Properties &) { ++count; }
        EventClient<Properties> client;
        int count = 0;
    };
};

}  // namespace

TEST_F(AmbientModelTest, StartsLoopingIdleWithoutHealthOrCollision) {
    boost::shared_ptr<AmbientModel> statue = Statue();
    ASSERT_TRUE(statue);
    EXPECT_TRUE(statue->GetModel());
    EXPECT_EQ(statue->modelController.GetAnimationName(), "idle");
    EXPECT_TRUE(statue->modelController.IsAnimationLooping());
    // Only the range is checked, so the test does not depend on which idle frame comes first.
    EXPECT_LT(statue->modelController.GetAnimationFrame(), 8u);

    EXPECT_FALSE(statue->HasHealth());
    CollisionInfo info;
    float t1 = 0, t2 = 0;
    Vector3 point;
    EXPECT_FALSE(statue->IsTouchingLine(info, Vector3(0, 0, -10), Vector3(0, 0, 1), t1, t2));
    EXPECT_FALSE(statue->IsTouchingSphere(Vector3(), 100.0f, point));
    EXPECT_EQ(lines.Errors(), "");
}

TEST_F(AmbientModelTest, DobreakPlaysOnceWithOneAnimDone) {
    boost::shared_ptr<AmbientModel> statue = Statue();
    AnimDoneCounter done(*statue);
    Play(*statue, "{ anim = 'dobreak' }");
    EXPECT_FALSE(statue->modelController.IsAnimationLooping());
    EXPECT_EQ(statue->modelController.GetAnimationFrame(), 0u);
    // 5 frames at half a frame a tick: the last frame on the 8th tick.
    game.Tick(7);
    EXPECT_EQ(done.count, 0);
    game.Tick();
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(statue->modelController.GetAnimationFrame(), 4u);
    // Once finished, the animation holds its last frame, and further ticks must not send AnimDone
    // again.
    game.Tick(20);
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(statue->modelController.GetAnimationFrame(), 4u);
}

TEST_F(AmbientModelTest, PlayAnimLoopAndSpeed) {
    boost::shared_ptr<AmbientModel> statue = Statue();
    Play(*statue, "{ anim = 'wave', loop = true, speed = 0.5 }");
    EXPECT_TRUE(statue->modelController.IsAnimationLooping());
    const float start = statue->modelController.GetAnimationPosition();
    game.Tick();
    float moved = statue->modelController.GetAnimationPosition() - start;
    // A looping position may wrap during the tick: from 3.9 it goes to 0.15, a difference of
    // -3.75, and adding the 4 frames gives back 0.25.
    if (moved < 0) moved += 4.0f;
    EXPECT_FLOAT_EQ(moved, 0.25f);

    // Mistyped options keep their defaults; a missing "anim" changes nothing.
    Play(*statue, "{ anim = 'dobreak', loop = 'yes', speed = 'fast' }");
    EXPECT_NE(lines.Errors().find("WARNING: PROPERTY 'loop' failed to cast\n"), std::string::npos);
    EXPECT_NE(lines.Errors().find("WARNING: PROPERTY 'speed' failed to cast\n"), std::string::npos);
    EXPECT_FALSE(statue->modelController.IsAnimationLooping());
    game.Tick();
    // With the mistyped speed ignored, one tick moves half a frame, twice the step of wave at
    // speed 0.5.
    EXPECT_FLOAT_EQ(statue->modelController.GetAnimationPosition(), 0.5f);

    // Without "anim" the whole message is dropped, so even its valid loop flag must not reach the
    // animation being played.
    Play(*statue, "{ loop = true }");
    EXPECT_NE(lines.Errors().find("ERROR: Missing required property 'anim'\n"), std::string::npos);
    EXPECT_EQ(statue->modelController.GetAnimationName(), "dobreak");
    EXPECT_FALSE(statue->modelController.IsAnimationLooping());
}

TEST_F(AmbientModelTest, PausedStaysFrozenAcrossPlayAnim) {
    boost::shared_ptr<AmbientModel> statue = Statue();
    statue->RecvMessage("PauseAnim");
    const float idleAt = statue->modelController.GetAnimationPosition();
    game.Tick(3);
    EXPECT_EQ(statue->modelController.GetAnimationPosition(), idleAt);

    // PlayAnim during a pause switches the animation and rewinds it to 0, but does not lift the
    // pause.
    Play(*statue, "{ anim = 'dobreak' }");
    EXPECT_EQ(statue->modelController.GetAnimationName(), "dobreak");
    game.Tick(5);
    EXPECT_EQ(statue->modelController.GetAnimationPosition(), 0.0f);

    statue->RecvMessage("UnpauseAnim");
    game.Tick(2);
    // Two ticks at half a frame each; the five ticks spent paused are not made up.
    EXPECT_FLOAT_EQ(statue->modelController.GetAnimationPosition(), 1.0f);

    // A switched-off tick stands the animation still too.
    statue->DisableTick();
    game.Tick(2);
    EXPECT_FLOAT_EQ(statue->modelController.GetAnimationPosition(), 1.0f);
}

TEST_F(AmbientModelTest, WithoutAModelItStillAnswersMessages) {
    boost::shared_ptr<AmbientModel> bare = SpawnAs<AmbientModel>("AmbientModel", "bare");
    ASSERT_TRUE(bare);
    EXPECT_NE(lines.Errors().find("ERROR: Missing required property 'modelname'\n"), std::string::npos);
    EXPECT_FALSE(bare->GetModel());

    // Drops the error from the first object, so that the empty checks below speak only for the
    // second.
    lines.Clear();
    Properties p;
    p.Set("modelname", "nowhere");
    boost::shared_ptr<AmbientModel> lost = SpawnAs<AmbientModel>("AmbientModel", "lost", p);
    ASSERT_TRUE(lost);
    EXPECT_FALSE(lost->GetModel());
    // An unknown model name is accepted silently, unlike a missing key, and the object still
    // exists without a model.
    EXPECT_EQ(lines.Errors(), "");
    Play(*lost, "{ anim = 'dobreak' }");
    lost->RecvMessage("PauseAnim");
    lost->RecvMessage("UnpauseAnim");
    game.Tick(2);
    EXPECT_EQ(lines.Errors(), "");
}
