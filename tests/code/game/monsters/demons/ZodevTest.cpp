#include <gtest/gtest.h>

#include <set>

#include "DemonKit.h"

using namespace demontest;

namespace {

class ZodevTest : public DemonTest {
protected:
    // Far from the player at the origin, so it runs for a while.
    boost::shared_ptr<Zodev> FarZodev(const std::string &name, const std::string &keys = "{ speed = 0.5 }") {
        // 200 units lie well outside the swing's reach, so tests can watch running, pain or
        // scripted animations without a melee starting in between.
        return MakeZodev(name, keys, Vector3(0.0f, 0.0f, 200.0f));
    }
};

}  // namespace

TEST_F(ZodevTest, BuiltFromItsTableWithTheReachItsSizeGives) {
    struct Case {
        const char *keys;
        float speed, radius, height, eye, meleeRange;
    } cases[] = {
        {"{}", 8.0f, 40.0f, 56.0f, 96.0f, 0.0f},
        {"{ speed = -2, radius = 3, height = -1, eyeoffsety = 5 }", -2.0f, 3.0f, -1.0f, 5.0f, 7.5f},
        {"{ radius = 10 }", 8.0f, 10.0f, 56.0f, 96.0f, 25.0f},
        {"{ radius = 10, melee_range = 4 }", 8.0f, 10.0f, 56.0f, 96.0f, 4.0f},
    };
    int i = 0;
    for (const Case &c : cases) {
        boost::shared_ptr<Zodev> z = MakeZodev("z" + std::to_string(i++), c.keys);
        ASSERT_TRUE(z) << c.keys;
        EXPECT_EQ(z->speed, c.speed) << c.keys;
        EXPECT_EQ(z->bodySphere.radius, c.radius) << c.keys;
        EXPECT_EQ(z->seekMover.GetBoundsRadius(), c.radius < 0.0f ? 0.0f : c.radius) << c.keys;
        EXPECT_EQ(z->height, c.height) << c.keys;
        EXPECT_EQ(z->eyeOffset.y, c.eye) << c.keys;
        EXPECT_EQ(z->seekMover.targetRadius, c.meleeRange) << c.keys;
    }

    // Health is cut to a whole number, so 30.7 becomes 30. The other two values are exact in a
    // float, which is why they can be compared with plain equality.
    boost::shared_ptr<Zodev> z = MakeZodev("plain", "{ health = 30.7, pain_chance = 0.25, melee_damage = 7 }");
    EXPECT_EQ(z->health, 30);
    EXPECT_EQ(z->painChance, 0.25f);
    EXPECT_EQ(z->meleeDamage, 7.0f);
    EXPECT_EQ(z->state, Zodev::kApproach);
    EXPECT_EQ(z->modelController.GetAnimationName(), "run");
    // The running animation carries its own event list, and being built without a sight puts that
    // list in force at once. The footsteps test further down hears its steps on four frames.
    EXPECT_EQ(z->currentEvents, &z->walkEvents);
    EXPECT_EQ(z->walkEvents.Count(), 4u);
}

TEST_F(ZodevTest, ASightedZodevRisesFirstAndEveryOneRoarsOnceWhenBuilt) {
    // Emptied so that the exact comparison below sees only the sound made by this one spawn.
    sound->names.clear();
    boost::shared_ptr<Zodev> risen = FarZodev("risen", "{ do_sight = true, sight_anim = 'rise', speed = 0.5 }");
    EXPECT_EQ(risen->state, Zodev::kSight);
    EXPECT_EQ(risen->modelController.GetAnimationName(), "rise");
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/Zodev/Sight"});
    const Vector3 start = risen->transform.position;
    ASSERT_TRUE(TickUntil([&] { return risen->state == Zodev::kApproach; }, 40));
    EXPECT_EQ(risen->transform.position.z, start.z);  // it stood while it rose
    EXPECT_EQ(risen->modelController.GetAnimationName(), "run");
    // Going from the rise to the run adds no second roar; the list has not been cleared since the
    // spawn.
    EXPECT_EQ(sound->Count("Monsters/Zodev/Sight"), 1);

    boost::shared_ptr<Zodev> plain = FarZodev("plain", "{ do_sight = true }");
    EXPECT_EQ(plain->modelController.GetAnimationName(), "sight");
    boost::shared_ptr<Zodev> running = FarZodev("running", "{ do_sight = false }");
    EXPECT_EQ(running->state, Zodev::kApproach);
    // Three Zodevs built, three roars: the one with do_sight = false skips the rising state but
    // not the sound.
    EXPECT_EQ(sound->Count("Monsters/Zodev/Sight"), 3);
}

// Without a radius or a melee range the mover's floor of 16 is the reach;
// with radius 10 the range is 2.5 times it.
TEST_F(ZodevTest, TheSwingReachesSixteenOrTheMeleeRange) {
    // The distances lie 0.1 to either side of the limit, or just inside it. In the last row the
    // range of 2 is below the floor, so the swing still starts at 15.9: a small melee_range does
    // not shorten the reach.
    struct Case {
        const char *keys;
        float distance;
        bool swings;
    } cases[] = {
        {"{}", 15.9f, true},
        {"{}", 16.1f, false},
        {"{ radius = 10 }", 24.9f, true},
        {"{ radius = 10 }", 25.1f, false},
        {"{ melee_range = 30 }", 29.9f, true},
        {"{ radius = 1, melee_range = 2 }", 15.9f, true},
    };
    int i = 0;
    for (const Case &c : cases) {
        boost::shared_ptr<Zodev> z = MakeZodev("z" + std::to_string(i++), c.keys, Vector3(0.0f, 0.0f, c.distance));
        // ShouldMove is asked before any tick, while the Zodev still stands exactly at the tested
        // distance.
        EXPECT_EQ(!z->ShouldMove(), c.swings) << c.keys << " at " << c.distance;
        if (c.swings) {
            game.Tick();
            EXPECT_EQ(z->state, Zodev::kMelee) << c.keys << " at " << c.distance;
        }
        // Taken out before the next row, so that Zodevs from earlier rows do not go on acting
        // beside the one under test.
        z->ReleaseFromManager();
    }

    // From afar it runs until the floor's reach and swings there.
    boost::shared_ptr<Zodev> far = FarZodev("far", "{ speed = 0.5 }");
    // It has 184 units to cover, from 200 down to 16. The two bounds below then allow it to
    // overshoot the limit by less than one unit.
    ASSERT_TRUE(TickUntil([&] { return far->state == Zodev::kMelee; }, 600));
    EXPECT_LE(far->transform.position.z, 16.0f);
    EXPECT_GT(far->transform.position.z, 15.0f);
}

TEST_F(ZodevTest, InReachEachRunSwingsTwoToFourTimesThenRoars) {
    boost::shared_ptr<Zodev> z = MakeZodev("z", "{ melee_damage = 7, pain_chance = 0 }");
    // Collects the different run lengths, so that the end of the test can tell whether the limit
    // really varies.
    std::set<size_t> runLengths;
    size_t hitsBefore = 0;
    int lastState = z->state;
    int runs = 0;
    for (int tick = 0; tick < 3000 && runs < 24; ++tick) {
        game.Tick();
        // Looks for the tick on which the roar begins. The roar lasts several ticks, and comparing
        // with the previous state counts it once.
        if (z->state == Zodev::kRoar && lastState != Zodev::kRoar) {
            const size_t run = player->hits.size() - hitsBefore;
            // The hits since the previous roar make one run. A run has one hit more than
            // meleeLimit, so limits of 1, 2 and 3 give the 2, 3 and 4 hits expected below.
            EXPECT_EQ(run, size_t(z->meleeLimit + 1));
            EXPECT_GE(run, 2u);
            EXPECT_LE(run, 4u);
            runLengths.insert(run);
            hitsBefore = player->hits.size();
            EXPECT_EQ(z->modelController.GetAnimationName(), "roar");
            EXPECT_EQ(sound->names.back(), "Monsters/Zodev/Sight");
            ++runs;
        }
        // The count has to be back at zero when swinging resumes, or the next run would come out
        // short.
        if (z->state == Zodev::kMelee && lastState == Zodev::kRoar) {
            EXPECT_EQ(z->meleeCount, 0);
        }
        lastState = z->state;
    }
    EXPECT_EQ(runs, 24);
    // All three lengths must turn up. If they were equally likely, 24 runs would miss one of them
    // with a chance of about 3 * (2/3)^24, roughly 1 in 5600.
    EXPECT_EQ(runLengths, (std::set<size_t>{2, 3, 4}));
    for (float hit : player->hits) EXPECT_EQ(hit, 7.0f);
    // Every swing played one of the two swings with its sound.
    EXPECT_GE(sound->Count("Monsters/Zodev/Melee"), int(player->hits.size()));
}

TEST_F(ZodevTest, APlayerWhoStepsAwayMidSwingIsNotHitAndTheNextRunStartsAfresh) {
    boost::shared_ptr<Zodev> z = MakeZodev("z", "{ melee_damage = 7, pain_chance = 0, speed = 0.5 }");
    game.Tick();
    ASSERT_EQ(z->state, Zodev::kMelee);
    // The swing has begun but its blow has not landed. Moving the player out of reach now must
    // cost the Zodev the hit.
    player->transform.position = Vector3(0.0f, 0.0f, -40.0f);
    // A single tick is enough: the swing is dropped as soon as the reach is lost, not played to
    // its end.
    game.Tick();
    EXPECT_EQ(z->state, Zodev::kApproach);
    EXPECT_EQ(z->modelController.GetAnimationName(), "run");
    EXPECT_TRUE(player->hits.empty());
    ASSERT_TRUE(TickUntil([&] { return z->state == Zodev::kMelee; }, 600));
    EXPECT_EQ(z->meleeCount, 0);
    // Still no hit on the tick the new swing starts, because the blow comes later in the
    // animation.
    EXPECT_TRUE(player->hits.empty());
}

TEST_F(ZodevTest, HitsFlinchOnlyWhereAndWhenAllowed) {
    // A hit without a damage still rolls and tests for death, taking nothing.
    boost::shared_ptr<Zodev> bare = MakeZodev("bare", "{ pain_chance = 1 }");
    Properties none;
    // The missing damage is reported as an error, yet with pain_chance at 1 the message still
    // leads to a flinch.
    bare->RecvMessage("TakeDamage", none);
    EXPECT_EQ(bare->health, 100);
    EXPECT_EQ(bare->state, Zodev::kPain);
    EXPECT_NE(lines.Errors().find("Missing required property 'damage'"), std::string::npos);

    boost::shared_ptr<Zodev> z = FarZodev("z", "{ pain_chance = 1, speed = 0.5 }");
    Damage(*z, 1.0f);
    EXPECT_EQ(z->state, Zodev::kPain);
    const std::string painAnim = z->modelController.GetAnimationName();
    EXPECT_TRUE(painAnim == "pain1" || painAnim == "pain2" || painAnim == "pain3") << painAnim;
    EXPECT_EQ(sound->names.back(), "Monsters/Zodev/Pain");
    // The timer holds a second flinch off; a hit in pain after it has run out flinches anew.
    const int pains = sound->Count("Monsters/Zodev/Pain");
    Damage(*z, 1.0f);
    EXPECT_EQ(sound->Count("Monsters/Zodev/Pain"), pains);
    // 0.5 s at 30 ticks a second is 15 ticks, and one more makes sure the timer has run out.
    game.Tick(int(0.5f * 30.0f) + 1);
    EXPECT_EQ(z->state, Zodev::kApproach);
    Damage(*z, 1.0f);
    EXPECT_EQ(z->state, Zodev::kPain);
    // Three hits of 1 from 100: the second one was taken in full even though it caused no new
    // flinch.
    EXPECT_EQ(z->health, 97);

    // Never while rising, roaring or in a scripted animation.
    for (int s : {int(Zodev::kSight), int(Zodev::kRoar), int(Zodev::kSpecialAnim)}) {
        boost::shared_ptr<Zodev> busy = FarZodev("busy" + std::to_string(s), "{ pain_chance = 1 }");
        // The state is set directly, so the test needs no route into each one; it only matters
        // what a hit does while the state holds.
        busy->state = s;
        Damage(*busy, 1.0f);
        EXPECT_EQ(busy->state, s);
        // Only the flinch is held back in these states, not the damage.
        EXPECT_EQ(busy->health, 99);
    }
}

TEST_F(ZodevTest, ALethalHitWhileRoaringSendsMonsterDiedThenDyingOnce) {
    boost::shared_ptr<Zodev> z = MakeZodev("z", "{ health = 5, do_gib = false, pain_chance = 1 }");
    // The roar keeps a hit from causing a flinch, even at a pain_chance of 1, but it must not keep
    // a lethal hit from killing.
    z->Roar();
    // 5 damage against 5 health leaves exactly 0, which already counts as dead.
    Damage(*z, 5.0f);
    EXPECT_EQ(Sequence(), (std::vector<std::string>{"MonsterDied", "Dying"}));
    EXPECT_EQ(z->state, Zodev::kDying);
    EXPECT_EQ(z->modelController.GetAnimationName(), "death");
    EXPECT_EQ(sound->names.back(), "Monsters/Zodev/Death");
    // A hit on the dying body neither takes health below 0 nor sends the two events again.
    Damage(*z, 50.0f);
    EXPECT_EQ(z->health, 0);
    EXPECT_EQ(Sequence().size(), 2u);
    EXPECT_TRUE(player->hits.empty());
}

TEST_F(ZodevTest, FootstepsSoundOnRunFramesTwoThreeEightNineWithAQuakeOnTheHandSteps) {
    boost::shared_ptr<Zodev> z = FarZodev("z", "{ speed = 0.5 }");
    TolvaneCamera &camera = client->GetRailCamera();
    std::map<int, int> metal, flesh;
    int framesSeen = 0;
    int lastFrame = -1;
    for (int tick = 0; tick < 120; ++tick) {
        // The quake and the sounds are wiped before every tick, so whatever is found afterwards
        // was caused by that tick alone.
        camera.StopEarthquakeEffect();
        sound->names.clear();
        game.Tick();
        ASSERT_EQ(z->state, Zodev::kApproach);
        // The frame the tick's events saw is the one shown before the advance.
        const int frame = z->walkEvents.GetLastFrame();
        if (frame != lastFrame) ++framesSeen;
        const int m = sound->Count("Monsters/Zodev/Step/Metal");
        const int f = sound->Count("Monsters/Zodev/Step/Flesh");
        if (m) metal[frame] += m;
        if (f) flesh[frame] += f;
        EXPECT_EQ(camera.quakeTime, f ? 0.2f : 0.0f) << "frame " << frame;
        // At half a frame a tick, each frame is shown for two ticks. Its step must sound on the
        // first of them only, or every footstep would be doubled.
        if (frame == lastFrame) {
            EXPECT_EQ(m + f, 0) << "frame " << frame << " held over two ticks";
        }
        lastFrame = frame;
    }
    // 120 ticks at half a frame a tick are five turns of the 12-frame run.
    EXPECT_GT(framesSeen, 50);
    std::set<int> metalFrames, fleshFrames;
    for (const auto &entry : metal) metalFrames.insert(entry.first);
    for (const auto &entry : flesh) fleshFrames.insert(entry.first);
    EXPECT_EQ(metalFrames, (std::set<int>{2, 8}));
    EXPECT_EQ(fleshFrames, (std::set<int>{3, 9}));
    // Five turns should give about five steps on each frame; four allows for a turn cut off at
    // either end.
    for (const auto &entry : metal) EXPECT_GE(entry.second, 4);

    // Swinging, it makes no steps.
    player->transform.position = z->transform.position - Vector3(0.0f, 0.0f, 10.0f);
    game.Tick();
    ASSERT_EQ(z->state, Zodev::kMelee);
    sound->names.clear();
    game.Tick(20);
    EXPECT_EQ(sound->Count("Monsters/Zodev/Step/Metal") + sound->Count("Monsters/Zodev/Step/Flesh"), 0);
}

TEST_F(ZodevTest, AfterThePlayersDeathItNeitherMovesNorSendsAnything) {
    boost::shared_ptr<Zodev> runner = FarZodev("runner", "{ speed = 0.5 }");
    boost::shared_ptr<Zodev> swinger = MakeZodev("swinger", "{ melee_damage = 7 }");
    game.Tick(3);
    ASSERT_EQ(swinger->state, Zodev::kMelee);
    player->SendEvent("Died");
    // Both change state inside the event itself, before another tick, whether they were running or
    // in the middle of a swing.
    EXPECT_EQ(runner->state, Zodev::kIdle);
    EXPECT_EQ(swinger->state, Zodev::kIdle);
    const Vector3 at = runner->transform.position;
    // Noted after the death, so any sound in the 200 ticks that follow shows up as a difference.
    const size_t sounds = sound->names.size();
    log.clear();
    game.Tick(200);
    EXPECT_EQ(runner->transform.position.z, at.z);
    EXPECT_EQ(sound->names.size(), sounds);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(runner->modelController.GetAnimationName(), "run");  // its last animation plays on
}

TEST_F(ZodevTest, ScriptedAnimationsHoldItUntilTheyEndOrContinue) {
    boost::shared_ptr<Zodev> z = FarZodev("z", "{ speed = 0.5 }");
    Properties wave;
    wave.Set("anim", "wave");
    wave.Set<bool>("loop", true);
    z->RecvMessage("PlayAnim", wave);
    EXPECT_EQ(z->state, Zodev::kSpecialAnim);
    EXPECT_EQ(z->modelController.GetAnimationName(), "wave");
    // With no event list in force, the scripted animation cannot set off the footsteps that belong
    // to the run.
    EXPECT_EQ(z->currentEvents, nullptr);
    const float zBefore = z->transform.position.z;
    // A looping animation has no end to wait for, so only a message can release the Zodev.
    game.Tick(60);
    EXPECT_EQ(z->state, Zodev::kSpecialAnim);
    EXPECT_EQ(z->transform.position.z, zBefore);
    Properties none;
    z->RecvMessage("Continue", none);
    EXPECT_EQ(z->state, Zodev::kApproach);
    // A second "Continue" finds it already running and changes nothing.
    z->RecvMessage("Continue", none);
    EXPECT_EQ(z->state, Zodev::kApproach);

    // Once through, then it runs again.
    wave.Set<bool>("loop", false);
    z->RecvMessage("PlayAnim", wave);
    ASSERT_TRUE(TickUntil([&] { return z->state == Zodev::kApproach; }, 30));

    // Without a name it plays nothing but still waits in the scripted state.
    z->RecvMessage("PlayAnim", none);
    EXPECT_EQ(z->state, Zodev::kSpecialAnim);
    EXPECT_EQ(z->modelController.GetAnimationName(), "run");
    EXPECT_NE(lines.Errors().find("Missing required property 'anim'"), std::string::npos);
}

// It ticks on through the dissolve (a dead Zodev may still be made to play an
// animation) and stops once only the release is left.
TEST_F(ZodevTest, ADeadZodevStillPlaysAScriptedAnimationAndDiesOnceWithoutASecondMonsterDied) {
    boost::shared_ptr<Zodev> z = MakeZodev("z", "{ health = 5, do_gib = false }");
    Damage(*z, 10.0f);
    ASSERT_TRUE(TickUntil([&] { return z->state == Zodev::kDead; }, 40));
    Properties wave;
    wave.Set("anim", "wave");
    z->RecvMessage("PlayAnim", wave);
    EXPECT_EQ(z->state, Zodev::kSpecialAnim);
    // Hit meanwhile, it does not die a second time.
    Damage(*z, 10.0f);
    EXPECT_EQ(z->state, Zodev::kSpecialAnim);
    // When the scripted animation ends, the dead Zodev goes back to dying instead of running at
    // the player again.
    ASSERT_TRUE(TickUntil([&] { return z->state == Zodev::kDying; }, 20));
    // The death animation is not started a second time, so the last frame shown is still that of
    // "wave".
    EXPECT_EQ(z->modelController.GetAnimationName(), "wave");
    game.Tick();
    EXPECT_EQ(z->state, Zodev::kDead);
    // Dying and dead have now been entered twice, yet the events and the disappearing sound came
    // only the first time.
    EXPECT_EQ(Notes("MonsterDied"), 1);
    EXPECT_EQ(Notes("Dying"), 1);
    EXPECT_EQ(sound->Count("Monsters/Shared/Disappear"), 1);
    ASSERT_TRUE(TickUntil([&] { return z->IsHidden(); }, 60));
    // Hidden, only the release is left: it goes on the next tick.
    game.Tick();
    EXPECT_FALSE(Alive("z"));
}

TEST_F(ZodevTest, TargetsAndWaypointsAreLiveObjectsByName) {
    boost::shared_ptr<Zodev> z = FarZodev("z", "{ speed = 2 }");
    boost::shared_ptr<GameObject> post = Marker("post", Vector3(40.0f, 0.0f, 150.0f));
    Properties who;
    who.Set("name", "nobody");
    z->RecvMessage("SetTarget", who);
    z->RecvMessage("AddWaypoint", who);
    EXPECT_NE(lines.Errors().find("ERROR: zodev 'z': Can't find target 'nobody'"), std::string::npos);
    EXPECT_NE(lines.Errors().find("ERROR: zodev 'z': Can't find waypoint 'nobody'"), std::string::npos);
    // A name that finds no object leaves the old target in place and adds no waypoint.
    EXPECT_EQ(z->seekMover.GetTarget(), player);
    EXPECT_FALSE(z->seekMover.HasWaypoints());

    // By the post first, then at the player.
    who.Set("name", "post");
    z->RecvMessage("AddWaypoint", who);
    EXPECT_TRUE(z->seekMover.HasWaypoints());
    ASSERT_TRUE(TickUntil([&] { return !z->seekMover.HasWaypoints(); }, 300));
    EXPECT_LT((z->transform.position - post->transform.position).Length(), 4.0f);
    // Reaching a waypoint removes it without a swing, and the Zodev runs on toward its target.
    EXPECT_EQ(z->state, Zodev::kApproach);
    // Added and cleared with no tick in between, so it is the message that empties the list and
    // not the Zodev's arrival.
    z->RecvMessage("AddWaypoint", who);
    Properties none;
    z->RecvMessage("ClearWaypoints", none);
    EXPECT_FALSE(z->seekMover.HasWaypoints());

    // A named target it swings at; the swing still hurts the player.
    who.Set("name", "post");
    z->RecvMessage("SetTarget", who);
    EXPECT_EQ(z->seekMover.GetTarget(), post);
    // The post stands about 155 units from the player, far beyond any reach here. The hit
    // therefore shows that the named target decides when to swing, while the player takes the
    // damage.
    ASSERT_TRUE(TickUntil([&] { return !player->hits.empty(); }, 300));
    EXPECT_EQ(z->state, Zodev::kMelee);
}

// Its pain sound is its own, played where it stands.
TEST_F(ZodevTest, ThePainSoundPlaysWhereItStands) {
    boost::shared_ptr<Zodev> z = MakeZodev("z", "{}", Vector3(5.0f, 0.0f, 40.0f));
    // Building the Zodev has already made it roar, so both lists are emptied to leave only the
    // pain sound.
    sound->names.clear();
    sound->places.clear();
    // Called directly, with no hit and no pain roll, so only the choice of sound and its place are
    // tested.
    z->PlayPainSound();
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/Zodev/Pain"});
    ASSERT_EQ(sound->places.size(), 1u);
    EXPECT_EQ(sound->places[0].DistanceFrom(Vector3(5.0f, 0.0f, 40.0f)), 0.0f);
}
