#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../MonsterKit.h"
#include "Engine/FactoryCreators.h"
#include "code/game/monsters/Fireball.h"
#include "code/game/monsters/demons/Zazuvera.h"

using namespace monstertest;

namespace {

// A fireball as the Zazuvera sees one: it only remembers how it was made.
struct Shot {
    std::string name;
    std::string owner;
    unsigned tick;
    Properties bag;
};
std::vector<Shot> gShots;

class FireballDouble : public GameObject {
public:
    explicit FireballDouble(Properties &props) : GameObject(props) {
        boost::weak_ptr<GameObject> owner;
        props.Get<boost::weak_ptr<GameObject> >("owner", owner);
        boost::shared_ptr<GameObject> by = owner.lock();
        gShots.push_back(Shot{name, by ? by->name : std::string(), gGame->GetUnpausedTickCount(), props});
    }
    static boost::shared_ptr<GameObject> Create(Properties &p) {
        return boost::shared_ptr<GameObject>(new FireballDouble(p));
    }
    void OnFrameTick() override {}
};

// "range_attack" lasts 10 ticks (6 frames at half a frame a tick).
const unsigned kRangeAttackFrames = 6;

class ZazuveraTest : public MonsterTest {
protected:
    ZazuveraTest() {
        Monster::sFireballQueue.Reset();
        gShots.clear();
        // In place of the real fireball, whether or not that is registered.
        game.objects.factory.creators.Set("Fireball", &FireballDouble::Create);
    }
    ~ZazuveraTest() override {
        game.onScriptCall = nullptr;
        Monster::sFireballQueue.Reset();
    }
    void SetUp() override {
        MonsterTest::SetUp();
        CacheModel("zazuvera", {{"sight", 4}, {"run", 8}, {"idle", 4}, {"range_attack", kRangeAttackFrames},
                                {"summon", 12}, {"pain1", 3}, {"pain2", 3}, {"pain3", 3}, {"death", 6}});
    }

    boost::shared_ptr<Zazuvera> Make(const std::string &name, const std::string &keys = "{}",
                                     const Vector3 &at = Vector3(0.0f, 0.0f, 100.0f)) {
        Properties p = At(at, Table(keys));
        std::string text;
        if (!p.Get<std::string>("modelname", text)) p.Set("modelname", "zazuvera");
        if (!p.Get<std::string>("spawn_func_name", text)) p.Set("spawn_func_name", "Summon");
        return SpawnAs<Zazuvera>("Zazuvera", name, p);
    }
    static void Send(GameObject &to, const char *message, const std::string &key = "",
                     const std::string &value = "") {
        Properties payload;
        if (!key.empty()) payload.Set(key, value);
        to.RecvMessage(message, payload);
    }
    void SetNodes(Zazuvera &z, const std::vector<std::string> &names) {
        Properties payload;
        for (size_t i = 0; i < names.size(); ++i) payload.Set("node" + std::to_string(i), names[i]);
        z.RecvMessage("SetNodes", payload);
    }
    // The level's summon function: each call makes this many children and
    // reports them to the Zazuvera.
    void SummonChildren(const std::string &summoner, int perCall) {
        game.onScriptCall = [this, summoner, perCall](const std::string &) {
            boost::shared_ptr<GameObject> z = game.objects.Get(summoner);
            for (int i = 0; i < perCall; ++i) {
                const std::string child = "child" + std::to_string(childCount++);
                Marker(child);
                if (z) Send(*z, "AddChild", "name", child);
            }
        };
    }
    std::string NextNode(const Zazuvera &z) const {
        boost::shared_ptr<GameObject> node = z.seekMover.PickSeekTarget();
        return node ? node->name : std::string();
    }

    int childCount = 0;
};

}  // namespace

TEST_F(ZazuveraTest, BuiltFromItsTableWithTheClassDefaults) {
    boost::shared_ptr<Zazuvera> z = Make("z", "{ health = 30.9 }");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->state, Zazuvera::kSight);
    EXPECT_EQ(z->modelController.GetAnimationName(), "sight");
    EXPECT_EQ(z->health, 30);
    EXPECT_EQ(z->spawnTime, 1.0f);
    EXPECT_EQ(z->spawnChance, 0.5f);
    EXPECT_EQ(z->fireballSpacing, 1.35f);
    EXPECT_EQ(z->children.size(), 2u);
    EXPECT_EQ(z->spawnFuncName, "Summon");
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/Zazuvera/Sight"});

    // The slot count is truncated; a negative one is no slots, a huge one is capped.
    struct Case {
        const char *keys;
        int slots;
        const char *warning;
    } cases[] = {{"{ max_children = 3.7 }", 3, nullptr},
                 {"{ max_children = 0 }", 0, nullptr},
                 {"{ max_children = -4 }", 0, "max_children -4 is negative"},
                 {"{ max_children = 1e12 }", Zazuvera::kMaxChildSlots, "is too many"}};
    int i = 0;
    for (const Case &c : cases) {
        boost::shared_ptr<Zazuvera> s = Make("s" + std::to_string(i++), c.keys);
        EXPECT_EQ(s->maxChildren, c.slots) << c.keys;
        EXPECT_EQ(s->children.size(), size_t(c.slots)) << c.keys;
        if (c.warning) {
            EXPECT_NE(lines.Errors().find(c.warning), std::string::npos) << c.keys;
        }
    }

    // Without a summon function it is built all the same.
    Properties bare = At(Vector3(), Table("{ modelname = 'zazuvera' }"));
    boost::shared_ptr<Zazuvera> none = SpawnAs<Zazuvera>("Zazuvera", "none", bare);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->spawnFuncName.empty());
    EXPECT_NE(lines.Errors().find("Missing required property 'spawn_func_name'"), std::string::npos);
}

TEST_F(ZazuveraTest, NodesAreVisitedInACycleAndSummoningMovesOnToTheNext) {
    Marker("A", Vector3(10.0f, 0.0f, 100.0f));
    Marker("B", Vector3(10.0f, 0.0f, 80.0f));
    Marker("C", Vector3(-10.0f, 0.0f, 90.0f));
    boost::shared_ptr<Zazuvera> z = Make("z", "{ speed = 2, max_children = 100, spawn_chance = 1.1, pain_chance = -1 }");
    SummonChildren("z", 1);
    SetNodes(*z, {"A", "B", "C"});
    ASSERT_EQ(z->nodes.All().size(), 3u);

    // Every summon reports a child, so every node ends in a summon and the
    // walk goes on to the next node.
    std::vector<std::string> visited;
    for (int arrival = 0; arrival < 5; ++arrival) {
        ASSERT_TRUE(TickUntil([&] { return z->state == Zazuvera::kGotoAttackNode; }, 400)) << arrival;
        const std::string node = NextNode(*z);
        ASSERT_TRUE(TickUntil([&] { return z->state == Zazuvera::kSpawn; }, 400)) << arrival;
        EXPECT_LT(z->transform.position.DistanceFrom(game.objects.Get(node)->transform.position), 2.0f + 2.0f);
        visited.push_back(node);
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"A", "B", "C", "A", "B"}));
    EXPECT_EQ(gShots.size(), 0u);

    // New nodes: the next walk starts at the new first one.
    Marker("D", Vector3(0.0f, 0.0f, 60.0f));
    SetNodes(*z, {"D", "A"});
    ASSERT_TRUE(TickUntil([&] { return z->state == Zazuvera::kGotoAttackNode; }, 400));
    EXPECT_EQ(NextNode(*z), "D");
}

TEST_F(ZazuveraTest, TheSummonFunctionRunsAfterTheSpawnTime) {
    boost::shared_ptr<Zazuvera> z = Make("z", "{ spawn_time = 2, pain_chance = -1 }");
    SummonChildren("z", 1);
    z->Spawn();
    EXPECT_EQ(z->modelController.GetAnimationName(), "summon");
    int ticks = 0;
    while (game.scriptCalls.empty() && ticks < 200) {
        game.Tick();
        ++ticks;
    }
    // 2 s of 1/30 s ticks; the "summon" animation (6 s) is not waited for.
    EXPECT_NEAR(ticks, 60, 1);
    EXPECT_EQ(game.scriptCalls, std::vector<std::string>{"Summon"});
    EXPECT_EQ(z->CountValidChildren(), 1);
    EXPECT_EQ(z->state, Zazuvera::kShoot);  // no nodes: on to a cast at once
}

TEST_F(ZazuveraTest, TheChoiceAtANodeFollowsTheLivingChildren) {
    // Each row: slots, children reported before arriving, the state it chooses.
    struct Case {
        const char *keys;
        int reported;
        Zazuvera::State chosen;
    } cases[] = {{"{ max_children = 2 }", 0, Zazuvera::kSpawn},
                 {"{ max_children = 2 }", 2, Zazuvera::kShoot},
                 {"{ max_children = 2 }", 3, Zazuvera::kShoot},  // the third finds no slot
                 {"{ max_children = 2, spawn_chance = 1.1 }", 1, Zazuvera::kSpawn},
                 {"{ max_children = 2, spawn_chance = 0 }", 1, Zazuvera::kShoot},
                 {"{ max_children = 0 }", 1, Zazuvera::kSpawn}};
    int i = 0;
    for (const Case &c : cases) {
        const std::string name = "z" + std::to_string(i++);
        boost::shared_ptr<Zazuvera> z = Make(name, c.keys);
        Monster::sFireballQueue.Reset();
        for (int k = 0; k < c.reported; ++k) {
            const std::string child = name + "_child" + std::to_string(k);
            Marker(child);
            Send(*z, "AddChild", "name", child);
        }
        z->state = Zazuvera::kGotoAttackNode;
        z->TickGotoAttackNode();
        EXPECT_EQ(z->state, c.chosen) << c.keys << " " << c.reported;
        game.objects.Release(z);
    }

    // A child counts until its object is gone; its slot is then free again.
    boost::shared_ptr<Zazuvera> z = Make("z");
    Marker("kid");
    Send(*z, "AddChild", "name", "kid");
    Send(*z, "AddChild", "name", "nobody");
    EXPECT_EQ(z->CountValidChildren(), 1);
    game.objects.Release(game.objects.Get("kid"));
    EXPECT_EQ(z->CountValidChildren(), 0);
}

// A held fight always ends: past its summons in all (eight by default,
// "max_summons" otherwise, a count reported whether or not it found a slot)
// it only casts, whatever its slots hold, even with none at all.
TEST_F(ZazuveraTest, ItCallsUpSoManyChildrenInAllAndThenOnlyCasts) {
    struct Case {
        const char *keys;
        int perCall;
        int calls;  // summons it makes with every child dying at once
    } cases[] = {{"{ max_children = 2, spawn_chance = 1.1 }", 2, 4},
                 {"{ max_children = 2, max_summons = 3 }", 2, 2},
                 {"{ max_children = 0, max_summons = 5.9 }", 1, 5},
                 {"{ max_summons = 0 }", 2, 0},
                 {"{ max_summons = -3 }", 2, 0}};
    int i = 0;
    for (const Case &c : cases) {
        const std::string name = "z" + std::to_string(i++);
        boost::shared_ptr<Zazuvera> z = Make(name, c.keys);
        SummonChildren(name, c.perCall);
        int calls = 0;
        for (int arrival = 0; arrival < 12; ++arrival) {
            // Every child has died and gone: the slots are all free again.
            for (int k = 0; k < childCount; ++k)
                if (boost::shared_ptr<GameObject> child = game.objects.Get("child" + std::to_string(k)))
                    game.objects.Release(child);
            Monster::sFireballQueue.Reset();
            z->state = Zazuvera::kGotoAttackNode;
            z->TickGotoAttackNode();
            if (z->state != Zazuvera::kSpawn) continue;
            z->stateTimer.StartCountdownSec(0.0f);
            game.Tick();
            ++calls;
        }
        EXPECT_EQ(calls, c.calls) << c.keys;
        EXPECT_EQ(z->state, Zazuvera::kShoot) << c.keys;
        game.objects.Release(z);
    }
}

TEST_F(ZazuveraTest, ASummonThatReportsNoChildEndsInACast) {
    boost::shared_ptr<Zazuvera> z = Make("z", "{ spawn_time = 0.5, pain_chance = -1 }");
    z->Spawn();
    ASSERT_TRUE(TickUntil([&] { return !game.scriptCalls.empty(); }, 100));
    EXPECT_EQ(z->state, Zazuvera::kShoot);
    ASSERT_TRUE(TickUntil([&] { return gShots.size() == 1; }, 10));

    // No function at all: on to the next node without a call.
    Properties bare = At(Vector3(), Table("{ modelname = 'zazuvera', spawn_time = 0.5 }"));
    boost::shared_ptr<Zazuvera> none = SpawnAs<Zazuvera>("Zazuvera", "none", bare);
    Marker("A", Vector3(0.0f, 0.0f, 40.0f));
    SetNodes(*none, {"A"});
    none->Spawn();
    ASSERT_TRUE(TickUntil([&] { return none->state != Zazuvera::kSpawn; }, 100));
    EXPECT_EQ(none->state, Zazuvera::kGotoAttackNode);
    EXPECT_EQ(game.scriptCalls.size(), 1u);
}

TEST_F(ZazuveraTest, ItsFireballIsAimedSeventyTwoBelowThePlayerAndStraightAtAnythingElse) {
    player->transform.position = Vector3(0.0f, 100.0f, 0.0f);
    boost::shared_ptr<Zazuvera> z = Make("z", "{ fireball_damage = 9 }", Vector3(0.0f, 28.0f, 100.0f));
    z->ShootFireball();
    ASSERT_EQ(gShots.size(), 1u);
    const Properties &bag = gShots[0].bag;
    const std::string first = gShots[0].name;
    EXPECT_EQ(first.substr(0, 11), "z_fireball_");
    EXPECT_EQ(gShots[0].owner, "z");
    std::string text;
    float number = 0.0f;
    bool flag = true;
    EXPECT_TRUE(bag.Get<std::string>("modelname", text) && text == "zazuvera_fireball");
    EXPECT_TRUE(bag.Get<std::string>("effectname", text) && text == "zazuvera_attack_01");
    EXPECT_TRUE(bag.Get<std::string>("target", text) && text == "player1");
    EXPECT_TRUE(bag.Get<float>("damage", number) && number == 9.0f);
    EXPECT_TRUE(bag.Get<bool>("lob", flag) && !flag);
    EXPECT_TRUE(bag.Get<bool>("spin", flag) && !flag);
    EXPECT_TRUE(bag.Get<float>("collisionOffsetY", number) && number == 72.0f);
    EXPECT_TRUE(bag.Get<float>("ty", number) && number == 28.0f);
    // Toward (0, 100 - 72, 0) from (0, 28, 100): straight back along z, at 15 a tick.
    float vx = 1.0f, vy = 1.0f, vz = 0.0f;
    bag.Get<float>("vx", vx);
    bag.Get<float>("vy", vy);
    bag.Get<float>("vz", vz);
    EXPECT_NEAR(vx, 0.0f, 1e-5f);
    EXPECT_NEAR(vy, 0.0f, 1e-5f);
    EXPECT_NEAR(vz, -15.0f, 1e-4f);
    EXPECT_TRUE(z->muzzleFlash.IsLit());

    // At a marker: its own position, no collision offset; the counter goes on.
    Marker("post", Vector3(30.0f, 28.0f, 60.0f));
    Send(*z, "SetTarget", "name", "post");
    z->ShootFireball();
    ASSERT_EQ(gShots.size(), 2u);
    EXPECT_NE(gShots[1].name, first);
    EXPECT_FALSE(gShots[1].bag.Get<float>("collisionOffsetY", number));
    gShots[1].bag.Get<float>("vx", vx);
    gShots[1].bag.Get<float>("vz", vz);
    EXPECT_NEAR(vx, 9.0f, 1e-4f);
    EXPECT_NEAR(vz, -12.0f, 1e-4f);
    EXPECT_FALSE(gShots[0].bag.Get<float>("radius", number));

    // Unknown targets are refused with the kind's own line.
    Send(*z, "SetTarget", "name", "nobody");
    Send(*z, "AddWaypoint", "name", "nobody");
    EXPECT_NE(lines.Errors().find("ERROR: zazuvera 'z': Can't find target 'nobody'\n"), std::string::npos);
    EXPECT_NE(lines.Errors().find("ERROR: zazuvera 'z': Can't find waypoint 'nobody'\n"), std::string::npos);
}

// The player as the real fireball meets him: touched within a sphere's reach
// of his eye, as the game's player is.
class Eye : public PlayerDouble {
public:
    explicit Eye(Properties &props) : PlayerDouble(props) {}
    static boost::shared_ptr<GameObject> Create(Properties &p) { return boost::shared_ptr<GameObject>(new Eye(p)); }
    bool IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &) const override {
        return radius * radius > transform.position.DistanceSquaredFrom(centre);
    }
};

// Cast from the floor at a player standing 72 above it and looking along
// the floor toward it, the fireball flies along the floor at his feet: he
// sees it come, it slips under the bottom of his view on its last stretch,
// and it still hurts him, its dodge offered until it lands.
TEST_F(ZazuveraTest, ItsFireballSeenComingAlongTheFloorLandsUnderTheView) {
    game.objects.factory.creators.Set("Fireball", &NewFromProperties<GameObject, Fireball>);
    game.objects.factory.Register("Eye", &Eye::Create);
    const Vector3 eye(0.0f, 72.0f, 0.0f);
    player->ReleaseFromManager();
    game.Tick();
    boost::shared_ptr<Eye> seer = boost::dynamic_pointer_cast<Eye>(Spawn("Eye", "player1", At(eye)));
    ASSERT_TRUE(seer);
    game.player = seer;
    game.camera.SetAspect(1.5f);
    LookFrom(eye, Vector3(0.0f, 72.0f, 600.0f));
    for (float distance : {200.0f, 600.0f}) {
        SCOPED_TRACE(distance);
        boost::shared_ptr<Zazuvera> z = Make("z" + std::to_string(int(distance)), "{ fireball_damage = 5 }",
                                             Vector3(0.0f, 0.0f, distance));
        z->ShootFireball();
        const std::string ball = "z" + std::to_string(int(distance)) + "_fireball_";
        boost::shared_ptr<GameObject> fireball;
        for (const auto &entry : game.objects.objects.pairs)
            if (entry.second && entry.second->name.compare(0, ball.size(), ball) == 0) fireball = entry.second;
        ASSERT_TRUE(fireball);
        const std::string name = fireball->name;
        const Fireball *flying = dynamic_cast<const Fireball *>(fireball.get());
        ASSERT_TRUE(flying);
        int inView = 0, underView = 0;
        bool offeredAtTheEnd = false;
        ASSERT_TRUE(TickUntil([&] {
            if (!Alive(name)) return true;
            const bool shown = game.camera.SphereInView(fireball->transform.position, 8.0f);
            inView += shown && underView == 0;
            underView += !shown && inView > 0;
            offeredAtTheEnd = flying->dodgeOffered;
            return false;
        }, 100));
        // In view long enough to be offered before it left the screen's
        // bottom, out of it for its last ticks.
        EXPECT_GE(inView, Fireball::kSeenTicksBeforeOffer);
        EXPECT_GE(underView, 3);
        EXPECT_TRUE(offeredAtTheEnd);
        // The caster goes on casting meanwhile: this ball's own blow, once.
        EXPECT_EQ(std::count(seer->attackers.begin(), seer->attackers.end(), name), 1);
        z->ReleaseFromManager();
    }
}

TEST_F(ZazuveraTest, ACastAtAVanishedTargetIsSkippedAndTheWalkGoesOn) {
    Marker("post", Vector3(0.0f, 0.0f, 50.0f));
    Marker("A", Vector3(0.0f, 0.0f, 100.0f));
    boost::shared_ptr<Zazuvera> z = Make("z", "{ pain_chance = -1 }");
    Send(*z, "SetTarget", "name", "post");
    SetNodes(*z, {"A"});
    z->Shoot();
    ASSERT_EQ(z->state, Zazuvera::kShoot);
    game.objects.Release(game.objects.Get("post"));
    ASSERT_TRUE(TickUntil([&] { return z->state != Zazuvera::kShoot; }, 40));
    EXPECT_EQ(gShots.size(), 0u);
    EXPECT_EQ(z->state, Zazuvera::kGotoAttackNode);
    EXPECT_FALSE(z->IsInFireballQueue());
}

TEST_F(ZazuveraTest, TwoZazuverasTakeTurnsSpacedByTheirSpacing) {
    // Without nodes each casts again and again, always through the queue.
    boost::shared_ptr<Zazuvera> a = Make("a", "{ pain_chance = -1 }");
    boost::shared_ptr<Zazuvera> b = Make("b", "{ pain_chance = -1 }", Vector3(20.0f, 0.0f, 100.0f));
    ASSERT_TRUE(TickUntil([&] { return gShots.size() >= 5; }, 2000));
    std::set<std::string> owners;
    for (size_t i = 0; i < gShots.size(); ++i) {
        owners.insert(gShots[i].owner);
        if (i > 0) {
            EXPECT_NE(gShots[i].owner, gShots[i - 1].owner) << i;
        }
    }
    EXPECT_EQ(owners, (std::set<std::string>{"a", "b"}));
    // Between two casts: the cast itself, then the 1.35 s the caster leaves behind.
    const unsigned castTicks = 2 * (kRangeAttackFrames - 1);
    for (size_t i = 1; i < gShots.size(); ++i) {
        const unsigned gap = gShots[i].tick - gShots[i - 1].tick;
        EXPECT_GE(gap, castTicks + 41) << i;  // 1.35 s is 40.5 ticks
        EXPECT_LE(gap, castTicks + 43) << i;
    }

    // Another thrower waits its turn behind them.
    boost::shared_ptr<PlainMonster> other = MakePlain("other");
    other->AddToFireballQueue(1.0f);
    EXPECT_FALSE(other->IsFireballQueueHead());
    ASSERT_TRUE(TickUntil([&] { return other->IsFireballQueueHead(); }, 300));
}

TEST_F(ZazuveraTest, PainWhileQueuedGivesTheTurnUp) {
    boost::shared_ptr<PlainMonster> other = MakePlain("other");
    // At the head, in the middle of its cast.
    boost::shared_ptr<Zazuvera> z = Make("z", "{ pain_chance = 1, health = 1000 }");
    z->Shoot();
    ASSERT_EQ(z->state, Zazuvera::kShoot);
    other->AddToFireballQueue(1.0f);
    Damage(*z, 1.0f);
    EXPECT_EQ(z->state, Zazuvera::kPain);
    EXPECT_EQ(sound->names.back(), "Monsters/Zazuvera/Pain");
    EXPECT_FALSE(z->IsInFireballQueue());
    // The other thrower gets its turn after the Zazuvera's spacing.
    ASSERT_TRUE(TickUntil([&] { return other->IsFireballQueueHead(); }, 60));
    other->RemoveFromFireballQueue();

    // Waiting behind another thrower: a hit takes it out of the line as well.
    game.objects.Release(z);
    z.reset();
    Monster::sFireballQueue.Reset();
    other->AddToFireballQueue(5.0f);
    boost::shared_ptr<Zazuvera> w = Make("w", "{ pain_chance = 1, health = 1000 }");
    w->Shoot();
    EXPECT_EQ(w->state, Zazuvera::kShootWait);
    EXPECT_EQ(w->modelController.GetAnimationName(), "idle");
    Damage(*w, 1.0f);
    EXPECT_EQ(w->state, Zazuvera::kPain);
    EXPECT_FALSE(w->IsInFireballQueue());

    // After the pain it walks on (no nodes: straight back in line, behind the other).
    ASSERT_TRUE(TickUntil([&] { return w->state != Zazuvera::kPain; }, 30));
    EXPECT_EQ(w->state, Zazuvera::kShootWait);
    EXPECT_TRUE(w->IsInFireballQueue());
}

TEST_F(ZazuveraTest, APainDuringTheSummonWaitCallsNothing) {
    Marker("A", Vector3(0.0f, 0.0f, 100.0f));
    boost::shared_ptr<Zazuvera> z = Make("z", "{ pain_chance = 1, health = 1000, spawn_time = 0.5 }");
    SetNodes(*z, {"A"});
    z->Spawn();
    game.Tick(5);
    Damage(*z, 1.0f);
    EXPECT_EQ(z->state, Zazuvera::kPain);
    ASSERT_TRUE(TickUntil([&] { return z->state != Zazuvera::kPain; }, 30));
    EXPECT_EQ(z->state, Zazuvera::kGotoAttackNode);
    EXPECT_TRUE(game.scriptCalls.empty());
}

TEST_F(ZazuveraTest, DeathMidCastFiresNoExtraFireballAndLeavesTheQueue) {
    struct Counter : EventClient<Properties> {
        Counter(EventHost<Properties> *host, const char *event) {
            Subscribe(host, event, fastdelegate::MakeDelegate(this, &Counter::On));
        }
        void On(Properties &) { ++count; }
        int count = 0;
    };
    game.AddEvent("MonsterDied");
    Counter died(&game, "MonsterDied");
    boost::shared_ptr<PlainMonster> other = MakePlain("other");
    boost::shared_ptr<Zazuvera> z = Make("z", "{ health = 10, pain_chance = -1, do_gib = false }");
    Counter dying(z.get(), "Dying");
    z->Shoot();
    other->AddToFireballQueue(1.0f);
    // Past frame 0: its one fireball is out.
    ASSERT_TRUE(TickUntil([&] { return z->modelController.GetAnimationFrame() >= 2; }, 20));
    ASSERT_EQ(gShots.size(), 1u);

    Damage(*z, 12.0f);
    Damage(*z, 12.0f);
    EXPECT_EQ(z->state, Zazuvera::kDying);
    EXPECT_EQ(z->modelController.GetAnimationName(), "death");
    EXPECT_EQ(died.count, 1);
    EXPECT_EQ(dying.count, 1);
    EXPECT_EQ(sound->names.back(), "Monsters/Zazuvera/Death");
    EXPECT_FALSE(z->IsInFireballQueue());
    ASSERT_TRUE(TickUntil([&] { return z->state == Zazuvera::kDead; }, 30));
    EXPECT_EQ(gShots.size(), 1u);
    EXPECT_TRUE(z->deathEffectActive);
    EXPECT_TRUE(TickUntil([&] { return other->IsFireballQueueHead(); }, 60));
}

TEST_F(ZazuveraTest, ScriptedAnimationsAndThePlayersDeathEndInWin) {
    boost::shared_ptr<Zazuvera> z = Make("z", "{ pain_chance = 1, health = 1000 }");
    z->Shoot();
    Properties anim;
    anim.Set("anim", "summon");
    z->RecvMessage("PlayAnim", anim);
    EXPECT_EQ(z->state, Zazuvera::kSpecialAnim);
    EXPECT_EQ(z->modelController.GetAnimationName(), "summon");
    EXPECT_FALSE(z->IsInFireballQueue());
    ASSERT_TRUE(TickUntil([&] { return z->state == Zazuvera::kWin; }, 40));
    EXPECT_EQ(z->modelController.GetAnimationName(), "idle");
    // A pain brings it back to the fight.
    Damage(*z, 1.0f);
    EXPECT_EQ(z->state, Zazuvera::kPain);
    ASSERT_TRUE(TickUntil([&] { return z->state != Zazuvera::kPain; }, 30));
    EXPECT_NE(z->state, Zazuvera::kWin);

    // "Continue" is not its message.
    Send(*z, "Continue");
    EXPECT_NE(lines.Errors().find("Continue"), std::string::npos);

    player->SendEvent("Died");
    EXPECT_EQ(z->state, Zazuvera::kWin);
    EXPECT_FALSE(z->IsInFireballQueue());
    const size_t shots = gShots.size();
    game.Tick(60);
    EXPECT_EQ(gShots.size(), shots);
}

TEST_F(ZazuveraTest, NodesAreReadFromNode0ToNode4UntilAGap) {
    for (const char *n : {"A", "B", "C", "D", "E", "F"}) Marker(n);
    struct Case {
        std::vector<std::string> keys;  // "" leaves that key out
        std::vector<std::string> nodes;
    } cases[] = {
        {{"A", "B", "C", "D", "E", "F"}, {"A", "B", "C", "D", "E"}},
        {{"A", "", "C"}, {"A"}},
        {{"A", "nobody", "C"}, {"A", "C"}},
        {{"nobody"}, {}},
        {{}, {}},
    };
    boost::shared_ptr<Zazuvera> z = Make("z");
    for (const Case &c : cases) {
        Properties payload;
        for (size_t i = 0; i < c.keys.size(); ++i)
            if (!c.keys[i].empty()) payload.Set("node" + std::to_string(i), c.keys[i]);
        z->RecvMessage("SetNodes", payload);
        std::vector<std::string> got;
        for (const boost::shared_ptr<GameObject> &node : z->nodes.All()) got.push_back(node->name);
        EXPECT_EQ(got, c.nodes);
    }
    // A number where a name belongs ends the list too.
    Properties mixed;
    mixed.Set("node0", "A");
    mixed.Set<float>("node1", 3.0f);
    mixed.Set("node2", "C");
    z->RecvMessage("SetNodes", mixed);
    EXPECT_EQ(z->nodes.All().size(), 1u);
}

// Out of the player's sight at a node where it would cast, it does not wait
// there for good: within a second it glides on to its next node, and casts
// from the first one he sees it at.
TEST_F(ZazuveraTest, OutOfSightItGlidesOnToANodeThePlayerSees) {
    const Vector3 eye(0.0f, 72.0f, 0.0f);
    player->transform.position = eye;
    // The player looks along +z; "behind" lies at his back.
    LookFrom(eye, Vector3(0.0f, 72.0f, 600.0f));
    Marker("behind", Vector3(0.0f, 0.0f, -300.0f));
    Marker("ahead", Vector3(0.0f, 0.0f, 400.0f));
    boost::shared_ptr<Zazuvera> z =
        Make("z", "{ speed = 8, max_summons = 0, pain_chance = -1 }", Vector3(0.0f, 0.0f, -300.0f));
    Send(*z, "SetTarget", "name", "player1");
    SetNodes(*z, {"behind", "ahead"});
    ASSERT_TRUE(TickUntil([&] { return z->state == Zazuvera::kShootWait; }, 400)) << "never waited behind the player";
    int waited = 0;
    ASSERT_TRUE(TickUntil([&] {
        ++waited;
        return z->state == Zazuvera::kGotoAttackNode;
    }, 90)) << "it waited where the player cannot see it";
    EXPECT_LE(waited, 31);
    EXPECT_EQ(NextNode(*z), "ahead");
    ASSERT_TRUE(TickUntil([&] { return !gShots.empty(); }, 600)) << "no cast from the node ahead";
    EXPECT_GT(z->transform.position.z, 300.0f);
}

// Its pain sound is its own, played where it stands.
TEST_F(ZazuveraTest, ThePainSoundPlaysWhereItStands) {
    boost::shared_ptr<Zazuvera> z = Make("z", "{}", Vector3(5.0f, 0.0f, 40.0f));
    sound->names.clear();
    sound->places.clear();
    z->PlayPainSound();
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/Zazuvera/Pain"});
    ASSERT_EQ(sound->places.size(), 1u);
    EXPECT_EQ(sound->places[0].DistanceFrom(Vector3(5.0f, 0.0f, 40.0f)), 0.0f);
}
