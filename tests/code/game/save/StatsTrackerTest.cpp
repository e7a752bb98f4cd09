#include "code/game/save/StatsTracker.h"

#include <gtest/gtest.h>

#include <vector>

#include "kit/DebugCapture.h"
#include "kit/GameDouble.h"
#include "kit/SteppedClock.h"

namespace {

// A platform module on a clock that moves only when told.
class StatsTrackerTest : public ::testing::Test {
protected:
    testkit::DebugCapture platform;  // makes gPlatform
    testkit::SteppedClock clock;
};

StatsTracker Counted() {
    StatsTracker t;
    t.shotsFired = 11;
    t.shotsHit = 7;
    t.headshots = 3;
    t.damageDelivered = 245.5f;
    t.itemsTotal = 9;
    t.itemsTaken = 4;
    t.secretsTotal = 2;
    t.secretsTaken = 1;
    t.lastTick = 123;
    t.elapsedTicks = 456789;
    return t;
}

// Every count the tracker keeps, in this order: shots fired, shots hit,
// headshots, damage delivered, items in the level and taken, secrets in the
// level and taken, the last tick, the ticks played.
std::vector<double> Counts(const StatsTracker &t) {
    return {double(t.shotsFired),   double(t.shotsHit),   double(t.headshots),    double(t.damageDelivered),
            double(t.itemsTotal),   double(t.itemsTaken), double(t.secretsTotal), double(t.secretsTaken),
            double(t.lastTick),     double(t.elapsedTicks)};
}

void ExpectAllZero(const StatsTracker &t) {
    EXPECT_EQ(Counts(t), std::vector<double>(10, 0.0));
    EXPECT_EQ(t.GetElapsedTime(), 0.0f);
}

TEST_F(StatsTrackerTest, NewAndResetTrackersHoldNothing) {
    ExpectAllZero(StatsTracker());
    StatsTracker t = Counted();
    t.Reset();
    ExpectAllZero(t);
}

TEST_F(StatsTrackerTest, PlayTimeIsTheCountedTicksWhateverTheClockDid) {
    struct Step {
        double ms;
        bool counting;
    };
    // A stall of a second inside play (a slow draw, a hidden window) and
    // ticks that run late or early: only the four counting ticks count, a
    // tick's length each.
    const Step steps[] = {{100, true}, {200, false}, {1000, true}, {1000, false}, {5, true}, {0, true}};
    StatsTracker t;
    clock.StepMs(5000);  // time before the start never counts
    t.OnLevelStart();
    for (const Step &s : steps) {
        clock.StepMs(s.ms);
        t.Tick(s.counting);
    }
    EXPECT_NEAR(t.GetElapsedTime(), 4.0f / 30.0f, 1e-5f);
    EXPECT_EQ(t.lastTick, clock.Ticks());
}

TEST_F(StatsTrackerTest, ALevelPlayedForAKnownNumberOfTicksTakesThatLong) {
    // Two minutes of play at thirty ticks a second, with the machine too
    // slow to keep up (every tick took 60 ms of the wall clock).
    StatsTracker t;
    t.OnLevelStart();
    for (int i = 0; i < 3600; ++i) {
        clock.StepMs(60);
        t.Tick(true);
    }
    EXPECT_NEAR(t.GetElapsedTime(), 120.0f, 0.01f);
}

// The game module's rule for the flag: play only while not paused, without
// a cinematic and without a script waiting for a tap.
TEST_F(StatsTrackerTest, PlayTimeStandsStillWhilePaused) {
    testkit::GameDouble game;
    bool cinematic = false, waitingForTap = false;
    StatsTracker t;
    t.OnLevelStart();
    auto tick = [&](double ms) {
        clock.StepMs(ms);
        t.Tick(!game.paused && !cinematic && !waitingForTap);
    };
    for (int i = 0; i < 30; ++i) tick(1000.0 / 30);
    const float played = t.GetElapsedTime();
    EXPECT_NEAR(played, 1.0f, 1e-4f);

    game.paused = true;
    for (int i = 0; i < 300; ++i) tick(1000.0 / 30);
    EXPECT_EQ(t.GetElapsedTime(), played);
    game.paused = false;
    cinematic = true;
    tick(5000);
    cinematic = false;
    waitingForTap = true;
    tick(5000);
    EXPECT_EQ(t.GetElapsedTime(), played);

    // A tick of play counts as one tick, however late it came.
    waitingForTap = false;
    tick(500);
    EXPECT_NEAR(t.GetElapsedTime(), played + 1.0f / 30.0f, 1e-4f);
}

TEST_F(StatsTrackerTest, ALoadedCheckpointKeepsTheSavedCountsAndDropsTheDamage) {
    StatsTracker live;
    live.shotsFired = 99;
    live.damageDelivered = 10.0f;
    clock.StepMs(777);
    const StatsTracker saved = Counted();
    live.OnCheckpointLoaded(saved);
    EXPECT_EQ(Counts(live), (std::vector<double>{11, 7, 3, 0.0, 9, 4, 2, 1, double(clock.Ticks()), 456789}));
}

// The level's start, run again after a checkpoint loaded, builds and counts
// its pickups and crates a second time: the saved totals, which hold them,
// stand once it has run, and only what the ride brings from there adds.
// Without a checkpoint the start's count is the level's.
TEST_F(StatsTrackerTest, ALevelResumedAtACheckpointCountsItsStartOnce) {
    StatsTracker live;
    live.OnCheckpointLoaded(Counted());  // 9 items, 2 secrets saved
    live.itemsTotal += 6;                // the start built them again
    live.secretsTotal += 1;
    live.OnLevelBuilt();
    EXPECT_EQ(live.itemsTotal, 9u);
    EXPECT_EQ(live.secretsTotal, 2u);
    ++live.itemsTotal;  // laid out later in the ride
    live.OnLevelBuilt();
    EXPECT_EQ(live.itemsTotal, 10u);
    EXPECT_EQ(live.itemsTaken, 4u);

    StatsTracker fresh;
    fresh.itemsTotal = 6;
    fresh.OnLevelBuilt();
    EXPECT_EQ(fresh.itemsTotal, 6u);
}

// A pickup counts once by its name, however often it is taken (a checkpoint
// reload brings it back); one without a name counts each time. A loaded
// checkpoint carries the names over.
TEST_F(StatsTrackerTest, APickupCountsOnceByName) {
    StatsTracker t;
    const struct {
        uint64_t name;
        bool secret;
    } takes[] = {{11, false}, {11, false}, {12, true}, {12, true}, {0, false}, {0, false}, {13, false}};
    for (const auto &take : takes) t.OnPickupTaken(take.name, take.secret);
    EXPECT_EQ(t.itemsTaken, 4u);
    EXPECT_EQ(t.secretsTaken, 1u);
    StatsTracker reloaded;
    reloaded.OnCheckpointLoaded(t);
    reloaded.OnPickupTaken(13, false);
    reloaded.OnPickupTaken(14, false);
    EXPECT_EQ(reloaded.itemsTaken, 5u);
}

// A checkpoint's totals stand for the level resumed from it; a pickup taken
// past them (a record with fewer than the level lays out) raises them, so no
// later save holds more taken than there were, which a read sets aside.
TEST_F(StatsTrackerTest, WhatIsTakenNeverCountsPastTheTotal) {
    StatsTracker saved;
    saved.itemsTotal = 1;
    StatsTracker live;
    live.OnCheckpointLoaded(saved);
    live.OnLevelBuilt();
    live.OnPickupTaken(21, false);
    EXPECT_EQ(live.itemsTotal, 1u);
    live.OnPickupTaken(22, false);
    live.OnPickupTaken(23, true);
    EXPECT_EQ(live.itemsTaken, 2u);
    EXPECT_EQ(live.itemsTotal, 2u);
    EXPECT_EQ(live.secretsTaken, 1u);
    EXPECT_EQ(live.secretsTotal, 1u);
}

TEST_F(StatsTrackerTest, UpdatingTheTotalTimeChangesOnlyThePlayTime) {
    StatsTracker copy = Counted();
    StatsTracker live;
    live.shotsFired = 1000;
    live.elapsedTicks = 999999999;
    copy.OnUpdateTotalTime(live);
    StatsTracker expected = Counted();
    expected.elapsedTicks = 999999999;
    EXPECT_EQ(Counts(copy), Counts(expected));
}

}  // namespace
