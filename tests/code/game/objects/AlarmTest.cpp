#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldObjectsKit.h"
#include "code/game/objects/Alarm.h"

using namespace worldobjects;

namespace {

class AlarmTest : public WorldObjectsTest {
protected:
    AlarmTest() {
        game.onScriptCall = [this](const std::string &) { rings.push_back(game.clockMs); };
    }

    boost::shared_ptr<Alarm> SpawnAlarm(const std::string &name, float secs, float count) {
        Properties p = Bag("Alarm", name);
        p.Set<float>("secs", secs);
        p.Set<float>("count", count);
        p.Set("func", "OnAlarm");
        return SpawnAs<Alarm>(p);
    }

    // The clock (ms) at each tick that rang.
    std::vector<double> rings;
};

const double kTickMs = 1000.0 / 30.0;

}  // namespace

TEST_F(AlarmTest, TwoSecondsThreeTimesRingsThreeTimesThenLeaves) {
    SpawnAlarm("alarm", 2.0f, 3.0f);
    game.Tick(300);
    ASSERT_EQ(rings.size(), 3u);
    // Each period starts at the tick that rang, so each ring is on the first
    // tick at least 2 s after the one before (the first after construction).
    double from = 0.0;
    for (double at : rings) {
        EXPECT_GE(at, from + 2000.0);
        EXPECT_LT(at - kTickMs, from + 2000.0);
        from = at;
    }
    EXPECT_FALSE(Alive("alarm"));
    EXPECT_EQ(game.scriptCalls, std::vector<std::string>(3, "OnAlarm"));
}

TEST_F(AlarmTest, CountCases) {
    struct Case {
        const char *name;
        float count;
        size_t rings;
        bool alive;
    } cases[] = {
        {"twoSeven", 2.7f, 2, false},  // truncated
        {"zero", 0.0f, 5, true},       // 0 and below ring for ever
        {"negative", -2.0f, 5, true},
        {"minusHuge", -1e30f, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rings.clear();
        SpawnAlarm(c.name, 2.0f, c.count);
        game.Tick(320);  // about 10.7 s
        EXPECT_EQ(rings.size(), c.rings);
        EXPECT_EQ(Alive(c.name), c.alive);
        if (Alive(c.name)) game.objects.Get(c.name)->ReleaseFromManager();
    }
}

TEST_F(AlarmTest, DefaultsAndMistypedKeys) {
    // No keys at all: once, on the first tick, calling nothing.
    Spawn(Bag("Alarm", "bare"));
    game.Tick();
    EXPECT_FALSE(Alive("bare"));
    EXPECT_TRUE(rings.empty());
    EXPECT_EQ(Errors(), "");

    // A count that is not a number: the cast warning, then once.
    Properties p = Bag("Alarm", "typo");
    p.Set<float>("secs", 1.0f);
    p.Set("count", "3");
    p.Set("func", "OnAlarm");
    Spawn(p);
    EXPECT_NE(Errors().find("WARNING: PROPERTY 'count' failed to cast\n"), std::string::npos);
    game.Tick(100);
    EXPECT_EQ(rings.size(), 1u);
    EXPECT_FALSE(Alive("typo"));
}

TEST_F(AlarmTest, ZeroSecondsRingsEveryTickWhileTheCountLasts) {
    SpawnAlarm("alarm", 0.0f, 3.0f);
    game.Tick(3);
    EXPECT_EQ(rings.size(), 3u);
    EXPECT_FALSE(Alive("alarm"));
}

TEST_F(AlarmTest, APauseDelaysTheRing) {
    SpawnAlarm("alarm", 1.0f, 1.0f);
    game.Tick(20);
    game.paused = true;
    game.Tick(1000);
    EXPECT_TRUE(rings.empty());
    game.paused = false;
    game.Tick(20);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_GE(rings[0], 1000.0);
    EXPECT_LT(rings[0] - kTickMs, 1000.0);
}

TEST_F(AlarmTest, TheScriptMayReleaseTheAlarmFromItsFunction) {
    SpawnAlarm("alarm", 0.0f, 0.0f);
    game.onScriptCall = [this](const std::string &) { game.objects.Get("alarm")->ReleaseFromManager(); };
    game.Tick(3);
    EXPECT_FALSE(Alive("alarm"));
    EXPECT_EQ(game.scriptCalls.size(), 1u);
}

// A ring refused unrun (the tick's script budget spent by other calls)
// rings again at the next tick and counts once; the next period starts
// from the ring.
TEST_F(AlarmTest, ARingRefusedUnrunRingsAgainAtTheNextTickAndCountsOnce) {
    double firstRing[2] = {0.0, 0.0};
    for (const int refusals : {0, 2}) {
        SCOPED_TRACE(refusals);
        rings.clear();
        game.scriptCalls.clear();
        const double start = game.clockMs;
        SpawnAlarm("alarm", 1.0f, 2.0f);
        game.refuseScriptCalls = refusals;
        game.Tick(150);
        ASSERT_EQ(rings.size(), 2u);
        firstRing[refusals / 2] = rings[0] - start;
        EXPECT_GE(rings[1], rings[0] + 1000.0);
        EXPECT_LT(rings[1] - kTickMs, rings[0] + 1000.0);
        EXPECT_EQ(game.scriptCalls.size(), size_t(2 + refusals));
        EXPECT_FALSE(Alive("alarm"));
    }
    EXPECT_NEAR(firstRing[1] - firstRing[0], 2 * kTickMs, 0.01);
}
