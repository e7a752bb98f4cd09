/*
 * Spawns breakable objects in a small game world, sends them "TakeDamage" messages and checks what
 * is left. A hit lowers whole-number health; at zero or less the object leaves the manager and a
 * broken model takes its place, with a sound and an item if its keys ask for them. One that
 * explodes also damages its neighbours, and an explosive neighbour waits some ticks before it goes
 * off in turn. The fixture must swap the global sound and cache the models before the first spawn.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VisKit.h"
#include "code/game/objects/AmbientModel.h"
#include "code/game/objects/BreakableObject.h"
#include "code/game/objects/ObjectVisManager.h"
#include "kit/SilentSound.h"

using namespace vistest;

namespace {

// Stands in for the game's sound object and notes each request. The two lists grow together, so
// entry i of one belongs to entry i of the other.
class RecordingSound : public testkit::SilentSound {
public:
    void PlaySound(const char *name, const Vector3 &at) override {
        names.push_back(name);
        where.push_back(at);
    }
    std::vector<std::string> names;
    std::vector<Vector3> where;
};

// Gives each test a fresh sound recorder and two cached models. The damage helper sends its
// message straight to an object, so a hit lands even on a crate that line and sphere tests cannot
// find.
class BreakableObjectTest : public VisTest {
protected:
    // The old pointer is copied in the initialiser list, before the body overwrites gSound.
    // Holding it also keeps the old sound object alive until the destructor puts it back.
    BreakableObjectTest() : savedSound(gSound), sound(new RecordingSound) { gSound = sound; }
    ~BreakableObjectTest() override { gSound = savedSound; }
    void SetUp() override {
        CacheModel("crate", {{"idle", 4}, {"dobreak", 5}});
        CacheModel("crate_bits", {{"idle", 1}, {"dobreak", 3}});
    }

    // A crate at a point from a table of extra keys.
    boost::shared_ptr<BreakableObject> Crate(const std::string &name, const Vector3 &at = Vector3(),
                                             const std::string &keys = "{}") {
        Properties p = At(at, Table(keys));
        // The crate model is filled in only when the keys name none as text; scratch merely
        // receives the value and is not read.
        if (!p.Get<std::string>("modelname", scratch)) p.Set("modelname", "crate");
        return SpawnAs<BreakableObject>("BreakableObject", name, p);
    }
    boost::shared_ptr<Victim> Imp(const std::string &name, const Vector3 &at) {
        return SpawnAs<Victim>("Victim", name, At(at));
    }
    static void Damage(GameObject &object, float amount, bool fromExplosion = false) {
        Properties payload;
        payload.Set<float>("damage", amount);
        if (fromExplosion) payload.Set<bool>("isFromExplosion", true);
        object.RecvMessage("TakeDamage", payload);
    }
    // Needs both halves: the crate gone and something registered under its name plus the ending.
    // An object of another class with that name would pass too, so a test that puts a marker there
    // must check the type itself.
    bool Broken(const std::string &name) { return !Alive(name) && Alive(name + "_broken_ambient_model"); }

    boost::shared_ptr<SystemModuleSound> savedSound;
    boost::shared_ptr<RecordingSound> sound;
    std::string scratch;
};

}  // namespace

TEST_F(BreakableObjectTest, DefaultsFromAnEmptyTable) {
    boost::shared_ptr<BreakableObject> crate = Crate("c");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->health, 1);
    EXPECT_EQ(crate->GetHealth(), 1);
    EXPECT_TRUE(crate->HasHealth());
    EXPECT_FALSE(crate->IsMonster());
    EXPECT_EQ(crate->height, 24.0f);
    EXPECT_EQ(crate->radius, 24.0f);
    EXPECT_FALSE(crate->doesExplode);
    EXPECT_EQ(crate->explosionRadius, 192.0f);
    EXPECT_EQ(crate->explosionDamage, 100.0f);
    EXPECT_TRUE(crate->GetModel());
    EXPECT_EQ(crate->modelController.GetAnimationName(), "idle");
    EXPECT_TRUE(crate->modelController.IsAnimationLooping());
    EXPECT_EQ(game.secretsTotal, 0);
    EXPECT_EQ(lines.Errors(), "");

    // Text cannot become a number, so health falls back to 1 with a warning while the well-typed
    // keys beside it still apply. Height keeps its fraction, unlike health.
    boost::shared_ptr<BreakableObject> typo = Crate("t", Vector3(), "{ health = 'lots', radius = 8, height = 2.5 }");
    EXPECT_EQ(typo->health, 1);
    EXPECT_EQ(typo->radius, 8.0f);
    EXPECT_EQ(typo->SphereCentre().y, 2.5f);
    EXPECT_NE(lines.Errors().find("WARNING: PROPERTY 'health' failed to cast\n"), std::string::npos);
}

TEST_F(BreakableObjectTest, HealthAndDamage) {
    struct Case {
        const char *keys;
        std::vector<float> hits;
        bool broken;
    } cases[] = {
        {"{}", {1.0f}, true},
        {"{}", {0.9f, 0.9f, 0.9f, 0.9f, 0.9f}, false},  // below 1 never counts
        {"{}", {250.0f}, true},
        {"{ health = 3.9 }", {1.5f, 1.5f}, false},     // 3 - 1 - 1
        {"{ health = 3.9 }", {1.5f, 1.5f, 1.0f}, true},
        {"{ health = 5 }", {-3.0f, 7.0f}, false},        // a negative hit heals
        {"{ health = 0 }", {0.0f}, true},                // used up from the start
        {"{ health = -4 }", {0.0f}, true},
        {"{ health = 1e30 }", {1e9f}, false},            // huge values stay in range
        {"{ health = 1e30 }", {1e30f}, true},
        {"{ health = 2 }", {-1e30f, 1e30f}, true},
        {"{ health = 2 }", {NAN}, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        // Names must differ, since a broken crate leaves its model registered under a name made
        // from its own. With one shared name, a later case would meet an earlier case's wreck.
        const std::string name = "crate" + std::to_string(n++);
        boost::shared_ptr<BreakableObject> crate = Crate(name, Vector3(), c.keys);
        ASSERT_TRUE(crate);
        for (float hit : c.hits) Damage(*crate, hit);
        EXPECT_EQ(Broken(name), c.broken);
    }
}

TEST_F(BreakableObjectTest, ZeroHealthIsOutOfReachButAScriptBreaksIt) {
    boost::shared_ptr<BreakableObject> crate = Crate("c", Vector3(), "{ health = 0 }");
    CollisionInfo info;
    float t1 = 0, t2 = 0;
    Vector3 point;
    // Line and sphere both aim at the centre, 24 up by the default height, so these misses come
    // from the used-up health and not from the geometry.
    EXPECT_FALSE(crate->IsTouchingLine(info, Vector3(0, 24, -100), Vector3(0, 0, 1), t1, t2));
    EXPECT_FALSE(crate->IsTouchingSphere(Vector3(0, 24, 0), 10.0f, point));

    // No "damage": an error and 0 damage; used up already, it breaks.
    crate->RecvMessage("TakeDamage");
    EXPECT_NE(lines.Errors().find("ERROR: Missing required property 'damage'\n"), std::string::npos);
    EXPECT_TRUE(Broken("c"));
}

TEST_F(BreakableObjectTest, LineAndSphereTests) {
    boost::shared_ptr<BreakableObject> crate = Crate("c", Vector3(0, 0, 0), "{ radius = 10, height = 20 }");
    CollisionInfo info;
    float t1 = 0, t2 = 0;
    // The centre is the position raised by height, (0, 20, 0). From z = -100 the line enters the
    // sphere of radius 10 after 90 and leaves it after 110; at height 31 it passes 11 away and
    // misses.
    EXPECT_TRUE(crate->IsTouchingLine(info, Vector3(0, 20, -100), Vector3(0, 0, 1), t1, t2));
    // The sphere test's square root is an estimate.
    EXPECT_NEAR(t1, 90.0f, 1.0f);
    EXPECT_NEAR(t2, 110.0f, 1.0f);
    EXPECT_FALSE(crate->IsTouchingLine(info, Vector3(0, 31, -100), Vector3(0, 0, 1), t1, t2));

    // Rotation and scale do not move the sphere.
    crate->transform.rotation = Quat(0.0f, 0.0f, 1.0f, 0.0f);
    // If scale counted, the radius would be 50 and the query from 40.01 away would hit.
    crate->transform.scale = Vector3(5, 5, 5);
    Vector3 point;
    // Touching counts as a hit: 40 between centres equals 30 + 10. The point returned lies on the
    // crate's own sphere, on the side facing the query.
    EXPECT_TRUE(crate->IsTouchingSphere(Vector3(0, 20, 40), 30.0f, point));  // just touching
    EXPECT_TRUE(point.IsNear(Vector3(0, 20, 10), 1e-4f));
    EXPECT_FALSE(crate->IsTouchingSphere(Vector3(0, 20, 40.01f), 30.0f, point));
    // Equal centres give no direction to go along, and the point is then the centre itself.
    EXPECT_TRUE(crate->IsTouchingSphere(Vector3(0, 20, 0), 1.0f, point));  // same centre
    EXPECT_TRUE(point.IsNear(Vector3(0, 20, 0), 1e-4f));

    // Hidden: neither traces nor explosions find it.
    crate->DisableDraw();
    EXPECT_FALSE(crate->IsTouchingLine(info, Vector3(0, 20, -100), Vector3(0, 0, 1), t1, t2));
    EXPECT_FALSE(crate->IsTouchingSphere(Vector3(0, 20, 0), 1.0f, point));
}

TEST_F(BreakableObjectTest, BreakingLeavesABrokenVersionPlayingDobreakOnce) {
    boost::shared_ptr<BreakableObject> crate =
        Crate("c", Vector3(1, 2, 3), "{ break_soundbank = 'Objects/Crate/Break', sx = 2, qy = 1, qw = 0 }");
    Damage(*crate, 1.0f);
    ASSERT_TRUE(Broken("c"));
    // The manager has let the crate go, but the test's shared pointer keeps the object alive, so
    // it can still be read here and sent a message below.
    EXPECT_EQ(crate->manager, nullptr);
    EXPECT_EQ(sound->names, (std::vector<std::string>{"Objects/Crate/Break"}));
    EXPECT_EQ(sound->where[0], Vector3(1, 2, 3));  // the base, not the sphere centre

    boost::shared_ptr<AmbientModel> broken =
        boost::dynamic_pointer_cast<AmbientModel>(game.objects.Get("c_broken_ambient_model"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->GetModel()->name, "crate");
    EXPECT_EQ(broken->modelController.GetAnimationName(), "dobreak");
    EXPECT_FALSE(broken->modelController.IsAnimationLooping());
    EXPECT_EQ(broken->transform.position, Vector3(1, 2, 3));
    EXPECT_EQ(broken->transform.scale.x, 2.0f);
    EXPECT_EQ(broken->transform.rotation.y, 1.0f);
    EXPECT_FALSE(broken->useBossMeter);

    int done = 0;
    struct Counter {
        void On(Properties &) { ++*count; }
        int *count;
    } counter{&done};
    EventClient<Properties> listener;
    // The delegate holds a bare pointer to counter, which must outlive the subscription. Declared
    // earlier in the same scope, counter is destroyed after the listener.
    listener.Subscribe(broken.get(), "AnimDone", fastdelegate::MakeDelegate(&counter, &Counter::On));
    // Runs past the end of the 5 frames: a single event and a rest on frame 4, the last one, show
    // that the animation does not start again.
    game.Tick(30);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(broken->modelController.GetAnimationFrame(), 4u);

    // It no longer hears damage.
    lines.Clear();
    Damage(*crate, 5.0f);
    EXPECT_EQ(sound->names.size(), 1u);
}

TEST_F(BreakableObjectTest, BrokenModelNameAndQuietBreak) {
    boost::shared_ptr<BreakableObject> crate = Crate("c", Vector3(), "{ brokenmodelname = 'crate_bits', use_boss_meter = true }");
    Damage(*crate, 1.0f);
    boost::shared_ptr<GameObject> broken = game.objects.Get("c_broken_ambient_model");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->GetModel()->name, "crate_bits");
    EXPECT_FALSE(broken->useBossMeter);
    EXPECT_TRUE(sound->names.empty());  // no sound named, none played
}

TEST_F(BreakableObjectTest, SecretItem) {
    boost::shared_ptr<BreakableObject> crate = Crate(
        "c", Vector3(10, 0, 0),
        "{ height = 30, sz = 3, qx = 0.5, spawn_item = { classname = 'Dummy', IsSecret = false, tx = 99, ammo = 4 } }");
    EXPECT_EQ(game.secretsTotal, 1);  // counted at construction
    Damage(*crate, 1.0f);
    boost::shared_ptr<GameObject> item = game.objects.Get("c_pickupitem");
    ASSERT_TRUE(item);
    bool secret = false;
    EXPECT_TRUE(item->properties.Get<bool>("IsSecret", secret));
    // The table said IsSecret = false and tx = 99, yet the crate's own values win: the item is
    // secret and stands at (10, 30, 0). Keys the crate has no say in, such as ammo, pass through.
    EXPECT_TRUE(secret);
    // The item knows its crate counted it: it does not count itself again.
    bool fromBreakable = false;
    EXPECT_TRUE(item->properties.Get<bool>(BreakableObject::kItemFromBreakableKey, fromBreakable));
    EXPECT_TRUE(fromBreakable);
    float ammo = 0;
    EXPECT_TRUE(item->properties.Get<float>("ammo", ammo));
    EXPECT_EQ(ammo, 4.0f);
    EXPECT_EQ(item->transform.position, Vector3(10, 30, 0));  // the sphere centre
    EXPECT_EQ(item->transform.scale.z, 3.0f);
    EXPECT_EQ(item->transform.rotation.x, 0.5f);
    EXPECT_EQ(game.secretsTotal, 1);
}

TEST_F(BreakableObjectTest, UnusableItemsAreCountedButNotMade) {
    boost::shared_ptr<BreakableObject> text = Crate("a", Vector3(), "{ spawn_item = 'ammo' }");
    boost::shared_ptr<BreakableObject> nameless = Crate("b", Vector3(), "{ spawn_item = { ammo = 4 } }");
    Crate("never", Vector3(), "{ spawn_item = { classname = 'Dummy' } }");
    // Having a spawn_item key is what counts, whatever its type and whether or not the crate is
    // broken: text, a table without a classname and an untouched crate make 3.
    EXPECT_EQ(game.secretsTotal, 3);

    Damage(*text, 1.0f);
    EXPECT_NE(lines.Errors().find("ERROR: Missing required property 'spawn_item'\n"
                                  "BreakableObject: had a spawn_item that wasn't a table\n"),
              std::string::npos);
    Damage(*nameless, 1.0f);
    EXPECT_NE(lines.Errors().find("BreakableObject: Can't spawn an item without a classname\n"), std::string::npos);
    EXPECT_FALSE(Alive("a_pickupitem"));
    EXPECT_FALSE(Alive("b_pickupitem"));
    EXPECT_TRUE(Broken("a"));
    EXPECT_TRUE(Broken("b"));
}

TEST_F(BreakableObjectTest, ATakenSpawnNameSkipsOnlyThatSpawn) {
    Marker("c_pickupitem", Vector3(0, -50, 0));
    boost::shared_ptr<BreakableObject> c = Crate("c", Vector3(), "{ spawn_item = { classname = 'Dummy' } }");
    Damage(*c, 1.0f);
    EXPECT_NE(lines.Errors().find("ERROR: GameObjectManager::Instance failed because 'c_pickupitem' already exists\n"),
              std::string::npos);
    EXPECT_EQ(game.objects.Get("c_pickupitem")->transform.position.y, -50.0f);  // the old one stays
    EXPECT_TRUE(Broken("c"));

    Marker("d_broken_ambient_model");
    boost::shared_ptr<BreakableObject> d = Crate("d", Vector3(), "{ spawn_item = { classname = 'Dummy' } }");
    Damage(*d, 1.0f);
    EXPECT_TRUE(Alive("d_pickupitem"));
    EXPECT_FALSE(Alive("d"));
    // Broken would accept the marker that holds this name, so the cast is what shows that no wreck
    // replaced it.
    EXPECT_FALSE(boost::dynamic_pointer_cast<AmbientModel>(game.objects.Get("d_broken_ambient_model")));
}

TEST_F(BreakableObjectTest, ExplosionHitsEverythingWithHealthInReachAndNeverTheRest) {
    // Sphere centre (0, 24, 0), reach 192.
    boost::shared_ptr<BreakableObject> bomb =
        Crate("bomb", Vector3(), "{ does_explode = true, explosion_effect = 'boom', explosion_damage = 40 }");
    boost::shared_ptr<Victim> edge = Imp("edge", Vector3(0, 24, 208));  // body 16: just touching
    boost::shared_ptr<Victim> near = Imp("near", Vector3(0, 24, 10));
    // Half a unit past 192 + 16 = 208, the last distance that still counts as touching.
    boost::shared_ptr<Victim> far = Imp("far", Vector3(0, 24, 208.5f));
    // Stands at the very centre of the blast, so distance cannot be what spares it.
    boost::shared_ptr<Victim> player = SpawnAs<Bystander>("Bystander", "player1", At(Vector3(0, 24, 0)));
    game.player = player;
    // A breakable reached when the spheres touch: 192 + 24 between centres.
    boost::shared_ptr<BreakableObject> box = Crate("box", Vector3(216, 0, 0), "{ health = 10 }");
    boost::shared_ptr<BreakableObject> outside = Crate("outside", Vector3(216.5f, 0, 0), "{ health = 10 }");

    Damage(*bomb, 1.0f);  // a shot: breaks and explodes at once
    EXPECT_TRUE(Broken("bomb"));
    for (const boost::shared_ptr<Victim> &v : {edge, near}) {
        SCOPED_TRACE(v->name);
        ASSERT_EQ(v->damage.size(), 1u);
        float damage = 0, pain = 0;
        bool explosion = false;
        EXPECT_TRUE(v->damage[0].Get<float>("damage", damage));
        EXPECT_TRUE(v->damage[0].Get<float>("painMultiplier", pain));
        EXPECT_TRUE(v->damage[0].Get<bool>("isFromExplosion", explosion));
        EXPECT_EQ(damage, 40.0f);  // the same at the edge as at the centre
        EXPECT_EQ(pain, 100.0f);
        EXPECT_TRUE(explosion);
        EXPECT_EQ(v->hitEffects, 1);
    }
    EXPECT_TRUE(far->damage.empty());
    EXPECT_TRUE(player->damage.empty());
    EXPECT_EQ(player->hitEffects, 0);
    // 10 - 40 = -30, so health is not held at zero. The box breaks while the bomb's message is
    // still being handled, with no tick between.
    EXPECT_EQ(box->health, -30);  // a non-explosive at 0 or less breaks at once
    EXPECT_TRUE(Broken("box"));
    EXPECT_EQ(outside->health, 10);

    ASSERT_EQ(game.effects.size(), 1u);
    EXPECT_EQ(game.effects[0].name, "boom");
    EXPECT_EQ(game.effects[0].at, Vector3(0, 24, 0));
}

TEST_F(BreakableObjectTest, TheExplosionEffectPlaysWithNothingInReach) {
    boost::shared_ptr<BreakableObject> bomb = Crate("bomb", Vector3(), "{ does_explode = true, explosion_effect = 'boom' }");
    boost::shared_ptr<BreakableObject> dud = Crate("dud", Vector3(5000, 0, 0), "{ explosion_effect = 'boom' }");
    Damage(*bomb, 1.0f);
    Damage(*dud, 1.0f);
    ASSERT_EQ(game.effects.size(), 1u);  // only one that explodes
    EXPECT_EQ(game.effects[0].name, "boom");
}

TEST_F(BreakableObjectTest, AChainedExplosiveGoesOffAfterFifteenOfItsTicks) {
    boost::shared_ptr<BreakableObject> first = Crate("first", Vector3(), "{ does_explode = true }");
    // 100 away is inside the reach of 192 + 24 = 216, so the first blast uses up its health of 1.
    // Because the hit comes from an explosion and this crate explodes too, it is marked as pending
    // instead of breaking at once.
    boost::shared_ptr<BreakableObject> second = Crate("second", Vector3(100, 0, 0), "{ does_explode = true }");
    // 250 from the first crate is beyond 192 + 16 = 208, while 150 from the second is within it.
    boost::shared_ptr<Victim> imp = Imp("imp", Vector3(250, 24, 0));  // reached only by the second

    Damage(*first, 1.0f);
    EXPECT_TRUE(Broken("first"));
    EXPECT_TRUE(second->breakPending);
    EXPECT_TRUE(Alive("second"));
    // Waiting, it is out of reach of shots and explosions; a further
    // explosive hit changes nothing.
    CollisionInfo info;
    float t1, t2;
    EXPECT_FALSE(second->IsTouchingLine(info, Vector3(100, 24, -100), Vector3(0, 0, 1), t1, t2));
    Damage(*second, 50.0f, true);

    game.Tick(10);
    second->DisableTick();  // the countdown waits with the tick
    // These 20 ticks do not count, as its tick is off. The 10 before and the 4 after make 14, so
    // it is still whole, and the single tick that follows is the fifteenth.
    game.Tick(20);
    second->EnableTick();
    game.Tick(4);
    EXPECT_TRUE(Alive("second"));
    EXPECT_TRUE(imp->damage.empty());
    game.Tick();
    EXPECT_TRUE(Broken("second"));
    EXPECT_EQ(imp->damage.size(), 1u);
}

TEST_F(BreakableObjectTest, AWaitingExplosiveBreaksAtOnceOnAScriptedHit) {
    boost::shared_ptr<BreakableObject> bomb = Crate("bomb", Vector3(), "{ does_explode = true }");
    Damage(*bomb, 1.0f, true);
    EXPECT_TRUE(bomb->breakPending);
    // A hit of 0 is enough, since health is already used up; what matters is that this one does
    // not come from an explosion, so it ends the wait.
    Damage(*bomb, 0.0f);
    EXPECT_TRUE(Broken("bomb"));
}

TEST_F(BreakableObjectTest, SpawnsJoinTheVisibilityManager) {
    boost::shared_ptr<ObjectVisManager> manager = SpawnAs<ObjectVisManager>("ObjectVisManager", "vis");
    const std::string keys = "{ objectVisManager = 'vis', spawn_item = { classname = 'Dummy' } }";
    boost::shared_ptr<BreakableObject> near = Crate("near", Vector3(), keys);
    boost::shared_ptr<BreakableObject> loose = Crate("loose", Vector3(), keys);
    // Only this crate is itself managed, at 500. Its item and wreck inherit that distance, while
    // those of the unmanaged crate get 768.
    manager->AddObject(near, 500.0f, false);

    Damage(*near, 1.0f);
    Damage(*loose, 1.0f);
    // One entry for the managed crate plus two for each break. Within a break the item is added
    // before the wreck, and the crate's own entry stays first in the list after it has gone.
    ASSERT_EQ(manager->entries.size(), 5u);
    EXPECT_EQ(manager->entries[1].name, "near_pickupitem");
    EXPECT_EQ(manager->entries[2].name, "near_broken_ambient_model");
    EXPECT_EQ(manager->entries[3].name, "loose_pickupitem");
    EXPECT_EQ(manager->entries[4].name, "loose_broken_ambient_model");
    for (size_t i = 1; i < 5; ++i) EXPECT_TRUE(manager->entries[i].enabled);
    EXPECT_FLOAT_EQ(manager->GetObjectDrawDistance("near_pickupitem"), 500.0f);
    EXPECT_FLOAT_EQ(manager->GetObjectDrawDistance("near_broken_ambient_model"), 500.0f);
    EXPECT_FLOAT_EQ(manager->GetObjectDrawDistance("loose_pickupitem"), 768.0f);  // the fog end
    EXPECT_TRUE(game.objects.Get("near_pickupitem")->drawEnabled);

    // No level, no manager of that name, a manager of another class: not managed.
    game.hasLevel = false;
    Damage(*Crate("nolevel", Vector3(), "{ objectVisManager = 'vis' }"), 1.0f);
    Marker("notvis");
    boost::shared_ptr<BreakableObject> wrong = Crate("wrong", Vector3(), "{ objectVisManager = 'notvis' }");
    Damage(*wrong, 1.0f);
    EXPECT_EQ(manager->entries.size(), 5u);
}

TEST_F(BreakableObjectTest, HitEffectsStartAtTheHitPoint) {
    boost::shared_ptr<BreakableObject> crate =
        Crate("c", Vector3(), "{ health = 100, hit_effect1 = 'splinters', hit_effect = 'dust' }");
    // Each call plays both hit effect keys, so two calls make 4 effects, the second call's at
    // indexes 2 and 3. The flag changes neither the names nor the place.
    crate->PlayHitEffect(Vector3(1, 2, 3), false);
    crate->PlayHitEffect(Vector3(4, 5, 6), true);
    ASSERT_EQ(game.effects.size(), 4u);
    EXPECT_EQ(game.effects[0].name, "splinters");
    EXPECT_EQ(game.effects[1].name, "dust");
    EXPECT_EQ(game.effects[1].at, Vector3(1, 2, 3));
    EXPECT_EQ(game.effects[2].name, "splinters");
    EXPECT_EQ(game.effects[3].at, Vector3(4, 5, 6));

    // A key that is no text asks for an empty name, after its errors.
    boost::shared_ptr<BreakableObject> odd = Crate("odd", Vector3(), "{ hit_effect2 = 7 }");
    // Empties the log, so the error found below comes from PlayHitEffect and not from the spawn.
    lines.Clear();
    odd->PlayHitEffect(Vector3(), false);
    ASSERT_EQ(game.effects.size(), 5u);
    EXPECT_EQ(game.effects[4].name, "");
    EXPECT_NE(lines.Errors().find("ERROR: Missing required property 'hit_effect2'\n"), std::string::npos);
}
