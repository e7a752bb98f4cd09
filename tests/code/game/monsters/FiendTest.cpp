#include <gtest/gtest.h>

#include <set>

#include "MonsterKit.h"
#include "code/game/monsters/Fiend.h"
#include "code/game/monsters/Fireball.h"

using namespace monstertest;

namespace {

class FiendTest : public MonsterTest {
protected:
    void SetUp() override {
        MonsterTest::SetUp();
        Monster::sFireballQueue.Reset();
        const std::map<std::string, unsigned> anims = {
            {"idle", 4},   {"walk", 4},   {"sight", 4},  {"range", 16}, {"slash1", 12}, {"slash2", 8},
            {"slash3", 6}, {"pain1", 3},  {"pain2", 3},  {"pain3", 3},  {"death1", 4}};
        CacheModel("imp", anims);
        std::map<std::string, unsigned> shortAnims = anims;
        shortAnims["range"] = 11;
        shortAnims["slash1"] = 5;
        shortAnims["slash2"] = 5;
        shortAnims["slash3"] = 3;
        CacheModel("stubby", shortAnims);
        CacheModel("imp_fireball", {{"fire", 4}});
    }
    void TearDown() override { Monster::sFireballQueue.Reset(); }

    boost::shared_ptr<Fiend> MakeFiend(const std::string &name, const std::string &keys = "{}",
                                       const Vector3 &at = Vector3(0.0f, 0.0f, 300.0f)) {
        Properties p = At(at, Table(keys));
        std::string model;
        if (!p.Get<std::string>("modelname", model)) p.Set("modelname", "imp");
        return SpawnAs<Fiend>("Fiend", name, p);
    }
    // Fireballs in the world, by their names.
    std::vector<boost::shared_ptr<Fireball> > Fireballs() {
        std::vector<boost::shared_ptr<Fireball> > found;
        for (auto it = game.objects.objects.Begin(); it != game.objects.objects.End(); ++it)
            if (boost::shared_ptr<Fireball> f = boost::dynamic_pointer_cast<Fireball>(it->second)) found.push_back(f);
        return found;
    }
    // Plays a chosen slash: the choice is random, so try until it comes up.
    void Slash(Fiend &f, const std::string &slash) {
        for (int tries = 0; tries < 200 && f.modelController.GetAnimationName() != slash; ++tries)
            f.PlayAttackMeleeAnim();
        ASSERT_EQ(f.modelController.GetAnimationName(), slash);
    }
    int Frame(Fiend &f) { return int(f.modelController.GetAnimationFrame()); }
};

}  // namespace

TEST_F(FiendTest, BuiltFromItsTableWithTheKindsDefaults) {
    boost::shared_ptr<Fiend> f = MakeFiend("f");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->painSpeedScale, 0.33f);
    EXPECT_EQ(f->fireballSpacing, 2.0f);
    EXPECT_FALSE(f->isMelee);
    EXPECT_EQ(sound->names, std::vector<std::string>{"Monsters/Fiend/Sight"});
    // With nothing to walk to, it goes straight for its throw.
    EXPECT_EQ(f->state, Fiend::kAttackRanged);
    EXPECT_EQ(f->modelController.GetAnimationName(), "range");

    boost::shared_ptr<Fiend> g = MakeFiend("g", "{ do_sight = true, sight_anim = 'walk',"
                                                " is_melee = true, fireball_spacing_seconds = 4, pain_delay = 'x' }");
    EXPECT_EQ(g->state, Fiend::kSight);
    EXPECT_EQ(g->modelController.GetAnimationName(), "walk");
    EXPECT_TRUE(g->isMelee);
    EXPECT_EQ(g->fireballSpacing, 4.0f);
    EXPECT_EQ(g->painDelay, 2.0f);
    EXPECT_NE(lines.Errors().find("PROPERTY 'pain_delay' failed to cast"), std::string::npos);
}

TEST_F(FiendTest, ARangedFiendStandsFacingItsTargetAndThrowsOnFrameElevenInItsTurn) {
    boost::shared_ptr<Fiend> first = MakeFiend("first", "{ fireball_damage = 6 }", Vector3(-30.0f, 0.0f, 900.0f));
    boost::shared_ptr<Fiend> second = MakeFiend("second", "{}", Vector3(30.0f, 0.0f, 900.0f));
    EXPECT_EQ(first->state, Fiend::kAttackRanged);
    EXPECT_EQ(second->state, Fiend::kAttackRangedWait);
    EXPECT_EQ(second->modelController.GetAnimationName(), "idle");
    const int before = Fiend::sFireballCounter;

    // Frame by frame: nothing is thrown until the tick that finds frame 11 showing.
    int seen = -1;
    for (int ticks = 0; Fireballs().empty() && ticks < 60; ++ticks) {
        seen = Frame(*first);
        game.Tick();
    }
    EXPECT_EQ(seen, 11);
    std::vector<boost::shared_ptr<Fireball> > thrown = Fireballs();
    ASSERT_EQ(thrown.size(), 1u);
    boost::shared_ptr<Fireball> ball = thrown[0];
    EXPECT_EQ(ball->name, "first_fireball_" + std::to_string(before));
    EXPECT_EQ(Fiend::sFireballCounter, before + 1);
    EXPECT_EQ(ball->start, Vector3(-30.0f, 64.0f, 900.0f));
    Vector3 expected = player->transform.position - ball->start;
    expected.Normalize();
    EXPECT_TRUE(ball->velocity.IsNear(expected * 10.0f, 1e-4f));
    EXPECT_EQ(ball->damage, 6.0f);
    EXPECT_EQ(ball->owner.lock(), first);
    EXPECT_EQ(ball->target.lock(), player);
    EXPECT_EQ(ball->effectName, "imp_trail_01");
    EXPECT_EQ(ball->modelController.GetModel()->name, "imp_fireball");
    EXPECT_TRUE(ball->lob);
    EXPECT_TRUE(ball->spin);
    EXPECT_TRUE(first->muzzleFlash.IsLit());
    EXPECT_EQ(first->releaseWaitList.size(), 1u);

    // Neither walked, each turned to face the player.
    game.Tick(3);
    EXPECT_EQ(first->transform.position, Vector3(-30.0f, 0.0f, 900.0f));
    EXPECT_EQ(second->transform.position, Vector3(30.0f, 0.0f, 900.0f));
    EXPECT_LT(second->idealDir.z, -0.99f);

    // Its throw over, the first goes to the back of the queue; the second
    // throws once the first's spacing has run out.
    ASSERT_TRUE(TickUntil([&] { return first->state == Fiend::kAttackRangedWait; }, 40));
    EXPECT_EQ(Monster::sFireballQueue.Size(), 2u);
    EXPECT_TRUE(first->IsInFireballQueue());
    int waited = 0;
    while (second->state != Fiend::kAttackRanged && waited < 200) {
        game.Tick();
        ++waited;
    }
    EXPECT_GE(waited, 55);
    EXPECT_LE(waited, 61);
    EXPECT_TRUE(TickUntil([&] { return Fiend::sFireballCounter == before + 2; }, 40));
}

// A throw from out of the player's sight is never thrown; in his sight it is.
TEST_F(FiendTest, AFiendThrowsOnlyWhileThePlayerSeesIt) {
    const Vector3 eye(0.0f, 72.0f, -200.0f);
    LookFrom(eye, Vector3(-600.0f, 72.0f, -200.0f));
    boost::shared_ptr<Fiend> f = MakeFiend("f");
    const int before = Fiend::sFireballCounter;
    game.Tick(90);
    EXPECT_EQ(Fiend::sFireballCounter, before);
    LookFrom(eye, f->BodyCentre());
    EXPECT_TRUE(TickUntil([&] { return Fiend::sFireballCounter > before; }, 60));
}

// A thrower the player cannot fairly see does not wait where it stands for
// good (a ride held for it would stand for ever): within half a second it
// walks, only where it can stand, to the nearest spot where he sees it
// fairly, and throws from there. Beside his view on a ledge, it walks along
// the ledge; behind a screen, it steps out from behind it.
TEST_F(FiendTest, AThrowerOutOfFairSightWalksToWhereThePlayerSeesIt) {
    const Vector3 eye(0.0f, 72.0f, -200.0f);
    struct Case {
        const char *what;
        Vector3 at;
        bool ledge, screen;
    } cases[] = {
        {"beside the view on a ledge", Vector3(250.0f, 0.0f, -120.0f), true, false},
        {"behind a screen", Vector3(0.0f, 0.0f, 300.0f), false, true},
    };
    CacheBoxModel(app.Resources(), "screen", Vector3(-60.0f, 0.0f, -2.0f), Vector3(60.0f, 200.0f, 2.0f));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The ledge: a strip of floor along the view, from x 200 to 300.
        TolvaneScene scene;
        std::vector<VertexPosClrTex> vertices;
        std::vector<unsigned short> set;
        AddQuad(vertices, set, Vector3(200, 0, -400), Vector3(300, 0, -400), Vector3(300, 0, 2000),
                Vector3(200, 0, 2000));
        scene.occluders.Build(vertices, {set});
        if (c.ledge) game.scene = &scene;
        boost::shared_ptr<GameObject> screen;
        if (c.screen) screen = Spawn("PlainMonster", "screen", At(Vector3(0.0f, 0.0f, 100.0f), Table("{ modelname = 'screen' }")));
        LookFrom(eye, Vector3(0.0f, 72.0f, 0.0f));
        boost::shared_ptr<Fiend> f = MakeFiend(std::string("f ") + c.what, "{ pain_chance = -1 }", c.at);
        ASSERT_FALSE(f->ShowsFairly());
        const int before = Fiend::sFireballCounter;
        bool offTheLedge = false, thrownUnseen = false;
        int ticks = 0;
        for (; ticks < 150 && Fiend::sFireballCounter == before; ++ticks) {
            const bool fair = f->ShowsFairly();
            game.Tick();
            thrownUnseen = thrownUnseen || (f->state == Fiend::kAttackRanged && !fair);
            offTheLedge = offTheLedge || (c.ledge && (f->transform.position.x < 200.0f || f->transform.position.x > 300.0f));
        }
        EXPECT_GT(Fiend::sFireballCounter, before) << "it waited out of sight";
        EXPECT_LT(ticks, 120);
        EXPECT_FALSE(offTheLedge);
        EXPECT_FALSE(thrownUnseen);
        EXPECT_TRUE(f->ShowsFairly());
        EXPECT_GT(f->transform.position.DistanceFrom(c.at), 30.0f);
        f->DisableDraw();
        f->hidden = true;
        if (screen) screen->DisableDraw();
        game.scene = nullptr;
    }
}

TEST_F(FiendTest, AnAttackWhoseAnimationIsTooShortNeverLands) {
    boost::shared_ptr<Fiend> f = MakeFiend("f", "{ modelname = 'stubby' }");
    game.Tick(40);
    EXPECT_TRUE(Fireballs().empty());

    boost::shared_ptr<Fiend> m = MakeFiend("m", "{ modelname = 'stubby', is_melee = true }", Vector3(0.0f, 0.0f, 5.0f));
    for (const char *slash : {"slash1", "slash2", "slash3"}) {
        Slash(*m, slash);
        game.Tick(8);
    }
    EXPECT_TRUE(player->hits.empty());
}

TEST_F(FiendTest, PainDuringTheThrowCancelsItAndGivesUpTheTurn) {
    boost::shared_ptr<Fiend> first = MakeFiend("first", "{ fireball_spacing_seconds = 1, pain_delay = 10 }");
    boost::shared_ptr<Fiend> second = MakeFiend("second", "{}", Vector3(50.0f, 0.0f, 300.0f));
    game.Tick(5);
    Damage(*first, 1.0f, nullptr, 100.0f);
    EXPECT_EQ(first->state, Fiend::kPain);
    EXPECT_FALSE(first->IsInFireballQueue());
    game.Tick(12);
    EXPECT_TRUE(Fireballs().empty());
    // The next in line throws after the one who left's spacing.
    EXPECT_FALSE(second->IsFireballQueueHead());
    game.Tick(20);
    EXPECT_EQ(second->state, Fiend::kAttackRanged);

    // A hurt Fiend that threw soon after rests in Idle for the rest of its pain delay.
    EXPECT_TRUE(TickUntil([&] { return first->state == Fiend::kIdle; }, 300));
    EXPECT_FALSE(first->painTimer.IsExpired());
    game.Tick();
    EXPECT_EQ(first->state, Fiend::kIdle);
}

TEST_F(FiendTest, ADeadFiendIsReleasedOnlyOnceItsFireballHasGone) {
    // A slow fireball outlives the dissolve, while another monster still stands.
    boost::shared_ptr<Fiend> f = MakeFiend("f", "{ do_gib = false, pain_chance = -1 }");
    f->fireballSpeed = 0.5f;
    ASSERT_TRUE(TickUntil([&] { return !Fireballs().empty(); }, 40));
    const std::string ball = Fireballs()[0]->name;
    MakeFiend("standing", "{ is_melee = true }", Vector3(200.0f, 0.0f, 600.0f));
    Damage(*f, 500.0f);
    EXPECT_EQ(f->state, Fiend::kDying);
    EXPECT_EQ(f->modelController.GetAnimationName(), "death1");
    EXPECT_EQ(sound->names.back(), "Monsters/Fiend/Death");
    EXPECT_FALSE(f->IsInFireballQueue());
    f.reset();
    ASSERT_TRUE(TickUntil([&] { return boost::dynamic_pointer_cast<Monster>(game.objects.Get("f"))->IsHidden(); }, 80));
    EXPECT_TRUE(Alive(ball));
    EXPECT_TRUE(Alive("f"));
    ASSERT_TRUE(TickUntil([&] { return !Alive(ball); }, 2000));
    game.Tick();
    EXPECT_FALSE(Alive("f"));
}

TEST_F(FiendTest, TheLastMonsterStandingFallingBurstsTheBallsStillInFlight) {
    boost::shared_ptr<Fiend> f = MakeFiend("f", "{ do_gib = false, pain_chance = -1 }");
    f->fireballSpeed = 0.5f;
    ASSERT_TRUE(TickUntil([&] { return !Fireballs().empty(); }, 40));
    const std::string ball = Fireballs()[0]->name;
    Damage(*f, 500.0f);
    EXPECT_EQ(f->state, Fiend::kDying);
    // Nothing of the fight lands after its last monster falls.
    EXPECT_TRUE(TickUntil([&] { return !Alive(ball); }, 3));
    f.reset();
    EXPECT_TRUE(TickUntil([&] { return !Alive("f"); }, 200));
}

TEST_F(FiendTest, AMeleeAttackIsTwoToFourSlashesThenARoar) {
    for (int count : {1, 3}) {
        boost::shared_ptr<Fiend> f =
            MakeFiend("m" + std::to_string(count), "{ is_melee = true }", Vector3(0.0f, 0.0f, 10.0f));
        EXPECT_EQ(f->state, Fiend::kAttackMelee);
        EXPECT_GE(f->meleeSwingCount, 1);
        EXPECT_LE(f->meleeSwingCount, 3);
        f->meleeSwingCount = count;
        sound->names.clear();
        ASSERT_TRUE(TickUntil([&] { return f->state == Fiend::kRoar; }, 400)) << count;
        // Each further slash with its sound, then the roar's.
        EXPECT_EQ(sound->Count("Monsters/Fiend/Sight"), count + 1) << count;
        EXPECT_EQ(f->meleeSwingsDone, count + 1);
        EXPECT_EQ(f->modelController.GetAnimationName(), "sight");
        ASSERT_TRUE(TickUntil([&] { return f->state == Fiend::kAttackMelee; }, 20));
        EXPECT_EQ(f->meleeSwingsDone, 0);
        f->ReleaseFromManager();
    }
}

TEST_F(FiendTest, SlashesLandOnTheirFramesOnceEachAndChaseATargetThatGetsAway) {
    boost::shared_ptr<Fiend> f = MakeFiend("m", "{ is_melee = true, melee_damage = 3 }", Vector3(0.0f, 0.0f, 10.0f));
    struct Case {
        const char *slash;
        std::vector<float> frames;
        size_t hits;
    } cases[] = {
        {"slash1", {4, 5, 5, 6, 9, 9}, 2},
        {"slash2", {5, 5.5f, 6}, 1},
        {"slash3", {2, 4}, 0},    // frame 3 skipped over
        {"slash3", {3}, 1},
    };
    for (const Case &c : cases) {
        player->hits.clear();
        Slash(*f, c.slash);
        for (float frame : c.frames) {
            f->modelController.SetAnimationFrame(frame);
            f->TickHitFrame();
        }
        EXPECT_EQ(player->hits, std::vector<float>(c.hits, 3.0f)) << c.slash;
    }

    // The player backs off: the Fiend walks after him.
    player->transform.position = Vector3(0.0f, 0.0f, -200.0f);
    game.Tick();
    EXPECT_EQ(f->state, Fiend::kApproach);
    EXPECT_EQ(f->modelController.GetAnimationName(), "walk");
    const float z = f->transform.position.z;
    game.Tick(3);
    EXPECT_LT(f->transform.position.z, z);
}

// A ride that carries the player on into a melee fiend faster than it walks
// leaves it neither swinging under his view nor under his feet: it gives
// way while it waits and strikes, and its claws land while he sees it, the
// fiend still ahead of him.
TEST_F(FiendTest, AMeleeFiendTheRideCarriesThePlayerIntoStrikesWhereHeSeesIt) {
    const float ride = 3.0f;
    boost::shared_ptr<Fiend> f = MakeFiend("m", "{ is_melee = true, melee_damage = 3, pain_chance = -1, speed = 2, melee_range = 40 }",
                                           Vector3(0.0f, 0.0f, 400.0f));
    ASSERT_LT(f->speed, ride);
    Vector3 at;
    bool unfairSwing = false;
    for (int tick = 0; tick < 150 && player->hits.empty(); ++tick) {
        at.z += ride;
        player->transform.position = at;
        LookFrom(at + Vector3(0.0f, 72.0f, 0.0f), at + Vector3(0.0f, 72.0f, 100.0f));
        const bool swinging = f->state == Fiend::kAttackMelee;
        game.Tick();
        unfairSwing = unfairSwing || (!swinging && f->state == Fiend::kAttackMelee && !f->ShowsFairly());
    }
    ASSERT_FALSE(player->hits.empty()) << "its claws never landed";
    EXPECT_FALSE(unfairSwing);
    EXPECT_TRUE(f->ShowsFairly());
    EXPECT_GT(f->transform.position.z, at.z + 40.0f) << "the ride carried him into it";
}

TEST_F(FiendTest, AHitFrameWithNoTargetLeftDoesNothing) {
    boost::shared_ptr<GameObject> decoy = Marker("decoy", Vector3(0.0f, 0.0f, 100.0f));
    boost::shared_ptr<Fiend> ranged = MakeFiend("r");
    boost::shared_ptr<Fiend> melee = MakeFiend("m", "{ is_melee = true }", Vector3(0.0f, 0.0f, 110.0f));
    Properties aim;
    aim.Set("name", "decoy");
    ranged->RecvMessage("SetTarget", aim);
    melee->RecvMessage("SetTarget", aim);
    EXPECT_EQ(ranged->seekMover.GetTarget(), decoy);
    decoy->ReleaseFromManager();
    decoy.reset();

    const int before = Fiend::sFireballCounter;
    ranged->modelController.SetAnimationFrame(11.0f);
    ranged->TickHitFrame();
    EXPECT_TRUE(Fireballs().empty());
    EXPECT_EQ(Fiend::sFireballCounter, before);

    melee->AttackMelee();
    Slash(*melee, "slash1");
    melee->modelController.SetAnimationFrame(5.0f);
    melee->TickHitFrame();
    EXPECT_TRUE(player->hits.empty());
    // Standing with nothing to face, they go on without a fault.
    game.Tick(30);
}

TEST_F(FiendTest, WaypointsAreWalkedFirstEvenWhileWaitingForATurn) {
    boost::shared_ptr<Fiend> first = MakeFiend("first");
    boost::shared_ptr<Fiend> second = MakeFiend("second", "{}", Vector3(40.0f, 0.0f, 300.0f));
    Marker("wp", Vector3(40.0f, 0.0f, 200.0f));
    Properties way;
    way.Set("name", "wp");
    second->RecvMessage("AddWaypoint", way);
    EXPECT_EQ(second->state, Fiend::kAttackRangedWait);
    game.Tick(5);
    // It walks while it waits, facing where it goes.
    EXPECT_LT(second->transform.position.z, 300.0f);
    EXPECT_LT(second->idealDir.z, -0.99f);

    // Its turn comes while it still walks: it starts the throw, gives the turn up and walks on.
    second->seekMover.SetMaxSpeed(0.0f);
    second->speed = 0.01f;
    ASSERT_TRUE(TickUntil([&] { return second->state == Fiend::kAttackRanged; }, 200));
    EXPECT_EQ(second->modelController.GetAnimationName(), "range");
    game.Tick();
    EXPECT_EQ(second->state, Fiend::kApproach);
    EXPECT_FALSE(second->IsInFireballQueue());
    for (const boost::shared_ptr<Fireball> &ball : Fireballs()) EXPECT_EQ(ball->owner.lock(), first);

    // Arrived, it joins the queue again.
    second->speed = 8.0f;
    EXPECT_TRUE(TickUntil([&] { return second->IsInFireballQueue(); }, 200));
}

TEST_F(FiendTest, ScriptMessagesAndDamage) {
    boost::shared_ptr<Fiend> f = MakeFiend("f", "{ do_sight = true, health = 5 }");
    Properties nobody;
    nobody.Set("name", "nobody");
    f->RecvMessage("SetTarget", nobody);
    f->RecvMessage("AddWaypoint", nobody);
    Properties none;
    f->RecvMessage("SetTarget", none);
    EXPECT_NE(lines.Errors().find("ERROR: fiend 'f': Can't find target 'nobody'"), std::string::npos);
    EXPECT_NE(lines.Errors().find("ERROR: fiend 'f': Can't find waypoint 'nobody'"), std::string::npos);
    EXPECT_NE(lines.Errors().find("Missing required property 'name'"), std::string::npos);
    EXPECT_EQ(f->seekMover.GetTarget(), player);
    EXPECT_FALSE(f->seekMover.HasWaypoints());

    // Rising, only an explosion kills it.
    Damage(*f, 10.0f);
    EXPECT_EQ(f->health, 1);
    EXPECT_EQ(f->state, Fiend::kSight);
    Damage(*f, 10.0f, "isFromExplosion");
    EXPECT_EQ(f->state, Fiend::kDying);

    // A hit without damage counts as none but may still hurt; the player's death makes it idle.
    boost::shared_ptr<Fiend> g = MakeFiend("g");
    g->RecvMessage("TakeDamage", none);
    EXPECT_EQ(g->health, 100);
    g->OnPlayerDied();
    EXPECT_EQ(g->state, Fiend::kIdle);
    Marker("post", Vector3(0.0f, 0.0f, 0.0f));
    Properties post;
    post.Set("name", "post");
    g->RecvMessage("SetTarget", post);
    EXPECT_NE(g->state, Fiend::kIdle);
}
