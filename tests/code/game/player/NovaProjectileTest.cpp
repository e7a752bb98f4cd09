#include <gtest/gtest.h>

#include <lauxlib.h>

#include <string>
#include <vector>

#include "PlayerKit.h"
#include "code/game/player/NovaProjectile.h"

using namespace playertest;

namespace {

// Something in the projectile's way, no monster: touched while within its
// own reach of the sphere; counts every sphere query.
class Bystander : public HitTarget {
public:
    explicit Bystander(Properties &props) : HitTarget(props) { monster = false; }
    // The edge counts as touching: with a radius of 1 and a reach of 20, a centre 21 away still
    // matches. The query is counted before the distance is tested, so misses count too.
    bool IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &point) const override {
        ++queries;
        if ((centre - transform.position).Length() > radius + reach) return false;
        point = transform.position;
        return true;
    }
    float reach = 0.0f;
    // Mutable because the sphere test that counts is const.
    mutable int queries = 0;
};

class NovaProjectileTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        game->objects.factory.Register("Bystander", &NewFromProperties<GameObject, Bystander>);
    }

    // The reach is no property of the bag, so it is set on the object once the factory has built
    // it. This relies on the class registered in SetUp.
    boost::shared_ptr<Bystander> Place(const std::string &who, const Vector3 &at, float reach = 0.0f) {
        Properties p;
        p.Set("classname", "Bystander");
        p.Set("name", who);
        p.Set<float>("tx", at.x);
        p.Set<float>("ty", at.y);
        p.Set<float>("tz", at.z);
        boost::shared_ptr<Bystander> object = boost::dynamic_pointer_cast<Bystander>(game->objects.Instance(p));
        object->reach = reach;
        return object;
    }

    // A projectile from the origin; the bag may add or replace keys.
    boost::shared_ptr<NovaProjectile> Fire(const Vector3 &direction, Properties bag = Properties()) {
        // These two keys and "Direction" overwrite whatever the bag holds; only "Damage" gives way
        // to a value from the caller.
        bag.Set("classname", "NovaProjectile");
        bag.Set("name", "nova_projectile_001");
        bag.Set<Vector3>("Direction", direction);
        Properties::const_iterator where;
        // Looks for the key alone, whatever its value, so a damage given by the test is kept.
        if (!bag.Find(Hash("Damage"), where)) bag.Set<float>("Damage", 10.0f);
        return boost::dynamic_pointer_cast<NovaProjectile>(game->objects.Instance(bag));
    }

    // Asks the manager, not a pointer: a test may still hold a projectile that has already been
    // released.
    bool Flying() const { return bool(game->objects.Get("nova_projectile_001")); }
};

}  // namespace

TEST_F(NovaProjectileTest, FliesItsRangeTestingEveryTickButTheLast) {
    struct Case {
        float speed;
        float maxDistance;  // 0: the default range
        int lastTest;
    };
    // 40 a tick: 1000 at tick 25, 1040 at 26. 100 a tick with a range of
    // 100: the range itself still counts.
    for (const Case &c : {Case{40.0f, 0.0f, 25}, Case{100.0f, 100.0f, 1}}) {
        // 5000 to the side, far beyond the radius of 192, so it is never hit and simply counts one
        // query a tick.
        boost::shared_ptr<Bystander> watcher = Place("watcher", Vector3(0.0f, 5000.0f, 0.0f));
        Properties bag;
        bag.Set<float>("speed", c.speed);
        if (c.maxDistance > 0.0f) bag.Set<float>("max_distance", c.maxDistance);
        boost::shared_ptr<NovaProjectile> projectile = Fire(Vector3(0.0f, 0.0f, -1.0f), bag);
        EXPECT_EQ(projectile->radius, 192.0f);
        for (int tick = 1; tick <= c.lastTest; ++tick) {
            game->Tick();
            EXPECT_EQ(watcher->queries, tick) << c.speed;
            EXPECT_TRUE(Flying()) << c.speed << " tick " << tick;
        }
        // One step past the range (1040 of 1000, or 200 of 100): the projectile goes without
        // another query, so the count stays at the last test.
        game->Tick();
        EXPECT_EQ(watcher->queries, c.lastTest) << c.speed;
        EXPECT_FALSE(Flying()) << c.speed;
        game->objects.Release(watcher);
    }
}

TEST_F(NovaProjectileTest, DamagesEachObjectWithHealthOnce) {
    // Ahead on the line: a monster the sphere reaches at once and keeps
    // for many ticks, one reached later, and the player, who has no health.
    boost::shared_ptr<Bystander> near = Place("near", Vector3(0.0f, 0.0f, -10.0f), 20.0f);
    // Radius and reach make 21. After the first step of 5, "near" is 5 away and "far" still 55; at
    // tick 8 the projectile is at -40, 20 from "far", and touches it.
    boost::shared_ptr<Bystander> far = Place("far", Vector3(0.0f, 0.0f, -60.0f), 20.0f);
    boost::shared_ptr<Bystander> player = Place("player1", Vector3(0.0f, 0.0f, -5.0f), 20.0f);
    player->health = false;
    Properties bag;
    bag.Set<float>("radius", 1.0f);
    bag.Set<float>("speed", 5.0f);
    bag.Set<float>("Damage", 12.5f);
    Fire(Vector3(0.0f, 0.0f, -1.0f), bag);

    game->Tick();
    EXPECT_EQ(near->damage, std::vector<float>({12.5f}));
    EXPECT_TRUE(far->damage.empty());
    EXPECT_EQ(game->stats.shotsHit, 1u);
    // Long enough to pass both: 21 steps of 5 end at -105. "near" stays in reach for several of
    // these ticks and must not be damaged again.
    game->Tick(20);
    EXPECT_EQ(near->damage, std::vector<float>({12.5f}));
    EXPECT_EQ(far->damage, std::vector<float>({12.5f}));
    EXPECT_EQ(near->effects, std::vector<bool>({false}));
    EXPECT_TRUE(player->damage.empty());
    EXPECT_TRUE(player->effects.empty());
    // One projectile is one hit however many it damages.
    EXPECT_EQ(game->stats.shotsHit, 1u);
}

// Both stand within the default radius at the start, 3 apart. The extra ticks would show any
// second helping of damage or a hit counted per target.
TEST_F(NovaProjectileTest, TwoAtOnceBothTakeDamageAndCountOneHit) {
    boost::shared_ptr<Bystander> a = Place("zombie1", Vector3(0.0f, 0.0f, 0.0f));
    boost::shared_ptr<Bystander> b = Place("zombie2", Vector3(3.0f, 0.0f, 0.0f));
    Fire(Vector3(0.0f, 0.0f, 1.0f));
    game->Tick(3);
    EXPECT_EQ(a->damage.size(), 1u);
    EXPECT_EQ(b->damage.size(), 1u);
    EXPECT_EQ(game->stats.shotsHit, 1u);
}

TEST_F(NovaProjectileTest, PainMultiplierComesFromTheCapitalisedKey) {
    struct Case {
        const char *key;  // null: no key
        float expected;
    };
    // Keys are told apart by case: "painMultiplier" is treated like a missing key and leaves the
    // factor at 1.
    for (const Case &c : {Case{"PainMultiplier", 2.5f}, Case{nullptr, 1.0f}, Case{"painMultiplier", 1.0f}}) {
        boost::shared_ptr<Bystander> target = Place("target", Vector3());
        Properties bag;
        if (c.key) bag.Set<float>(c.key, 2.5f);
        Fire(Vector3(0.0f, 0.0f, 1.0f), bag);
        game->Tick();
        EXPECT_EQ(target->pain, std::vector<float>({c.expected})) << (c.key ? c.key : "none");
        game->objects.Release(target);
        // The projectile flies on after its hit; left in place, it would still be there beside the
        // next case's target.
        game->objects.Release(game->objects.Get("nova_projectile_001"));
    }
}

TEST_F(NovaProjectileTest, TheEffectIsAskedForOnceAtTheStart) {
    Properties bag;
    bag.Set("effect_name", "nova_ball");
    bag.Set<float>("speed", 4.0f);
    bag.Set<float>("tx", 1.0f);
    bag.Set<float>("ty", 2.0f);
    bag.Set<float>("tz", 3.0f);
    Fire(Vector3(0.0f, 0.0f, -1.0f), bag);
    // Building the projectile asks for nothing yet; the request comes with its ticks.
    EXPECT_TRUE(game->thrown.empty());
    game->Tick(5);
    // The double hands back no emitter, as for a missing definition: no retry.
    ASSERT_EQ(game->thrown.size(), 1u);
    EXPECT_EQ(game->thrown[0].name, "nova_ball");
    // The starting point, although five ticks have moved the projectile on since. The velocity is
    // direction times speed, here -1 times 4 along z.
    EXPECT_EQ(game->thrown[0].position, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(game->thrown[0].velocity, Vector3(0.0f, 0.0f, -4.0f));
}

TEST_F(NovaProjectileTest, MissingKeysPrintAndLeaveTheDefaults) {
    boost::shared_ptr<Bystander> target = Place("target", Vector3());
    Properties bag;
    bag.Set("classname", "NovaProjectile");
    bag.Set("name", "nova_projectile_001");
    boost::shared_ptr<NovaProjectile> projectile =
        boost::dynamic_pointer_cast<NovaProjectile>(game->objects.Instance(bag));
    EXPECT_NE(Printed().find("ERROR: Missing required property 'Direction'"), std::string::npos);
    EXPECT_NE(Printed().find("ERROR: Missing required property 'Damage'"), std::string::npos);
    // It stays where it was made, damages once with nothing, and lives on.
    game->Tick(40);
    EXPECT_EQ(projectile->transform.position, Vector3());
    EXPECT_EQ(target->damage, std::vector<float>({0.0f}));
    EXPECT_TRUE(Flying());
}

TEST_F(NovaProjectileTest, AReceiverMayReleaseItselfAndTheProjectile) {
    boost::shared_ptr<Bystander> first = Place("a_first", Vector3());
    boost::shared_ptr<Bystander> second = Place("b_second", Vector3(1.0f, 0.0f, 0.0f));
    // Runs in the middle of the projectile's own tick, and both targets share it. Whichever is hit
    // first releases "a_first" and the projectile; the second run then finds neither name in the
    // manager.
    first->onDamage = [this]() {
        game->objects.Release(game->objects.Get("a_first"));
        game->objects.Release(game->objects.Get("nova_projectile_001"));
    };
    second->onDamage = first->onDamage;
    Fire(Vector3(0.0f, 0.0f, 1.0f));
    game->Tick();
    // The other target still gets its damage in that same tick, so the sum is 2 in either order.
    // The local pointers keep both targets readable after the release.
    EXPECT_EQ(first->damage.size() + second->damage.size(), 2u);
    EXPECT_FALSE(Flying());
}

TEST_F(NovaProjectileTest, AnObjectGoneSinceItWasDamagedNoLongerMatches) {
    boost::shared_ptr<Bystander> target = Place("target", Vector3());
    boost::shared_ptr<NovaProjectile> projectile = Fire(Vector3(0.0f, 0.0f, 1.0f));
    game->Tick();
    boost::shared_ptr<GameObject> held = game->objects.Get("target");
    EXPECT_TRUE(projectile->HasObjectBeenDamaged(held));
    EXPECT_FALSE(projectile->HasObjectBeenDamaged(game->player.lock()));
    game->objects.Release(held);
    // Drops the test's own two pointers, so that nothing here keeps the target alive.
    held.reset();
    target.reset();
    // The list still holds one entry for the target that is gone, and a null pointer must not be
    // taken for it.
    EXPECT_FALSE(projectile->HasObjectBeenDamaged(boost::shared_ptr<GameObject>()));
    EXPECT_EQ(projectile->damagedObjects.size(), 1u);
}
