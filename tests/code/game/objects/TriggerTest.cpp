/*
 * Spawns triggers from property bags, arms them by message and moves a dummy player about,
 * counting the "TouchedPlayer" events that each tick brings. An armed trigger tests the player's
 * distance on a tick, sends its event when he is inside, and disarms itself afterwards. That
 * order, and the fact that only a new "EnableTrigger" arms it again, is what most cases here rest
 * on. A subscriber must be attached before the tick whose event it is to count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "WorldObjectsKit.h"
#include "code/game/objects/Trigger.h"

using namespace worldobjects;

namespace {

class TriggerTest : public WorldObjectsTest {
protected:
    boost::shared_ptr<Trigger> SpawnTrigger(const std::string &name, const Vector3 &at, float radius) {
        Properties p = Bag("Trigger", name);
        SetPosition(p, at);
        p.Set<float>("radius", radius);
        return SpawnAs<Trigger>(p);
    }
};

}  // namespace

// A radius that is absent and one that cannot be read as a number both end as 16; the second also
// leaves a warning.
TEST_F(TriggerTest, DefaultsAndAMistypedRadius) {
    boost::shared_ptr<Trigger> plain = SpawnAs<Trigger>(Bag("Trigger", "plain"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->radius, 16.0f);
    EXPECT_FALSE(plain->IsEnabled());

    Properties p = Bag("Trigger", "typo");
    p.Set("radius", "big");
    boost::shared_ptr<Trigger> typo = SpawnAs<Trigger>(p);
    ASSERT_TRUE(typo);
    EXPECT_EQ(typo->radius, 16.0f);
    EXPECT_NE(Errors().find("WARNING: PROPERTY 'radius' failed to cast\n"), std::string::npos);
}

TEST_F(TriggerTest, ArmedFiresOnceAtExactlyItsRadiusNamingItself) {
    boost::shared_ptr<Dummy> player = SpawnPlayer(Vector3(0, 0, 0));
    boost::shared_ptr<Trigger> trigger = SpawnTrigger("door", Vector3(30, 40, 0), 25.0f);  // 50 away
    EventCounter touched(trigger.get(), "TouchedPlayer");

    game.Tick();  // not armed: nothing, even inside
    // The offset is (15, 20), so the distance is exactly 25 and only the missing arming keeps the
    // trigger quiet.
    player->transform.position = Vector3(15, 20, 0);  // exactly 25 from (30, 40, 0)
    game.Tick();
    EXPECT_EQ(touched.count, 0);

    trigger->RecvMessage("EnableTrigger");
    EXPECT_NE(log.prints.find("Trigger::MSG_Enable: 'door' enabled\n"), std::string::npos);
    game.Tick();
    ASSERT_EQ(touched.count, 1);
    // The payload carries the trigger's name, so one handler can serve several triggers and tell
    // them apart.
    std::string named;
    EXPECT_TRUE(touched.last.Get<std::string>("triggername", named));
    EXPECT_EQ(named, "door");
    EXPECT_FALSE(trigger->IsEnabled());
    EXPECT_NE(log.prints.find("Trigger::OnFrameTick: 'door' is sending event TouchedPlayer and is being disabled\n"),
              std::string::npos);

    // The player has not moved from the edge, so it is the disarming, not his leaving, that stops
    // further events.
    game.Tick(3);
    EXPECT_EQ(touched.count, 1);
    EXPECT_TRUE(Alive("door"));  // never leaves by itself
}

TEST_F(TriggerTest, DistanceCases) {
    struct Case {
        float radius;
        Vector3 player;
        bool fires;
    } cases[] = {
        {10.0f, Vector3(10.0f, 0, 0), true},             // on the sphere
        {10.0f, Vector3(10.001f, 0, 0), false},          // just outside
        {10.0f, Vector3(0, 0, -10.0f), true},            // every axis counts
        {0.0f, Vector3(0, 0, 0), true},                  // radius 0: only the point itself
        {0.0f, Vector3(0.001f, 0, 0), false},
        {-10.0f, Vector3(0, 6.0f, 8.0f), true},          // a negative radius acts as its size
        {-10.0f, Vector3(0, 6.0f, 8.01f), false},
        {NAN, Vector3(0, 0, 0), false},                  // never inside, never a crash
    };
    // Comparisons with NaN are false, so the NaN row holds only while the trigger asks whether the
    // player is inside; asking whether he is outside and firing otherwise would fail it.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " player " << c.player.x << "," << c.player.y
                                        << "," << c.player.z);
        boost::shared_ptr<Dummy> player = SpawnPlayer(c.player);
        boost::shared_ptr<Trigger> trigger = SpawnTrigger("t", Vector3(0, 0, 0), c.radius);
        EventCounter touched(trigger.get(), "TouchedPlayer");
        trigger->RecvMessage("EnableTrigger");
        game.Tick();
        EXPECT_EQ(touched.count, c.fires ? 1 : 0);
        // Each row removes its own trigger and player, so the next row's "t" meets just the player
        // placed for it.
        trigger->ReleaseFromManager();
        player->ReleaseFromManager();
    }
}

TEST_F(TriggerTest, ReArmingInsideItsHandlerLeavesItDisarmed) {
    SpawnPlayer(Vector3(0, 0, 0));
    boost::shared_ptr<Trigger> trigger = SpawnTrigger("t", Vector3(0, 0, 0), 16.0f);
    EventCounter touched(trigger.get(), "TouchedPlayer");
    // The handler runs while the event is being sent, and the disarming comes after it, so arming
    // from here is undone. Whoever wants a repeating trigger has to arm it after the tick's event
    // is over.
    touched.onEvent = [&](Properties &) { trigger->RecvMessage("EnableTrigger"); };

    trigger->RecvMessage("EnableTrigger");
    trigger->RecvMessage("EnableTrigger");  // twice before the player: still one event
    game.Tick();
    EXPECT_EQ(touched.count, 1);
    EXPECT_FALSE(trigger->IsEnabled());
    game.Tick();
    EXPECT_EQ(touched.count, 1);

    // Armed again from outside while the player stays inside: the next tick fires.
    touched.onEvent = nullptr;
    trigger->RecvMessage("EnableTrigger");
    game.Tick();
    EXPECT_EQ(touched.count, 2);
}

TEST_F(TriggerTest, TestsTheBuiltPositionAndWaitsForAPlayer) {
    boost::shared_ptr<Trigger> trigger = SpawnTrigger("t", Vector3(100, 0, 0), 10.0f);
    EventCounter touched(trigger.get(), "TouchedPlayer");
    trigger->RecvMessage("EnableTrigger");
    // Moves the transform but not the sphere, which keeps the position from the bag. The player at
    // the origin is then 100 away from it, and at 95 he is 5 away, within the radius of 10.
    trigger->transform.position = Vector3(0, 0, 0);

    game.Tick(2);  // no player: no event, still armed
    EXPECT_EQ(touched.count, 0);
    EXPECT_TRUE(trigger->IsEnabled());

    boost::shared_ptr<Dummy> player = SpawnPlayer(Vector3(0, 0, 0));
    game.Tick();
    EXPECT_EQ(touched.count, 0);  // the sphere stayed where it was built
    player->transform.position = Vector3(95, 0, 0);
    game.Tick();
    EXPECT_EQ(touched.count, 1);

    // A player that has gone counts as none.
    trigger->RecvMessage("EnableTrigger");
    // He was last inside the sphere, so a stale player would fire the trigger. Both the manager's
    // hold and the test's own pointer must go for him to count as gone.
    player->ReleaseFromManager();
    player.reset();
    game.Tick();
    EXPECT_EQ(touched.count, 1);
    EXPECT_TRUE(trigger->IsEnabled());
}

TEST_F(TriggerTest, ADisabledTickDoesNotTestUntilEnabledAgain) {
    SpawnPlayer(Vector3(0, 0, 0));
    boost::shared_ptr<Trigger> trigger = SpawnTrigger("t", Vector3(0, 0, 0), 16.0f);
    EventCounter touched(trigger.get(), "TouchedPlayer");
    trigger->RecvMessage("EnableTrigger");
    // Stopping the tick does not disarm: the trigger stays armed through three ticks with the
    // player at its centre, and fires at the first tick after "EnableTick" with no second
    // "EnableTrigger".
    trigger->RecvMessage("DisableTick");
    game.Tick(3);
    EXPECT_EQ(touched.count, 0);
    trigger->RecvMessage("EnableTick");
    game.Tick();
    EXPECT_EQ(touched.count, 1);
}

// No counter is attached here on purpose: disarming follows from the player being inside, not from
// someone hearing the event.
TEST_F(TriggerTest, WithoutSubscribersItStillDisarms) {
    SpawnPlayer(Vector3(0, 0, 0));
    boost::shared_ptr<Trigger> trigger = SpawnTrigger("t", Vector3(0, 0, 0), 16.0f);
    trigger->RecvMessage("EnableTrigger");
    game.Tick();
    EXPECT_FALSE(trigger->IsEnabled());
}
