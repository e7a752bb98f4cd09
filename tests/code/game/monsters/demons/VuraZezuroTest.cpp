/*
 * Drives one boss monster through its fight in a small simulated game and checks its states,
 * events, sounds, speed and effects on the player. The fixture swaps in a player that records hits
 * and dodge offers, and its helpers spawn a boss from a table of keys. Tests then send it
 * messages, call its state methods directly or write its state, advance the game with Tick or
 * TickUntil, and read the results back. Event order is captured by small listeners that append to
 * a log. The fireball counter is static and carries over between bosses, so tests compare it with
 * a value read beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/weak_ptr.hpp>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../MonsterKit.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/monsters/demons/VuraZezuro.h"

using namespace monstertest;

namespace {

// The player as the boss sees him: hits recorded, dodge offers counted.
class DodgePlayer : public PlayerDouble {
public:
    // The handlers are bound to this object, so the counters move as the boss's ShowDodge and
    // HideDodge messages arrive, without a game tick in between.
    explicit DodgePlayer(Properties &props) : PlayerDouble(props) {
        HandleMessage("ShowDodge", fastdelegate::MakeDelegate(this, &DodgePlayer::MSG_ShowDodge));
        HandleMessage("HideDodge", fastdelegate::MakeDelegate(this, &DodgePlayer::MSG_HideDodge));
    }
    static boost::shared_ptr<GameObject> Create(Properties &p) {
        return boost::shared_ptr<GameObject>(new DodgePlayer(p));
    }
    void MSG_ShowDodge(Properties &) { ++shown; }
    void MSG_HideDodge(Properties &) { ++hidden; }
    // A body a ball can touch, 24 across.
    bool IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &) const override {
        // Touch means the centres are nearer than the ball's radius plus 12. A ball of radius 8
        // has a reach of 20, so it touches at distance 19 but not at exactly 20, because the
        // comparison is strict. Squared values avoid a square root, and the output vector is left
        // unwritten.
        const float reach = radius + 12.0f;
        return reach * reach > transform.position.DistanceSquaredFrom(centre);
    }
    int shown = 0;
    int hidden = 0;
};

// The events heard, in order.
struct EventLog {
    int Count(const std::string &event) const {
        int n = 0;
        // The comparison binds tighter than the addition, so each matching entry adds one.
        for (const std::string &e : heard) n += e == event;
        return n;
    }
    std::vector<std::string> heard;
};

class VuraZezuroTest : public MonsterTest {
protected:
    // The base fixture is built first, so game exists when the client takes its address. The class
    // must be registered with the factory before SetUp can spawn a DodgePlayer by name.
    VuraZezuroTest() : client(0, &game) {
        game.objects.factory.Register("DodgePlayer", &DodgePlayer::Create);
        game.client = &client;
    }
    void SetUp() override {
        MonsterTest::SetUp();
        // Registers the model name that MakeBoss falls back on, with the animations the tests
        // expect to see played, such as "run", "roar" and "taunt".
        CacheModel("vurazezuro", {{"sight", 4},   {"run", 20},  {"melee1", 12}, {"melee2", 11},
                                  {"range_attack", 20}, {"pain1", 3}, {"pain2", 3},   {"pain3", 3},
                                  {"roar", 4},    {"idle", 4},  {"taunt", 6}});
        // Spawned under its own name and then put in as game.player. This has to precede any boss,
        // since the tests expect a new boss to have this player as its target and to hear his
        // "Died".
        dodger = boost::dynamic_pointer_cast<DodgePlayer>(Spawn("DodgePlayer", "player2"));
        game.player = dodger;
        // The event is declared on the game here so that Listen can subscribe to it and the boss
        // can raise it.
        game.AddEvent("MonsterDied");
    }

    // The keys are the text of a script table, merged with the position. A "modelname" in the keys
    // wins; otherwise the model cached in SetUp is filled in, so most tests need not name one.
    boost::shared_ptr<VuraZezuro> MakeBoss(const std::string &name, const std::string &keys = "{}",
                                           const Vector3 &at = Vector3(0.0f, 0.0f, 100.0f)) {
        Properties p = At(at, Table(keys));
        std::string model;
        if (!p.Get<std::string>("modelname", model)) p.Set("modelname", "vurazezuro");
        return SpawnAs<VuraZezuro>("VuraZezuro", name, p);
    }
    // Hears the boss's own events and the game's "MonsterDied" in one log.
    void Listen(EventLog &log, VuraZezuro &boss) {
        // All listeners append to the same log, which is what lets a test check the order between
        // the boss's events and the game's.
        for (const char *event : {"HealthBreakpoint", "AtFirstNode", "Dying"}) Listen(log, &boss, event);
        Listen(log, &game, "MonsterDied");
    }
    void Listen(EventLog &log, EventHost<Properties> *host, const char *event) {
        // One client per event, so each names what it heard.
        logs.emplace_back(new Tagged(log, event));
        logs.back()->Subscribe(host, event, fastdelegate::MakeDelegate(logs.back().get(), &Tagged::On));
    }
    // Message handlers take their properties by non-const reference. The by-value parameter gives
    // them a named object to bind to, so callers can pass a temporary table or nothing at all.
    static void Send(GameObject &object, const char *message, Properties payload = Properties()) {
        object.RecvMessage(message, payload);
    }
    // A quiet boss: no pain, no melee roll unless asked, damage switched on.
    boost::shared_ptr<VuraZezuro> FightingBoss(const std::string &name, const std::string &keys,
                                               const Vector3 &at = Vector3(0.0f, 0.0f, 100.0f)) {
        // Only the damage switch is thrown here. The chances come from the keys, so a test that
        // needs them out of the way passes pain_chance = -1 or attack_melee_chance = 0.
        boost::shared_ptr<VuraZezuro> boss = MakeBoss(name, keys, at);
        Send(*boss, "EnableTakeDamage");
        return boss;
    }

    // An event carries no name into the handler, so the listener keeps the name it was subscribed
    // under. The log is held by reference and must outlive any event that can still reach the
    // listener.
    struct Tagged : EventClient<Properties> {
        Tagged(EventLog &l, const char *e) : log(l), event(e) {}
        void On(Properties &) { log.heard.push_back(event); }
        EventLog &log;
        std::string event;
    };

    TolvaneClient client;
    boost::shared_ptr<DodgePlayer> dodger;
    std::vector<std::unique_ptr<Tagged> > logs;
};

}  // namespace

TEST_F(VuraZezuroTest, BuiltFromItsTableWithTheDemonDefaults) {
    boost::shared_ptr<VuraZezuro> boss = MakeBoss("boss", "{ pain_chance = 0.3, stage_speed_scale = 2, health = 40 }");
    ASSERT_TRUE(boss);
    // Keys given in the table replace the defaults; attack_melee_chance and next_stage_wait_sec
    // are left out, so the two checks below see the built-in 0.25 and 0.5.
    EXPECT_EQ(boss->painChance, 0.3f);
    EXPECT_EQ(boss->attackMeleeChance, 0.25f);
    EXPECT_EQ(boss->nextStageWaitSec, 0.5f);
    EXPECT_EQ(boss->stageSpeedScale, 2.0f);
    // The script's health is a number, read as a whole count.
    EXPECT_EQ(boss->health, 40);
    EXPECT_EQ(boss->spawnHealth, 40);
    // A new boss ignores hits until "EnableTakeDamage" arrives, which is why FightingBoss sends
    // it.
    EXPECT_TRUE(boss->takeDamageDisabled);
    // Checked before the second boss is made, because construction itself plays the sight sound
    // and another boss would add a second entry.
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/VuraZezuro/Sight"});

    boost::shared_ptr<VuraZezuro> rising = MakeBoss("rising", "{ sight_anim = 'taunt', speed = 3 }");
    EXPECT_EQ(rising->modelController.GetAnimationName(), "taunt");
    EXPECT_EQ(rising->speed, 3.0f);
    // With no health key the boss spawns with 100, the figure behind the 75, 50 and 25 used in
    // other tests.
    EXPECT_EQ(rising->spawnHealth, 100);
}

TEST_F(VuraZezuroTest, EachHitCrossesOneBreakpointAtMostAndSpeedsTheBossUp) {
    boost::shared_ptr<VuraZezuro> boss = FightingBoss("boss", "{ speed = 1, pain_chance = -1 }");
    EventLog log;
    Listen(log, *boss);
    // Each crossing multiplies the speed by 1.2, so from 1 it goes 1.2, then 1.2 x 1.2 = 1.44,
    // then 1.728.
    const float speeds[] = {1.2f, 1.44f, 1.728f};
    const int left[] = {75, 50, 25};
    for (int i = 0; i < 3; ++i) {
        // A hit of 90 on 100 health would leave 10, but health stops at the next breakpoint, 75.
        // The same hit then stops at 50 and at 25, even though the boss is already in its pause
        // between stages.
        Damage(*boss, 90.0f);
        EXPECT_EQ(boss->health, left[i]);
        EXPECT_EQ(boss->state, VuraZezuro::kNextStage);
        EXPECT_NEAR(boss->speed, speeds[i], 1e-5f);
        EXPECT_EQ(log.Count("HealthBreakpoint"), i + 1);
        EXPECT_EQ(boss->modelController.GetAnimationName(), "roar");
    }
    EXPECT_EQ(log.Count("MonsterDied"), 0);
    // No breakpoint lies below 25, so nothing holds the health up: 25 - 90 = -65, and the boss
    // dies.
    Damage(*boss, 90.0f);
    EXPECT_EQ(boss->health, -65);
    EXPECT_EQ(boss->state, VuraZezuro::kDying);
    // Three breakpoints, one "MonsterDied" and one "Dying" make five.
    EXPECT_EQ(log.heard.size(), 5u);
    EXPECT_EQ(log.Count("MonsterDied"), 1);
    EXPECT_EQ(log.Count("Dying"), 1);
    // Dead already: later hits change nothing.
    Damage(*boss, 90.0f);
    EXPECT_EQ(boss->health, -65);
    EXPECT_EQ(log.heard.size(), 5u);
}

TEST_F(VuraZezuroTest, BreakpointsFollowTheSpawnHealth) {
    // Breakpoints are three, two and one quarters of the spawn health, cut to whole numbers. For
    // 10 the first is 7.5, kept as 7; for 7 they are 5.25, 3.5 and 1.75, kept as 5, 3 and 1.
    struct Case {
        const char *keys;
        float hit;
        int left;
        bool crossed;
    } cases[] = {
        {"{ health = 10 }", 3, 7, true},     // ends exactly on 7
        {"{ health = 10 }", 2, 8, false},    // short of it
        {"{ health = 10 }", 9.9f, 7, true},  // damage beyond it is dropped
        {"{ health = 10 }", -4, 14, false},  // a negative hit heals
        {"{ health = 7 }", 2, 5, true},      // 5, 3 and 1
        {"{ health = 7 }", 1, 6, false},
    };
    int i = 0;
    for (const Case &c : cases) {
        // Every case gets a fresh boss under its own name, so the health and speed changes of one
        // case cannot leak into the next.
        boost::shared_ptr<VuraZezuro> boss = FightingBoss("b" + std::to_string(i++), c.keys);
        Damage(*boss, c.hit);
        EXPECT_EQ(boss->health, c.left) << c.keys << " " << c.hit;
        EXPECT_EQ(boss->state == VuraZezuro::kNextStage, c.crossed) << c.keys << " " << c.hit;
    }

    // A hit that starts on a breakpoint after a clamp does not cross it again.
    boost::shared_ptr<VuraZezuro> boss = FightingBoss("again", "{ health = 10, speed = 1 }");
    // A hit of 5 would leave 5, but it is held at the breakpoint, 7.
    Damage(*boss, 5.0f);
    ASSERT_EQ(boss->health, 7);
    // The first crossing has already put the boss in kNextStage, so the state is set to something
    // else by hand; otherwise a second, wrong crossing would go unnoticed.
    boss->state = VuraZezuro::kShoot;
    Damage(*boss, 1.0f);
    EXPECT_EQ(boss->health, 6);
    EXPECT_EQ(boss->state, VuraZezuro::kShoot);
    // One step of 1.2 from a speed of 1 confirms that only the first hit counted as a crossing.
    EXPECT_NEAR(boss->speed, 1.2f, 1e-6f);
}

TEST_F(VuraZezuroTest, HealthOneRunsTheBreakpointAndTheDeathInOneHit) {
    // With a spawn health of 1 the three breakpoints all cut down to 0. The hit that reaches 0
    // therefore lands on a breakpoint and kills at once, but it counts as one crossing: speed goes
    // from 5 to 6, not higher.
    boost::shared_ptr<VuraZezuro> boss = FightingBoss("boss", "{ health = 1, speed = 5 }");
    EventLog log;
    Listen(log, *boss);
    Damage(*boss, 1.0f);
    EXPECT_EQ(boss->health, 0);
    EXPECT_EQ(boss->state, VuraZezuro::kDying);
    EXPECT_FLOAT_EQ(boss->speed, 6.0f);
    // The order matters to listeners: the breakpoint is raised first, then the game hears of the
    // death, and the boss's own "Dying" comes last.
    EXPECT_EQ(log.heard, (std::vector<std::string>{"HealthBreakpoint", "MonsterDied", "Dying"}));
    // It stands in Dying, still roaring, until the script ends it.
    game.Tick(40);
    EXPECT_EQ(boss->state, VuraZezuro::kDying);
    EXPECT_TRUE(Alive("boss"));
}

TEST_F(VuraZezuroTest, HitsWhileDamageIsOffChangeNothing) {
    boost::shared_ptr<VuraZezuro> boss = MakeBoss("boss", "{ speed = 1 }");
    EventLog log;
    Listen(log, *boss);
    Damage(*boss, 1000.0f);
    Properties none;
    // A hit with no "damage" property at all. While damage is off it is dropped before the
    // property is looked up, so the check further down finds no error about it.
    boss->RecvMessage("TakeDamage", none);
    EXPECT_EQ(boss->health, 100);
    EXPECT_EQ(boss->state, VuraZezuro::kSight);
    EXPECT_EQ(boss->speed, 1.0f);
    EXPECT_TRUE(log.heard.empty());
    EXPECT_EQ(lines.Errors().find("Missing required property"), std::string::npos);

    // Switched on, a hit without its damage counts as none but is reported.
    Send(*boss, "EnableTakeDamage");
    boss->RecvMessage("TakeDamage", none);
    EXPECT_EQ(boss->health, 100);
    EXPECT_NE(lines.Errors().find("Missing required property 'damage'"), std::string::npos);
    Send(*boss, "DisableTakeDamage");
    Damage(*boss, 1000.0f);
    EXPECT_EQ(boss->health, 100);
}

TEST_F(VuraZezuroTest, PainOnlyWhileCharging) {
    boost::shared_ptr<VuraZezuro> boss = FightingBoss("boss", "{ pain_chance = 1 }");
    for (int s : {VuraZezuro::kShoot, VuraZezuro::kGotoAttackNode, VuraZezuro::kMelee, VuraZezuro::kPain}) {
        // The state is written directly to test the pain rule alone, with no ticks in between.
        // Four hits of 1 bring health from 100 to 96, well above the breakpoint at 75, so no stage
        // change can disturb the state.
        boss->state = s;
        Damage(*boss, 1.0f);
        EXPECT_EQ(boss->state, s);
    }
    EXPECT_EQ(sound->Count("Monsters/VuraZezuro/Pain"), 0);
    // Charging is the one state here in which a hit causes pain; with pain_chance = 1 the roll
    // cannot fail.
    boss->ApproachMelee();
    Damage(*boss, 1.0f);
    EXPECT_EQ(boss->state, VuraZezuro::kPain);
    EXPECT_EQ(sound->Count("Monsters/VuraZezuro/Pain"), 1);
    ASSERT_TRUE(TickUntil([&] { return boss->state != VuraZezuro::kPain; }, 30));

    // A killing hit while charging flinches first, then dies in the same hit.
    boost::shared_ptr<VuraZezuro> weak = FightingBoss("weak", "{ pain_chance = 1 }");
    // Writing health leaves spawnHealth at 100, so the breakpoints 75, 50 and 25 are all behind it
    // and a hit of 5 takes 3 to -2 without being held up.
    weak->health = 3;  // past the last breakpoint
    weak->ApproachMelee();
    Damage(*weak, 5.0f);
    EXPECT_EQ(weak->state, VuraZezuro::kDying);
    // One pain from the first boss and one from this one: the flinch was played even though the
    // same hit went on to kill.
    EXPECT_EQ(sound->Count("Monsters/VuraZezuro/Pain"), 2);
}

TEST_F(VuraZezuroTest, TheFirstNodeAfterAPauseIsAnnounced) {
    Marker("n0", Vector3(0.0f, 0.0f, 90.0f));
    Marker("n1", Vector3(10.0f, 0.0f, 90.0f));
    // A melee chance of 0 makes the boss pick nodes over charging, and a pain chance of -1 keeps
    // flinches out, so the sequence of states is fixed.
    boost::shared_ptr<VuraZezuro> boss =
        FightingBoss("boss", "{ speed = 2, pain_chance = -1, attack_melee_chance = 0 }");
    EventLog log;
    Listen(log, *boss);
    Properties nodes = Table("{ node0 = 'n0', node1 = 'n1' }");
    boss->RecvMessage("SetNodes", nodes);
    ASSERT_EQ(boss->nodes.All().size(), 2u);

    // Sight, then the pause: nothing yet.
    ASSERT_TRUE(TickUntil([&] { return boss->state == VuraZezuro::kNextStage; }, 20));
    // The flag stays set through the pause and the walk, and is cleared when the boss arrives and
    // raises "AtFirstNode".
    EXPECT_TRUE(boss->firstNodePending);
    EXPECT_TRUE(log.heard.empty());
    ASSERT_TRUE(TickUntil([&] { return boss->state == VuraZezuro::kGotoAttackNode; }, 60));
    EXPECT_TRUE(log.heard.empty());
    EXPECT_EQ(boss->modelController.GetAnimationName(), "run");
    // At the node it shoots, and says so once.
    ASSERT_TRUE(TickUntil([&] { return boss->state == VuraZezuro::kShoot; }, 60));
    EXPECT_EQ(log.heard, std::vector<std::string>{"AtFirstNode"});
    EXPECT_FALSE(boss->firstNodePending);
    // The tolerance equals the speed of 2, since arrival need not be exact.
    EXPECT_NEAR(boss->transform.position.z, 90.0f, 2.0f);
    EXPECT_EQ(sound->Count("Monsters/VuraZezuro/Shoot"), 1);
    // The next run goes on to the next node, quietly.
    ASSERT_TRUE(TickUntil([&] { return boss->state == VuraZezuro::kGotoAttackNode; }, 60));
    ASSERT_TRUE(TickUntil([&] { return boss->state == VuraZezuro::kShoot; }, 60));
    EXPECT_NEAR(boss->transform.position.x, 10.0f, 2.0f);
    EXPECT_EQ(log.Count("AtFirstNode"), 1);
}

// At a node where the player cannot fairly see it (beside his view), it does
// not stand for good: within half a second it walks to the nearest spot
// where he sees it, and throws from there, never from out of his sight.
TEST_F(VuraZezuroTest, AtANodeOutOfFairSightItWalksToWhereThePlayerSeesIt) {
    const Vector3 eye(0.0f, 72.0f, -400.0f);
    dodger->transform.position = eye;
    // The player looks along +z from z = -400. The node is 200 ahead of him and 700 to the side,
    // about 74 degrees off his line of sight.
    LookFrom(eye, Vector3(0.0f, 72.0f, 0.0f));
    const Vector3 node(700.0f, 0.0f, -200.0f);
    Marker("beside", node);
    // The boss is spawned on the node itself, so no walk to the node can bring it into view before
    // the part under test begins.
    boost::shared_ptr<VuraZezuro> boss =
        FightingBoss("boss", "{ speed = 6, pain_chance = -1, attack_melee_chance = 0 }", node);
    Properties nodes = Table("{ node0 = 'beside' }");
    boss->RecvMessage("SetNodes", nodes);
    ASSERT_TRUE(TickUntil([&] { return boss->state == VuraZezuro::kGotoAttackNode; }, 100));
    ASSERT_FALSE(boss->ShowsFairly());
    int ticks = 0;
    bool unseenThrow = false;
    for (; ticks < 200 && boss->state != VuraZezuro::kShoot; ++ticks) {
        // Visibility is sampled before the tick because the step to kShoot happens inside it.
        // Sampling afterwards would judge the boss by a later position than the one it decided
        // from.
        const bool fair = boss->ShowsFairly();
        game.Tick();
        unseenThrow = unseenThrow || (boss->state == VuraZezuro::kShoot && !fair);
    }
    EXPECT_EQ(boss->state, VuraZezuro::kShoot) << "it stood out of sight";
    EXPECT_LT(ticks, 150);
    EXPECT_FALSE(unseenThrow);
    // Proves that it left the node to find its spot, and did not simply start throwing there.
    EXPECT_GT(boss->transform.position.DistanceFrom(node), 50.0f);
}

TEST_F(VuraZezuroTest, WithoutNodesItOnlyCharges) {
    // The melee chance is left at its default of 0.25, yet the boss must still reach melee,
    // because with no nodes charging is the only choice.
    boost::shared_ptr<VuraZezuro> boss =
        FightingBoss("boss", "{ melee_damage = 7, pain_chance = -1 }", Vector3(0.0f, 0.0f, 10.0f));
    EventLog log;
    Listen(log, *boss);
    // Skipped, missing and wrongly typed names leave the list empty.
    Properties names = Table("{ node0 = 'nowhere', node1 = 5, node2 = 'alsonowhere' }");
    boss->RecvMessage("SetNodes", names);
    EXPECT_TRUE(boss->nodes.All().empty());
    ASSERT_TRUE(TickUntil([&] { return boss->state == VuraZezuro::kMelee; }, 100));
    ASSERT_TRUE(TickUntil([&] { return dodger->hits.size() == 2; }, 200));
    // Each swing lands once with the damage from the melee_damage key.
    EXPECT_EQ(dodger->hits, (std::vector<float>{7.0f, 7.0f}));
    EXPECT_EQ(log.Count("AtFirstNode"), 0);
}

TEST_F(VuraZezuroTest, NodesAreLookedUpInOrderAndStopAtTheFirstGap) {
    Marker("a");
    Marker("b");
    Marker("c");
    boost::shared_ptr<VuraZezuro> boss = MakeBoss("boss");
    // 'nobody' names no object and is skipped, while the missing node3 key ends the reading. So
    // 'a' and 'b' are kept and 'c' under node4 is never reached.
    Properties names = Table("{ node0 = 'a', node1 = 'nobody', node2 = 'b', node4 = 'c' }");
    boss->RecvMessage("SetNodes", names);
    ASSERT_EQ(boss->nodes.All().size(), 2u);
    EXPECT_EQ(boss->nodes.All()[0]->name, "a");
    EXPECT_EQ(boss->nodes.All()[1]->name, "b");
    EXPECT_EQ(boss->nodes.Cursor(), 0u);
    // An unknown node name is passed over silently, unlike an unknown target or waypoint, which is
    // reported.
    EXPECT_EQ(lines.Errors().find("nobody"), std::string::npos);
}

TEST_F(VuraZezuroTest, ItsFireballCarriesItsKeys) {
    Marker("post", Vector3(0.0f, 64.0f, 130.0f));
    boost::shared_ptr<VuraZezuro> boss = MakeBoss("boss", "{ fireball_damage = 12 }", Vector3(0.0f, 0.0f, 100.0f));
    Send(*boss, "SetTarget", Table("{ name = 'post' }"));
    // The counter is static and is not reset between tests, so the expected name is built from its
    // current value.
    const int first = VuraZezuro::sFireballCounter;
    // Building the bag directly checks its keys without playing the throw animation; it also
    // advances the counter, as the second boss shows below.
    Properties bag = boss->NextFireballBag(*boss->seekMover.GetTarget());

    std::string text;
    float number = 0.0f;
    EXPECT_TRUE(bag.Get<std::string>("classname", text) && text == "Fireball");
    EXPECT_TRUE(bag.Get<std::string>("name", text) && text == "boss_fireball_" + std::to_string(first)) << text;
    EXPECT_TRUE(bag.Get<std::string>("modelname", text) && text == "vurazezuro_fireball");
    EXPECT_TRUE(bag.Get<std::string>("effectname", text) && text == "vurazezuro_trail_01");
    EXPECT_TRUE(bag.Get<std::string>("target", text) && text == "post");
    boost::weak_ptr<GameObject> owner;
    EXPECT_TRUE(bag.Get<boost::weak_ptr<GameObject> >("owner", owner));
    EXPECT_EQ(owner.lock(), boss);
    EXPECT_TRUE(bag.Get<float>("damage", number) && number == 12.0f);
    const char *keys[] = {"tx", "ty", "tz", "vx", "vy", "vz"};
    // The ball starts 64 above the boss at (0, 64, 100). The post at (0, 64, 130) is level with
    // that point, so the direction is straight along z, and a speed of 15 gives the velocity (0,
    // 0, 15).
    const float values[] = {0.0f, 64.0f, 100.0f, 0.0f, 0.0f, 15.0f};
    for (int i = 0; i < 6; ++i) {
        // Reset on every pass so that a missing key cannot pass on the value left by the one
        // before.
        number = -1.0f;
        EXPECT_TRUE(bag.Get<float>(keys[i], number)) << keys[i];
        EXPECT_NEAR(number, values[i], 1e-5f) << keys[i];
    }
    // The fireball keeps its own flight defaults.
    bool flag = false;
    EXPECT_FALSE(bag.Get<bool>("lob", flag));
    EXPECT_FALSE(bag.Get<bool>("spin", flag));
    EXPECT_FALSE(bag.Get<float>("radius", number));
    // Seven descriptive keys plus the six coordinates make 13, so an extra key added to the bag
    // fails here.
    EXPECT_EQ(bag.Size(), 13u);

    // Every VuraZezuro draws from the one counter.
    boost::shared_ptr<VuraZezuro> other = MakeBoss("other");
    other->NextFireballBag(*dodger).Get<std::string>("name", text);
    EXPECT_EQ(text, "other_fireball_" + std::to_string(first + 1));
}

TEST_F(VuraZezuroTest, TheThrowFrameLaunchesAtALiveTargetOnly) {
    boost::shared_ptr<VuraZezuro> boss = MakeBoss("boss", "{ attack_melee_chance = 0 }");
    const int first = VuraZezuro::sFireballCounter;
    boss->Shoot();
    // Shoot only starts the animation. The counter moves when the throw frame is reached, so
    // waiting on it finds the moment of launch.
    ASSERT_TRUE(TickUntil([&] { return VuraZezuro::sFireballCounter == first + 1; }, 60));
    const std::string fireball = "boss_fireball_" + std::to_string(first);
    EXPECT_TRUE(Alive(fireball));
    ASSERT_EQ(boss->releaseWaitList.size(), 1u);
    // The boss keeps a weak reference to what it threw, in the list that it uses for its balls.
    EXPECT_EQ(boss->releaseWaitList[0].lock(), game.objects.Get(fireball));

    // A target gone by the throw frame: nothing is thrown and the fight goes on.
    boost::shared_ptr<GameObject> post = Marker("post", Vector3(0.0f, 0.0f, 50.0f));
    Send(*boss, "SetTarget", Table("{ name = 'post' }"));
    // The game's reference and the local one must both go before the target can expire; the
    // assertion below confirms that the boss does not keep it alive.
    game.objects.Release(post);
    post.reset();
    ASSERT_FALSE(boss->seekMover.GetTarget());
    boss->Shoot();
    ASSERT_TRUE(TickUntil([&] { return boss->state != VuraZezuro::kShoot; }, 60));
    EXPECT_EQ(VuraZezuro::sFireballCounter, first + 1);
    EXPECT_EQ(boss->releaseWaitList.size(), 1u);
    // The second shot still plays its sound although no ball leaves, so sound and launch are
    // separate steps.
    EXPECT_EQ(sound->Count("Monsters/VuraZezuro/Shoot"), 2);
}

// Its fall ends the fight: a ball it threw that is still on the way bursts
// then, harming no one and taking its dodge offer with it. (A far throw flies
// for seconds; it would land after the victory.)
TEST_F(VuraZezuroTest, ItsBallsInFlightBurstAsItFalls) {
    // The standing boss is the control: its ball must hit, which shows that the same throw would
    // have landed had the other boss not fallen.
    for (const bool falls : {false, true}) {
        SCOPED_TRACE(falls ? "it falls" : "it stands");
        const std::string name = falls ? "falling" : "standing";
        boost::shared_ptr<VuraZezuro> boss = FightingBoss(
            name, "{ health = 1, attack_melee_chance = 0, fireball_damage = 10 }", Vector3(0.0f, 0.0f, 1200.0f));
        dodger->hits.clear();
        dodger->attackers.clear();
        const int first = VuraZezuro::sFireballCounter;
        boss->Shoot();
        ASSERT_TRUE(TickUntil([&] { return VuraZezuro::sFireballCounter == first + 1; }, 60));
        const std::string fireball = name + "_fireball_" + std::to_string(first);
        ASSERT_TRUE(Alive(fireball));
        game.Tick(5);
        ASSERT_TRUE(Alive(fireball)) << "the ball landed before the boss could fall";
        if (falls) {
            Damage(*boss, 1.0f);
            ASSERT_EQ(boss->state, VuraZezuro::kDying);
        }
        game.Tick(300);
        EXPECT_FALSE(Alive(fireball));
        // Hits are counted by the ball's name because a boss left standing may throw again during
        // these ticks, and those later balls must not be counted.
        const size_t ballHits = size_t(std::count(dodger->attackers.begin(), dodger->attackers.end(), fireball));
        EXPECT_EQ(ballHits, falls ? 0u : 1u);
        // Removes the standing boss so that it takes no part in the second pass.
        game.objects.Release(boss);
    }
}

// Every way a swing can end: the offer shown at its start is withdrawn exactly
// once, and a withdrawn swing never lands.
TEST_F(VuraZezuroTest, EveryDodgeOfferIsWithdrawnOnceHoweverTheSwingEnds) {
    Marker("spot", Vector3(0.0f, 0.0f, 40.0f));
    struct Case {
        const char *name;
        std::function<void(VuraZezuro &)> interrupt;
        bool swingLands;
    };
    // Damage of 30 on a health of 120 ends exactly on the first breakpoint, 90. The killing hit
    // first sets health to 5, below the last breakpoint at 30, since otherwise 500 would be held
    // at 90 and not kill.
    const std::vector<Case> cases = {
        {"finished", [](VuraZezuro &) {}, true},
        {"PlayAnim", [this](VuraZezuro &b) { Send(b, "PlayAnim", Table("{ anim = 'taunt' }")); }, false},
        {"PlayAnim without anim", [](VuraZezuro &b) { Send(b, "PlayAnim"); }, false},
        {"AddWaypoint", [this](VuraZezuro &b) { Send(b, "AddWaypoint", Table("{ name = 'spot' }")); }, false},
        {"Die", [](VuraZezuro &b) { Send(b, "Die"); }, false},
        {"killing hit",
         [](VuraZezuro &b) {
             b.health = 5;
             Damage(b, 500.0f);
         },
         false},
        {"breakpoint", [](VuraZezuro &b) { Damage(b, 30.0f); }, false},
        {"player died", [this](VuraZezuro &) { dodger->SendEvent("Died"); }, false},
    };
    int i = 0;
    for (const Case &c : cases) {
        dodger->shown = dodger->hidden = 0;
        dodger->hits.clear();
        dodger->attackers.clear();
        boost::shared_ptr<VuraZezuro> boss = FightingBoss(
            "boss" + std::to_string(i++), "{ health = 120, melee_damage = 3, pain_chance = -1, speed = 0.1 }",
            Vector3(0.0f, 0.0f, 10.0f));
        // A far node after the swing, so no second swing starts meanwhile.
        Send(*boss, "SetNodes", Table("{ node0 = 'spot' }"));
        // The swing is started by hand, and the offer goes out at once, before any tick. The
        // interruption therefore always falls between the offer and the blow.
        boss->Melee();
        EXPECT_EQ(dodger->shown, 1) << c.name;
        EXPECT_EQ(dodger->hidden, 0) << c.name;
        c.interrupt(*boss);
        game.Tick(60);
        // Only the swing left to finish lands, and the offer it made ends with it.
        EXPECT_EQ(dodger->hits.size(), c.swingLands ? 1u : 0u) << c.name;
        // Compared with each other and not with 1, so the check holds even if the boss starts
        // another swing within these ticks.
        EXPECT_EQ(dodger->shown, dodger->hidden) << c.name;
        EXPECT_GE(dodger->hidden, 1) << c.name;
        // Ending the boss must not withdraw an offer a second time, nor leave one open, whatever
        // state the case left it in.
        Send(*boss, "Die");
        game.Tick(80);
        EXPECT_EQ(dodger->shown, dodger->hidden) << c.name;
    }
}

TEST_F(VuraZezuroTest, ABossRemovedMidSwingWithdrawsItsOffer) {
    boost::shared_ptr<VuraZezuro> boss = FightingBoss("boss", "{}", Vector3(0.0f, 0.0f, 10.0f));
    boss->Melee();
    ASSERT_EQ(dodger->shown, 1);
    // Removal sends no "Die" message, so the withdrawal has to come from the boss's own teardown.
    // Both references are dropped to let it be destroyed.
    game.objects.Release(boss);
    boss.reset();
    EXPECT_FALSE(Alive("boss"));
    EXPECT_EQ(dodger->hidden, 1);

    // One that never swung sends nothing as it goes.
    boost::shared_ptr<VuraZezuro> calm = MakeBoss("calm");
    game.objects.Release(calm);
    calm.reset();
    EXPECT_EQ(dodger->hidden, 1);
}

TEST_F(VuraZezuroTest, ABreakpointDuringThePauseStartsItAnew) {
    boost::shared_ptr<VuraZezuro> boss = FightingBoss("boss", "{ speed = 1, next_stage_wait_sec = 2 }");
    // The hit would leave 70 and is held at 75, which starts the pause and a one-second camera
    // quake.
    Damage(*boss, 30.0f);
    ASSERT_EQ(boss->state, VuraZezuro::kNextStage);
    EXPECT_FLOAT_EQ(client.GetRailCamera().quakeTime, 1.0f);
    game.Tick(20);
    EXPECT_EQ(boss->state, VuraZezuro::kNextStage);
    const int roars = sound->Count("Monsters/VuraZezuro/Sight");
    EXPECT_GE(roars, 3);  // at construction, at the breakpoint, and at least one repeat
    // Cleared so that the next check can only pass if the second breakpoint starts a quake of its
    // own.
    client.GetRailCamera().quakeTime = 0.0f;
    Damage(*boss, 25.0f);
    EXPECT_EQ(boss->health, 50);
    EXPECT_FLOAT_EQ(client.GetRailCamera().quakeTime, 1.0f);
    EXPECT_NEAR(boss->speed, 1.44f, 1e-5f);
    // The full 2 seconds are back on the timer even though 20 ticks of the first pause had already
    // run: a new breakpoint restarts the wait and does not add to it.
    EXPECT_NEAR(boss->stateTimer.GetRemainingTime(), 2.0, 1e-6);
    // The pause lasts its time and ends with a whole roar.
    ASSERT_TRUE(TickUntil([&] { return boss->state != VuraZezuro::kNextStage; }, 200));
    EXPECT_TRUE(boss->stateTimer.IsExpired());
}

TEST_F(VuraZezuroTest, FootstepsShakeTheCameraOnTheirFrames) {
    boost::shared_ptr<VuraZezuro> boss = MakeBoss("boss");
    boss->ApproachMelee();
    // Drops the sight sound played at construction, leaving only the steps to count.
    sound->names.clear();
    // Frames are fed to the run animation's events by hand. Frame 7 comes twice in a row, as when
    // an animation stays on a frame over two ticks, and the seven calls must still give just two
    // steps.
    for (float frame : {6.0f, 7.0f, 7.0f, 8.0f, 15.0f, 16.0f, 17.0f}) {
        boss->modelController.SetAnimationFrame(frame);
        boss->currentEvents->Tick(int(boss->modelController.GetAnimationFrame()));
    }
    EXPECT_EQ(sound->Count("Monsters/VuraZezuro/Step"), 2);
    EXPECT_FLOAT_EQ(client.GetRailCamera().quakeTime, 0.5f);
}

TEST_F(VuraZezuroTest, ScriptedAnimationsAndTheEnd) {
    boost::shared_ptr<VuraZezuro> boss = FightingBoss("boss", "{ health = 1, attack_melee_chance = 0 }");
    EventLog log;
    Listen(log, *boss);

    // A looping scripted animation holds it until "Continue"; outside it "Continue" does nothing.
    Send(*boss, "PlayAnim", Table("{ anim = 'taunt', loop = true }"));
    EXPECT_EQ(boss->state, VuraZezuro::kSpecialAnim);
    game.Tick(40);
    EXPECT_EQ(boss->state, VuraZezuro::kSpecialAnim);
    Send(*boss, "Continue");
    EXPECT_NE(boss->state, VuraZezuro::kSpecialAnim);
    // The state chosen after the animation is recorded, not assumed, so that the second "Continue"
    // is checked against whatever the boss went on to do.
    const int state = boss->state;
    Send(*boss, "Continue");
    EXPECT_EQ(boss->state, state);

    // Dead by a hit, a scripted animation returns it to Dying without a second death.
    Damage(*boss, 20.0f);
    ASSERT_EQ(boss->state, VuraZezuro::kDying);
    Send(*boss, "PlayAnim", Table("{ anim = 'taunt' }"));
    ASSERT_TRUE(TickUntil([&] { return boss->state == VuraZezuro::kDying; }, 40));
    EXPECT_EQ(log.Count("MonsterDied"), 1);
    EXPECT_EQ(log.Count("Dying"), 1);

    // Waypoints given to the dying boss are walked, and it stays there.
    Marker("exit", Vector3(0.0f, 0.0f, 140.0f));
    Send(*boss, "AddWaypoint", Table("{ name = 'exit' }"));
    EXPECT_EQ(boss->state, VuraZezuro::kManualWaypoints);
    game.Tick(100);
    EXPECT_EQ(boss->state, VuraZezuro::kManualWaypoints);

    // "Die" ends it through the dissolve, and hits no longer count.
    Send(*boss, "Die");
    EXPECT_EQ(boss->state, VuraZezuro::kDead);
    EXPECT_TRUE(boss->deathEffectActive);
    // Alive looks the name up in the game, so it turns false although this test still holds a
    // reference to the boss.
    ASSERT_TRUE(TickUntil([&] { return !Alive("boss"); }, 100));
    EXPECT_EQ(log.Count("MonsterDied"), 1);

    // "Die" on a living boss raises no death events, and later hits are ignored.
    boost::shared_ptr<VuraZezuro> living = FightingBoss("living", "{}");
    EventLog quiet;
    Listen(quiet, *living);
    Send(*living, "Die");
    // A hit of 30 would normally cross the breakpoint at 75 and raise an event; in kDead it
    // neither lowers health nor reaches the log.
    Damage(*living, 30.0f);
    EXPECT_EQ(living->health, 100);
    EXPECT_EQ(living->state, VuraZezuro::kDead);
    EXPECT_TRUE(quiet.heard.empty());
}

TEST_F(VuraZezuroTest, LookupErrorsNameTheBoss) {
    boost::shared_ptr<VuraZezuro> boss = MakeBoss("boss");
    Send(*boss, "SetTarget", Table("{ name = 'nobody' }"));
    Send(*boss, "AddWaypoint", Table("{ name = 'nowhere' }"));
    Send(*boss, "SetTarget");
    EXPECT_NE(lines.Errors().find("ERROR: vurazezuro 'boss': Can't find target 'nobody'"), std::string::npos);
    EXPECT_NE(lines.Errors().find("ERROR: vurazezuro 'boss': Can't find waypoint 'nowhere'"), std::string::npos);
    EXPECT_NE(lines.Errors().find("Missing required property 'name'"), std::string::npos);
    // A failed lookup leaves the earlier target in place, and a waypoint that cannot be found does
    // not start a walk.
    EXPECT_EQ(boss->seekMover.GetTarget(), dodger);
    EXPECT_EQ(boss->state, VuraZezuro::kSight);
}

TEST_F(VuraZezuroTest, AfterThePlayerDiesItIdlesAndStops) {
    boost::shared_ptr<VuraZezuro> boss = FightingBoss("boss", "{ speed = 2 }", Vector3(0.0f, 0.0f, 60.0f));
    boss->ApproachMelee();
    dodger->SendEvent("Died");
    EXPECT_EQ(boss->state, VuraZezuro::kWin);
    EXPECT_EQ(boss->modelController.GetAnimationName(), "idle");
    // A copy of the position, taken after the player's death, so the later comparison catches any
    // step made in the winning state.
    const Vector3 at = boss->transform.position;
    game.Tick(30);
    EXPECT_EQ(boss->transform.position.z, at.z);
    EXPECT_TRUE(dodger->hits.empty());
}

// A level plays "death" on the boss's "Dying" with damage still on: hits
// during that animation must not kill it again.
TEST_F(VuraZezuroTest, ADeadBossHitDuringAScriptedAnimationDiesOnce) {
    boost::shared_ptr<VuraZezuro> boss = FightingBoss("boss", "{ health = 1, attack_melee_chance = 0 }");
    EventLog log;
    Listen(log, *boss);
    Damage(*boss, 5.0f);
    ASSERT_EQ(boss->state, VuraZezuro::kDying);
    Send(*boss, "PlayAnim", Table("{ anim = 'taunt' }"));
    ASSERT_EQ(boss->state, VuraZezuro::kSpecialAnim);
    for (int hit = 0; hit < 3; ++hit) {
        Damage(*boss, 5.0f);
        // Ticking between the hits lets the scripted animation run on, so each hit arrives at a
        // different moment of it.
        game.Tick();
    }
    // The hits must not replace the scripted animation either, or the level's own death scene
    // would be cut short.
    EXPECT_EQ(boss->modelController.GetAnimationName(), "taunt");
    ASSERT_TRUE(TickUntil([&] { return boss->state == VuraZezuro::kDying; }, 40));
    EXPECT_EQ(log.Count("MonsterDied"), 1);
    EXPECT_EQ(log.Count("Dying"), 1);
}

// Its pain sound is its own, played where it stands.
TEST_F(VuraZezuroTest, ThePainSoundPlaysWhereItStands) {
    boost::shared_ptr<VuraZezuro> boss = MakeBoss("boss", "{}", Vector3(5.0f, 0.0f, 40.0f));
    // Clears what construction played, so the pain sound is the only entry and its place is the
    // only one recorded.
    sound->names.clear();
    sound->places.clear();
    boss->PlayPainSound();
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/VuraZezuro/Pain"});
    ASSERT_EQ(sound->places.size(), 1u);
    EXPECT_EQ(sound->places[0].DistanceFrom(Vector3(5.0f, 0.0f, 40.0f)), 0.0f);
}
