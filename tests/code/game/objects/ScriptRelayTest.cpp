#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "WorldObjectsKit.h"
#include "code/game/objects/ScriptRelay.h"
#include "code/game/objects/ScriptRelayTimed.h"
#include "code/game/objects/Trigger.h"

using namespace worldobjects;

namespace {

typedef std::vector<std::string> Names;

class ScriptRelayTest : public WorldObjectsTest {
protected:
    boost::shared_ptr<Trigger> SpawnTrigger(const std::string &name, const Vector3 &at) {
        Properties p = Bag("Trigger", name);
        SetPosition(p, at);
        return SpawnAs<Trigger>(p);
    }

    // A relay bag calling "func" with count and the pairs given (object, event, ...).
    static Properties RelayBag(const char *className, const std::string &name, float count, const Names &pairs) {
        Properties p = Bag(className, name);
        p.Set("func", "OnStory");
        p.Set<float>("count", count);
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            std::string n(1, char('1' + i / 2));
            p.Set("object" + n, pairs[i]);
            p.Set("event" + n, pairs[i + 1]);
        }
        return p;
    }

    boost::shared_ptr<ScriptRelay> SpawnRelay(const std::string &name, float count, const Names &pairs) {
        return SpawnAs<ScriptRelay>(RelayBag("ScriptRelay", name, count, pairs));
    }

    void Tap() { game.SendEvent("Tap"); }
};

}  // namespace

TEST_F(ScriptRelayTest, CountsTwoTriggersThenCallsItsFunctionAndLeaves) {
    boost::shared_ptr<Dummy> player = SpawnPlayer(Vector3(0, 0, 500));
    boost::shared_ptr<Trigger> a = SpawnTrigger("a", Vector3(0, 0, 0));
    boost::shared_ptr<Trigger> b = SpawnTrigger("b", Vector3(100, 0, 0));
    SpawnRelay("relay", 2, {"a", "TouchedPlayer", "b", "TouchedPlayer"});
    // Listening arms them.
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_TRUE(b->IsEnabled());

    player->transform.position = Vector3(0, 0, 0);
    game.Tick();
    // The trace names the relay and the function it calls.
    EXPECT_NE(log.prints.find("ScriptRelay 'relay': waiting for 1 more event(s) before calling OnStory\n"),
              std::string::npos)
        << log.prints;
    EXPECT_TRUE(game.scriptCalls.empty());
    EXPECT_TRUE(Alive("relay"));

    player->transform.position = Vector3(100, 0, 0);
    game.Tick();
    EXPECT_NE(log.prints.find("ScriptRelay 'relay': all events received, calling OnStory\n"), std::string::npos)
        << log.prints;
    EXPECT_EQ(game.scriptCalls, Names({"OnStory"}));
    EXPECT_FALSE(Alive("relay"));
    EXPECT_EQ(Errors(), "");

    // Gone means deaf: the triggers firing again call nothing.
    a->RecvMessage("EnableTrigger");
    player->transform.position = Vector3(0, 0, 0);
    game.Tick();
    EXPECT_EQ(game.scriptCalls.size(), 1u);
}

TEST_F(ScriptRelayTest, TheFunctionRunsWhileTheRelayAndTheTapWaitStillHold) {
    bool relayAlive = false, tapWaitHeld = false;
    game.onScriptCall = [&](const std::string &) {
        relayAlive = Alive("relay");
        tapWaitHeld = game.wantsTap;
    };
    SpawnRelay("relay", 1, {"game", "Tap"});
    Tap();
    EXPECT_TRUE(relayAlive);
    EXPECT_TRUE(tapWaitHeld);
    EXPECT_FALSE(game.wantsTap);
    EXPECT_FALSE(Alive("relay"));
}

TEST_F(ScriptRelayTest, ATapRelayStopsPlayTimeUntilTheTap) {
    game.Tick(3);
    double before = game.playTimeMs;
    SpawnRelay("relay", 1, {"game", "Tap"});
    EXPECT_TRUE(game.wantsTap);
    game.Tick(10);
    EXPECT_EQ(game.playTimeMs, before);
    EXPECT_TRUE(game.scriptCalls.empty());

    Tap();
    EXPECT_EQ(game.scriptCalls, Names({"OnStory"}));
    EXPECT_FALSE(game.wantsTap);
    game.Tick();
    EXPECT_GT(game.playTimeMs, before);
}

// A tap the ride does not wait for (holds_play_time false): the play time
// runs on while the relay waits, and the tap still fires it.
TEST_F(ScriptRelayTest, ATapRelayThatHoldsNoPlayTimeLetsItRun) {
    game.Tick(3);
    const double before = game.playTimeMs;
    Properties bag = RelayBag("ScriptRelay", "relay", 1, {"game", "Tap"});
    bag.Set<bool>("holds_play_time", false);
    SpawnAs<ScriptRelay>(bag);
    EXPECT_FALSE(game.wantsTap);
    game.Tick(10);
    EXPECT_GT(game.playTimeMs, before);
    Tap();
    EXPECT_EQ(game.scriptCalls, Names({"OnStory"}));
    EXPECT_FALSE(Alive("relay"));
    EXPECT_EQ(Errors(), "");
}

// The play time must not stay frozen for the rest of the run when the level
// goes before the tap comes.
TEST_F(ScriptRelayTest, AnUnfiredTapRelayThatIsDestroyedClearsItsWait) {
    boost::shared_ptr<ScriptRelay> relay = SpawnRelay("relay", 1, {"game", "Tap"});
    ASSERT_TRUE(game.wantsTap);
    relay->ReleaseFromManager();  // as a level load or checkpoint reload does
    relay.reset();
    EXPECT_FALSE(game.wantsTap);
    double before = game.playTimeMs;
    game.Tick();
    EXPECT_GT(game.playTimeMs, before);
    EXPECT_TRUE(game.scriptCalls.empty());  // destruction calls nothing

    // A relay that never waited for a tap leaves another's wait alone.
    SpawnRelay("tap", 1, {"game", "Tap"});
    boost::shared_ptr<ScriptRelay> other = SpawnRelay("other", 1, {"game", "FrameTick"});
    game.tearingDown = true;  // teardown too, where no "Destruct" is raised
    other->ReleaseFromManager();
    other.reset();
    EXPECT_TRUE(game.wantsTap);
    game.objects.Get("tap")->ReleaseFromManager();
    EXPECT_FALSE(game.wantsTap);
}

TEST_F(ScriptRelayTest, TwoTapRelaysCountTheSameTapAndTheFirstToFireClearsTheWait) {
    SpawnRelay("one", 1, {"game", "Tap"});
    SpawnRelay("two", 2, {"game", "Tap", "game", "Destruct"});  // no such game event
    Tap();
    // Newest listener first: "two" counts, then "one" fires and clears the
    // shared switch although "two" still waits.
    EXPECT_EQ(game.scriptCalls.size(), 1u);
    EXPECT_FALSE(Alive("one"));
    EXPECT_TRUE(Alive("two"));
    EXPECT_FALSE(game.wantsTap);
    Tap();
    EXPECT_EQ(game.scriptCalls.size(), 2u);
    EXPECT_FALSE(Alive("two"));
}

TEST_F(ScriptRelayTest, MissingPairKeysReuseThePairBefore) {
    // count 3, only the first pair: three subscriptions to "Tap", so one tap fires it.
    SpawnRelay("relay", 3, {"game", "Tap"});
    for (const char *key : {"object2", "event2", "object3", "event3"})
        EXPECT_NE(Errors().find(std::string("ERROR: Missing required property '") + key + "'\n"), std::string::npos)
            << key;
    Tap();
    EXPECT_EQ(game.scriptCalls, Names({"OnStory"}));
    EXPECT_FALSE(Alive("relay"));

    // count 2 without object2 listens to the first object twice, for the second event.
    ClearLines();
    boost::shared_ptr<Trigger> a = SpawnTrigger("a", Vector3());
    Properties p = RelayBag("ScriptRelay", "relay2", 2, {"a", "TouchedPlayer"});
    p.Set("event2", "TouchedPlayer");
    SpawnAs<ScriptRelay>(p);
    EXPECT_NE(Errors().find("ERROR: Missing required property 'object2'\n"), std::string::npos);
    SpawnPlayer(Vector3());
    game.Tick();
    EXPECT_EQ(game.scriptCalls.size(), 2u);
    EXPECT_FALSE(Alive("relay2"));
}

TEST_F(ScriptRelayTest, CountIsTruncatedAndABadCountWaitsForEver) {
    boost::shared_ptr<ScriptRelay> twoNine = SpawnRelay("twoNine", 2.9f, {"game", "Tap", "game", "FrameTick"});
    EXPECT_EQ(twoNine->count, 2);

    SpawnRelay("negative", -3, {"game", "Tap"});  // reads no pairs: no subscription, no tap wait
    Properties missing = Bag("ScriptRelay", "missing");
    missing.Set("count", "two");
    boost::shared_ptr<ScriptRelay> typo = SpawnAs<ScriptRelay>(missing);
    EXPECT_EQ(typo->count, 0);
    std::string e = Errors();
    EXPECT_NE(e.find("WARNING: PROPERTY 'count' failed to cast\n"), std::string::npos);
    EXPECT_NE(e.find("ERROR: Missing required property 'count'\n"), std::string::npos);
    EXPECT_NE(e.find("ERROR: Missing required property 'func'\n"), std::string::npos);

    Tap();
    game.Tick(5);
    EXPECT_TRUE(Alive("negative"));
    EXPECT_TRUE(Alive("missing"));
    EXPECT_FALSE(Alive("twoNine"));
}

TEST_F(ScriptRelayTest, TheTenthPairIsReadFromTheKeysAfterNine) {
    Properties p = Bag("ScriptRelay", "relay");
    p.Set("func", "OnStory");
    p.Set<float>("count", 10);
    for (int i = 1; i <= 9; ++i) {
        p.Set("object" + std::to_string(i), "game");
        p.Set("event" + std::to_string(i), "FrameTick");
    }
    p.Set("object:", "game");
    p.Set("event:", "Tap");
    SpawnAs<ScriptRelay>(p);
    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(game.wantsTap);
    Tap();
    game.Tick();
    EXPECT_EQ(game.scriptCalls.size(), 1u);
}

TEST_F(ScriptRelayTest, AHugeCountReadsAtMostOneRoundOfKeysAndGoesOn) {
    boost::shared_ptr<ScriptRelay> relay = SpawnRelay("relay", 1e9f, {"game", "Tap"});
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->count, 1000000000);
    EXPECT_NE(log.errors.find("ERROR: ScriptRelay 'relay': count 1000000000 names more pairs than the 256 keys there "
                              "are; reading 256\n"),
              std::string::npos);
    Tap();  // 256 subscriptions count it 256 times
    EXPECT_EQ(relay->count, 1000000000 - 256);

    boost::shared_ptr<ScriptRelay> inf = SpawnRelay("inf", INFINITY, {});
    EXPECT_EQ(inf->count, INT_MAX);
    boost::shared_ptr<ScriptRelay> nan = SpawnRelay("nan", NAN, {});
    EXPECT_EQ(nan->count, 0);
}

TEST_F(ScriptRelayTest, UnknownObjectsAndEvents) {
    SpawnRelay("relay", 2, {"later", "TouchedPlayer", "game", "NoSuchEvent"});
    EXPECT_NE(log.errors.find("ERROR: ScriptRelay failed to find object 'later'\n"), std::string::npos);
    SpawnPlayer(Vector3());
    boost::shared_ptr<Trigger> later = SpawnTrigger("later", Vector3());
    later->RecvMessage("EnableTrigger");
    game.Tick();
    EXPECT_TRUE(Alive("relay"));  // the later spawn is not picked up
    EXPECT_FALSE(game.wantsTap);
}

TEST_F(ScriptRelayTest, AnyEventOfAnyObjectCountsAndObjectsBeatTheGame) {
    // A marker has nothing to arm: it is listened to without an error.
    Spawn(Bag("Dummy", "crate"));
    SpawnRelay("relay", 1, {"crate", "Destruct"});
    EXPECT_EQ(capture.Errors().find("Unknown message"), std::string::npos);
    game.objects.Get("crate")->ReleaseFromManager();
    EXPECT_EQ(game.scriptCalls, Names({"OnStory"}));

    // A live object named "game" is listened to instead of the game module.
    boost::shared_ptr<Trigger> named = SpawnTrigger("game", Vector3());
    SpawnRelay("relay2", 1, {"game", "Tap"});
    EXPECT_FALSE(game.wantsTap);
    Tap();
    EXPECT_TRUE(Alive("relay2"));
    EXPECT_TRUE(named->IsEnabled());
}

TEST_F(ScriptRelayTest, EmptyFunctionStillLeavesAndTheScriptMayReleaseIt) {
    Properties p = RelayBag("ScriptRelay", "quiet", 1, {"game", "Tap"});
    p.Set("func", "");
    SpawnAs<ScriptRelay>(p);
    Tap();
    EXPECT_TRUE(game.scriptCalls.empty());
    EXPECT_FALSE(Alive("quiet"));
    EXPECT_FALSE(game.wantsTap);

    // The script's function releases the relay and spawns the next one that
    // waits for a tap; the firing relay still clears the shared switch.
    SpawnRelay("first", 1, {"game", "Tap"});
    game.onScriptCall = [&](const std::string &) {
        game.objects.Get("first")->ReleaseFromManager();
        SpawnRelay("second", 1, {"game", "Tap"});
    };
    Tap();
    EXPECT_FALSE(Alive("first"));
    EXPECT_TRUE(Alive("second"));
    EXPECT_FALSE(game.wantsTap);
}

namespace {

// The clock (ms) at the tick on which the timed relay called its function.
double FireClock(testkit::GameDouble &game, int maxTicks) {
    double firedAt = -1.0;
    game.onScriptCall = [&](const std::string &) { firedAt = game.clockMs; };
    for (int i = 0; i < maxTicks && firedAt < 0.0; ++i) game.Tick();
    game.onScriptCall = nullptr;
    return firedAt;
}

}  // namespace

TEST_F(ScriptRelayTest, ATimedRelayFiresOnTheFirstTickPastItsTimeWithPausesNotCounting) {
    Properties p = RelayBag("ScriptRelayTimed", "timed", 1, {});
    p.Set<float>("time", 2.0f);
    SpawnAs<ScriptRelayTimed>(p);
    game.Tick(10);
    game.paused = true;
    game.Tick(500);
    game.paused = false;
    double firedAt = FireClock(game, 200);
    EXPECT_GE(firedAt, 2000.0);
    EXPECT_LT(firedAt - 1000.0 / 30.0, 2000.0);
    EXPECT_FALSE(Alive("timed"));
    EXPECT_EQ(game.scriptCalls.size(), 1u);
}

TEST_F(ScriptRelayTest, TimedCases) {
    // time 0 fires on the first tick; count 3 with no events fires two ticks
    // after expiry; its pairs' events count too.
    Properties zero = RelayBag("ScriptRelayTimed", "zero", 1, {});
    zero.Set<float>("time", 0.0f);
    SpawnAs<ScriptRelayTimed>(zero);
    game.Tick();
    EXPECT_EQ(game.scriptCalls.size(), 1u);

    Properties three = RelayBag("ScriptRelayTimed", "three", 3, {"game", "Tap", "game", "Tap", "game", "Tap"});
    three.Set<float>("time", 0.0f);
    SpawnAs<ScriptRelayTimed>(three);
    Tap();  // three subscriptions: done before any tick
    EXPECT_EQ(game.scriptCalls.size(), 2u);

    Properties slow = RelayBag("ScriptRelayTimed", "slow", 3, {});
    slow.Set<float>("time", 0.0f);
    SpawnAs<ScriptRelayTimed>(slow);
    EXPECT_NE(Errors().find("ERROR: Missing required property 'object1'\n"), std::string::npos);
    game.Tick(2);
    EXPECT_TRUE(Alive("slow"));
    game.Tick();
    EXPECT_FALSE(Alive("slow"));

    // A missing time is 0, after its error.
    ClearLines();
    SpawnAs<ScriptRelayTimed>(RelayBag("ScriptRelayTimed", "untimed", 1, {}));
    EXPECT_NE(Errors().find("ERROR: Missing required property 'time'\n"), std::string::npos);
    game.Tick();
    EXPECT_FALSE(Alive("untimed"));
}

// A script that looks again every few ticks until something has happened (a
// timed relay whose function spawns the next one calling it) is traced once,
// when it starts: the trace does not grow with every look. Another function's
// relay is traced as ever.
TEST_F(ScriptRelayTest, AScriptLookingAgainAndAgainIsTracedOnce) {
    int looks = 0;
    game.onScriptCall = [&](const std::string &function) {
        if (function != "OnStory" || ++looks >= 40) return;
        Properties next = RelayBag("ScriptRelayTimed", "look_" + std::to_string(looks), 0, {});
        next.Set<float>("time", 0.2f);
        SpawnAs<ScriptRelayTimed>(next);
    };
    Properties first = RelayBag("ScriptRelayTimed", "look_0", 0, {});
    first.Set<float>("time", 0.2f);
    SpawnAs<ScriptRelayTimed>(first);
    game.Tick(30 * 10);
    EXPECT_EQ(looks, 40);
    game.onScriptCall = nullptr;
    Properties other = RelayBag("ScriptRelayTimed", "other", 0, {});
    other.Set<float>("time", 0.0f);
    other.Set("func", "OnOther");
    SpawnAs<ScriptRelayTimed>(other);
    game.Tick();
    size_t lines = 0;
    for (size_t at = log.prints.find("ScriptRelay '"); at != std::string::npos;
         at = log.prints.find("ScriptRelay '", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << log.prints;
    EXPECT_NE(log.prints.find("ScriptRelay 'look_0': all events received, calling OnStory\n"), std::string::npos)
        << log.prints;
    EXPECT_NE(log.prints.find("ScriptRelay 'other': all events received, calling OnOther\n"), std::string::npos)
        << log.prints;
}

// A call the game refuses unrun (the tick's script budget spent by other
// calls) is made again at the next tick: what waits on the relay, a held
// ride's way on, is never lost.
TEST_F(ScriptRelayTest, ACallRefusedUnrunIsMadeAgainAtTheNextTick) {
    struct Case {
        const char *what;
        bool timed;
        int refusals;
    };
    for (const Case &c : {Case{"event relay, refused once", false, 1}, Case{"event relay, refused twice", false, 2},
                          Case{"timed relay, refused once", true, 1}, Case{"timed relay, refused thrice", true, 3}}) {
        SCOPED_TRACE(c.what);
        game.scriptCalls.clear();
        int ran = 0;
        game.onScriptCall = [&](const std::string &) { ++ran; };
        game.refuseScriptCalls = c.refusals;
        if (c.timed) {
            Properties p = RelayBag("ScriptRelayTimed", "relay", 0, {});
            p.Set<float>("time", 0.0f);
            SpawnAs<ScriptRelayTimed>(p);
        } else {
            SpawnRelay("relay", 1, {"game", "Tap"});
            Tap();
        }
        int ticks = 0;
        for (; ticks < 10 && Alive("relay"); ++ticks) game.Tick();
        // The event counted stays counted: no new one is needed.
        EXPECT_EQ(ran, 1);
        EXPECT_EQ(game.scriptCalls.size(), size_t(c.refusals + 1));
        EXPECT_LE(ticks, c.refusals + 1);
        EXPECT_FALSE(Alive("relay"));
        EXPECT_EQ(Errors(), "");
        game.onScriptCall = nullptr;
    }
}
