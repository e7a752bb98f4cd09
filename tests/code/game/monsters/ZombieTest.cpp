#include <gtest/gtest.h>

#include <set>

#include "MonsterKit.h"

using namespace monstertest;

namespace {

class ZombieTest : public MonsterTest {
protected:
    // Close enough to the player at the origin to attack at once.
    boost::shared_ptr<Zombie> CloseZombie(const std::string &name, const std::string &keys = "{}") {
        return MakeZombie(name, keys, Vector3(0.0f, 0.0f, 10.0f));
    }
    // Into its attack with a chosen number of swings.
    void StartAttack(Zombie &z, int count) {
        z.Attack();
        z.meleeSwingCount = count;
    }
};

}  // namespace

TEST_F(ZombieTest, BuiltFromItsTableWithTheClassDefaults) {
    boost::shared_ptr<Zombie> z = MakeZombie("z", "{ pain_chance = 0.5 }");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->state, Zombie::kApproach);
    EXPECT_EQ(z->modelController.GetAnimationName(), "walk");
    EXPECT_EQ(z->painChance, 0.5f);
    EXPECT_FALSE(z->isGrabby);
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/Zombie/Fat/Sight"});

    boost::shared_ptr<Zombie> waking = MakeZombie("w", "{ do_sight = true, sight_anim = 'rise', sight_soundbank = 'S' }");
    EXPECT_EQ(waking->state, Zombie::kSight);
    EXPECT_EQ(waking->modelController.GetAnimationName(), "rise");
    EXPECT_EQ(sound->names.back(), "S");
}

TEST_F(ZombieTest, AHitWithoutADamageCountsAsOnePoint) {
    boost::shared_ptr<Zombie> z = MakeZombie("bare", "{ pain_chance = -1 }");
    Properties none;
    z->RecvMessage("TakeDamage", none);
    EXPECT_EQ(z->health, 99);
    EXPECT_NE(lines.Errors().find("Missing required property 'damage'"), std::string::npos);
}

TEST_F(ZombieTest, WhileItRisesOnlyAnExplosionCanKillIt) {
    boost::shared_ptr<Zombie> z = MakeZombie("z", "{ do_sight = true, health = 5 }");
    Damage(*z, 50.0f);
    EXPECT_EQ(z->health, 1);
    EXPECT_EQ(z->state, Zombie::kSight);
    Damage(*z, 50.0f, "isFromExplosion", 100.0f);
    EXPECT_EQ(z->health, -49);
    EXPECT_EQ(z->state, Zombie::kDying);
}

TEST_F(ZombieTest, PainNeedsItsChanceAndTheTimerAndNeverBeatsDeath) {
    boost::shared_ptr<Zombie> z = MakeZombie("z");
    Damage(*z, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(z->state, Zombie::kPain);
    EXPECT_EQ(sound->names.back(), "Monsters/Zombie/Fat/Pain");
    const std::set<std::string> pains = {"pain1", "pain2", "pain3"};
    EXPECT_TRUE(pains.count(z->modelController.GetAnimationName()));

    // Back to walking; a hit within the pain delay causes none.
    ASSERT_TRUE(TickUntil([&] { return z->state == Zombie::kApproach; }));
    ASSERT_LT(z->painTimer.GetRemainingTime(), 0.33);
    if (!z->painTimer.IsExpired()) {
        Damage(*z, 1.0f, nullptr, 100.0f);
        EXPECT_EQ(z->state, Zombie::kApproach);
    }
    game.Tick(int(0.33 * 30) + 1);
    EXPECT_TRUE(z->painTimer.IsExpired());
    Damage(*z, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(z->state, Zombie::kPain);

    // Brought to exactly 0: dying, not in pain.
    boost::shared_ptr<Zombie> y = MakeZombie("y", "{ health = 10 }");
    Damage(*y, 10.0f, nullptr, 100.0f);
    EXPECT_EQ(y->state, Zombie::kDying);
}

TEST_F(ZombieTest, EachKindsSwingsLandOnTheirOwnFrames) {
    struct Case {
        const char *model;
        const char *swing;
        int first, second;
    } cases[] = {
        {"zombie", "swing1", 5, -1},  {"zombie", "swing2", 14, -1}, {"zombie", "swing3", 7, -1},
        {"zombie", "swing4", 6, 19},  {"zjump", "swing2", 6, 14},   {"fatty", "swing2", 4, -1},
        {"fatty", "swing4", 7, -1},
    };
    int i = 0;
    for (const Case &c : cases) {
        boost::shared_ptr<Zombie> z = MakeZombie("k" + std::to_string(i++), std::string("{ modelname = '") + c.model + "' }");
        // The swing is chosen at random: try until this one comes up.
        for (int tries = 0; tries < 200 && z->modelController.GetAnimationName() != c.swing; ++tries) z->PlayAttackAnim();
        ASSERT_EQ(z->modelController.GetAnimationName(), c.swing);
        ASSERT_TRUE(z->hitFrames.frames) << c.model;
        EXPECT_EQ(z->hitFrames.frames[0], c.first) << c.model << " " << c.swing;
        EXPECT_EQ(z->hitFrames.frames[1], c.second) << c.model << " " << c.swing;
    }

    // Another model never lands.
    boost::shared_ptr<Zombie> other = MakeZombie("other", "{ modelname = 'walker' }");
    other->PlayAttackAnim();
    EXPECT_FALSE(other->hitFrames.frames);
}

TEST_F(ZombieTest, ASwingFrameLandsOnceHoweverLongItShows) {
    boost::shared_ptr<Zombie> z = CloseZombie("z", "{ melee_damage = 7 }");
    for (int tries = 0; tries < 200 && z->modelController.GetAnimationName() != "swing4"; ++tries) z->PlayAttackAnim();
    ASSERT_EQ(z->modelController.GetAnimationName(), "swing4");
    // Frames 6 and 19 land; frame 6 shown for three ticks lands once; a skipped frame never.
    for (float frame : {5.0f, 6.0f, 6.0f, 6.5f, 7.0f, 18.0f, 20.0f}) {
        z->modelController.SetAnimationFrame(frame);
        z->TickHitFrame();
    }
    EXPECT_EQ(player->hits, std::vector<float>{7.0f});
    z->modelController.SetAnimationFrame(19.0f);
    z->TickHitFrame();
    EXPECT_EQ(player->hits, (std::vector<float>{7.0f, 7.0f}));

    // A hit frame asks nothing of the health: a zombie a script made with
    // none still lands its swing and its squeeze (a hit would send it to
    // its death first).
    z->health = 0;
    z->hitFrames.lastSeen = -1;
    z->modelController.SetAnimationFrame(6.0f);
    z->TickHitFrame();
    EXPECT_EQ(player->hits, (std::vector<float>{7.0f, 7.0f, 7.0f}));
    z->LoopGrab();
    EXPECT_EQ(player->hits, (std::vector<float>{7.0f, 7.0f, 7.0f, 7.0f}));
    z->health = 1;
    player->hits.resize(2);

    // No player: nothing is sent, and nothing breaks.
    game.player.reset();
    z->hitFrames.lastSeen = -1;
    z->modelController.SetAnimationFrame(6.0f);
    z->TickHitFrame();
    EXPECT_EQ(player->hits.size(), 2u);
}

TEST_F(ZombieTest, AnAttackIsItsCountAndOneMoreSwingsThenARoar) {
    for (int count : {0, 3}) {
        boost::shared_ptr<Zombie> z = CloseZombie("z" + std::to_string(count), "{ attack_soundbank = 'A' }");
        sound->names.clear();
        StartAttack(*z, count);
        ASSERT_TRUE(TickUntil([&] { return z->state == Zombie::kRoar; }, 400)) << count;
        EXPECT_EQ(sound->Count("A"), count + 1) << count;
        EXPECT_EQ(z->modelController.GetAnimationName(), "sight");
        EXPECT_EQ(sound->names.back(), "Monsters/Zombie/Fat/Sight");
        // Then a new attack with a new count.
        ASSERT_TRUE(TickUntil([&] { return z->state == Zombie::kAttack; }, 100)) << count;
        EXPECT_EQ(z->meleeSwingsDone, 0);
        EXPECT_GE(z->meleeSwingCount, 0);
        EXPECT_LE(z->meleeSwingCount, 3);
        game.objects.Release(z);
    }
}

TEST_F(ZombieTest, ItWalksToThePlayerAndAttacksWithinReach) {
    boost::shared_ptr<Zombie> z = MakeZombie("z", "{ speed = 2, melee_range = 30 }", Vector3(0.0f, 0.0f, 100.0f));
    EXPECT_EQ(z->seekMover.targetRadius, 30.0f);
    ASSERT_TRUE(TickUntil([&] { return z->state == Zombie::kAttack; }, 400));
    EXPECT_LE(z->transform.position.Length(), 30.0f + 2.0f);
    EXPECT_LT(z->facingDir.z, -0.9f);
    // At the player it stands still.
    const Vector3 at = z->transform.position;
    game.Tick(5);
    EXPECT_TRUE(z->transform.position.DistanceFrom(at) < 1e-4f);

    // Waypoints first, even with the player in reach.
    boost::shared_ptr<GameObject> post = Marker("post", Vector3(60.0f, 0.0f, 0.0f));
    boost::shared_ptr<Zombie> w = MakeZombie("w", "{ speed = 2 }", Vector3(0.0f, 0.0f, 5.0f));
    Properties wp;
    wp.Set("name", "post");
    w->RecvMessage("AddWaypoint", wp);
    game.Tick(5);
    EXPECT_EQ(w->state, Zombie::kApproach);
    EXPECT_GT(w->transform.position.x, 0.0f);
}

TEST_F(ZombieTest, TargetsAndWaypointsAreFoundByName) {
    boost::shared_ptr<Zombie> z = MakeZombie("z");
    Properties missing;
    missing.Set("name", "nobody");
    z->RecvMessage("SetTarget", missing);
    z->RecvMessage("AddWaypoint", missing);
    EXPECT_NE(lines.Errors().find("ERROR: zombie 'z': Can't find target 'nobody'\n"), std::string::npos);
    EXPECT_NE(lines.Errors().find("ERROR: zombie 'z': Can't find waypoint 'nobody'\n"), std::string::npos);
    EXPECT_EQ(z->seekMover.GetTarget(), player);

    // After the player's death: idle, and woken by a target, though it no longer moves.
    player->SendEvent("Died");
    EXPECT_EQ(z->state, Zombie::kIdle);
    EXPECT_EQ(z->modelController.GetAnimationName(), "idle");
    Marker("post", Vector3(50.0f, 0.0f, 0.0f));
    Properties post;
    post.Set("name", "post");
    z->RecvMessage("SetTarget", post);
    EXPECT_EQ(z->state, Zombie::kApproach);
    EXPECT_EQ(z->modelController.GetAnimationName(), "walk");
    const Vector3 at = z->transform.position;
    game.Tick(10);
    EXPECT_TRUE(z->transform.position.DistanceFrom(at) < 1e-4f);

    Properties none;
    z->RecvMessage("ClearWaypoints", none);
    EXPECT_EQ(z->state, Zombie::kApproach);
}

TEST_F(ZombieTest, AGrabHurtsOncePerShakeUntilTheZombieIsHit) {
    boost::shared_ptr<Zombie> z = CloseZombie("z", "{ is_grabby = true, melee_damage = 3, speed = 4 }");
    ASSERT_TRUE(TickUntil([&] { return z->state == Zombie::kStartGrab; }));
    EXPECT_EQ(z->modelController.GetAnimationName(), "grab");
    ASSERT_TRUE(TickUntil([&] { return z->state == Zombie::kLoopGrab; }));
    // The grab closes and the first shake hurts in the same tick.
    EXPECT_EQ(player->constrictors, std::vector<std::string>{"z"});
    EXPECT_EQ(player->hits, std::vector<float>{3.0f});
    ASSERT_TRUE(TickUntil([&] { return player->hits.size() == 3; }));
    EXPECT_EQ(z->state, Zombie::kLoopGrab);

    // Any hit only makes it let go.
    Damage(*z, 500.0f);
    EXPECT_EQ(z->health, 100);
    EXPECT_EQ(z->state, Zombie::kStunned);
    EXPECT_EQ(z->releaseCount, 1);
    EXPECT_TRUE(z->seekMover.IsFleeing());
    game.Tick();
    EXPECT_EQ(z->seekMover.GetMaxSpeed(), 6.0f);
    EXPECT_EQ(z->seekMover.GetMinSpeed(), 6.0f);
    EXPECT_EQ(player->hits.size(), 3u);

    // Back to walking, at a crawl from now on.
    ASSERT_TRUE(TickUntil([&] { return z->state != Zombie::kStunned; }));
    EXPECT_FALSE(z->seekMover.IsFleeing());
    z->transform.position = Vector3(0.0f, 0.0f, 200.0f);
    z->seekMover.SetPos(z->transform.position);
    z->Approach();
    game.Tick();
    EXPECT_NEAR(z->seekMover.GetMaxSpeed(), 1.2f, 1e-5f);
    EXPECT_NEAR(z->seekMover.GetMinSpeed(), 1.2f, 1e-5f);
}

// Out of the player's sight no grab begins: the zombie walks into his view,
// straight ahead of him, and grabs from there, within its reach. One he
// turns away from before it closes closes on nothing; one he watches holds.
TEST_F(ZombieTest, AGrabBeginsAndTakesHoldOnlyWhileThePlayerSeesTheZombie) {
    // The eye where the player stands, as the game keeps it.
    const Vector3 eye(0.0f, 72.0f, 0.0f);
    const Vector3 away(-600.0f, 72.0f, 0.0f);
    LookFrom(eye, away);
    boost::shared_ptr<Zombie> z = CloseZombie("z", "{ is_grabby = true, speed = 4 }");
    EXPECT_FALSE(z->SeenByPlayer());
    ASSERT_TRUE(TickUntil([&] { return z->attacksBegun > 0; }, 300));
    EXPECT_EQ(z->state, Zombie::kStartGrab);
    EXPECT_TRUE(z->ShowsFairly());
    // Ahead of the eye, which looks along -x.
    EXPECT_LT(z->transform.position.x, -20.0f);
    LookFrom(eye, eye + Vector3(0.0f, 0.0f, -600.0f));
    ASSERT_TRUE(TickUntil([&] { return z->state != Zombie::kStartGrab; }));
    EXPECT_TRUE(player->constrictors.empty());
    EXPECT_TRUE(player->hits.empty());
    EXPECT_NE(z->state, Zombie::kLoopGrab);

    LookFrom(eye, z->BodyCentre());
    ASSERT_TRUE(TickUntil([&] { return z->state == Zombie::kLoopGrab; }));
    EXPECT_EQ(player->constrictors, std::vector<std::string>{"z"});
}

TEST_F(ZombieTest, AZombieFindingThePlayerHeldBacksOffWithoutHurtingHim) {
    player->alreadyHeld = true;
    boost::shared_ptr<Zombie> z = CloseZombie("z", "{ is_grabby = true }");
    ASSERT_TRUE(TickUntil([&] { return z->state == Zombie::kStunned; }));
    EXPECT_EQ(player->constrictors, std::vector<std::string>{"z"});
    EXPECT_TRUE(player->hits.empty());
    EXPECT_EQ(z->modelController.GetAnimationName(), "release");

    // Hurt into pain before its grab closes, it never seizes him.
    player->alreadyHeld = false;
    boost::shared_ptr<Zombie> y = CloseZombie("y", "{ is_grabby = true }");
    ASSERT_TRUE(TickUntil([&] { return y->state == Zombie::kStartGrab; }));
    Damage(*y, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(y->state, Zombie::kPain);
    game.Tick(3);
    EXPECT_EQ(player->constrictors.size(), 1u);
}
