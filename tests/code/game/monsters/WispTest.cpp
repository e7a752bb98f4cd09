#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MonsterKit.h"
#include "code/game/monsters/Wisp.h"
#include "kit/XanWriter.h"

using namespace monstertest;

namespace {

// A sound handle that remembers how it was stopped.
class RecordedInstance : public SoundInstance {
public:
    void Stop(bool immediate) override { stops.push_back(immediate); }
    bool IsFinished() const override { return false; }
    void Pause() override {}
    void Unpause() override {}
    std::vector<bool> stops;
};

// Records the sounds that follow an object, with their handles.
class FollowingSound : public RecordingSound {
public:
    boost::shared_ptr<SoundInstance> PlaySoundEx(const char *name, boost::weak_ptr<GameObject> object) override {
        boost::shared_ptr<RecordedInstance> instance(new RecordedInstance);
        following.push_back(name);
        followed.push_back(object);
        instances.push_back(instance);
        return instance;
    }
    std::vector<std::string> following;
    std::vector<boost::weak_ptr<GameObject> > followed;
    std::vector<boost::shared_ptr<RecordedInstance> > instances;
};

using Counter = EventCounter;

class WispTest : public MonsterTest {
protected:
    WispTest() : following(new FollowingSound) {
        sound = following;
        gSound = following;
        game.objects.factory.Register("HitRecorder", &HitRecorder::Create);
        game.AddEvent("MonsterDied");
    }
    void SetUp() override {
        MonsterTest::SetUp();
        CacheModel("wisp", {{"idle", 4}, {"walk", 4}, {"melee1", 8}, {"melee2", 10}, {"death", 6}});
        target = SpawnAs<HitRecorder>("HitRecorder", "target");
        game.player = target;
        // Level paths, 100 ticks each: one passing 30 units beside the player
        // (20 above), one far off, one from far off that loops, one coming
        // at him a little to his right, 60 above.
        game.LoadLevelAnimations(testkit::XanFile({
            testkit::XanAnimation{"beside", {{0, 30, 20, 200}, {100, 30, 20, -200}}, {}},
            testkit::XanAnimation{"far", {{0, 200, 0, 200}, {100, 200, 0, -200}}, {}},
            testkit::XanAnimation{"high", {{0, 0, 60, 200}, {100, 0, 60, -200}}, {}},
            testkit::XanAnimation{"ahead", {{0, 20, 60, 300}, {100, 20, 60, -100}}, {}},
        }));
    }
    boost::shared_ptr<Wisp> MakeWisp(const std::string &name, const std::string &keys = "{ melee_range = 40 }") {
        Properties p = At(Vector3(0.0f, 0.0f, 300.0f), Table(keys));
        p.Set("modelname", "wisp");
        return SpawnAs<Wisp>("Wisp", name, p);
    }
    static void Fly(Wisp &w, const char *path, bool loop = false) {
        Properties play;
        play.Set("anim", path);
        play.Set<bool>("loop", loop);
        w.RecvMessage("PlayXAnim", play);
    }
    static float Level(const Vector3 &v) { return std::sqrt(v.x * v.x + v.z * v.z); }

    boost::shared_ptr<FollowingSound> following;
    boost::shared_ptr<HitRecorder> target;
};

}  // namespace

TEST_F(WispTest, BuiltIdleItsIdleSoundFollowsItFromTheFirstTick) {
    boost::shared_ptr<Wisp> w = MakeWisp("w", "{}");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->state, Wisp::kIdle);
    EXPECT_EQ(w->modelController.GetAnimationName(), "idle");
    EXPECT_EQ(w->bodySphere.radius, 16.0f);
    EXPECT_EQ(w->meleeRange, 0.0f);
    EXPECT_EQ(following->names, std::vector<std::string>{"Monsters/Wisp/Sight"});
    EXPECT_TRUE(following->following.empty());
    game.Tick(3);
    EXPECT_EQ(following->following, std::vector<std::string>{"Monsters/Wisp/Idle"});
    EXPECT_EQ(following->followed[0].lock(), w);

    // The melee range comes from the radius key, before the body's default.
    boost::shared_ptr<Wisp> r = MakeWisp("r", "{ radius = 10 }");
    EXPECT_EQ(r->bodySphere.radius, 10.0f);
    EXPECT_EQ(r->meleeRange, 25.0f);

    // Asked to fly without a path: the error line, and it idles on.
    r->PlayXanim();
    EXPECT_NE(lines.Prints().find("ERROR: Wisp 'r' has no xanim to play"), std::string::npos);
    EXPECT_EQ(r->state, Wisp::kIdle);
}

TEST_F(WispTest, ItLeavesItsPathWithinReachOfThePlayerAndBites) {
    boost::shared_ptr<Wisp> w = MakeWisp("w", "{ melee_range = 40, melee_damage = 3 }");
    Fly(*w, "beside");
    game.Tick();
    EXPECT_EQ(w->state, Wisp::kPlayXanim);
    EXPECT_EQ(w->modelController.GetAnimationName(), "walk");
    // In flight it faces the way it flies (toward -z), whatever the path's rotation.
    Vector3 flightFacing, flightForward;
    ASSERT_TRUE(TickUntil(
        [&] {
            if (w->state != Wisp::kPlayXanim) return true;
            flightFacing = w->facingDir;
            flightForward = Vector3(0.0f, 0.0f, 1.0f);
            w->transform.rotation.RotatePoint(flightForward);
            return false;
        },
        150));
    ASSERT_EQ(w->state, Wisp::kMelee);
    EXPECT_NEAR(flightFacing.z, -1.0f, 1e-4);
    EXPECT_NEAR(flightForward.z, -1.0f, 1e-4);
    // Stopped where the level distance first fell below 40; the height does not count.
    const Vector3 at = w->transform.position;
    EXPECT_LT(Level(at), 40.0f);
    EXPECT_GT(Level(at), 40.0f - 4.1f);
    EXPECT_FLOAT_EQ(at.y, 20.0f);
    EXPECT_FALSE(w->IsXanimValid());
    EXPECT_EQ(following->names.back(), "Monsters/Wisp/Attack");

    // The first bite lands when its animation ends, with the light kick.
    const std::string bite = w->modelController.GetAnimationName();
    const int biteTicks = bite == "melee1" ? 14 : 18;
    game.Tick(biteTicks - 1);
    EXPECT_TRUE(target->hits.empty());
    ASSERT_TRUE(TickUntil([&] { return !target->hits.empty(); }, 3));
    EXPECT_EQ(HitRecorder::DamageOf(target->hits[0]), 3.0f);
    EXPECT_TRUE(HitRecorder::KicksLight(target->hits[0]));
    EXPECT_TRUE(w->muzzleFlash.IsLit());
    EXPECT_EQ(w->state, Wisp::kMelee);

    // The player runs off: the bites go on, and it never flies again.
    target->transform.position = Vector3(0.0f, 0.0f, -500.0f);
    ASSERT_TRUE(TickUntil([&] { return target->hits.size() >= 3; }, 60));
    EXPECT_EQ(w->state, Wisp::kMelee);
    EXPECT_EQ(w->transform.position.z, at.z);
    // Biting, it has turned toward where the player was when it began.
    EXPECT_LT(w->facingDir.x, -0.5f);
}

TEST_F(WispTest, APathThatRunsOutEndsItsLife) {
    Counter died(&game, "MonsterDied");
    struct Case {
        const char *keys;
        const char *path;
    } cases[] = {
        {"{}", "beside"},                    // no reach at all: the whole path, then death
        {"{ melee_range = 40 }", "far"},     // never within reach
    };
    int i = 0;
    for (const Case &c : cases) {
        boost::shared_ptr<Wisp> w = MakeWisp("w" + std::to_string(i++), c.keys);
        Counter dying(w.get(), "Dying");
        Fly(*w, c.path);
        ASSERT_TRUE(TickUntil([&] { return w->state != Wisp::kPlayXanim && w->state != Wisp::kIdle; }, 150))
            << c.path;
        EXPECT_EQ(w->state, Wisp::kDying) << c.path;
        EXPECT_EQ(died.count, i) << c.path;
        EXPECT_EQ(dying.count, 1) << c.path;
        EXPECT_LT(w->transform.position.z, -190.0f) << c.path;
        EXPECT_EQ(w->modelController.GetAnimationName(), "death");
        EXPECT_EQ(following->names.back(), "Monsters/Wisp/Death");
        ASSERT_EQ(following->instances.size(), size_t(i));
        EXPECT_EQ(following->instances.back()->stops, std::vector<bool>{false});
        EXPECT_TRUE(target->hits.empty());

        // Its health is still there: shots take it, and nothing else happens.
        const int health = w->health;
        Damage(*w, 5.0f);
        EXPECT_EQ(w->health, health - 5);
        EXPECT_EQ(died.count, i);
        ASSERT_TRUE(TickUntil([&] { return w->state == Wisp::kDead; }, 30));
        EXPECT_TRUE(w->deathEffectActive);
    }

    // A looping path never runs out.
    boost::shared_ptr<Wisp> loop = MakeWisp("loop");
    Fly(*loop, "far", true);
    game.Tick(350);
    EXPECT_EQ(loop->state, Wisp::kPlayXanim);
    EXPECT_TRUE(loop->IsXanimValid());
}

TEST_F(WispTest, ShotDownInFlightItStopsAndFallsSilent) {
    boost::shared_ptr<Wisp> w = MakeWisp("w", "{ melee_range = 40, health = 10 }");
    Fly(*w, "high");
    game.Tick(20);
    ASSERT_EQ(w->state, Wisp::kPlayXanim);
    Damage(*w, 10.7f, nullptr, 100.0f);
    EXPECT_EQ(w->state, Wisp::kDying);
    // Shot down in flight, it stops in mid-air and its idle sound stops.
    EXPECT_FALSE(w->IsXanimValid());
    const Vector3 at = w->transform.position;
    EXPECT_FLOAT_EQ(at.y, 60.0f);
    game.Tick(3);
    EXPECT_EQ(w->transform.position.z, at.z);
    ASSERT_EQ(following->instances.size(), 1u);
    EXPECT_EQ(following->instances[0]->stops, std::vector<bool>{false});

    // A hit without "damage" is one point.
    boost::shared_ptr<Wisp> one = MakeWisp("one", "{ health = 1 }");
    Properties none;
    one->RecvMessage("TakeDamage", none);
    EXPECT_EQ(one->state, Wisp::kDying);
    EXPECT_EQ(lines.Errors().find("Missing required"), std::string::npos);
}

TEST_F(WispTest, WithoutAPlayerItFliesThePathAsItIsAndStays) {
    boost::shared_ptr<Wisp> w = MakeWisp("w");
    game.player.reset();
    Properties play;
    play.Set("anim", "beside");
    w->RecvMessage("PlayXAnim", play);
    ASSERT_TRUE(TickUntil([&] { return !w->IsXanimValid(); }, 150));
    game.Tick(5);
    EXPECT_EQ(w->state, Wisp::kPlayXanim);
    EXPECT_LT(w->transform.position.z, -190.0f);

    // The player dies: it idles from then on.
    game.player = target;
    target->SendEvent("Died");
    EXPECT_EQ(w->state, Wisp::kIdle);
}

TEST_F(WispTest, DestroyedItDropsItsIdleSoundWithoutStoppingIt) {
    {
        boost::shared_ptr<Wisp> w = MakeWisp("w");
        game.Tick();
        ASSERT_EQ(following->instances.size(), 1u);
        w->ReleaseFromManager();
    }
    EXPECT_TRUE(following->instances[0]->stops.empty());
    EXPECT_EQ(following->instances[0].use_count(), 1);
}

// The ride carries the player on through where a Wisp bites him: it gives
// way before the eye, its body and a hand's breadth from it however near
// the ride comes, and bites on.
TEST_F(WispTest, BitingItKeepsClearOfTheEyeTheRideCarriesThroughIt) {
    boost::shared_ptr<Wisp> w = MakeWisp("w", "{ melee_range = 40, melee_damage = 3 }");
    Fly(*w, "beside");
    ASSERT_TRUE(TickUntil([&] { return w->state == Wisp::kMelee; }, 150));
    const Vector3 stop = w->transform.position;
    const float clear = w->bodySphere.radius + Wisp::kEyeClearance;
    // Straight at it and on past: the eye's height and then the wisp's own.
    const struct {
        float height;
    } rides[] = {{0.0f}, {20.0f}};
    for (const auto &ride : rides) {
        SCOPED_TRACE(ride.height);
        w->transform.position = stop;
        const size_t hitsBefore = target->hits.size();
        float nearest = 1e9f;
        for (int tick = 0; tick < 90; ++tick) {
            target->transform.position = Vector3(stop.x, ride.height, stop.z + 60.0f - 2.0f * float(tick));
            game.Tick();
            nearest = std::min(nearest, (w->transform.position - target->transform.position).Length());
        }
        EXPECT_GE(nearest, clear - 0.01f);
        EXPECT_EQ(w->state, Wisp::kMelee);
        EXPECT_GT(target->hits.size(), hitsBefore);
    }
}

// Off its path, waiting to bite where the player cannot see it (here a
// screen carried before his eyes hides everything), a wisp beside the ride
// that carries him on lets him go by as a walker does: its wait at reach
// ends within two seconds, once it stays out of reach a fifth of a second.
// Holding on toward where he would see it, it kept pace beside him.
TEST_F(WispTest, WaitingUnseenBesideTheRideItLetsThePlayerGoBy) {
    CacheBoxModel(app.Resources(), "screen", Vector3(-400.0f, 0.0f, -2.0f), Vector3(400.0f, 400.0f, 2.0f));
    boost::shared_ptr<GameObject> screen =
        Spawn("PlainMonster", "screen", At(Vector3(0.0f, 0.0f, 12.0f), Table("{ modelname = 'screen' }")));
    ASSERT_TRUE(screen);
    boost::shared_ptr<Wisp> w = MakeWisp("w", "{ melee_range = 80, melee_damage = 3 }");
    LookFrom(Vector3(0.0f, 72.0f, 0.0f), Vector3(0.0f, 72.0f, 200.0f));
    Fly(*w, "ahead");
    ASSERT_TRUE(TickUntil([&] { return w->state == Wisp::kMelee; }, 150));
    const float reach = 80.0f + 1.0f;
    ReachWait wait;
    for (int tick = 0; tick < 200; ++tick) {
        game.Tick();
        target->transform.position.z += 2.9f;
        const float z = target->transform.position.z;
        LookFrom(Vector3(0.0f, 72.0f, z), Vector3(0.0f, 72.0f, z + 200.0f));
        screen->transform.position = Vector3(0.0f, 0.0f, z + 12.0f);
        ASSERT_FALSE(w->ShowsFairly());
        wait.Look(Level(w->transform.position - target->transform.position) <= reach, false);
    }
    EXPECT_LE(wait.longest, 60) << "last at " << w->transform.position.x << ", " << w->transform.position.z
                                << ", the player at z " << target->transform.position.z;
    EXPECT_TRUE(target->hits.empty());
}
