/*
 * Drives a Zguard through a simulated game and checks the states, sounds, animations and hits that
 * result. The usual round runs to an open node, raises the gun, fires a warning and then a burst,
 * lowers the gun, rests in cover and starts again. The fixture puts a HitRecorder in the player's
 * place, so a shot that lands shows up in its list of hits, while a recording sound also counts
 * shots that hurt nobody. Some tests let game ticks carry the guard along; others call a state's
 * method or set the state directly to examine one rule. Nodes are looked up by name, so markers
 * are placed before the guard or message that names them.
 */
#include <gtest/gtest.h>

#include <set>

#include "MonsterKit.h"
#include "code/game/monsters/Zguard.h"

using namespace monstertest;

namespace {

// Shared set-up for the tests below: a cached model, a player that records hits, and helpers to
// build a guard and follow its states.
class ZguardTest : public MonsterTest {
protected:
    // The recorder's type has to be known to the factory before SetUp spawns one by that name.
    ZguardTest() {
        game.objects.factory.Register("HitRecorder", &HitRecorder::Create);
        game.AddEvent("MonsterDied");
    }
    // The base set-up runs first, then the model is cached with its frame counts, so it is ready
    // before any test spawns a guard. The recorder becomes the player, which is what lets the
    // tests read shots from target->hits.
    void SetUp() override {
        MonsterTest::SetUp();
        CacheModel("zguard", {{"sight", 4},       {"run", 4},       {"raise_gun", 6}, {"fire_gun", 4},
                              {"lower_gun", 6},   {"crouch_down", 4}, {"crouch_wait", 8}, {"crouch_up", 4},
                              {"pain1", 4},       {"pain2", 4},     {"pain3", 4},     {"pain4", 4},
                              {"death", 6}});
        target = SpawnAs<HitRecorder>("HitRecorder", "target");
        game.player = target;
    }
    // Quick warnings, so a cycle takes a few dozen ticks.
    boost::shared_ptr<Zguard> MakeZguard(const std::string &name, const std::string &keys = "{}",
                                         const Vector3 &at = Vector3(0.0f, 0.0f, 100.0f)) {
        Properties p = At(at, Table(keys));
        p.Set("modelname", "zguard");
        float warning = 0.0f;
        // Only warning_time_min is looked at. A table that gives just warning_time_max has it
        // overwritten, and both end up 0.2; a test that wants its own times must give the minimum
        // as well.
        if (!p.Get<float>("warning_time_min", warning)) {
            p.Set<float>("warning_time_min", 0.2f);
            p.Set<float>("warning_time_max", 0.2f);
        }
        return SpawnAs<Zguard>("Zguard", name, p);
    }
    // Ticks, recording each state the Zguard passes through, until it is in
    // the last one named or the limit runs out.
    std::vector<int> StatesUntil(Zguard &z, int last, int limit = 400) {
        // The list opens with the state at the time of the call, so seen.back() is valid from the
        // start and the result is not empty.
        std::vector<int> seen{z.state};
        // States are sampled once a tick, so one entered and left within a single tick is not
        // recorded. Running out of ticks is not reported here either: callers compare back() with
        // the state they wanted.
        for (int i = 0; i < limit && z.state != last; ++i) {
            game.Tick();
            if (z.state != seen.back()) seen.push_back(z.state);
        }
        return seen;
    }
    // Sends one node key by message, in the same form as the spawn table, to a guard that already
    // exists.
    static void AddNodes(Zguard &z, const std::string &key, const std::string &node) {
        Properties nodes;
        nodes.Set(key, node);
        z.RecvMessage("AddNodes", nodes);
    }

    // Held here as well as in game.player, so a test can reset the player and still read the hits.
    boost::shared_ptr<HitRecorder> target;
};

}  // namespace

TEST_F(ZguardTest, BuiltFromItsTableWithTheClassDefaults) {
    // The table names its own warning times, so MakeZguard leaves them alone; the shot and cover
    // values checked below come from the class.
    boost::shared_ptr<Zguard> z = MakeZguard("z", "{ warning_time_min = 1.5, warning_time_max = 3 }");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->state, Zguard::kIdle);
    // An idle guard has not started an animation, hence the empty name.
    EXPECT_EQ(z->modelController.GetAnimationName(), "");
    EXPECT_EQ(z->minShots, 5);
    EXPECT_EQ(z->maxShots, 7);
    EXPECT_EQ(z->damagePerShot, 1.0f);
    EXPECT_FLOAT_EQ(z->timeBetweenShots, 1.0f / 15.0f);
    EXPECT_EQ(z->coverTimeMin, 1.0f);
    EXPECT_EQ(z->coverTimeMax, 3.0f);
    EXPECT_EQ(z->nodeKind, Zguard::kCover);
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/Zguard/Sight"});

    boost::shared_ptr<Zguard> k = MakeZguard("k", "{ num_shots_min = 3.9, num_shots_max = -2.5, "
                                                  "fire_soundbank = 'F', sight_soundbank = 'S', do_sight = true }");
    // Fractions are cut toward zero: 3.9 gives 3, and -2.5 gives -2, where rounding down would
    // give -3. The negative maximum is kept as it is at this stage.
    EXPECT_EQ(k->minShots, 3);
    EXPECT_EQ(k->maxShots, -2);
    EXPECT_EQ(k->sounds.shoot, "F");
    EXPECT_EQ(sound->names.back(), "S");
    EXPECT_EQ(k->state, Zguard::kSight);
    EXPECT_EQ(k->modelController.GetAnimationName(), "sight");
}

TEST_F(ZguardTest, TheNodeScanStopsAtTheFirstGap) {
    // There are 51 markers, n0 to n50, so the node for "open50" does exist. When it is absent from
    // the list below, that is the limit on keys at work and not a failed lookup.
    for (int i = 0; i <= 50; ++i) Marker("n" + std::to_string(i), Vector3(float(i), 0.0f, 0.0f));
    struct Case {
        const char *keys;
        size_t open, cover;
    } cases[] = {
        {"{ open0 = 'n0', open1 = 'n1', open3 = 'n3' }", 2, 0},
        {"{ open1 = 'n1', cover0 = 'n2' }", 0, 1},
        // A missing node is reported; the keys after it are still read.
        {"{ open0 = 'n0', open1 = 'nobody', open2 = 'n2' }", 2, 0},
        // A key that is not a string ends its list.
        {"{ cover0 = 'n0', cover1 = 7, cover2 = 'n2', open0 = 'n5' }", 1, 1},
        // The same node twice stands twice.
        {"{ open0 = 'n4', open1 = 'n4' }", 2, 0},
    };
    int i = 0;
    for (const Case &c : cases) {
        // Each guard gets its own name, and the error count after the loop covers all five cases
        // together: only the third names a node that does not exist.
        boost::shared_ptr<Zguard> z = MakeZguard("z" + std::to_string(i++), c.keys);
        EXPECT_EQ(z->openList.size(), c.open) << c.keys;
        EXPECT_EQ(z->coverList.size(), c.cover) << c.keys;
    }
    EXPECT_EQ(Count(lines.Errors(), "ZGUARD ERROR: AddNodeByName failed to find 'nobody'"), 1);
    EXPECT_NE(lines.All().find("PROPERTY 'cover1' failed to cast"), std::string::npos);

    // Fifty at most: "open50" is never read.
    std::string all = "{ ";
    // Builds one table with the keys open0 to open50, each pointing at the marker of the same
    // number.
    for (int n = 0; n <= 50; ++n) all += "open" + std::to_string(n) + " = 'n" + std::to_string(n) + "', ";
    boost::shared_ptr<Zguard> full = MakeZguard("full", all + "}");
    // The size alone would not show which key was left out, so the loop also checks that n50 is
    // not among the nodes.
    EXPECT_EQ(full->openList.size(), 50u);
    for (const auto &node : full->openList) EXPECT_NE(node.lock()->name, "n50");
}

TEST_F(ZguardTest, AnIdleZguardWokenByNodesRunsThereAndRaisesItsGun) {
    boost::shared_ptr<Zguard> z = MakeZguard("z");
    Marker("spot", Vector3(60.0f, 0.0f, 100.0f));
    // The guard was built without nodes and is idle. The message itself starts the run: the state
    // is checked before any tick.
    AddNodes(*z, "open0", "spot");
    EXPECT_EQ(z->state, Zguard::kGotoNode);
    EXPECT_EQ(z->modelController.GetAnimationName(), "run");
    ASSERT_TRUE(TickUntil([&] { return z->state == Zguard::kRaiseGun; }, 60));
    // It stops within 2 units of the marker, having started 60 units away.
    EXPECT_LT(z->transform.position.DistanceFrom(Vector3(60.0f, 0.0f, 100.0f)), 2.0f);
    EXPECT_EQ(z->modelController.GetAnimationName(), "raise_gun");
}

TEST_F(ZguardTest, OpenFireCoverAndBackAgain) {
    Marker("open_a", Vector3(40.0f, 0.0f, 100.0f));
    Marker("cover_a", Vector3(-40.0f, 0.0f, 100.0f));
    boost::shared_ptr<Zguard> z = MakeZguard("z", "{ open0 = 'open_a', cover0 = 'cover_a', damage_per_shot = 2 }");
    ASSERT_EQ(z->state, Zguard::kGotoNode);
    // The round is listed up to the second RaiseGun, which shows that the guard returns from cover
    // to an open node and starts over.
    const std::vector<int> cycle = {Zguard::kGotoNode,   Zguard::kRaiseGun,   Zguard::kFireWarning,
                                    Zguard::kFireGun,    Zguard::kLowerGun,   Zguard::kGotoNode,
                                    Zguard::kCoverEnter, Zguard::kCoverWait,  Zguard::kCoverExit,
                                    Zguard::kGotoNode,   Zguard::kRaiseGun};
    // Stays -1 if FireGun is not reached, which then fails the lower bound below.
    int warningShots = -1;
    std::vector<int> seen{z->state};
    // Ends when as many states have been seen as the cycle holds. The 600 ticks keep a stuck guard
    // from hanging the test; the comparison with the cycle then fails.
    for (int i = 0; i < 600 && seen.size() < cycle.size(); ++i) {
        game.Tick();
        if (z->state == seen.back()) continue;
        seen.push_back(z->state);
        // The warning burst hurt nobody; every shot so far played the fire sound.
        if (z->state == Zguard::kFireGun) {
            EXPECT_TRUE(target->hits.empty());
            // One sound is taken off here and added back in the last check. With 4 sounds counted
            // on entering FireGun, warningShots is 3; a burst of 6 hits must then bring the total
            // to 3 + 1 + 6 = 10.
            warningShots = sound->Count("Monsters/Zguard/Machinegun/Fire") - 1;
        }
        // At its node (the step that reaches it may already turn toward the player).
        if (z->state == Zguard::kCoverEnter) {
            EXPECT_LT(z->transform.position.DistanceFrom(Vector3(-40, 0, 100)), 8.0f);
        }
        if (z->state == Zguard::kRaiseGun) {
            EXPECT_LT(z->transform.position.DistanceFrom(Vector3(40, 0, 100)), 8.0f);
        }
    }
    EXPECT_EQ(seen, cycle);
    // About the warning time over the time between shots, at one shot per two ticks.
    EXPECT_GE(warningShots, 2);
    // A warning of 0.2 seconds over 1/15 second a shot makes 3, with one to spare on either side.
    EXPECT_LE(warningShots, 4);
    // The table gives no shot counts, so the class defaults of 5 to 7 apply.
    ASSERT_GE(target->hits.size(), 5u);
    ASSERT_LE(target->hits.size(), 7u);
    for (const Properties &hit : target->hits) {
        EXPECT_EQ(HitRecorder::DamageOf(hit), 2.0f);
        EXPECT_TRUE(HitRecorder::KicksLight(hit));
    }
    // Sounds made after the burst began must equal the hits recorded, so no shot of the burst was
    // heard without landing.
    EXPECT_EQ(sound->Count("Monsters/Zguard/Machinegun/Fire"), warningShots + 1 + int(target->hits.size()));
}

// A guard whose open node lies where the player cannot fairly see it
// (beside his view) does not stand there for good: within half a second it
// walks to the nearest spot where he sees it, raises its gun there, and
// fires; nothing of its burst comes from out of his sight.
TEST_F(ZguardTest, AtAnOpenNodeOutOfFairSightItWalksToWhereThePlayerSeesIt) {
    const Vector3 eye(0.0f, 72.0f, -200.0f);
    target->transform.position = eye;
    LookFrom(eye, Vector3(0.0f, 72.0f, 0.0f));
    // The eye is at z -200 looking along +z, so this node lies 300 to the side and 300 ahead, 45
    // degrees off the line of sight.
    const Vector3 node(300.0f, 0.0f, 100.0f);
    Marker("beside", node);
    // The guard is spawned on its own node, so any distance it covers is its walk to a better spot
    // and not the run to the node.
    boost::shared_ptr<Zguard> z = MakeZguard("z", "{ open0 = 'beside', pain_chance = -1 }", node);
    ASSERT_EQ(z->state, Zguard::kGotoNode);
    // Without this the test could pass on a guard that was in view from the start.
    ASSERT_FALSE(z->ShowsFairly());
    int ticks = 0;
    bool unseenShot = false;
    for (; ticks < 150 && target->hits.empty(); ++ticks) {
        // Sight and shot count are read before the tick, because the tick may both move the guard
        // and make it fire. A raised gun or a new shot sound counts against it if it was out of
        // fair sight when the tick began.
        const bool fair = z->ShowsFairly();
        const int shots = sound->Count("Monsters/Zguard/Machinegun/Fire");
        game.Tick();
        unseenShot = unseenShot || (!fair && (z->state == Zguard::kRaiseGun ||
                                              sound->Count("Monsters/Zguard/Machinegun/Fire") > shots));
    }
    EXPECT_FALSE(target->hits.empty()) << "it stood out of sight";
    // At 30 ticks a second this allows three seconds for noticing, walking, raising the gun, the
    // warning and the first hit.
    EXPECT_LT(ticks, 90);
    EXPECT_FALSE(unseenShot);
    EXPECT_TRUE(z->ShowsFairly());
    // Confirms that it really left the node and did not just come into view where it stood.
    EXPECT_GT(z->transform.position.DistanceFrom(node), 30.0f);
}

// Its rest in cover is its drawn time while the player sees it there; hidden
// (behind a crate), it rises once it has been out of his fair sight for two
// seconds, counted from its run to cover: a fight held for it never waits
// long on it (its rise and its run out from behind the crate take a second
// or more).
TEST_F(ZguardTest, HiddenInCoverItRisesWithinTwoSecondsOutOfSight) {
    const Vector3 eye(0.0f, 72.0f, -200.0f);
    target->transform.position = eye;
    CacheBoxModel(app.Resources(), "crate", Vector3(-70.0f, 0.0f, -2.0f), Vector3(70.0f, 200.0f, 2.0f));
    struct Case {
        const char *what;
        bool crate;
        int leastWait, mostWait;
    } cases[] = {
        {"in plain view", false, 115, 125},
        {"behind a crate", true, 1, 61},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LookFrom(eye, Vector3(0.0f, 72.0f, 0.0f));
        // Both cases run in one game, so the guard, its markers and the crate carry the case's
        // name; otherwise the second guard could be sent to the first one's nodes.
        const std::string name = std::string("z ") + c.what;
        Marker(name + " open", Vector3(80.0f, 0.0f, 100.0f));
        Marker(name + " cover", Vector3(-80.0f, 0.0f, 300.0f));
        boost::shared_ptr<GameObject> crate;
        // The crate stands between the eye and the cover node. The line from x 0, z -200 to x -80,
        // z 300 crosses z 200 at x -64, well inside the crate's span from -150 to -10.
        if (c.crate) crate = Spawn("PlainMonster", name + " crate", At(Vector3(-80.0f, 0.0f, 200.0f), Table("{ modelname = 'crate' }")));
        // Equal minimum and maximum values take the chance out of the draw: one shot, then a rest
        // of exactly 4 seconds.
        boost::shared_ptr<Zguard> z = MakeZguard(
            name, "{ open0 = '" + name + " open', cover0 = '" + name + " cover', num_shots_min = 1, num_shots_max = 1, "
                  "cover_time_min = 4, cover_time_max = 4, pain_chance = -1 }");
        ASSERT_TRUE(TickUntil([&] { return z->state == Zguard::kCoverWait; }, 400));
        // Checks the scene itself: the crate must hide the guard, and without it the guard must be
        // in view.
        EXPECT_EQ(z->ShowsFairly(), !c.crate);
        int waited = 0;
        while (z->state == Zguard::kCoverWait && waited < 300) {
            game.Tick();
            ++waited;
        }
        EXPECT_EQ(z->state, Zguard::kCoverExit);
        // In plain view the 4 seconds are 120 ticks, give or take 5. Hidden, the limit is 2
        // seconds or 60 ticks and one more; the wait may be much shorter, since time out of sight
        // on the run to cover counts too.
        EXPECT_GE(waited, c.leastWait);
        EXPECT_LE(waited, c.mostWait);
        // The game goes on into the next case, so this guard and its crate are taken out of the
        // picture first.
        z->DisableDraw();
        z->hidden = true;
        if (crate) crate->DisableDraw();
    }
}

TEST_F(ZguardTest, ABurstHasItsDrawnNumberOfShotsAndAtLeastOne) {
    struct Case {
        const char *keys;
        int least, most;
    } cases[] = {
        {"{}", 5, 7},
        {"{ num_shots_min = 0, num_shots_max = 0 }", 1, 1},
        {"{ num_shots_min = 3, num_shots_max = 3 }", 3, 3},
        {"{ num_shots_min = 4, num_shots_max = 2 }", 4, 4},
    };
    int i = 0;
    std::set<size_t> defaultCounts;
    for (const Case &c : cases) {
        // Only the default range is random and needs repeated draws; the other cases have one
        // possible result. Were the three counts equally likely, twelve equal draws would come up
        // once in 177147 runs.
        for (int round = 0; round < (i == 0 ? 12 : 1); ++round) {
            target->hits.clear();
            boost::shared_ptr<Zguard> z = MakeZguard("z" + std::to_string(i) + "_" + std::to_string(round), c.keys);
            // There are no nodes to wake this guard, so the gun is raised directly.
            z->RaiseGun();
            ASSERT_EQ(StatesUntil(*z, Zguard::kLowerGun).back(), Zguard::kLowerGun) << c.keys;
            // A range of 0 to 0 still fires one shot, and a minimum of 4 above a maximum of 2
            // fires the minimum.
            EXPECT_GE(int(target->hits.size()), c.least) << c.keys;
            EXPECT_LE(int(target->hits.size()), c.most) << c.keys;
            if (i == 0) defaultCounts.insert(target->hits.size());
            // Releases the guard so that it cannot fire again and add to the hits of the next
            // round.
            z->ReleaseFromManager();
        }
        ++i;
    }
    // Twelve draws of three counts show more than one.
    EXPECT_GT(defaultCounts.size(), 1u);

    // Without a player the shots still sound, and send nothing.
    boost::shared_ptr<Zguard> alone = MakeZguard("alone", "{ num_shots_min = 2, num_shots_max = 2 }");
    // Only the game lets go of the player; the fixture still holds the recorder, so the absence of
    // hits can be checked.
    game.player.reset();
    target->hits.clear();
    alone->FireGun();
    // Two shots at one per two ticks fit within six ticks.
    game.Tick(6);
    EXPECT_EQ(alone->state, Zguard::kLowerGun);
    EXPECT_TRUE(target->hits.empty());
}

TEST_F(ZguardTest, WithoutCoverItFiresFromOpenNodesAgainAndAgain) {
    Marker("here", Vector3(1.0f, 0.0f, 100.0f));
    // A node less than 2 units away: no run, the gun comes up in the same call.
    boost::shared_ptr<Zguard> z = MakeZguard("z", "{ open0 = 'here', num_shots_min = 1, num_shots_max = 1 }");
    // Checked before any tick: the run was skipped while the guard was being spawned.
    EXPECT_EQ(z->state, Zguard::kRaiseGun);
    EXPECT_FALSE(z->seekMover.HasWaypoints());
    const std::vector<int> seen = StatesUntil(*z, Zguard::kLowerGun);
    ASSERT_EQ(seen.back(), Zguard::kLowerGun);
    ASSERT_TRUE(TickUntil([&] { return z->state != Zguard::kLowerGun; }, 30));
    // With an empty cover list the guard turns to its open nodes, and as the node is still
    // underfoot the gun comes up within the same tick. No GotoNode shows in between.
    EXPECT_EQ(z->state, Zguard::kRaiseGun);
    EXPECT_EQ(z->nodeKind, Zguard::kOpen);
}

TEST_F(ZguardTest, InCoverTheLineMissesButMessagesStillHurtWithoutPain) {
    Marker("cover_a", Vector3(0.0f, 0.0f, 100.0f));
    boost::shared_ptr<Zguard> z = MakeZguard("z", "{ cover0 = 'cover_a', health = 50 }");
    // A line at height 56 along +z, straight through the guard standing at z 100.
    const Vector3 start(0.0f, 56.0f, 0.0f), dir(0.0f, 0.0f, 1.0f);
    struct Case {
        int state;
        bool lineHits;
    } cases[] = {{Zguard::kCoverEnter, false}, {Zguard::kCoverWait, false}, {Zguard::kCoverExit, false},
                 {Zguard::kRaiseGun, true},    {Zguard::kGotoNode, true},   {Zguard::kFireGun, true}};
    for (const Case &c : cases) {
        // The state is set by hand, so position and animation stay the same from case to case and
        // only the state can change the answer.
        z->state = c.state;
        CollisionInfo info;
        float t1 = 0.0f, t2 = 0.0f;
        EXPECT_EQ(z->IsTouchingLine(info, start, dir, t1, t2), c.lineHits) << c.state;
    }
    for (int s : {Zguard::kCoverEnter, Zguard::kCoverWait, Zguard::kCoverExit}) {
        z->state = s;
        const int before = z->health;
        // The same strong kick puts a guard into pain in other states; here it costs 3 points of
        // health and leaves the state alone.
        Damage(*z, 3.0f, nullptr, 100.0f);
        EXPECT_EQ(z->health, before - 3);
        EXPECT_EQ(z->state, s);
    }
    // The three hits left 41 of 50 points, so this one kills: cover holds off pain, not death.
    Damage(*z, 100.0f);
    EXPECT_EQ(z->state, Zguard::kDying);
}

TEST_F(ZguardTest, DamageAndPain) {
    boost::shared_ptr<Zguard> z = MakeZguard("z", "{ pain_chance = -1 }");
    Damage(*z, 0.9f);
    // Each hit is cut to a whole number before it is taken: 0.9 counts as 0, and 10.7 as 10,
    // leaving 90. Adding up the fractions would have left 88.4.
    EXPECT_EQ(z->health, 100);
    Damage(*z, 10.7f);
    EXPECT_EQ(z->health, 90);
    Properties none;
    z->RecvMessage("TakeDamage", none);
    // A message without "damage" costs nothing and is reported as an error.
    EXPECT_EQ(z->health, 90);
    EXPECT_NE(lines.Errors().find("Missing required property 'damage'"), std::string::npos);

    // A pain in the burst ends it; after the pain delay it seeks an open node anew.
    Marker("open_a", Vector3(30.0f, 0.0f, 100.0f));
    Marker("open_b", Vector3(-30.0f, 0.0f, 100.0f));
    boost::shared_ptr<Zguard> p = MakeZguard("p", "{ open0 = 'open_a', open1 = 'open_b' }");
    ASSERT_EQ(StatesUntil(*p, Zguard::kFireGun).back(), Zguard::kFireGun);
    // Cleared as the burst begins, so the later check for no hits covers the time from here
    // through the pain.
    target->hits.clear();
    Damage(*p, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(p->state, Zguard::kPain);
    EXPECT_EQ(sound->names.back(), "Monsters/Zguard/Pain");
    const std::set<std::string> pains = {"pain1", "pain2", "pain3", "pain4"};
    EXPECT_TRUE(pains.count(p->modelController.GetAnimationName()));
    // A second hit in pain starts the pain anew.
    game.Tick(2);
    Damage(*p, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(p->state, Zguard::kPain);
    // Timed from the second hit. Two ticks of the first pain have already passed, which is what
    // makes a restart visible.
    const double start = GameTimer::Now();
    ASSERT_TRUE(TickUntil([&] { return p->state != Zguard::kPain; }, 10));
    // The expected 0.1 + 2/30 seconds is about 0.167, or five ticks, with one tick of tolerance.
    // Had the second hit not restarted the pain, only about 0.1 would remain, which falls outside
    // it.
    EXPECT_NEAR(GameTimer::Now() - start, 0.1 + 2.0 / 30.0, 1.0 / 30.0 + 1e-6);
    EXPECT_EQ(p->state, Zguard::kGotoNode);
    EXPECT_EQ(p->nodeKind, Zguard::kOpen);
    EXPECT_TRUE(target->hits.empty());

    // No pain in Sight or GotoNode, and none that beats death.
    boost::shared_ptr<Zguard> s = MakeZguard("s", "{ do_sight = true, health = 5 }");
    Damage(*s, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(s->state, Zguard::kSight);
    // Set by hand, to try the same hit in the other state that does not give way to pain.
    s->state = Zguard::kGotoNode;
    Damage(*s, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(s->state, Zguard::kGotoNode);
    s->state = Zguard::kRaiseGun;
    // Two hits have brought health from 5 to 3, so this one takes the last of it. RaiseGun does
    // allow pain, so this shows death being chosen first.
    Damage(*s, 3.0f, nullptr, 100.0f);
    EXPECT_EQ(s->state, Zguard::kDying);
}

TEST_F(ZguardTest, AnIdleZguardHitIntoPainFiresWhereItStands) {
    boost::shared_ptr<Zguard> z = MakeZguard("z");
    ASSERT_EQ(z->state, Zguard::kIdle);
    Damage(*z, 1.0f, nullptr, 100.0f);
    ASSERT_EQ(z->state, Zguard::kPain);
    ASSERT_TRUE(TickUntil([&] { return z->state != Zguard::kPain; }, 10));
    EXPECT_EQ(z->state, Zguard::kGotoNode);
    // No cover node: it looked for an open one instead, and found none.
    EXPECT_EQ(z->nodeKind, Zguard::kOpen);
    // With no waypoint to go to, GotoNode does not start the run animation, and the next tick
    // moves on to raising the gun.
    EXPECT_NE(z->modelController.GetAnimationName(), "run");
    game.Tick();
    EXPECT_EQ(z->state, Zguard::kRaiseGun);
}

TEST_F(ZguardTest, WhenEveryNodeHasDiedTheDrawStopsAndItStaysPut) {
    boost::shared_ptr<GameObject> a = Marker("a", Vector3(30.0f, 0.0f, 100.0f));
    boost::shared_ptr<GameObject> b = Marker("b", Vector3(-30.0f, 0.0f, 100.0f));
    boost::shared_ptr<Zguard> z = MakeZguard("z", "{ cover0 = 'a', cover1 = 'b', cover2 = 'a' }");
    ASSERT_EQ(z->coverList.size(), 3u);
    // The guard's lists hold weak pointers. A node is gone only when both the manager and the
    // local pointer have let go of it, so the resets below are needed too.
    a->ReleaseFromManager();
    b->ReleaseFromManager();
    a.reset();
    b.reset();
    z->GotoNode(Zguard::kCover);
    // All three entries were dead, the repeated one included. Each is removed as it is drawn,
    // which is what brings the search to an end.
    EXPECT_TRUE(z->coverList.empty());
    EXPECT_EQ(z->state, Zguard::kGotoNode);
    EXPECT_FALSE(z->seekMover.HasWaypoints());
    EXPECT_NE(z->modelController.GetAnimationName(), "run");
    // As with no node at all: it crouches where it stands, then looks for open nodes.
    game.Tick();
    EXPECT_EQ(z->state, Zguard::kCoverEnter);

    // A dead node among live ones is dropped when drawn; a live one is always found.
    Marker("c", Vector3(30.0f, 0.0f, 100.0f));
    boost::shared_ptr<GameObject> d = Marker("d", Vector3(-30.0f, 0.0f, 100.0f));
    boost::shared_ptr<Zguard> y = MakeZguard("y", "{ open0 = 'd', open1 = 'c', open2 = 'd' }");
    d->ReleaseFromManager();
    d.reset();
    for (int i = 0; i < 10; ++i) {
        // Clears the waypoint left by the previous draw, so the checks below speak only of the new
        // one.
        y->seekMover.ClearWaypoints();
        y->GotoNode(Zguard::kOpen);
        ASSERT_TRUE(y->seekMover.HasWaypoints());
        EXPECT_EQ(y->seekMover.PickSeekTarget()->name, "c");
    }
    // Both entries for the dead node have been drawn and dropped by now, leaving the live one.
    EXPECT_EQ(y->openList.size(), 1u);
}

TEST_F(ZguardTest, TheReticleClosesInWhiteThenStandsRed) {
    boost::shared_ptr<Zguard> z = MakeZguard("z", "{ warning_time_min = 1, warning_time_max = 1 }");
    float scale = 0.0f;
    Vector4 colour;
    z->RaiseGun();
    // Raising the gun does not show a reticle yet; it begins with the warning.
    EXPECT_FALSE(z->GetWarningShotReticleParams(scale, colour));
    z->FireWarning();
    for (unsigned frame : {0u, 1u, 2u, 3u}) {
        z->modelController.SetAnimationFrame(float(frame));
        // During the warning the reticle shows only on odd animation frames, so it flickers. The
        // clock stands still here, so the frame alone decides.
        EXPECT_EQ(z->GetWarningShotReticleParams(scale, colour), frame % 2 == 1) << frame;
    }
    z->modelController.SetAnimationFrame(1.0f);
    ASSERT_TRUE(z->GetWarningShotReticleParams(scale, colour));
    // At the start it is nine times its final size and fully transparent, since no warning time
    // has passed.
    EXPECT_FLOAT_EQ(scale, 9.0f);
    EXPECT_NEAR(colour.w, 0.0f, 1e-6);
    EXPECT_EQ(colour.x, 1.0f);
    EXPECT_EQ(colour.y, 1.0f);
    EXPECT_EQ(colour.z, 1.0f);
    // Halfway through: a sixteenth of the way.
    game.clockMs += 500.0;
    ASSERT_TRUE(z->GetWarningShotReticleParams(scale, colour));
    // The size above 1 shrinks with the fourth power of the time left: half the time leaves 1/16
    // of 8, which is 0.5, so the scale is 1.5.
    EXPECT_NEAR(scale, 1.5f, 1e-4);
    // This makes 1100 ms of a 1000 ms warning. Size and opacity hold at their end values of 1 and
    // 0.5 and do not run past them.
    game.clockMs += 600.0;
    ASSERT_TRUE(z->GetWarningShotReticleParams(scale, colour));
    EXPECT_FLOAT_EQ(scale, 1.0f);
    EXPECT_FLOAT_EQ(colour.w, 0.5f);

    z->FireGun();
    // In the burst it no longer flickers: an even and an odd frame both show it, red and fully
    // opaque.
    for (unsigned frame : {0u, 1u}) {
        z->modelController.SetAnimationFrame(float(frame));
        ASSERT_TRUE(z->GetWarningShotReticleParams(scale, colour));
        EXPECT_EQ(scale, 1.0f);
        EXPECT_EQ(colour.x, 1.0f);
        EXPECT_EQ(colour.y, 0.0f);
        EXPECT_EQ(colour.w, 1.0f);
    }
    z->LowerGun();
    EXPECT_FALSE(z->GetWarningShotReticleParams(scale, colour));
}

TEST_F(ZguardTest, WaypointsGivenInCoverWaitForTheNextRun) {
    Marker("cover_a", Vector3(0.0f, 0.0f, 101.0f));
    Marker("w1", Vector3(50.0f, 0.0f, 60.0f));
    boost::shared_ptr<Zguard> z = MakeZguard("z", "{ cover0 = 'cover_a', cover_time_min = 0.3, cover_time_max = 0.3 }");
    z->CoverEnter();
    // A direction the guard would not have by itself, so any turning during the crouch would show
    // as a change.
    z->idealDir = Vector3(1.0f, 0.0f, 0.0f);
    Properties w, missing;
    w.Set("name", "w1");
    missing.Set("name", "nowhere");
    z->RecvMessage("AddWaypoint", w);
    // Unknown names are reported, and the good waypoint sent before them is kept, as the run at
    // the end shows.
    z->RecvMessage("AddWaypoint", missing);
    z->RecvMessage("SetTarget", missing);
    EXPECT_NE(lines.Errors().find("ERROR: zguard 'z': Can't find waypoint 'nowhere'"), std::string::npos);
    EXPECT_NE(lines.Errors().find("ERROR: zguard 'z': Can't find target 'nowhere'"), std::string::npos);
    const Vector3 at = z->transform.position;
    game.Tick(3);
    // Crouched: neither moves nor turns.
    EXPECT_EQ(z->transform.position.x, at.x);
    EXPECT_EQ(z->idealDir.x, 1.0f);
    // After the 0.3 second rest it leaves cover, and the stored waypoint gives it somewhere to run
    // although it has no open nodes.
    ASSERT_EQ(StatesUntil(*z, Zguard::kGotoNode).back(), Zguard::kGotoNode);
    EXPECT_EQ(z->modelController.GetAnimationName(), "run");
    ASSERT_TRUE(TickUntil([&] { return z->state != Zguard::kGotoNode; }, 60));
    EXPECT_EQ(z->state, Zguard::kRaiseGun);
    EXPECT_LT(z->transform.position.DistanceFrom(Vector3(50.0f, 0.0f, 60.0f)), 2.0f);
}

TEST_F(ZguardTest, ThePlayersDeathFreezesItWhereItStands) {
    Marker("open_a", Vector3(0.0f, 0.0f, 40.0f));
    boost::shared_ptr<Zguard> y = MakeZguard("y", "{ open0 = 'open_a' }");
    // A few ticks into a run of 60 units, so the death catches it on the way.
    game.Tick(3);
    ASSERT_EQ(y->state, Zguard::kGotoNode);
    target->SendEvent("Died");
    EXPECT_EQ(y->state, Zguard::kIdle);
    // Going idle this way does not change the animation: the run stays set, unlike the empty name
    // of a newly built guard.
    EXPECT_EQ(y->modelController.GetAnimationName(), "run");
}

// Idle, it waits for its nodes: the idle step does nothing.
TEST_F(ZguardTest, TheIdleStepDoesNothing) {
    boost::shared_ptr<Zguard> z = MakeZguard("z");
    ASSERT_EQ(z->state, Zguard::kIdle);
    const Vector3 at = z->transform.position;
    // Counted after the spawn, so the sight sound is already in and any further sound would show.
    const size_t sounds = sound->names.size();
    // Called directly and then through 30 ticks of the game, so both ways into the idle step are
    // covered.
    z->TickIdle();
    game.Tick(30);
    EXPECT_EQ(z->state, Zguard::kIdle);
    EXPECT_EQ(z->transform.position.DistanceFrom(at), 0.0f);
    EXPECT_EQ(z->modelController.GetAnimationName(), "");
    EXPECT_EQ(sound->names.size(), sounds);
}
