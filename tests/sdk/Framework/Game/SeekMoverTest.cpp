/*
 * Steps a mover tick by tick against spawned probe objects and compares its position, velocity,
 * speed and log text with values worked out by hand. A test places the mover, gives it a target
 * and perhaps waypoints, then ticks; waypoints are sought before the target. The object manager in
 * the fixture keeps the probes alive, so releasing one there is how a target or waypoint expires.
 * Expected positions rest on a speed that ramps from minimum to maximum and on steps that blend
 * with the old velocity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/SeekMover.h"
#include "ProbeObject.h"
#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"

using namespace testkit;

namespace {

class SeekMoverTest : public ::testing::Test {
protected:
    void SetUp() override { game.objects.factory.Register("Probe", &ProbeObject::Create); }

    // The result is often a temporary. The object manager keeps the probe alive after it goes, so
    // a weak pointer made from it stays valid until `Kill`.
    boost::shared_ptr<ProbeObject> At(const std::string &name, Vector3 at) {
        return SpawnProbe(game.objects, ProbeBag(name, 0, at));
    }
    void Kill(const std::string &name) { game.objects.Release(game.objects.Get(name)); }

    GameDouble game;
    DebugCapture capture;
};

const char kNoTarget[] = "WARNING: SeekMover::Tick: no target\n";
const char kDefaulted[] =
    "WARNING: SeekMover::GarbageCollectExpiredWeakPointers: target expired, defaulted to player as target\n";

}  // namespace

TEST_F(SeekMoverTest, AnUnplacedMoverDoesNotMove) {
    SeekMover m;
    EXPECT_EQ(m.GetPos(), SeekMover::kInvalidVector);
    // The target alone is not enough: until SetPos is called the position stays at the invalid
    // marker and a tick neither moves the mover nor logs anything.
    m.SetTarget(At("t", Vector3(10, 0, 0)));
    m.Tick();
    EXPECT_EQ(m.GetPos(), SeekMover::kInvalidVector);
    EXPECT_EQ(capture.Prints(), "");
}

TEST_F(SeekMoverTest, WithoutATargetItTakesThePlayer) {
    SeekMover m([&] { return game.GetPlayer(); });
    m.SetPos(Vector3());
    m.Tick();
    // There is no player yet, so the fallback is tried and logged, and the tick then still finds
    // no target. Both lines are expected, in that order.
    EXPECT_EQ(capture.Prints(), std::string(kDefaulted) + kNoTarget);
    EXPECT_EQ(m.GetPos(), Vector3());

    capture.Clear();
    boost::shared_ptr<ProbeObject> player = At("player1", Vector3(0, 0, 50));
    game.player = player;
    m.Tick();
    EXPECT_EQ(capture.Prints(), kDefaulted);
    EXPECT_EQ(m.GetTarget(), player);
    EXPECT_GT(m.GetPos().z, 0.0f);
    capture.Clear();
    // The player is now held as the target, so the fallback does not run again and the log stays
    // empty.
    m.Tick();
    EXPECT_EQ(capture.Prints(), "");
}

TEST_F(SeekMoverTest, FirstStepFromRestStaysLevel) {
    SeekMover m;
    m.SetPos(Vector3());
    m.SetMinSpeed(1);
    m.SetMaxSpeed(4);
    m.SetTarget(At("t", Vector3(30, 10, 0)));
    m.Tick();
    // From rest the speed becomes 1 + (4 - 1) / 60 = 1.05, and the first step covers half of it,
    // 0.525. The target's height of 10 has no effect on this step.
    EXPECT_FLOAT_EQ(m.GetPos().x, (1.0f + 3.0f / 60.0f) / 2.0f);
    EXPECT_EQ(m.GetPos().y, 0.0f);
    EXPECT_EQ(m.GetPos().z, 0.0f);
    EXPECT_FLOAT_EQ(m.GetCurrentSpeed(), 1.05f);
}

TEST_F(SeekMoverTest, ANearTargetIsReachedInTwoHalfSteps) {
    SeekMover m;
    m.SetPos(Vector3());
    m.SetMaxSpeed(2);
    m.SetTarget(At("t", Vector3(0.5f, 0, 0)));
    m.Tick();
    // The numbers fit a velocity that is the mean of the old one and the distance left: (0 + 0.5)
    // / 2 = 0.25, then (0.25 + 0.25) / 2 = 0.25, which lands exactly on 0.5.
    EXPECT_FLOAT_EQ(m.GetPos().x, 0.25f);
    m.Tick();
    EXPECT_FLOAT_EQ(m.GetPos().x, 0.5f);
    EXPECT_FLOAT_EQ(m.GetVel().x, 0.25f);
    m.SetMinSpeed(0.5f);
    // With no distance left the mover stops, and its speed falls back to the minimum so that the
    // next start ramps from there.
    m.Tick();
    EXPECT_EQ(m.GetVel(), Vector3());
    EXPECT_EQ(m.GetCurrentSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(m.GetPos().x, 0.5f);
}

TEST_F(SeekMoverTest, WaypointsWithinReachArePassedTogether) {
    SeekMover m;
    m.SetPos(Vector3());
    m.SetTarget(At("t", Vector3(0, 0, 100)));
    // A shared pointer to a probe converts to both kinds of pointer that `AddWaypoint` accepts, so
    // the explicit type is what picks the overload.
    m.AddWaypoint(boost::weak_ptr<GameObject>(At("w1", Vector3(1, 0, 0))));
    m.AddWaypoint(boost::weak_ptr<GameObject>(At("w2", Vector3(0, 1.5f, 0))));
    m.AddWaypoint(boost::weak_ptr<GameObject>(At("w3", Vector3(-50, 0, 0))));
    m.Tick();
    // w1 is 1 away and w2 is 1.5 away, so a single tick passes both and already steers for w3, 50
    // away.
    EXPECT_EQ(m.WaypointCount(), 1u);
    EXPECT_LT(m.GetPos().x, 0.0f);  // toward w3
    m.ClearWaypoints();
    m.Tick();
    EXPECT_GT(m.GetPos().z, 0.0f);
}

TEST_F(SeekMoverTest, ANearFirstWaypointIsRefused) {
    SeekMover m;
    m.SetPos(Vector3());
    boost::shared_ptr<ProbeObject> near = At("near", Vector3(1.5f, 0, 0));
    // At a distance of 1.5 it would count as reached at once. The check applies to the first entry
    // of an empty list; the same object is accepted below as the second entry, behind a far one.
    EXPECT_FALSE(m.AddWaypoint(boost::shared_ptr<GameObject>(near)));
    EXPECT_FALSE(m.HasWaypoints());
    EXPECT_TRUE(m.AddWaypoint(boost::shared_ptr<GameObject>(At("far", Vector3(10, 0, 0)))));
    EXPECT_TRUE(m.AddWaypoint(boost::shared_ptr<GameObject>(near)));
    EXPECT_EQ(m.WaypointCount(), 2u);
}

TEST_F(SeekMoverTest, DeadWaypointsAreDroppedWhereverTheyStand) {
    SeekMover m;
    m.SetPos(Vector3());
    m.SetTarget(At("t", Vector3(0, 0, 100)));
    m.AddWaypoint(boost::weak_ptr<GameObject>(At("a", Vector3(10, 0, 0))));
    m.AddWaypoint(boost::weak_ptr<GameObject>(At("b", Vector3(20, 0, 0))));
    m.AddWaypoint(boost::weak_ptr<GameObject>(At("c", Vector3(30, 0, 0))));
    // Removes the middle entry and then the front one, so the clean-up has to cope with
    // neighbouring dead entries and not just with a dead front.
    Kill("b");
    Kill("a");
    m.GarbageCollectExpiredWeakPointers();
    EXPECT_EQ(m.WaypointCount(), 1u);
    EXPECT_EQ(m.PickSeekTarget()->name, "c");
}

TEST_F(SeekMoverTest, IsAtTargetMeasuresLevelWithAFloorOfSixteen) {
    SeekMover m;
    m.SetPos(Vector3());
    EXPECT_FALSE(m.IsAtTarget());
    EXPECT_EQ(capture.Prints(), "WARNING: SeekMover::IsAtTarget: target is expired\n");
    m.targetRadius = 5;
    boost::shared_ptr<ProbeObject> t = At("t", Vector3(16, 40, 0));
    m.SetTarget(t);
    // The level distance is exactly 16, which still counts, although the radius is set to 5 and
    // the target stands 40 higher. At 16.5 it no longer does.
    EXPECT_TRUE(m.IsAtTarget());
    t->transform.position.x = 16.5f;
    EXPECT_FALSE(m.IsAtTarget());
    t->transform.position.x = 3;
    m.AddWaypoint(boost::weak_ptr<GameObject>(At("w", Vector3(50, 0, 0))));
    // The target is now 3 away on the level, yet a waypoint still to be visited means the mover
    // has not arrived.
    EXPECT_FALSE(m.IsAtTarget());
    // Waypoints are measured in three dimensions.
    EXPECT_FLOAT_EQ(m.CalcSeekDistance(game.objects.Get("w")), 50.0f);
    // The height difference of 40 is left out for the target; in three dimensions the distance
    // would be about 40.1.
    EXPECT_FLOAT_EQ(m.CalcSeekDistance(boost::shared_ptr<GameObject>(t)), 3.0f);
}

TEST_F(SeekMoverTest, FleeingFromAPointAboveStandsStill) {
    SeekMover m;
    m.SetPos(Vector3(0, 0, 0));
    m.SetMinSpeed(0.25f);
    m.SetVel(Vector3(1, 0, 0));
    m.EnableFleeMode();
    m.SetTarget(At("t", Vector3(0, 5, 0)));
    m.Tick();
    // The target is straight overhead, so there is no level direction to flee in. The old velocity
    // is dropped instead of being carried on, and the speed returns to the minimum.
    EXPECT_EQ(m.GetVel(), Vector3());
    EXPECT_EQ(m.GetCurrentSpeed(), 0.25f);
    EXPECT_EQ(m.GetPos(), Vector3());
}

TEST_F(SeekMoverTest, FleeingMovesAwayAtTheRampedSpeedWhateverTheDistance) {
    // Fleeing always steers at the ramped speed: from rest with minimum 1
    // and maximum 4 the first step covers half of 1 + 3/60, level.
    for (float distance : {0.5f, 300.0f}) {
        SCOPED_TRACE(distance);
        SeekMover m;
        m.SetPos(Vector3(0, 0, 0));
        m.SetMinSpeed(1);
        m.SetMaxSpeed(4);
        m.EnableFleeMode();
        boost::shared_ptr<ProbeObject> t = At("t", Vector3(0, 7, distance));
        m.SetTarget(t);
        m.Tick();
        EXPECT_FLOAT_EQ(m.GetPos().z, -(1.0f + 3.0f / 60.0f) / 2.0f);
        EXPECT_EQ(m.GetPos().x, 0.0f);
        EXPECT_EQ(m.GetPos().y, 0.0f);
        EXPECT_FLOAT_EQ(m.GetCurrentSpeed(), 1.05f);
        // Removes this round's target before the next round spawns another under the same name.
        Kill("t");
    }
}

TEST_F(SeekMoverTest, SpeedsAndAlignment) {
    SeekMover m;
    m.SetMinSpeed(-1);
    m.SetBoundsRadius(-3);
    EXPECT_EQ(m.GetMinSpeed(), 0.0f);
    EXPECT_EQ(m.GetBoundsRadius(), 0.0f);

    // A speed above a lowered maximum is cut at the next step.
    m.SetPos(Vector3());
    m.SetMaxSpeed(10);
    boost::shared_ptr<ProbeObject> t = At("t", Vector3(0, 0, 100000));
    m.SetTarget(t);
    // At no more than 10 a tick, 400 ticks cover at most 4000 of the 100000 units, so the mover
    // never comes near the target and its speed can ramp up undisturbed.
    for (int i = 0; i < 400; ++i) m.Tick();
    EXPECT_GT(m.GetCurrentSpeed(), 9.9f);
    m.SetMaxSpeed(2);
    m.Tick();
    EXPECT_EQ(m.GetCurrentSpeed(), 2.0f);

    // Steering against the velocity: the alignment bottoms out at 0.1.
    m.SetVel(Vector3(0, 0, -1));
    m.CalcSeek(t);
    EXPECT_FLOAT_EQ(m.GetAlignment(), 0.1f);

    // A minimum above the maximum yields the maximum.
    m.SetMinSpeed(5);
    m.CalcSpeed();
    EXPECT_EQ(m.GetCurrentSpeed(), 2.0f);
}

TEST_F(SeekMoverTest, ATargetWithAMoverIsSoughtAtItsMoversPosition) {
    Properties p = ProbeBag("runner", 0, Vector3(0, 0, 100));
    p.Set<bool>("mover", true);
    boost::shared_ptr<ProbeObject> runner = SpawnProbe(game.objects, p);
    // The mover's position is now 100 along x while the object was spawned 100 along z, so the
    // direction of the first step shows which of the two is sought.
    runner->mover->SetPos(Vector3(100, 0, 0));
    SeekMover m;
    m.SetPos(Vector3());
    m.SetTarget(runner);
    m.Tick();
    EXPECT_GT(m.GetPos().x, 0.0f);
    EXPECT_EQ(m.GetPos().z, 0.0f);
}

// Scripts send waypoints one message at a time, and each tick looks at the
// list: it holds 256 at most, the rest refused.
TEST_F(SeekMoverTest, TheWaypointListIsBounded) {
    SeekMover m;
    m.SetPos(Vector3(0, 0, 0));
    const boost::shared_ptr<ProbeObject> far = At("far", Vector3(1000, 0, 0));
    // The same object may stand in the list many times; each entry counts towards the limit.
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(m.AddWaypoint(boost::shared_ptr<GameObject>(far))) << i;
    EXPECT_FALSE(m.AddWaypoint(boost::shared_ptr<GameObject>(far)));
    EXPECT_FALSE(m.AddWaypoint(boost::weak_ptr<GameObject>(far)));
    EXPECT_EQ(m.WaypointCount(), 256u);
}
