/*
 * Checks two kinds of game timing. GameTimer counts down against the clock of the GameDouble,
 * which advances by ticks and stands still under pause, so no test depends on real time.
 * FrameEvents fires callbacks when an animation reaches a given frame number. The Recorder notes
 * which callbacks ran and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/GameTimer.h"
#include "Game/FrameEvents.h"
#include "kit/GameDouble.h"

using namespace testkit;

TEST(GameTimer, ANewTimerHasExpired) {
    GameDouble game;
    GameTimer timer;
    EXPECT_TRUE(timer.IsExpired());
    EXPECT_EQ(timer.GetRemainingTime(), 0.0);
    EXPECT_EQ(timer.GetTotalTime(), 0.0);
    EXPECT_EQ(timer.GetRemainingTimeFrac(), 0.0);
}

TEST(GameTimer, OneSecondEndsOnTheThirtiethTick) {
    GameDouble game;
    // Starting after some ticks shows that the countdown runs from the current clock and not from
    // zero.
    game.Tick(7);
    GameTimer timer;
    timer.StartCountdownSec(1.0);
    game.Tick(29);
    EXPECT_FALSE(timer.IsExpired());
    game.Tick();
    EXPECT_TRUE(timer.IsExpired());
    EXPECT_EQ(timer.GetRemainingTime(), 0.0);
}

TEST(GameTimer, StandsStillWhileTheGameIsPaused) {
    GameDouble game;
    GameTimer timer;
    timer.StartCountdownSec(2.0);
    game.Tick(3);
    double left = timer.GetRemainingTime();
    game.paused = true;
    game.Tick(100);
    EXPECT_EQ(timer.GetRemainingTime(), left);
    EXPECT_FALSE(timer.IsExpired());
    game.paused = false;
    game.Tick();
    EXPECT_LT(timer.GetRemainingTime(), left);
}

TEST(GameTimer, ShareLeftAfterSixtyTicksOfFourSeconds) {
    GameDouble game;
    GameTimer timer;
    timer.StartCountdownSec(4.0);
    EXPECT_EQ(timer.GetRemainingTimeFrac(), 1.0);
    game.Tick(60);
    EXPECT_EQ(game.clockMs, 2000.0001525878906);
    // The clock is slightly past 2000 ms after 60 ticks, so (4000 - 2000.00015) / 4000 falls just
    // short of one half.
    EXPECT_DOUBLE_EQ(timer.GetRemainingTimeFrac(), 0.4999999618530273);
}

TEST(GameTimer, RestartAndForceExpire) {
    GameDouble game;
    GameTimer timer;
    timer.StartCountdownSec(5.0);
    game.Tick(3);
    // A restart replaces the running countdown: 2 seconds remain, with nothing carried over from
    // the first 5. ForceExpire then ends it but keeps the total of 2.
    timer.StartCountdownSec(2.0);
    EXPECT_DOUBLE_EQ(timer.GetRemainingTime(), 2.0);
    EXPECT_EQ(timer.GetTotalTime(), 2.0);
    timer.ForceExpire();
    EXPECT_TRUE(timer.IsExpired());
    EXPECT_EQ(timer.GetRemainingTime(), 0.0);
    EXPECT_EQ(timer.GetRemainingTimeFrac(), 0.0);
    EXPECT_EQ(timer.GetTotalTime(), 2.0);

    timer.StartCountdownSec(-1.0);
    EXPECT_TRUE(timer.IsExpired());
    timer.StartCountdownSec(0.0);
    EXPECT_TRUE(timer.IsExpired());
    EXPECT_EQ(timer.GetRemainingTimeFrac(), 0.0);  // no division by zero
}

namespace {

struct Recorder {
    void Step() { fired.push_back("step"); }
    void Shot() { fired.push_back("shot"); }
    // Needs events to be set before the tick. The 64 additions are enough to make contiguous
    // storage grow and move in the middle of the walk.
    void Grow() {
        fired.push_back("grow");
        // Adds while the events are being walked.
        for (int i = 0; i < 64; ++i) events->AddEvent(5, fastdelegate::MakeDelegate(this, &Recorder::Step));
    }
    std::vector<std::string> fired;
    FrameEvents *events = nullptr;
};

}  // namespace

TEST(FrameEvents, NewFramesFireTheirCallbacksOnce) {
    struct Case {
        std::vector<int> ticks;  // -1 = Restart
        size_t fires;
    };
    // A callback fires when its exact frame arrives and differs from the last one. A repeated 10
    // fires once and a jump from 9 to 11 fires nothing. Both Restart and leaving the frame for 11
    // let 10 fire again.
    const Case cases[] = {
        {{9, 10, 10, 11}, 1},
        {{9, 11}, 0},
        {{10, -1, 10}, 2},
        {{10, 11, 10}, 2},
    };
    for (const Case &c : cases) {
        Recorder r;
        FrameEvents events;
        events.AddEvent(10, fastdelegate::MakeDelegate(&r, &Recorder::Shot));
        for (int t : c.ticks) t < 0 ? events.Restart() : events.Tick(t);
        EXPECT_EQ(r.fired.size(), c.fires);
    }
}

// Frame 5 runs its three callbacks in the order added, and the one for frame 6, added between
// them, is passed over.
TEST(FrameEvents, CallbacksFireInTheOrderAdded) {
    Recorder r;
    FrameEvents events;
    events.AddEvent(5, fastdelegate::MakeDelegate(&r, &Recorder::Shot));
    events.AddEvent(6, fastdelegate::MakeDelegate(&r, &Recorder::Step));
    events.AddEvent(5, fastdelegate::MakeDelegate(&r, &Recorder::Step));
    events.AddEvent(5, fastdelegate::MakeDelegate(&r, &Recorder::Shot));
    events.Tick(5);
    EXPECT_EQ(r.fired, (std::vector<std::string>{"shot", "step", "shot"}));
    EXPECT_EQ(events.GetLastFrame(), 5);
}

TEST(FrameEvents, AddingFromACallbackKeepsTheWalkSound) {
    Recorder r;
    FrameEvents events;
    r.events = &events;
    events.AddEvent(5, fastdelegate::MakeDelegate(&r, &Recorder::Grow));
    events.AddEvent(5, fastdelegate::MakeDelegate(&r, &Recorder::Shot));
    events.Tick(5);
    EXPECT_EQ(r.fired, (std::vector<std::string>{"grow", "shot"}));
    // The two original entries plus 64 added ones. The new ones also name frame 5 but do not run
    // in the tick that added them.
    EXPECT_EQ(events.Count(), 66u);
}
