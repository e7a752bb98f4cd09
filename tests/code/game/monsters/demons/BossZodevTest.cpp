/*
 * Runs a BossZodev against the test player and checks its attack cycle: swings in melee, a step
 * back along a level path, a roar, a leap with a dodge offer, then the approach again. Tests tick
 * the game until a state is reached, then compare the shared log, sounds and animation with what
 * that state should have caused. The log keeps growing through a test, so counts and slices depend
 * on where it was last cleared. Paths have to be loaded before the boss backs off or leaps if it
 * is to follow them; one test leaves them out on purpose.
 */
#include <gtest/gtest.h>

#include "DemonKit.h"
#include "kit/XanWriter.h"

using namespace demontest;

namespace {

class BossZodevTest : public DemonTest {
protected:
    // The level's two paths: 20 frames straight back, 30 frames forward.
    void LoadPaths() {
        // Position keys are a frame followed by x, y, z, so the first path ends 30 units back at
        // frame 20 and the second 30 units ahead at frame 30. The rotation is the same at both
        // ends, so neither path turns the boss.
        game.LoadLevelAnimations(testkit::XanFile(
            {testkit::XanAnimation{"xanimnode_zodev_backup", {{0, 0, 0, 0}, {20, 0, 0, -30}},
                                   {{0, 0, 0, 0, 1}, {20, 0, 0, 0, 1}}},
             testkit::XanAnimation{"xanimnode_zodev_leap", {{0, 0, 0, 0}, {30, 0, 0, 30}},
                                   {{0, 0, 0, 0, 1}, {30, 0, 0, 0, 1}}}}));
    }
    // In reach of the player, never flinching.
    boost::shared_ptr<BossZodev> CloseBoss(const std::string &name, const std::string &extra = "") {
        // The extra text is pasted in before the closing brace, so it must begin with a comma: ",
        // health = 10" gives "{ melee_damage = 7, pain_chance = 0, health = 10 }".
        return MakeBoss(name, "{ melee_damage = 7, pain_chance = 0" + extra + " }");
    }
    // Into the leap with the dodge offered.
    void ToTheLeap(BossZodev &boss) {
        // A failed ASSERT_TRUE returns from this helper only, so the calling test carries on after
        // it.
        ASSERT_TRUE(TickUntil([&] { return boss.state == BossZodev::kBigAttack; }, 400));
    }
};

}  // namespace

TEST_F(BossZodevTest, BuiltWithItsSpawnHealth) {
    // The fraction is dropped, not rounded to 401, and spawnHealth holds the shortened value too.
    boost::shared_ptr<BossZodev> b = MakeBoss("strong", "{ health = 400.9 }");
    EXPECT_EQ(b->health, 400);
    EXPECT_EQ(b->spawnHealth, 400.0f);
    EXPECT_EQ(b->state, BossZodev::kApproach);
}

TEST_F(BossZodevTest, SwingsForASecondThenBacksOffRoarsAndLeapsWithOneDodgeOffer) {
    LoadPaths();
    boost::shared_ptr<BossZodev> boss = CloseBoss("boss");
    // Read before the first tick, because that tick already puts the boss into kMelee; the
    // one-second window is measured from here.
    const double arrival = game.clockMs;
    game.Tick();
    ASSERT_EQ(boss->state, BossZodev::kMelee);
    ASSERT_TRUE(TickUntil([&] { return boss->state == BossZodev::kBackOff; }, 200));

    // Every swing but the last ended inside the window; the last one after it.
    ASSERT_GE(log.size(), 2u);
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].what, "TakeDamage");
        EXPECT_EQ(log[i].damage, 7.0f);
        if (i + 1 < log.size())
            EXPECT_LT(log[i].ms - arrival, 1000.0) << i;
        else
            EXPECT_GE(log[i].ms - arrival, 1000.0 - 1e-3);
    }
    // Marks where the melee entries end, so the later checks need not know how many swings fitted
    // in. After 3 swings, log[3] is the dodge offer and log[4] the leap's hit.
    const size_t swings = log.size();

    EXPECT_EQ(boss->modelController.GetAnimationName(), "backup");
    EXPECT_TRUE(boss->IsXanimValid());
    const float startZ = boss->transform.position.z;
    ASSERT_TRUE(TickUntil([&] { return boss->state == BossZodev::kBigAttackWarn; }, 60));
    EXPECT_GT(boss->transform.position.z, startZ);  // it backed away from the player along the path
    EXPECT_EQ(boss->modelController.GetAnimationName(), "roar");
    EXPECT_EQ(sound->names.back(), "Monsters/Zodev/Sight");
    // Neither the retreat nor the roar adds anything to the log.
    EXPECT_EQ(log.size(), swings);

    ToTheLeap(*boss);
    EXPECT_EQ(boss->modelController.GetAnimationName(), "leap");
    EXPECT_EQ(sound->names.back(), "Monsters/Zodev/Melee");
    EXPECT_FLOAT_EQ(boss->xanimPlayer.speed, 1.0f);
    EXPECT_EQ(Sequence().back(), "ShowDodge");

    // Nothing hurts it in the air, not even a lethal hit.
    Damage(*boss, 500.0f, nullptr, 100.0f);
    EXPECT_EQ(boss->health, 100);
    EXPECT_EQ(boss->state, BossZodev::kBigAttack);

    ASSERT_TRUE(TickUntil([&] { return boss->state == BossZodev::kApproach; }, 100));
    const std::vector<std::string> all = Sequence();
    std::vector<std::string> tail(all.begin() + swings, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ShowDodge", "TakeDamage", "HideDodge"}));
    // The leap hits for five times melee_damage: 5 * 7 = 35.
    EXPECT_EQ(log[swings + 1].damage, 35.0f);
    EXPECT_EQ(Notes("ShowDodge"), 1);
    EXPECT_EQ(Notes("HideDodge"), 1);
}

TEST_F(BossZodevTest, TheLeapQuickensAsTheBossWeakensAndNeverDividesByZero) {
    // The expected speeds fit 2 - health / spawn health: 25 of 100 gives 1.75, and 150 of 100
    // gives 0.5. A spawn health of 0 gives 1.0 instead of a division.
    struct Case {
        const char *keys;
        int healthNow;
        float leapSpeed;
    } cases[] = {
        {"{ health = 100 }", 100, 1.0f},  {"{ health = 100 }", 50, 1.5f}, {"{ health = 100 }", 25, 1.75f},
        {"{ health = 100 }", 150, 0.5f},  {"{ health = 0 }", 0, 1.0f},    {"{ health = -5 }", -5, 1.0f},
    };
    LoadPaths();
    int i = 0;
    for (const Case &c : cases) {
        boost::shared_ptr<BossZodev> b = MakeBoss("b" + std::to_string(i++), c.keys, Vector3(0.0f, 0.0f, 300.0f));
        // Set only after building, so spawnHealth keeps the value from the keys and the ratio
        // changes.
        b->health = c.healthNow;
        EXPECT_FLOAT_EQ(b->LeapSpeed(), c.leapSpeed) << c.keys << " at " << c.healthNow;
        b->BigAttack();
        EXPECT_FLOAT_EQ(b->xanimPlayer.speed, c.leapSpeed) << c.keys << " at " << c.healthNow;
        b->ReleaseFromManager();
    }
}

TEST_F(BossZodevTest, ALethalHitWhileBackingOffStopsItOnTheSpot) {
    LoadPaths();
    boost::shared_ptr<BossZodev> boss = CloseBoss("boss", ", health = 10, do_gib = false");
    ASSERT_TRUE(TickUntil([&] { return boss->state == BossZodev::kBackOff; }, 200));
    // The path is under way when the hit lands. Had death left it running, z would still change
    // during the five ticks at the end.
    game.Tick(3);
    Damage(*boss, 20.0f);
    EXPECT_EQ(boss->state, BossZodev::kDying);
    EXPECT_FALSE(boss->IsXanimValid());
    EXPECT_EQ(boss->modelController.GetAnimationName(), "death");
    EXPECT_EQ(Notes("MonsterDied"), 1);
    const Vector3 at = boss->transform.position;
    game.Tick(5);
    EXPECT_EQ(boss->transform.position.z, at.z);
}

// However the leap ends, the dodge offer it made is taken back exactly once.
TEST_F(BossZodevTest, EveryWayOutOfTheLeapWithdrawsTheDodgeOfferOnce) {
    enum Way { kScriptedAnim, kPlayerDies, kDestroyed, kLands };
    LoadPaths();
    // kPlayerDies must come last: the cases share one player, who stays dead, so a boss made
    // afterwards could not be brought to its leap.
    for (Way way : {kScriptedAnim, kDestroyed, kLands, kPlayerDies}) {
        // The counts below are per case, so entries from the previous boss must go.
        log.clear();
        boost::shared_ptr<BossZodev> boss = CloseBoss("boss" + std::to_string(int(way)));
        ToTheLeap(*boss);
        ASSERT_EQ(Notes("ShowDodge"), 1) << way;
        switch (way) {
            case kScriptedAnim: {
                Properties wave;
                wave.Set("anim", "wave");
                boss->RecvMessage("PlayAnim", wave);
                EXPECT_EQ(boss->state, BossZodev::kSpecialAnim);
                break;
            }
            case kPlayerDies:
                player->SendEvent("Died");
                EXPECT_EQ(boss->state, BossZodev::kIdle);
                EXPECT_EQ(boss->modelController.GetAnimationName(), "idle");
                EXPECT_TRUE(boss->modelController.IsAnimationLooping());
                break;
            case kDestroyed:
                boss->ReleaseFromManager();
                // The test's own reference has to go as well, or it would keep the boss alive past
                // the count below. The pointer is then null, hence the check before the release
                // after the switch.
                boss.reset();
                break;
            case kLands:
                ASSERT_TRUE(TickUntil([&] { return boss->state == BossZodev::kApproach; }, 100));
                break;
        }
        EXPECT_EQ(Notes("HideDodge"), 1) << way;
        EXPECT_EQ(Sequence().back(), "HideDodge") << way;
        if (boss) boss->ReleaseFromManager();
    }
    // The player stays dead (the last case): nothing more is offered or taken back.
    game.Tick(60);
    EXPECT_EQ(Notes("ShowDodge"), 1);
    EXPECT_EQ(Notes("HideDodge"), 1);
}

TEST_F(BossZodevTest, EveryHitMayRestartThePainWithoutWaitingForTheTimer) {
    boost::shared_ptr<BossZodev> boss = MakeBoss("boss", "{ pain_chance = 1 }", Vector3(0.0f, 0.0f, 300.0f));
    Damage(*boss, 1.0f);
    EXPECT_EQ(boss->state, BossZodev::kPain);
    // This is the time left just after a hit, not a moment on the clock. The second hit must bring
    // the timer back to the same value; without a restart it would show about 0.067 s less.
    const double firstEnd = boss->painTimer.GetRemainingTime();
    game.Tick();
    game.Tick();  // 0.067 s later, well inside the 0.1 s timer
    Damage(*boss, 1.0f);
    EXPECT_EQ(boss->state, BossZodev::kPain);
    // The state would read kPain even if the second hit had been ignored; the second sound shows
    // that the pain began anew.
    EXPECT_EQ(sound->Count("Monsters/Zodev/Pain"), 2);
    EXPECT_NEAR(boss->painTimer.GetRemainingTime(), firstEnd, 1e-6);
    // Far from the player the pain ends in a run; in reach it opens the melee window.
    ASSERT_TRUE(TickUntil([&] { return boss->state != BossZodev::kPain; }, 10));
    EXPECT_EQ(boss->state, BossZodev::kApproach);

    // pain_chance now appears twice in the table, first as the helper's 0; the test relies on the
    // later 1 taking effect.
    boost::shared_ptr<BossZodev> close = CloseBoss("close", ", pain_chance = 1");
    Damage(*close, 1.0f);
    ASSERT_TRUE(TickUntil([&] { return close->state != BossZodev::kPain; }, 10));
    EXPECT_EQ(close->state, BossZodev::kMelee);
    EXPECT_FALSE(close->meleeTimer.IsExpired());
}

TEST_F(BossZodevTest, WithoutThePathsItStillRoarsLeapsAndLands) {
    boost::shared_ptr<BossZodev> boss = CloseBoss("boss");
    ASSERT_TRUE(TickUntil([&] { return boss->state == BossZodev::kBackOff; }, 200));
    EXPECT_FALSE(boss->IsXanimValid());
    // With no path to play out, backing off gives way to the roar after a single tick.
    game.Tick();
    EXPECT_EQ(boss->state, BossZodev::kBigAttackWarn);
    ToTheLeap(*boss);
    ASSERT_TRUE(TickUntil([&] { return boss->state == BossZodev::kApproach; }, 100));
    EXPECT_EQ(Notes("ShowDodge"), 1);
    EXPECT_EQ(Notes("HideDodge"), 1);
    // The leap's damage does not depend on the path: it is the same 35 as with one.
    EXPECT_EQ(player->hits.back(), 35.0f);
}

// The boss sounds as a Zodev: its pain sound is the Zodev's, played where it
// stands.
TEST_F(BossZodevTest, ThePainSoundIsTheZodevsPlayedWhereItStands) {
    boost::shared_ptr<BossZodev> boss = MakeBoss("boss", "{}", Vector3(5.0f, 0.0f, 40.0f));
    // Building a monster can already play a sound, so both lists are emptied to leave just the one
    // from the call below.
    sound->names.clear();
    sound->places.clear();
    boss->PlayPainSound();
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/Zodev/Pain"});
    ASSERT_EQ(sound->places.size(), 1u);
    // An exact comparison works here because no tick has moved the boss since it was placed.
    EXPECT_EQ(sound->places[0].DistanceFrom(Vector3(5.0f, 0.0f, 40.0f)), 0.0f);
}
