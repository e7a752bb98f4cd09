/*
 * Fires a weapon through the game's own input and checks what its shots do to targets, statistics,
 * sounds and the magazine. The fixture replaces the game's trace with a scripted queue: a test
 * fills it with one entry per pellet, calls Shoot, and each trace takes the front entry as its
 * result. Targets record the damage, pain and effects they receive, so the tests can tell what was
 * summed from what came pellet by pellet. Between shots a test must tick the game past the
 * weapon's shot delay, or the next press would come too early.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "PlayerKit.h"
#include "code/game/ui/LevelScore.h"

using namespace playertest;

namespace {

// Where one pellet goes: nothing, or an object at a distance ahead.
struct Pellet {
    // Null makes the pellet a miss, and its other two fields are then not read. The pointer does
    // not own the target, so the test has to keep the shared pointer from Target for as long as
    // entries are queued.
    GameObject *object;
    float distance;
    bool head;
};

class WeaponShotsTest : public LoadedPlayerTest {
protected:
    // The base set-up runs first because the hook needs the game and player it creates.
    void SetUp() override {
        LoadedPlayerTest::SetUp();
        game->objects.factory.Register("HitTarget", &NewFromProperties<GameObject, HitTarget>);
        game->onTrace = [this](const Vector2 &, GameObjectManager::GetFirstObjectTouchingLineInfo &info) {
            // An unscripted trace is a miss, so a test interested only in where pellets go can
            // leave the queue empty.
            if (pellets.empty()) return false;
            const Pellet next = pellets.front();
            pellets.pop_front();
            if (!next.object) return false;
            // The hit is resolved by name through the object manager, so targets in one test need
            // different names.
            info.object = game->objects.Get(next.object->name);
            // The hit point lies straight along z from the player, which makes the scripted
            // distance the exact distance between the two.
            info.collision.point = player->transform.position + Vector3(0.0f, 0.0f, next.distance);
            info.collision.headHit = next.head;
            return true;
        };
    }

    boost::shared_ptr<HitTarget> Target(const std::string &targetName) {
        Properties p;
        p.Set("classname", "HitTarget");
        p.Set("name", targetName);
        return boost::dynamic_pointer_cast<HitTarget>(game->objects.Instance(p));
    }

    // A single-press weapon of one burst that never runs short.
    boost::shared_ptr<Weapon> Gun(const std::string &weaponName, Properties bag = Properties()) {
        // These values are set after the caller's, so a magazine size or shot delay in the bag
        // passed in does not survive. A test that needs its own must call Give itself.
        bag.Set("classname", "Weapon");
        bag.Set("name", weaponName);
        bag.Set<float>("magazine_size", 50.0f);
        bag.Set<float>("shot_delay", 5.0f);
        return Give(*player, bag);
    }

    std::deque<Pellet> pellets;
};

}  // namespace

TEST_F(WeaponShotsTest, PelletsSumIntoOneMessagePerTarget) {
    boost::shared_ptr<HitTarget> monster = Target("zombie1");
    Properties bag;
    bag.Set<float>("pellet_count", 7.0f);
    bag.Set<float>("shot_damage", 21.0f);
    bag.Set<float>("pain_multiplier", 2.0f);
    boost::shared_ptr<Weapon> shotgun = Gun("shotgun", bag);

    // Each pellet carries 21 / 7 = 3 damage. All seven hit, giving one message of 21 with the full
    // pain multiplier, while effects still come once per pellet.
    for (int i = 0; i < 7; ++i) pellets.push_back({monster.get(), 100.0f, false});
    Shoot();
    ASSERT_EQ(monster->damage.size(), 1u);
    EXPECT_FLOAT_EQ(monster->damage[0], 21.0f);
    EXPECT_FLOAT_EQ(monster->pain[0], 2.0f);
    EXPECT_EQ(monster->effects.size(), 7u);
    ASSERT_EQ(sound->placed.size(), 1u);
    EXPECT_EQ(sound->placed[0].first, "Impact/Bullet/Flesh");

    // Ten ticks outlast the shot delay of 5, so the next press fires.
    game->Tick(10);
    for (int i = 0; i < 7; ++i) pellets.push_back({i < 3 ? monster.get() : nullptr, 100.0f, false});
    Shoot();
    ASSERT_EQ(monster->damage.size(), 2u);
    // Three of seven pellets hit: 3 x 3 = 9 damage, and pain is scaled by the same share, 3/7 of
    // 2.
    EXPECT_FLOAT_EQ(monster->damage[1], 9.0f);
    EXPECT_FLOAT_EQ(monster->pain[1], 3.0f / 7.0f * 2.0f);

    EXPECT_EQ(game->stats.shotsFired, 2u);
    // Hits are counted per shot, not per pellet: ten pellets landed, but only two shots were
    // fired.
    EXPECT_EQ(game->stats.shotsHit, 2u);
    EXPECT_FLOAT_EQ(game->stats.damageDelivered, 30.0f);
    EXPECT_EQ(shotgun->magazineCount, 48);
}

TEST_F(WeaponShotsTest, HeadShotsMultiplyAndCountOncePerMonster) {
    boost::shared_ptr<HitTarget> zombie = Target("zombie1");
    boost::shared_ptr<HitTarget> fiend = Target("fiend1");
    boost::shared_ptr<HitTarget> crate = Target("crate1");
    crate->monster = false;
    Properties bag;
    bag.Set<float>("pellet_count", 5.0f);
    bag.Set<float>("shot_damage", 5.0f);
    Gun("shotgun", bag);

    // Two pellets in one head, one in another's, one in a crate's "head".
    pellets = {{zombie.get(), 10.0f, true},
               {zombie.get(), 10.0f, true},
               {fiend.get(), 10.0f, true},
               {crate.get(), 10.0f, true},
               {fiend.get(), 10.0f, false}};
    Shoot();
    ASSERT_EQ(zombie->damage.size(), 1u);
    // Each pellet is worth 5 / 5 = 1 and a monster's head multiplies it by 4, so two head pellets
    // make 8.
    EXPECT_FLOAT_EQ(zombie->damage[0], 8.0f);
    ASSERT_EQ(fiend->damage.size(), 1u);
    // One head pellet and one body pellet: 4 + 1 = 5. They were not adjacent in the queue, yet
    // they arrive as one message.
    EXPECT_FLOAT_EQ(fiend->damage[0], 5.0f);
    // Only monsters have heads worth more.
    ASSERT_EQ(crate->damage.size(), 1u);
    EXPECT_FLOAT_EQ(crate->damage[0], 1.0f);
    EXPECT_EQ(crate->effects, std::vector<bool>({true}));
    // The zombie's two head pellets count once, the fiend's adds one, and the crate's adds none.
    EXPECT_EQ(game->stats.headshots, 2u);
    EXPECT_EQ(game->stats.shotsHit, 1u);
    EXPECT_FLOAT_EQ(game->stats.damageDelivered, 14.0f);
}

TEST_F(WeaponShotsTest, MissesAndObjectsWithoutHealthOnlyCountAsFired) {
    boost::shared_ptr<HitTarget> wall = Target("wall1");
    // The trace still reports the wall as touched, but without health it gets no damage or effect
    // and the shot does not count as a hit.
    wall->health = false;
    Properties bag;
    bag.Set<float>("pellet_count", 2.0f);
    bag.Set("firing_effect", "tracer");
    bag.Set<float>("firing_effect_speed", 3.0f);
    boost::shared_ptr<Weapon> gun = Gun("shotgun", bag);
    game->traceDirection = Vector3(0.0f, 1.0f, 0.0f);

    pellets = {{wall.get(), 10.0f, false}, {nullptr, 0.0f, false}};
    Shoot();
    EXPECT_TRUE(wall->damage.empty());
    EXPECT_TRUE(wall->effects.empty());
    EXPECT_EQ(game->stats.shotsFired, 1u);
    EXPECT_EQ(game->stats.shotsHit, 0u);
    EXPECT_EQ(game->stats.damageDelivered, 0.0f);
    EXPECT_EQ(gun->magazineCount, 49);
    EXPECT_TRUE(sound->placed.empty());
    // The effect flies along every pellet, hit or not.
    ASSERT_EQ(game->thrown.size(), 2u);
    EXPECT_EQ(game->thrown[1].name, "tracer");
    // The second entry belongs to the pellet that missed. Its velocity is the trace direction
    // times the effect speed, (0, 1, 0) x 3.
    EXPECT_EQ(game->thrown[1].velocity, Vector3(0.0f, 3.0f, 0.0f));
}

TEST_F(WeaponShotsTest, DamageFallsOffBetweenItsStartAndTheRange) {
    boost::shared_ptr<HitTarget> target = Target("zombie1");
    Properties bag;
    bag.Set<float>("shot_damage", 10.0f);
    bag.Set<float>("damage_falloff_range", 1000.0f);
    bag.Set<float>("distance_until_falloff", 250.0f);
    Gun("shotgun", bag);
    // Between 250 and 1000 damage falls linearly: at 625 it is (1000 - 625) / 750 = 0.5 of 10, at
    // 812.5 a quarter. Up to 250 it is full, at exactly 1000 the full 10 is expected again, and
    // beyond that no message is sent.
    struct Case {
        float distance;
        float damage;  // negative: no message at all
    } cases[] = {{625.0f, 5.0f}, {250.0f, 10.0f}, {100.0f, 10.0f}, {1000.0f, 10.0f}, {812.5f, 2.5f}, {1001.0f, -1.0f}};
    for (const Case &c : cases) {
        target->damage.clear();
        pellets = {{target.get(), c.distance, false}};
        Shoot();
        game->Tick(10);
        if (c.damage < 0.0f) {
            EXPECT_TRUE(target->damage.empty()) << c.distance;
            continue;
        }
        ASSERT_EQ(target->damage.size(), 1u) << c.distance;
        EXPECT_FLOAT_EQ(target->damage[0], c.damage) << c.distance;
    }
}

TEST_F(WeaponShotsTest, WithoutAFalloffStartTheFalloffNeverApplies) {
    Properties bag;
    bag.Set<float>("damage_falloff_range", 1000.0f);
    bag.Set<float>("distance_until_falloff", 0.0f);
    boost::shared_ptr<Weapon> gun = Gun("shotgun", bag);
    GameObjectManager::GetFirstObjectTouchingLineInfo trace;
    // The factor stays 1 even at 5000, well past the range of 1000, because a start of zero turns
    // the calculation off.
    for (float distance : {1.0f, 500.0f, 999.0f, 5000.0f}) {
        trace.collision.point = player->transform.position + Vector3(distance, 0.0f, 0.0f);
        EXPECT_EQ(gun->GetDamageFalloffForTrace(trace), 1.0f) << distance;
    }
}

TEST_F(WeaponShotsTest, WithoutSpreadEveryPelletTracesTheReticle) {
    Properties bag;
    bag.Set<float>("pellet_count", 4.0f);
    Gun("shotgun", bag);
    game->aimPoint = Vector2(300.0f, 100.0f);
    game->Tick();
    Shoot();
    ASSERT_EQ(game->traces.size(), 4u);
    for (const Vector2 &point : game->traces) {
        EXPECT_FLOAT_EQ(point.x, 300.0f);
        EXPECT_FLOAT_EQ(point.y, 100.0f);
    }

    // With a spread they stay within it.
    Properties wide;
    wide.Set<float>("pellet_count", 20.0f);
    wide.Set<float>("max_spread_distance", 8.0f);
    Gun("machinegun", wide);
    game->Tick();
    // Drops the four traces of the first gun so that only the new gun's are counted.
    game->traces.clear();
    Shoot();
    ASSERT_EQ(game->traces.size(), 20u);
    // The extra 0.001 allows for float rounding at the edge of the spread.
    for (const Vector2 &point : game->traces) EXPECT_LE((point - Vector2(300.0f, 100.0f)).Length(), 8.001f);
}

TEST_F(WeaponShotsTest, TheLowAmmunitionWarningSoundsOncePerReload) {
    Properties bag;
    bag.Set<float>("magazine_size", 8.0f);
    bag.Set<float>("low_ammo", 5.0f);
    bag.Set<float>("shot_delay", 2.0f);
    // Built without Gun, which would force the magazine to 50 and the delay to 5.
    boost::shared_ptr<Weapon> gun = Give(*player, [&] {
        bag.Set("classname", "Weapon");
        bag.Set("name", "shotgun");
        return bag;
    }());
    player->SetAmmoCountForType(Shells, 40);
    std::vector<int> warnedAfter;
    for (int shot = 0; shot < 6; ++shot) {
        // Comparing the count before and after each shot shows which shot set the warning off.
        const int before = sound->Count("UI/LowAmmo");
        Shoot();
        game->Tick(3);
        if (sound->Count("UI/LowAmmo") > before) warnedAfter.push_back(gun->magazineCount);
    }
    // The warning comes as the magazine drops from 8 to 5 and stays silent at 4, 3 and 2.
    EXPECT_EQ(warnedAfter, std::vector<int>({5}));
    EXPECT_EQ(gun->magazineCount, 2);

    SendSystemEvent("ReloadWeapon");
    game->Tick(400);
    ASSERT_EQ(gun->magazineCount, 8);
    ASSERT_EQ(gun->state, Weapon::Ready);
    // Four shots take the refilled magazine from 8 to 4, passing 5 once more, so the total becomes
    // two.
    for (int shot = 0; shot < 4; ++shot) {
        Shoot();
        game->Tick(3);
    }
    EXPECT_EQ(sound->Count("UI/LowAmmo"), 2);
}

// A scripted run of 25 single-pellet bursts: 4 hit (2 of them in a head),
// 21 miss. Accuracy is hits of shots fired (16 %); head shots are a share of
// the hits (50 %), not of the shots: a sprayed weapon can show a small
// accuracy beside a large head-shot share, and both are right.
TEST_F(WeaponShotsTest, AScriptedRunGivesTheAccuracyAndHeadShotsOfItsHits) {
    boost::shared_ptr<HitTarget> zombie = Target("zombie1");
    Gun("minigun");
    const std::vector<int> hitAt = {3, 9, 10, 20};
    // Each of these must also be in hitAt, since a miss ignores its head flag.
    const std::vector<int> headAt = {9, 20};
    for (int burst = 0; burst < 25; ++burst) {
        const bool hit = std::find(hitAt.begin(), hitAt.end(), burst) != hitAt.end();
        const bool head = std::find(headAt.begin(), headAt.end(), burst) != headAt.end();
        // Misses are queued as well, which keeps entry and burst in step. The queue ending up
        // empty shows that each burst traced its one pellet.
        pellets.push_back({hit ? zombie.get() : nullptr, 10.0f, head});
        Shoot();
        game->Tick(5);
    }
    EXPECT_TRUE(pellets.empty());
    EXPECT_EQ(game->stats.shotsFired, 25u);
    EXPECT_EQ(game->stats.shotsHit, 4u);
    EXPECT_EQ(game->stats.headshots, 2u);
    const LevelScore score = ComputeLevelScore(game->stats, 60.0f, 90.0f, kDifficultyTrooper, 100);
    EXPECT_EQ(score.accuracyText, "16%");
    EXPECT_EQ(score.headshotText, "50%");
    // 4 hits / 25 shots = 0.16, and 2 head shots / 4 hits = 0.5.
    EXPECT_FLOAT_EQ(score.accuracyRatio, 0.16f);
    EXPECT_FLOAT_EQ(score.headshotRatio, 0.5f);
}
