/*
 * Places maggots near or far from a player at the origin and follows their states: an optional
 * Sight, Approach until the player is in reach, Melee strikes, a Roar, then strikes again, with
 * Pain, Idle and Dying breaking in. The fixture caches a model whose animation lengths the timings
 * rely on, and its helpers build maggots at a chosen distance. Most checks tick the whole game and
 * read state, animation, sounds and recorded hits. Where a single frame or rule is at stake, the
 * test sets fields or calls the maggot's methods itself.
 */
#include <gtest/gtest.h>

#include <set>

#include "MonsterKit.h"
#include "code/game/monsters/Maggot.h"

using namespace monstertest;

namespace {

class MaggotTest : public MonsterTest {
protected:
    void SetUp() override {
        MonsterTest::SetUp();
        // Pains far longer than the pain delay, strikes long enough for their hit frames.
        CacheModel("maggot", {{"run", 8},
                              {"sight", 6},
                              {"melee1", 14},
                              {"melee2", 12},
                              {"pain1", 60},
                              {"pain2", 60},
                              {"pain3", 60},
                              {"death", 6}});
    }
    // The model name is set after the keys are in the bag, so a modelname among them gives way to
    // the cached model.
    boost::shared_ptr<Maggot> MakeMaggot(const std::string &name, const std::string &keys = "{}",
                                         const Vector3 &at = Vector3(0.0f, 0.0f, 100.0f)) {
        Properties p = At(at, Table(keys));
        p.Set("modelname", "maggot");
        return SpawnAs<Maggot>("Maggot", name, p);
    }
    // Within reach of the player at the origin.
    boost::shared_ptr<Maggot> CloseMaggot(const std::string &name, const std::string &keys = "{}") {
        return MakeMaggot(name, keys, Vector3(0.0f, 0.0f, 10.0f));
    }
    // Strikes until the wanted one comes up (the choice is random).
    static void ChooseStrike(Maggot &m, const std::string &anim) {
        // Each call picks a strike anew and sets hitFrame to suit it; nothing is called if the
        // wanted one is already playing. A failed ASSERT in a helper returns from the helper
        // alone, so the calling test runs on.
        for (int tries = 0; tries < 200 && m.modelController.GetAnimationName() != anim; ++tries)
            m.PlayAttackMeleeAnim();
        ASSERT_EQ(m.modelController.GetAnimationName(), anim);
    }
};

}  // namespace

TEST_F(MaggotTest, BuiltWithItsDefaultsRunningAtThePlayer) {
    boost::shared_ptr<Maggot> m = MakeMaggot("m");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->state, Maggot::kApproach);
    EXPECT_EQ(m->modelController.GetAnimationName(), "run");
    // The sight sound is played on building even without do_sight, and it is the only sound so
    // far.
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/Maggot/Sight"});

    boost::shared_ptr<Maggot> waking = MakeMaggot("w", "{ do_sight = true, sight_anim = 'sight', speed = 2 }");
    EXPECT_EQ(waking->state, Maggot::kSight);
    EXPECT_EQ(waking->speed, 2.0f);
    ASSERT_TRUE(TickUntil([&] { return waking->state == Maggot::kApproach; }, 30));
}

// Without "radius" and "melee_range" the reach is the mover's floor of 16,
// measured level, although the body radius becomes 40.
TEST_F(MaggotTest, ItRunsOnlyUntilWithinReachThenStrikes) {
    boost::shared_ptr<Maggot> m = MakeMaggot("m", "{}", Vector3(0.0f, 5.0f, 60.0f));
    EXPECT_EQ(m->meleeRange, 0.0f);
    ASSERT_TRUE(TickUntil([&] { return m->state == Maggot::kMelee; }, 100));
    const float distance = Vector3(m->transform.position.x, 0.0f, m->transform.position.z).Length();
    EXPECT_LE(distance, 16.0f);
    // With the default speed of 8, the first step that ends inside 16 cannot end nearer than 8: a
    // straight run from 60 passes 20 and stops at 12.
    EXPECT_GT(distance, 16.0f - 8.0f - 0.01f);
    EXPECT_EQ(sound->names.back(), "Monsters/Maggot/Melee");
    // Striking, it stands still.
    const Vector3 at = m->transform.position;
    game.Tick(5);
    EXPECT_EQ(m->transform.position.z, at.z);
}

TEST_F(MaggotTest, EachStrikeLandsOnceOnItsFrame) {
    struct Case {
        const char *anim;
        int frame;
    } cases[] = {{"melee1", 10}, {"melee2", 9}};
    int i = 0;
    for (const Case &c : cases) {
        boost::shared_ptr<Maggot> m = CloseMaggot("m" + std::to_string(i++), "{ melee_damage = 6 }");
        game.Tick();
        ASSERT_EQ(m->state, Maggot::kMelee);
        ChooseStrike(*m, c.anim);
        EXPECT_EQ(m->hitFrame, c.frame);
        // In the second case the first maggot is still in the game and in reach, so whatever the
        // tick above recorded is dropped.
        player->hits.clear();
        std::vector<int> landedAt;
        // Ticked by hand, so that no other maggot strikes and the frame MonsterTick sees is known.
        // The frame is read before the tick and cut to an int; several ticks can fall on one
        // frame, so a list with a single entry also proves that the hit is not repeated there.
        for (int t = 0; t < 30 && m->modelController.GetAnimationName() == c.anim; ++t) {
            const size_t before = player->hits.size();
            const int frame = int(m->modelController.GetAnimationFrame());
            m->MonsterTick();
            if (player->hits.size() != before) landedAt.push_back(frame);
            m->modelController.Tick();
        }
        EXPECT_EQ(landedAt, std::vector<int>{c.frame}) << c.anim;
        EXPECT_EQ(player->hits, std::vector<float>{6.0f}) << c.anim;
    }
}

TEST_F(MaggotTest, AnAttackIsItsCountAndOneMoreStrikesThenARoar) {
    for (int count : {1, 3}) {
        boost::shared_ptr<Maggot> m = CloseMaggot("m" + std::to_string(count));
        game.Tick();
        ASSERT_EQ(m->state, Maggot::kMelee);
        EXPECT_GE(m->meleeSwingCount, 1);
        EXPECT_LE(m->meleeSwingCount, 3);
        // Replaces the random 1 to 3, so that the number of strikes can be foretold.
        m->meleeSwingCount = count;
        sound->names.clear();
        player->hits.clear();
        ASSERT_TRUE(TickUntil([&] { return m->state == Maggot::kRoar; }, 400)) << count;
        // The first strike's sound played before the count was set.
        EXPECT_EQ(sound->Count("Monsters/Maggot/Melee"), count) << count;
        // The first strike had begun but not landed when the hits were cleared, so its hit counts
        // although its sound does not: a count of 3 gives 3 sounds and 4 hits.
        EXPECT_EQ(player->hits.size(), size_t(count + 1)) << count;
        EXPECT_EQ(m->modelController.GetAnimationName(), "sight");
        EXPECT_EQ(sound->names.back(), "Monsters/Maggot/Sight");
        ASSERT_TRUE(TickUntil([&] { return m->state == Maggot::kMelee; }, 100));
        EXPECT_EQ(m->meleeSwingsDone, 0);
        // Taken out of the game, or its strikes would add to the hits and sounds of the next
        // count.
        m->ReleaseFromManager();
    }
}

TEST_F(MaggotTest, APlayerWhoGetsAwayMidStrikeIsNeverHitByIt) {
    boost::shared_ptr<Maggot> m = CloseMaggot("m");
    game.Tick();
    ASSERT_EQ(m->state, Maggot::kMelee);
    // 9 is the earlier of the two hit frames, so whichever strike was chosen has not landed yet.
    ASSERT_LT(int(m->modelController.GetAnimationFrame()), 9);
    player->transform.position = Vector3(0.0f, 0.0f, 200.0f);
    game.Tick();
    EXPECT_EQ(m->state, Maggot::kApproach);
    EXPECT_EQ(m->modelController.GetAnimationName(), "run");
    EXPECT_TRUE(player->hits.empty());

    // No player when a strike reaches its frame: nothing sent, and the strike counts as landed.
    player->transform.position = Vector3();
    boost::shared_ptr<Maggot> n = CloseMaggot("n");
    n->Melee();
    ChooseStrike(*n, "melee2");
    // Only the game's pointer is cleared; the fixture's player lives on, so its hits can still be
    // read.
    game.player.reset();
    n->modelController.SetAnimationFrame(9.0f);
    n->TickMelee();
    // -1 means no hit is pending, so this strike will not try again on later ticks.
    EXPECT_EQ(n->hitFrame, -1);
}

TEST_F(MaggotTest, APainLastsExactlyItsDelay) {
    for (float delay : {0.5f, 0.2f}) {
        boost::shared_ptr<Maggot> m =
            CloseMaggot("m" + std::to_string(int(delay * 10)), "{ pain_delay = " + std::to_string(delay) + " }");
        Damage(*m, 1.0f, nullptr, 100.0f);
        ASSERT_EQ(m->state, Maggot::kPain);
        EXPECT_EQ(sound->names.back(), "Monsters/Maggot/Pain");
        const std::set<std::string> pains = {"pain1", "pain2", "pain3"};
        EXPECT_TRUE(pains.count(m->modelController.GetAnimationName()));
        const double start = GameTimer::Now();
        int ticks = 0;
        while (m->state == Maggot::kPain && ticks < 100) {
            game.Tick();
            ++ticks;
        }
        // Left on the first tick at which the delay had run, long before the 120-tick animation.
        EXPECT_GE(GameTimer::Now() - 1.0 / 30 - start + 1e-6, delay) << delay;
        // The two bounds leave one possible tick. At 30 ticks a second a delay of 0.5 is 15 ticks,
        // and the clock must have moved by 16 when the loop ends, since the last tick's own step
        // is taken off; 0.2 gives 7. The 1e-6 above absorbs rounding.
        EXPECT_LT(GameTimer::Now() - 2.0 / 30 - start, delay) << delay;
        EXPECT_NE(m->state, Maggot::kPain);
    }
}

TEST_F(MaggotTest, PainRules) {
    // Pain is refused while the timer runs, in Sight and Roar, and at 0 health.
    boost::shared_ptr<Maggot> m = CloseMaggot("m");
    Damage(*m, 1.0f, nullptr, 100.0f);
    ASSERT_EQ(m->state, Maggot::kPain);
    // The state is put back by hand, so that the running pain timer is what refuses the second
    // pain.
    m->state = Maggot::kMelee;
    Damage(*m, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(m->state, Maggot::kMelee);
    // With the timer out of the way, the refusal that follows comes from the Roar state.
    m->painTimer.ForceExpire();
    m->Roar();
    Damage(*m, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(m->state, Maggot::kRoar);
    boost::shared_ptr<Maggot> s = MakeMaggot("s", "{ do_sight = true }");
    Damage(*s, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(s->state, Maggot::kSight);
    // Idle allows pain; its entry starts no animation.
    s->OnPlayerDied();
    EXPECT_EQ(s->state, Maggot::kIdle);
    EXPECT_EQ(s->modelController.GetAnimationName(), "sight");
    Damage(*s, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(s->state, Maggot::kPain);

    // A hit that leaves no health kills, however sure the pain.
    boost::shared_ptr<Maggot> d = CloseMaggot("d", "{ health = 10 }");
    // Hits count in whole points, so 10.7 takes 10 and leaves exactly 0, which is already death.
    Damage(*d, 10.7f, nullptr, 100.0f);
    EXPECT_EQ(d->state, Maggot::kDying);
}

TEST_F(MaggotTest, WaypointsComeBeforeTheStrikeAndFacingNeedsNoRun) {
    boost::shared_ptr<GameObject> w1 = Marker("w1", Vector3(30.0f, 0.0f, 60.0f));
    boost::shared_ptr<GameObject> w2 = Marker("w2", Vector3(-30.0f, 0.0f, 30.0f));
    boost::shared_ptr<Maggot> m = CloseMaggot("m", "{ speed = 4 }");
    Properties a, b, missing;
    a.Set("name", "w1");
    b.Set("name", "w2");
    missing.Set("name", "nowhere");
    m->RecvMessage("AddWaypoint", a);
    m->RecvMessage("AddWaypoint", b);
    m->RecvMessage("AddWaypoint", missing);
    EXPECT_NE(lines.Errors().find("ERROR: maggot 'm': Can't find waypoint 'nowhere'"), std::string::npos);
    m->RecvMessage("SetTarget", missing);
    EXPECT_NE(lines.Errors().find("ERROR: maggot 'm': Can't find target 'nowhere'"), std::string::npos);
    // The unknown name was reported and not queued. The failed SetTarget did not disturb the two
    // good waypoints either.
    EXPECT_EQ(m->seekMover.WaypointCount(), 2u);
    EXPECT_EQ(m->state, Maggot::kApproach);

    bool nearW1 = false, nearW2 = false;
    ASSERT_TRUE(TickUntil(
        [&] {
            // The flags latch, because the maggot is near each waypoint for a few ticks only. In
            // steps of 4, a straight run through a point is sampled within 2 of it, so 2.5 leaves
            // some slack.
            nearW1 = nearW1 || m->transform.position.DistanceFrom(w1->transform.position) < 2.5f;
            nearW2 = nearW2 || m->transform.position.DistanceFrom(w2->transform.position) < 2.5f;
            return m->state == Maggot::kMelee;
        },
        400));
    EXPECT_TRUE(nearW1);
    EXPECT_TRUE(nearW2);

    // At its target in Roar it turns to face the player but does not move.
    m->Roar();
    // Turned away from the player on purpose, so that a correct direction after the tick must have
    // been worked out during it.
    m->idealDir = Vector3(1.0f, 0.0f, 0.0f);
    const Vector3 at = m->transform.position;
    game.Tick();
    EXPECT_EQ(m->transform.position.x, at.x);
    EXPECT_EQ(m->transform.position.z, at.z);
    Vector3 toPlayer = player->transform.position - at;
    toPlayer.y = 0.0f;
    toPlayer.Normalize();
    EXPECT_NEAR(m->idealDir.x, toPlayer.x, 1e-4);
    EXPECT_NEAR(m->idealDir.z, toPlayer.z, 1e-4);
}
