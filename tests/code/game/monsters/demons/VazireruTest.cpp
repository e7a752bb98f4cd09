#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "../MonsterKit.h"
#include "code/game/monsters/demons/Vazireru.h"

using namespace monstertest;

namespace {

typedef Vazireru::Pattern Pattern;
typedef Vazireru::PatternList PatternList;

// What one fireball was made with, and when.
struct Shot {
    std::string name;
    Properties bag;
    double timeMs;
    std::string ownerAnim;
};

// Stands in for the fireball: records its bag and stays until told to go.
class FireballDouble : public GameObject {
public:
    explicit FireballDouble(Properties &props) : GameObject(props) {
        Shot shot{name, props, gGame ? gGame->GetGameTimeMs() : 0.0, ""};
        boost::weak_ptr<GameObject> owner;
        if (props.Get<boost::weak_ptr<GameObject> >("owner", owner))
            if (boost::shared_ptr<Vazireru> v = boost::dynamic_pointer_cast<Vazireru>(owner.lock()))
                shot.ownerAnim = v->modelController.GetAnimationName();
        if (sLog) sLog->push_back(shot);
    }
    static boost::shared_ptr<GameObject> Create(Properties &p) {
        return boost::shared_ptr<GameObject>(new FireballDouble(p));
    }
    void OnFrameTick() override {}
    static std::vector<Shot> *sLog;
};
std::vector<Shot> *FireballDouble::sLog = nullptr;

const double kTickMs = 1000.0 / 30.0;

// Counts an event of a host into a number of the test's.
struct Counter : EventClient<Properties> {
    Counter(EventHost<Properties> *host, const char *event, int &n) : count(n) {
        Subscribe(host, event, fastdelegate::MakeDelegate(this, &Counter::On));
    }
    void On(Properties &) { ++count; }
    int &count;
};

// A player at the origin, Vazireru models with short animations, and the
// fireballs recorded. The fireball double is registered before the game's
// own classes so it stands in for the real one.
class VazireruTest : public VisTest {
protected:
    VazireruTest() : savedSound(gSound), sound(new RecordingSound) {
        gSound = sound;
        FireballDouble::sLog = &shots;
        game.objects.factory.Register("Fireball", &FireballDouble::Create);
        RegisterMonsterObjects(game.objects.factory);
        game.objects.factory.Register("PlayerDouble", &PlayerDouble::Create);
        game.AddEvent("MonsterDied");
    }
    ~VazireruTest() override {
        gSound = savedSound;
        FireballDouble::sLog = nullptr;
    }
    void SetUp() override {
        CacheModel("vazireru", {{"sight", 4},  {"walk", 8},   {"idle", 6},    {"fire1", 4}, {"fire2", 4},
                                {"fire3", 4},  {"fire4", 4},  {"melee1", 14}, {"melee2", 14}, {"death", 4},
                                {"taunt", 4}});
        player = boost::dynamic_pointer_cast<PlayerDouble>(Spawn("PlayerDouble", "player1"));
        game.player = player;
        Vazireru::sFireballCounter = 0;
        // Checked without a view, where nothing is out of the player's sight.
        game.withCamera = false;
    }

    // Far enough from the player at the origin never to reach him unless asked.
    boost::shared_ptr<Vazireru> Make(const std::string &name, const std::string &keys = "{}",
                                     const Vector3 &at = Vector3(0.0f, 0.0f, 100.0f)) {
        Properties p = At(at, Table(keys));
        std::string model;
        if (!p.Get<std::string>("modelname", model)) p.Set("modelname", "vazireru");
        p.Set<bool>("auto_face_player", true);
        return SpawnAs<Vazireru>("Vazireru", name, p);
    }
    // A leader and its partner with one table of patterns between them.
    void MakePair(const std::string &patterns, const std::string &extra = "") {
        const std::string common = "partner = '%s', speed = 0.001, pause_sec = 1, " + patterns + extra;
        auto keys = [&](const char *partnerName, bool leader) {
            std::string k = common;
            k.replace(k.find("%s"), 2, partnerName);
            return std::string("{ is_leader = ") + (leader ? "true" : "false") + ", " + k + " }";
        };
        leader = Make("lead", keys("part", true), Vector3(-5.0f, 0.0f, 100.0f));
        partner = Make("part", keys("lead", false), Vector3(5.0f, 0.0f, 100.0f));
    }
    template <class Condition>
    bool TickUntil(Condition condition, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) return true;
            game.Tick();
        }
        return condition();
    }
    static void Damage(GameObject &object, float amount) {
        Properties payload;
        payload.Set<float>("damage", amount);
        object.RecvMessage("TakeDamage", payload);
    }
    int ShotsBy(const std::string &name) const {
        int n = 0;
        for (const Shot &s : shots) n += s.name.compare(0, name.size() + 10, name + "_fireball_") == 0;
        return n;
    }

    boost::shared_ptr<SystemModuleSound> savedSound;
    boost::shared_ptr<RecordingSound> sound;
    boost::shared_ptr<PlayerDouble> player;
    boost::shared_ptr<Vazireru> leader;
    boost::shared_ptr<Vazireru> partner;
    std::vector<Shot> shots;
};

}  // namespace

TEST_F(VazireruTest, PatternsAreReadOnlyFromACompleteWellTypedSetOfKeys) {
    const std::string full = "partner = 'p', pause_sec = 2, solo = { {1, 2} }, duo = { { {3} }, { {4}, {5} } }";
    struct Case {
        std::string keys;
        bool leader;
        const char *partnerName;
        float pause;
        PatternList solo;
        PatternList duo;
        const char *warning;
    } cases[] = {
        // No leader flag: nothing else is read.
        {"partner = 'p', pause_sec = 2, solo = { {1} }, duo = { {}, {} }", false, "", 5.0f, {}, {}, nullptr},
        // No pause: the flag and the name stay, no pattern is read.
        {"is_leader = true, partner = 'p', solo = { {1} }, duo = { { {3} } }", true, "p", 5.0f, {}, {}, nullptr},
        // A script number is no flag.
        {"is_leader = 1, partner = 'p', pause_sec = 2, solo = { {1} }, duo = { {}, {} }", false, "", 5.0f, {}, {},
         "PROPERTY 'is_leader' failed to cast"},
        // A number where a table goes is mistyped; a function is no table.
        {"is_leader = true, partner = 'p', pause_sec = 2, solo = 3, duo = { {} }", true, "p", 5.0f, {}, {},
         "PROPERTY 'solo' failed to cast"},
        {"is_leader = true, partner = 'p', pause_sec = 2, solo = { {1} }, duo = print", true, "p", 2.0f, {}, {},
         nullptr},
        // The leader keeps the first entry of "duo", the partner the second.
        {"is_leader = true, " + full, true, "p", 2.0f, {{1, 2}}, {{3}}, nullptr},
        {"is_leader = false, " + full, false, "p", 2.0f, {{1, 2}}, {{4}, {5}}, nullptr},
        // One duo entry only: the partner gets nothing.
        {"is_leader = false, partner = 'p', pause_sec = 2, solo = { {1} }, duo = { { {3} } }", false, "p", 2.0f, {{1}},
         {}, nullptr},
        // A flat list gives empty patterns; a string ends a delay list; a named entry ends the list.
        {"is_leader = true, partner = 'p', pause_sec = 2, solo = { 1, 2, 3 }, duo = { { {0.5, 'x', 2}, {1} } }", true,
         "p", 2.0f, {{}, {}, {}}, {{0.5f}, {1}}, nullptr},
        {"is_leader = true, partner = 'p', pause_sec = 2, solo = { {1}, {2}, x = {3} }, duo = { { {1, 0.25, 3.0} } }",
         true, "p", 2.0f, {{1}, {2}}, {{1, 0.25f, 3}}, nullptr},
    };
    int i = 0;
    for (const Case &c : cases) {
        lines.Clear();
        const std::string keys = "{ " + c.keys + " }";
        boost::shared_ptr<Vazireru> v = Make("v" + std::to_string(i++), keys);
        ASSERT_TRUE(v) << keys;
        EXPECT_EQ(v->isLeader, c.leader) << keys;
        EXPECT_EQ(v->partnerName, c.partnerName) << keys;
        EXPECT_EQ(v->pauseSec, c.pause) << keys;
        EXPECT_EQ(v->soloPatterns, c.solo) << keys;
        EXPECT_EQ(v->duoPatterns, c.duo) << keys;
        if (c.warning) {
            EXPECT_NE(lines.Errors().find(c.warning), std::string::npos) << keys;
        }
    }
}

TEST_F(VazireruTest, TheScriptsTablesAreCopiedOnce) {
    ASSERT_EQ(luaL_dostring(lua.L, "shared = { {1, 2} }"), 0);
    Properties p = At(Vector3(0, 0, 100), Table("{ is_leader = true, partner = 'p', pause_sec = 1, duo = { shared, {} } }"));
    p.Set("solo", luabind::object(luabind::globals(lua.L)["shared"]));
    p.Set("modelname", "vazireru");
    boost::shared_ptr<Vazireru> v = SpawnAs<Vazireru>("Vazireru", "v", p);
    ASSERT_EQ(luaL_dostring(lua.L, "shared[1][1] = 9; shared[2] = {7}"), 0);
    EXPECT_EQ(v->soloPatterns, PatternList({{1, 2}}));
    EXPECT_EQ(v->duoPatterns, PatternList({{1, 2}}));
}

TEST_F(VazireruTest, BuiltInSightWithTheClassDefaultsAndItsTraces) {
    boost::shared_ptr<Vazireru> v = Make("v", "{ is_leader = true, partner = 'p', pause_sec = 1, solo = { {1} }, "
                                              "duo = { {}, {} }, health = 30 }");
    EXPECT_EQ(v->state, Vazireru::kSight);
    EXPECT_EQ(v->modelController.GetAnimationName(), "sight");
    EXPECT_EQ(v->health, 30);
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/Vazireru/Sight"});
    // The flag is read after the first trace.
    EXPECT_NE(lines.Prints().find(">>>>>>>>>>>>>> : Sight\n"), std::string::npos);

    // A single solo pattern is always the one played.
    ASSERT_TRUE(TickUntil([&] { return v->state == Vazireru::kShootSolo; }));
    EXPECT_NE(lines.Prints().find(">>>>>>>>>>>>>> LEADER   : ShootSolo\n"), std::string::npos);
    EXPECT_NE(lines.Prints().find(">>>>>>>>>>>>>> LEADER   : PickRandomSoloPattern 0\n"), std::string::npos);
    EXPECT_EQ(v->currentPattern, &v->soloPatterns[0]);
}

TEST_F(VazireruTest, ShotsFallOnTheFirstTickAtOrAfterEachDelay) {
    boost::shared_ptr<Vazireru> v =
        Make("m1", "{ is_leader = true, partner = 'nobody', pause_sec = 1, solo = { {0.5, 0, 1} }, duo = { {}, {} }, "
                   "speed = 0.001 }");
    ASSERT_TRUE(TickUntil([&] { return v->state == Vazireru::kShootSolo; }));
    const double start = game.GetGameTimeMs() - kTickMs;  // the tick that entered the solo
    ASSERT_EQ(shots.size(), 1u);
    ASSERT_TRUE(TickUntil([&] { return v->state == Vazireru::kApproach; }));
    const double end = game.GetGameTimeMs() - kTickMs;
    ASSERT_EQ(shots.size(), 3u);
    const double due[3] = {0.0, 500.0, 500.0};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shots[i].name, "m1_fireball_" + std::to_string(i));
    EXPECT_NEAR(shots[0].timeMs - start, due[0], 1e-3);
    EXPECT_GE(shots[1].timeMs - start, due[1] - 1e-3);
    EXPECT_LT(shots[1].timeMs - start, due[1] + kTickMs + 1e-2);
    // A delay of 0: the next shot on the next tick, never the same one.
    EXPECT_NEAR(shots[2].timeMs - shots[1].timeMs, kTickMs, 1e-3);
    EXPECT_GE(end - shots[2].timeMs, 1000.0 - 1e-3);
    EXPECT_LT(end - shots[2].timeMs, 1000.0 + kTickMs + 1e-2);
    EXPECT_EQ(sound->Count("Monsters/Vazireru/Shoot"), 3);

    // A lone leader plays no duo; shot while walking it waits for good.
    EXPECT_EQ(lines.Prints().find("ShootDuo"), std::string::npos);
    Damage(*v, 1.0f);
    EXPECT_EQ(v->state, Vazireru::kWaitForPartnerFinish);
    const Vector3 where = v->transform.position;
    game.Tick(200);
    EXPECT_EQ(v->state, Vazireru::kWaitForPartnerFinish);
    EXPECT_EQ(v->transform.position.z, where.z);
    EXPECT_EQ(shots.size(), 3u);
}

TEST_F(VazireruTest, NoShotFallsDueWhileTheGameIsPaused) {
    boost::shared_ptr<Vazireru> v = Make("v", "{ is_leader = true, partner = 'x', pause_sec = 1, solo = { {0.2, 0.2} }, "
                                              "duo = { {}, {} } }");
    ASSERT_TRUE(TickUntil([&] { return v->state == Vazireru::kShootSolo; }));
    game.paused = true;
    game.Tick(100);
    EXPECT_EQ(shots.size(), 1u);
    game.paused = false;
    ASSERT_TRUE(TickUntil([&] { return shots.size() == 2; }, 8));
}

TEST_F(VazireruTest, ShotAnimationsCycleAndTheSidesAlternate) {
    boost::shared_ptr<Vazireru> v = Make("v", "{ is_leader = true, partner = 'x', pause_sec = 1, "
                                              "solo = { {0, 0, 0, 0, 0, 1} }, duo = { {}, {} }, fireball_damage = 7 }");
    ASSERT_TRUE(TickUntil([&] { return shots.size() == 6; }));
    // Facing the player at the origin from +z: the model's right is -x.
    const char *anims[6] = {"fire1", "fire2", "fire3", "fire4", "fire1", "fire2"};
    for (int i = 0; i < 6; ++i) {
        const Shot &s = shots[i];
        EXPECT_EQ(s.ownerAnim, anims[i]) << i;
        float tx = 0, ty = 0, tz = 0, vx = 0, vy = 0, vz = 0, damage = 0;
        bool lob = true;
        std::string target, model, effect;
        ASSERT_TRUE(s.bag.Get<float>("tx", tx) && s.bag.Get<float>("ty", ty) && s.bag.Get<float>("tz", tz));
        ASSERT_TRUE(s.bag.Get<float>("vx", vx) && s.bag.Get<float>("vy", vy) && s.bag.Get<float>("vz", vz));
        const float side = i % 2 == 0 ? -36.0f : 36.0f;
        EXPECT_NEAR(tx, side, 1e-3) << i;
        EXPECT_NEAR(ty, 64.0f, 1e-3) << i;
        EXPECT_NEAR(tz, 100.0f, 1e-3) << i;
        EXPECT_NEAR(vx, -tx / 60.0f, 1e-4) << i;
        EXPECT_NEAR(vy, -ty / 60.0f, 1e-4) << i;
        EXPECT_NEAR(vz, -tz / 60.0f, 1e-4) << i;
        EXPECT_TRUE(s.bag.Get<bool>("lob", lob));
        EXPECT_FALSE(lob);
        EXPECT_TRUE(s.bag.Get<float>("damage", damage));
        EXPECT_EQ(damage, 7.0f);
        EXPECT_TRUE(s.bag.Get<std::string>("target", target));
        EXPECT_EQ(target, "player1");
        EXPECT_TRUE(s.bag.Get<std::string>("modelname", model));
        EXPECT_EQ(model, "vazireru_fireball");
        EXPECT_TRUE(s.bag.Get<std::string>("effectname", effect));
        EXPECT_EQ(effect, "vazireru_attack_01");
    }
    EXPECT_EQ(v->mirrorShotOffset, true);
    EXPECT_TRUE(v->muzzleFlash.IsLit());
    float radius = 0.0f;
    EXPECT_FALSE(shots[0].bag.Get<float>("radius", radius));
}

TEST_F(VazireruTest, APairPlaysSoloSoloDuoAndPauseWithOneDuoIndex) {
    MakePair("solo = { {0.3} }, duo = { { {0.1}, {0.1, 0.1}, {0.1, 0.1, 0.1} }, "
             "{ {0.1, 0.1, 0.1}, {0.1, 0.1}, {0.1} } }");
    // The leader shoots first while its partner walks.
    ASSERT_TRUE(TickUntil([&] { return leader->state == Vazireru::kShootSolo; }));
    EXPECT_EQ(partner->state, Vazireru::kApproach);
    EXPECT_EQ(ShotsBy("lead"), 1);
    EXPECT_EQ(ShotsBy("part"), 0);

    // Its solo over, the partner stops and shoots, with the leader's duo index.
    ASSERT_TRUE(TickUntil([&] { return leader->state != Vazireru::kShootSolo; }));
    EXPECT_EQ(leader->state, Vazireru::kApproach);
    EXPECT_EQ(partner->state, Vazireru::kShootSolo);
    EXPECT_EQ(ShotsBy("part"), 1);
    EXPECT_EQ(partner->duoPatternIndex, leader->duoPatternIndex);
    const int index = leader->duoPatternIndex;
    EXPECT_NE(lines.Prints().find(">>>>>>>>>>>>>> : MSG_SetDuoPatternIndex " + std::to_string(index) + "\n"),
              std::string::npos);

    // The partner's solo over, both play their duo pattern of that index.
    ASSERT_TRUE(TickUntil([&] { return partner->state != Vazireru::kShootSolo; }));
    EXPECT_EQ(partner->state, Vazireru::kShootDuo);
    EXPECT_EQ(leader->state, Vazireru::kShootDuo);
    EXPECT_EQ(leader->currentPattern, &leader->duoPatterns[index]);
    EXPECT_EQ(partner->currentPattern, &partner->duoPatterns[index]);
    EXPECT_EQ(ShotsBy("lead"), 2);
    EXPECT_EQ(ShotsBy("part"), 2);

    // Each rests after its own pattern, then starts over with the sight.
    ASSERT_TRUE(TickUntil([&] { return leader->state == Vazireru::kPauseAfterDuo; }));
    ASSERT_TRUE(TickUntil([&] { return partner->state == Vazireru::kPauseAfterDuo; }));
    EXPECT_EQ(ShotsBy("lead"), 1 + index + 1);
    EXPECT_EQ(ShotsBy("part"), 1 + 3 - index);
    ASSERT_TRUE(TickUntil([&] { return leader->state == Vazireru::kSight; }, 40));
    ASSERT_TRUE(TickUntil([&] { return leader->state == Vazireru::kShootSolo; }));
}

TEST_F(VazireruTest, ThePartnersDeathSendsTheSurvivorInToSwing) {
    MakePair("solo = { {5} }, duo = { { {1} }, { {1} } }", ", melee_damage = 3, melee_range = 10, health = 5");
    ASSERT_TRUE(TickUntil([&] { return leader->state == Vazireru::kShootSolo; }));
    int died = 0;
    Counter counter(partner.get(), "Dying", died);

    Damage(*partner, 9.0f);
    EXPECT_EQ(died, 1);
    EXPECT_EQ(partner->state, Vazireru::kDying);
    EXPECT_EQ(sound->names.back(), "Monsters/Vazireru/Death");
    // The leader drops its pattern and walks in, and hits no longer stop it.
    EXPECT_TRUE(leader->justMelee);
    EXPECT_EQ(leader->state, Vazireru::kApproach);
    EXPECT_NE(lines.Prints().find("LEADER   : IT'S MELEE OCLOCK OH YEEEEEEA"), std::string::npos);
    leader->speed = 2.0f;
    Damage(*leader, 1.0f);
    EXPECT_EQ(leader->state, Vazireru::kApproach);
    ASSERT_TRUE(TickUntil([&] { return leader->state == Vazireru::kMelee; }));
    EXPECT_LT(leader->transform.position.z, 20.0f);

    // Each swing lands once, on its hit frame, and the swings go on.
    ASSERT_TRUE(TickUntil([&] { return player->hits.size() == 3; }));
    EXPECT_EQ(player->hits, std::vector<float>({3.0f, 3.0f, 3.0f}));
    EXPECT_EQ(leader->state, Vazireru::kMelee);
    EXPECT_GE(sound->Count("Monsters/Vazireru/Melee"), 3);
    // Messages that would start a pattern are ignored in melee.
    leader->RecvMessage("PartnerFinishedAttack");
    EXPECT_EQ(leader->state, Vazireru::kMelee);

    // The dead partner went through its death to the dissolve.
    EXPECT_EQ(partner->state, Vazireru::kDead);
    EXPECT_TRUE(partner->deathEffectActive);
}

TEST_F(VazireruTest, TheFirstToReachItsTargetTakesTheOtherIntoMelee) {
    MakePair("solo = { {5} }, duo = { { {1} }, { {1} } }", ", melee_range = 10");
    Marker("near", Vector3(5.0f, 0.0f, 95.0f));
    Properties target;
    target.Set("name", "near");
    partner->RecvMessage("SetTarget", target);
    ASSERT_TRUE(TickUntil([&] { return partner->state == Vazireru::kMelee; }));
    EXPECT_TRUE(leader->justMelee);
    EXPECT_EQ(leader->state, Vazireru::kApproach);
    // A second call to melee changes nothing.
    leader->RecvMessage("JustMelee");
    EXPECT_EQ(leader->state, Vazireru::kApproach);
}

TEST_F(VazireruTest, MissingPatternsAndIndicesBeyondTheListAreSkipped) {
    // Empty solo list, and an empty solo pattern: the solo ends on the next tick.
    int n = 0;
    for (const char *solo : {"{}", "{ {} }", "{ 1 }"}) {
        boost::shared_ptr<Vazireru> v = Make(
            "lone" + std::to_string(n++),
            std::string("{ is_leader = true, partner = 'x', pause_sec = 1, duo = { {}, {} }, solo = ") + solo + " }");
        ASSERT_TRUE(TickUntil([&] { return v->state == Vazireru::kShootSolo; })) << solo;
        EXPECT_EQ(v->currentPattern, nullptr);
        game.Tick();
        EXPECT_EQ(v->state, Vazireru::kApproach) << solo;
    }
    EXPECT_TRUE(shots.empty());

    // The partner's duo list is shorter than the leader's; a script's index is beyond both.
    MakePair("solo = { {0.1} }, duo = { { {0.1}, {0.1}, {0.1}, {0.1} }, { {0.1} } }");
    ASSERT_TRUE(TickUntil([&] { return partner->state == Vazireru::kShootSolo; }));
    Properties index;
    index.Set<int>("index", 3);
    partner->RecvMessage("SetDuoPatternIndex", index);
    ASSERT_TRUE(TickUntil([&] { return partner->state == Vazireru::kShootDuo; }));
    EXPECT_EQ(partner->currentPattern, nullptr);
    game.Tick();
    EXPECT_EQ(partner->state, Vazireru::kPauseAfterDuo);

    index.Set<int>("index", -2);
    leader->RecvMessage("SetDuoPatternIndex", index);
    EXPECT_EQ(leader->duoPatternIndex, -2);
    leader->RecvMessage("PartnerFinishedAttack");
    EXPECT_EQ(leader->state, Vazireru::kShootDuo);
    EXPECT_EQ(leader->currentPattern, nullptr);
    game.Tick(2);
    EXPECT_EQ(leader->state, Vazireru::kPauseAfterDuo);

    // A script's number is no index: the cast warning, and the index stays.
    Properties floatIndex;
    floatIndex.Set<float>("index", 1.0f);
    leader->RecvMessage("SetDuoPatternIndex", floatIndex);
    EXPECT_EQ(leader->duoPatternIndex, -2);
    EXPECT_NE(lines.Errors().find("PROPERTY 'index' failed to cast"), std::string::npos);
}

TEST_F(VazireruTest, AShotAtAVanishedTargetIsSkippedAndThePatternGoesOn) {
    boost::shared_ptr<Vazireru> v = Make("v", "{ is_leader = true, partner = 'x', pause_sec = 1, "
                                              "solo = { {0.2, 0.2, 0.2} }, duo = { {}, {} } }");
    boost::shared_ptr<GameObject> mark = Marker("mark", Vector3(0.0f, 0.0f, 50.0f));
    Properties target;
    target.Set("name", "mark");
    v->RecvMessage("SetTarget", target);
    ASSERT_TRUE(TickUntil([&] { return v->state == Vazireru::kShootSolo; }));
    ASSERT_EQ(shots.size(), 1u);
    mark->ReleaseFromManager();
    mark.reset();
    ASSERT_TRUE(TickUntil([&] { return v->state == Vazireru::kApproach; }));
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_EQ(v->shotAnimIndex, 3);
    EXPECT_EQ(sound->Count("Monsters/Vazireru/Shoot"), 1);
}

TEST_F(VazireruTest, AHitStopsItsWalkAndAHitWithoutADamageCountsAsOnePoint) {
    boost::shared_ptr<Vazireru> v = Make("v", "{ health = 10 }");
    Damage(*v, 2.9f);
    EXPECT_EQ(v->health, 8);
    EXPECT_FALSE(v->approachMoving);
    Properties none;
    v->RecvMessage("TakeDamage", none);
    EXPECT_EQ(v->health, 7);
    EXPECT_NE(lines.Errors().find("Missing required property 'damage'"), std::string::npos);
    EXPECT_NE(lines.Prints().find(">>>>>>>>>>>>>> : MSG_TakeDamage\n"), std::string::npos);

    // Dead, it answers its partner's messages no more.
    Damage(*v, 20.0f);
    v->RecvMessage("PartnerFinishedAttack");
    v->RecvMessage("JustMelee");
    EXPECT_EQ(v->state, Vazireru::kDying);
}

TEST_F(VazireruTest, SpecialAnimationsAndTheScriptsMessages) {
    MakePair("solo = { {0.5} }, duo = { { {1} }, { {1} } }");
    Properties anim;
    anim.Set("anim", "taunt");
    leader->RecvMessage("PlayAnim", anim);
    partner->RecvMessage("PlayAnim", anim);
    EXPECT_EQ(leader->state, Vazireru::kSpecialAnim);
    EXPECT_EQ(leader->modelController.GetAnimationName(), "taunt");
    // "Continue" ends it at once; its end does the same.
    leader->RecvMessage("Continue");
    EXPECT_EQ(leader->state, Vazireru::kShootSolo);
    leader->RecvMessage("Continue");
    EXPECT_EQ(leader->state, Vazireru::kShootSolo);
    ASSERT_TRUE(TickUntil([&] { return partner->state != Vazireru::kSpecialAnim; }));
    EXPECT_EQ(partner->state, Vazireru::kApproach);

    // A special animation ending at no health finishes in death without the dying's event.
    boost::shared_ptr<Vazireru> lone = Make("lone", "{ health = 0 }");
    int dying = 0;
    Counter counter(lone.get(), "Dying", dying);
    lone->RecvMessage("PlayAnim", anim);
    ASSERT_TRUE(TickUntil([&] { return lone->state == Vazireru::kDying; }));
    EXPECT_EQ(lone->modelController.GetAnimationName(), "taunt");
    game.Tick();
    EXPECT_EQ(lone->state, Vazireru::kDead);
    EXPECT_EQ(dying, 0);

    // Without "anim" the empty name plays, and the state is still taken.
    Properties bare;
    leader->RecvMessage("PlayAnim", bare);
    EXPECT_EQ(leader->state, Vazireru::kSpecialAnim);
    EXPECT_NE(lines.Errors().find("Missing required property 'anim'"), std::string::npos);

    // A leader without a live partner answers a finished attack with nothing.
    boost::shared_ptr<Vazireru> alone = Make("alone", "{ is_leader = true, partner = 'x', pause_sec = 1, "
                                                      "solo = { {1} }, duo = { { {1} }, {} } }");
    alone->RecvMessage("Continue");
    EXPECT_EQ(alone->state, Vazireru::kSight);
    Properties noIndex;
    alone->RecvMessage("SetDuoPatternIndex", noIndex);
    alone->RecvMessage("PartnerFinishedAttack");
    EXPECT_EQ(alone->state, Vazireru::kSight);
    EXPECT_EQ(alone->duoPatternIndex, 0);

    Properties missing;
    missing.Set("name", "nowhere");
    leader->RecvMessage("SetTarget", missing);
    leader->RecvMessage("AddWaypoint", missing);
    EXPECT_NE(lines.Errors().find("ERROR: vazireru 'lead': Can't find target 'nowhere'\n"), std::string::npos);
    EXPECT_NE(lines.Errors().find("ERROR: vazireru 'lead': Can't find waypoint 'nowhere'\n"), std::string::npos);
    EXPECT_EQ(leader->seekMover.GetTarget(), player);
}

namespace {

// The game's own fireball, as the monsters' registration provides it.
class VazireruFireballTest : public MonsterTest {
protected:
    void SetUp() override {
        MonsterTest::SetUp();
        CacheModel("vazireru", {{"sight", 4}, {"fire1", 4}, {"idle", 4}, {"walk", 4}});
        CacheModel("vazireru_fireball", {{"idle", 4}});
    }
};

}  // namespace

TEST_F(VazireruFireballTest, TheFireballFliesAtTheTargetAndTheOwnerWaitsForIt) {
    Properties p = At(Vector3(0.0f, 0.0f, 30.0f), Table("{ is_leader = true, partner = 'x', pause_sec = 1, "
                                                        "solo = { {0.1} }, duo = { {}, {} }, fireball_damage = 9 }"));
    p.Set("modelname", "vazireru");
    boost::shared_ptr<Vazireru> v = SpawnAs<Vazireru>("Vazireru", "thrower", p);
    // Something with a body to hit, where the player stands.
    boost::shared_ptr<Victim> mark = SpawnAs<Victim>("Victim", "mark", At(Vector3()));
    Properties target;
    target.Set("name", "mark");
    v->RecvMessage("SetTarget", target);
    const std::string first = "thrower_fireball_" + std::to_string(Vazireru::sFireballCounter);
    ASSERT_TRUE(TickUntil([&] { return Alive(first); }));
    boost::shared_ptr<GameObject> ball = game.objects.Get(first);
    boost::weak_ptr<GameObject> owner;
    EXPECT_TRUE(ball->properties.Get<boost::weak_ptr<GameObject> >("owner", owner));
    EXPECT_EQ(owner.lock(), v);
    EXPECT_EQ(v->releaseWaitList.size(), 1u);
    // It reaches its target and hurts it with the fireball damage, then goes.
    ASSERT_TRUE(TickUntil([&] { return !mark->damage.empty(); }, 120));
    float damage = 0.0f;
    EXPECT_TRUE(mark->damage[0].Get<float>("damage", damage));
    EXPECT_EQ(damage, 9.0f);
    EXPECT_TRUE(TickUntil([&] { return !Alive(first); }, 5));
}

// The second of a pair to fall ends the pair's fight: the balls of both
// still on the way burst then, and none lands after it; the first's fall
// leaves them flying at a fight still on.
TEST_F(VazireruFireballTest, ThePairsBallsInFlightBurstAsItsSecondFalls) {
    auto make = [&](const char *name, const char *partner, bool isLeader) {
        Properties p = At(Vector3(isLeader ? -20.0f : 20.0f, 0.0f, 1500.0f),
                          Table(std::string("{ is_leader = ") + (isLeader ? "true" : "false") + ", partner = '" +
                                partner +
                                "', pause_sec = 1, solo = { {0.1} }, duo = { { {0.1} }, { {0.1} } }, "
                                "fireball_damage = 9, health = 5 }"));
        p.Set("modelname", "vazireru");
        return SpawnAs<Vazireru>("Vazireru", name, p);
    };
    boost::shared_ptr<Vazireru> lead = make("lead", "part", true);
    boost::shared_ptr<Vazireru> part = make("part", "lead", false);
    boost::shared_ptr<Victim> mark = SpawnAs<Victim>("Victim", "mark", At(Vector3()));
    Properties target;
    target.Set("name", "mark");
    lead->RecvMessage("SetTarget", target);
    part->RecvMessage("SetTarget", target);
    const std::string first = "lead_fireball_" + std::to_string(Vazireru::sFireballCounter);
    ASSERT_TRUE(TickUntil([&] { return Alive(first); }));
    Damage(*lead, 9.0f);
    ASSERT_TRUE(lead->hasDied);
    game.Tick();
    EXPECT_TRUE(Alive(first)) << "the first of the pair to fall ended the fight";
    Damage(*part, 9.0f);
    ASSERT_TRUE(part->hasDied);
    game.Tick();
    EXPECT_FALSE(Alive(first));
    game.Tick(300);
    EXPECT_TRUE(mark->damage.empty());
}
