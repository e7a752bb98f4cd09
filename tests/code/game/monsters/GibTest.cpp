/*
 * Spawns gibs through the game's object manager and checks how they start, bounce, spin and go.
 * Each test fills a property bag with GibBag, has game.objects build the gib from it and reads the
 * gib's fields directly. The game is ticked only where the motion over time matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MonsterBaseKit.h"

using namespace monstertest;

namespace {

// With withHeight false the FinalHeight key is left out altogether and finalHeight is ignored,
// which is not the same as giving 0.
Properties GibBag(float y, float finalHeight, bool withHeight = true) {
    Properties p;
    p.Set("classname", "Gib");
    p.Set("name", "g");
    p.Set<float>("StartPosX", 0.0f);
    p.Set<float>("StartPosY", y);
    p.Set<float>("StartPosZ", 0.0f);
    if (withHeight) p.Set<float>("FinalHeight", finalHeight);
    return p;
}

}  // namespace

TEST_F(MonsterTest, AGibBouncesOnItsFloorSettlesAndGoes) {
    // Started below its floor (0 + 8): put on the floor at once, bouncing up.
    Properties below = GibBag(2.0f, 0.0f);
    boost::shared_ptr<Gib> gib = boost::dynamic_pointer_cast<Gib>(game.objects.Instance(below));
    ASSERT_TRUE(gib);
    EXPECT_EQ(gib->floorHeight, 8.0f);
    EXPECT_TRUE(gib->GetModel());
    EXPECT_EQ(gib->modelController.GetAnimationName(), "idle");
    // The speed the coming tick has to reflect, after its 0.3 of fall. The sign is not assumed,
    // hence the product and the magnitudes below: 0.7 must come back between -0.35 and -0.14.
    const float falling = gib->velocity.y - 0.3f;
    game.Tick();
    EXPECT_EQ(gib->transform.position.y, 8.0f);
    // Reflected and damped to a fifth to a half.
    EXPECT_LE(gib->velocity.y * falling, 0.0f);
    EXPECT_GE(std::fabs(gib->velocity.y), 0.2f * std::fabs(falling) - 1e-5f);
    EXPECT_LE(std::fabs(gib->velocity.y), 0.5f * std::fabs(falling) + 1e-5f);

    // Once it rests it goes 31 ticks later.
    ASSERT_TRUE(TickUntil([&] { return !gib->airborne; }, 400));
    for (int i = 0; i < 30; ++i) {
        game.Tick();
        ASSERT_TRUE(Alive("g")) << i;
    }
    game.Tick();
    EXPECT_FALSE(Alive("g"));
    EXPECT_EQ(lines.Errors(), "");
}

TEST_F(MonsterTest, AGibWithoutAFloorHeightSettlesAtTheHeightItStartedFrom) {
    Properties noHeight = GibBag(40.0f, 0.0f, false);
    boost::shared_ptr<Gib> gib = boost::dynamic_pointer_cast<Gib>(game.objects.Instance(noHeight));
    ASSERT_TRUE(gib);
    EXPECT_NE(lines.Errors().find("Missing required property 'FinalHeight'"), std::string::npos);
    // The start height is taken as it is, without the 8 that is added to a given FinalHeight.
    EXPECT_EQ(gib->floorHeight, 40.0f);
    ASSERT_TRUE(TickUntil([&] { return !gib->airborne; }, 400));
    EXPECT_EQ(gib->transform.position.y, 40.0f);
}

TEST_F(MonsterTest, GibsSpinBetweenEightAndFifteenDegreesATickEachItsOwnWay) {
    std::vector<Vector3> velocities;
    for (int i = 0; i < 8; ++i) {
        Properties p = GibBag(100.0f, 0.0f);
        p.Set("name", "g" + std::to_string(i));
        boost::shared_ptr<Gib> gib = boost::dynamic_pointer_cast<Gib>(game.objects.Instance(p));
        ASSERT_TRUE(gib);
        // The w of a unit quaternion is the cosine of half its angle, and fabs folds q and -q,
        // which are the same turn: w = 0.9962 gives 5 degrees, doubled to 10.
        const float degrees = 2.0f * std::acos(std::fabs(gib->spin.w)) / kPi * 180.0f;
        EXPECT_GE(degrees, 8.0f - 1e-3f);
        EXPECT_LE(degrees, 15.0f + 1e-3f);
        EXPECT_GE(gib->velocity.y, 0.0f);
        EXPECT_LE(std::fabs(gib->velocity.x), 1.5f);
        for (const Vector3 &v : velocities) EXPECT_FALSE(Near(v, gib->velocity, 1e-6f));
        velocities.push_back(gib->velocity);
    }
}
