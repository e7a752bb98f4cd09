#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "MonsterKit.h"
#include "code/game/level/TolvaneScene.h"
#include "code/game/player/PlayerObjects.h"

using namespace monstertest;

namespace {

const float kPi = 3.14159265f;

bool Near(const Vector3 &a, const Vector3 &b, float tolerance = 1e-4f) { return a.DistanceFrom(b) <= tolerance; }

}  // namespace

TEST_F(MonsterTest, KeysAreReadAsWholeCountsWithTheirDefaults) {
    struct Case {
        const char *keys;
        int health;
        int gibThreshold;
        float meleeRange;
        const char *sight;
    } cases[] = {
        {"{}", 100, -20, 0.0f, "sight"},
        {"{ health = 99.9, gib_threshold = -20.7 }", 99, -20, 0.0f, "sight"},
        {"{ health = 0.9, radius = 10 }", 0, -20, 25.0f, "sight"},
        {"{ health = 10.7, radius = 10, melee_range = 3 }", 10, -20, 3.0f, "sight"},
        {"{ sight_anim = 'rise' }", 100, -20, 0.0f, "rise"},
    };
    int i = 0;
    for (const Case &c : cases) {
        boost::shared_ptr<PlainMonster> m = MakePlain("m" + std::to_string(i++), c.keys);
        ASSERT_TRUE(m) << c.keys;
        EXPECT_EQ(m->health, c.health) << c.keys;
        EXPECT_EQ(m->gibThreshold, c.gibThreshold) << c.keys;
        EXPECT_EQ(m->meleeRange, c.meleeRange) << c.keys;
        EXPECT_EQ(m->sightAnim, c.sight) << c.keys;
    }
    EXPECT_EQ(lines.Errors(), "");

    // A mistyped key warns and keeps the default; a missing model is an error.
    boost::shared_ptr<PlainMonster> typo = MakePlain("typo", "{ sight_anim = 4, health = 'many' }");
    EXPECT_EQ(typo->sightAnim, "sight");
    EXPECT_EQ(typo->health, 100);
    EXPECT_EQ(Count(lines.Errors(), "failed to cast"), 2);
    Properties bare = At(Vector3());
    boost::shared_ptr<PlainMonster> modelless = SpawnAs<PlainMonster>("PlainMonster", "bare", bare);
    ASSERT_TRUE(modelless);
    EXPECT_FALSE(modelless->GetModel());
    EXPECT_NE(lines.Errors().find("Missing required property 'modelname'"), std::string::npos);

    // The class's own default radius comes later and leaves the reach alone.
    boost::shared_ptr<Zombie> z = MakeZombie("z");
    EXPECT_EQ(z->bodySphere.radius, 24.0f);
    EXPECT_EQ(z->meleeRange, 0.0f);
}

TEST_F(MonsterTest, LinesFindTheHeadFirstAndSpheresFindTheBodyOnly) {
    // Body: centre (0, 56, 0), radius 20. Head: centre (0, 80, 0), radius 8.
    boost::shared_ptr<PlainMonster> m = MakePlain("m", "{ radius = 20 }");
    ASSERT_TRUE(m);
    const Vector3 across(1.0f, 0.0f, 0.0f);
    struct Line {
        float y;
        bool hit;
        bool head;
        float t1;
    } lines_[] = {
        {84.0f, true, true, 100.0f - std::sqrt(48.0f)},  // head only
        {56.0f, true, false, 80.0f},                    // body only
        {73.0f, true, true, 100.0f - std::sqrt(15.0f)},  // both: the head's distances, not the body's 89.5
        {95.0f, false, false, 0.0f},
    };
    for (const Line &l : lines_) {
        CollisionInfo info;
        float t1 = -1.0f, t2 = -1.0f;
        EXPECT_EQ(m->IsTouchingLine(info, Vector3(-100.0f, l.y, 0.0f), across, t1, t2), l.hit) << l.y;
        EXPECT_EQ(info.headHit, l.head) << l.y;
        if (l.hit) {
            // The sphere test's square root is an estimate.
            EXPECT_NEAR(t1, l.t1, 1.0f) << l.y;
        }
    }

    Vector3 point;
    EXPECT_TRUE(m->IsTouchingSphere(Vector3(30.0f, 56.0f, 0.0f), 10.0f, point));
    EXPECT_TRUE(Near(point, Vector3(20.0f, 56.0f, 0.0f)));
    EXPECT_FALSE(m->IsTouchingSphere(Vector3(0.0f, 80.0f, 30.0f), 5.0f, point));

    // Hidden from view: no line hits, but an explosion still reaches it.
    CollisionInfo info;
    float t1, t2;
    m->DisableDraw();
    EXPECT_FALSE(m->IsTouchingLine(info, Vector3(-100.0f, 56.0f, 0.0f), across, t1, t2));
    EXPECT_TRUE(m->IsTouchingSphere(Vector3(30.0f, 56.0f, 0.0f), 10.0f, point));
    m->EnableDraw();

    // Dead: neither, and no blood.
    m->health = 0;
    EXPECT_FALSE(m->IsTouchingLine(info, Vector3(-100.0f, 56.0f, 0.0f), across, t1, t2));
    EXPECT_FALSE(m->IsTouchingSphere(Vector3(30.0f, 56.0f, 0.0f), 10.0f, point));
    m->PlayHitEffect(Vector3(), false);
    EXPECT_TRUE(game.effects.empty());
}

TEST_F(MonsterTest, HitsSprayTheMonstersOwnBloodOrTheHeadShotsEffects) {
    boost::shared_ptr<PlainMonster> m = MakePlain("m", "{ hit_effect1 = 'ooze_a' }");
    m->PlayHitEffect(Vector3(1.0f, 2.0f, 3.0f), false);
    m->PlayHitEffect(Vector3(), true);
    ASSERT_EQ(game.effects.size(), 4u);
    EXPECT_EQ(game.effects[0].name, "ooze_a");
    EXPECT_TRUE(Near(game.effects[0].at, Vector3(1.0f, 2.0f, 3.0f)));
    EXPECT_EQ(game.effects[1].name, "blood_splatter_02");
    EXPECT_EQ(game.effects[2].name, "blood_head_shot_01");
    EXPECT_EQ(game.effects[3].name, "blood_head_shot_02");
}

TEST_F(MonsterTest, FacingTurnsATenthOfTheWayAndTheHeadFollowsIt) {
    boost::shared_ptr<PlainMonster> m = MakePlain("m", "{ headoffsetz = 10 }");
    EXPECT_TRUE(Near(m->facingDir, Vector3(0.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(Near(m->HeadCentre(), Vector3(0.0f, 80.0f, 10.0f)));

    m->SetIdealDir(Vector3(3.0f, 7.0f, 0.0f));
    EXPECT_TRUE(Near(m->idealDir, Vector3(1.0f, 0.0f, 0.0f)));
    game.Tick();
    float pitch, yaw;
    m->facingDir.ToAngles(pitch, yaw);
    EXPECT_NEAR(yaw, 9.0f, 0.01f);
    game.Tick(80);
    EXPECT_TRUE(Near(m->facingDir, Vector3(1.0f, 0.0f, 0.0f), 1e-3f));
    EXPECT_TRUE(Near(m->HeadCentre(), Vector3(10.0f, 80.0f, 0.0f), 1e-2f));

    // Straight up or onto itself: a warning, and the old direction stays.
    lines.Clear();
    m->SetIdealDir(Vector3(0.0f, 5.0f, 0.0f));
    m->SetIdealDir(Vector3());
    EXPECT_TRUE(Near(m->idealDir, Vector3(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(Count(lines.Errors(), "WARNING: 'm' is directly on target\n"), 2);
}

TEST_F(MonsterTest, AMonsterBuiltToFaceThePlayerTurnsToHimAtOnce) {
    player->transform.position = Vector3(-50.0f, 20.0f, 0.0f);
    boost::shared_ptr<PlainMonster> m = MakePlain("m", "{ auto_face_player = true }");
    EXPECT_TRUE(Near(m->facingDir, Vector3(-1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(m->idealDir, m->facingDir));
    Vector3 forward(0.0f, 0.0f, 1.0f);
    m->transform.rotation.RotatePoint(forward);
    EXPECT_TRUE(Near(forward, Vector3(-1.0f, 0.0f, 0.0f)));

    // Without the key the construction turn decides: a quarter turn about Y.
    Properties p = At(Vector3(), Table("{ modelname = 'zombie' }"));
    p.Set<float>("qy", std::sin(kPi / 4.0f));
    p.Set<float>("qw", std::cos(kPi / 4.0f));
    boost::shared_ptr<PlainMonster> turned = SpawnAs<PlainMonster>("PlainMonster", "turned", p);
    EXPECT_TRUE(Near(turned->facingDir, Vector3(1.0f, 0.0f, 0.0f), 1e-3f));
}

TEST_F(MonsterTest, AMonsterWhoseTargetDiesTurnsOnThePlayer) {
    player->transform.position = Vector3(0.0f, 0.0f, 200.0f);
    boost::shared_ptr<PlainMonster> m = MakePlain("m");
    {
        boost::shared_ptr<GameObject> bait = Marker("bait", Vector3(300.0f, 0.0f, 0.0f));
        m->seekMover.SetTarget(bait);
        game.objects.Release(bait);
    }
    m->seekMover.SetPos(Vector3());
    m->seekMover.Tick();
    EXPECT_EQ(m->seekMover.GetTarget(), player);
    EXPECT_GT(m->seekMover.GetPos().z, 0.0f);
}

TEST_F(MonsterTest, GibbingTakesTheThresholdOrWorseAndNamesEveryGibOfTheRun) {
    struct Case {
        const char *keys;
        int health;
        bool gibs;
    } cases[] = {
        {"{}", -20, true},
        {"{}", -19, false},
        {"{ gib_threshold = 0 }", 0, true},
        {"{ do_gib = false }", -500, false},
    };
    for (const Case &c : cases) {
        boost::shared_ptr<PlainMonster> m = MakePlain("case", c.keys);
        m->health = c.health;
        EXPECT_EQ(m->ShouldGib(), c.gibs) << c.keys << " " << c.health;
        game.objects.Release(m);
    }

    boost::shared_ptr<PlainMonster> a = MakePlain("A", "{ radius = 20 }");
    boost::shared_ptr<PlainMonster> b = MakePlain("B", "{ radius = 0 }");
    a->health = b->health = -30;
    a->DoGibEffect();
    const Vector3 centreA(0.0f, 56.0f, 0.0f);
    std::vector<boost::shared_ptr<GameObject> > gibs;
    int first = -1;
    for (const auto &entry : game.objects.objects.pairs) {
        if (entry.second->className != "Gib") continue;
        gibs.push_back(entry.second);
        const int index = std::stoi(entry.second->name);
        if (first < 0 || index < first) first = index;
    }
    ASSERT_EQ(gibs.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Alive(std::to_string(first + i) + "_gib_A")) << i;
    // Thrown out from within the body, between a tenth and three quarters of it.
    for (const boost::shared_ptr<GameObject> &gib : gibs) {
        const float out = gib->transform.position.DistanceFrom(centreA);
        EXPECT_GE(out, 2.0f - 1e-3f);
        EXPECT_LE(out, 15.0f + 1e-3f);
    }
    b->DoGibEffect();
    for (int i = 4; i < 8; ++i) {
        boost::shared_ptr<GameObject> gib = game.objects.Get(std::to_string(first + i) + "_gib_B");
        ASSERT_TRUE(gib) << i;
        // No body to come out of: every gib starts at its centre.
        EXPECT_TRUE(Near(gib->transform.position, Vector3(0.0f, 56.0f, 0.0f)));
    }
    EXPECT_TRUE(a->IsHidden());
    EXPECT_EQ(sound->Count("Monsters/Shared/Gib"), 2);
    EXPECT_EQ(sound->Count("Monsters/Shared/Disappear"), 0);
    ASSERT_GE(game.effects.size(), 1u);
    EXPECT_EQ(game.effects[0].name, "blood_gib_01");
    EXPECT_TRUE(Near(game.effects[0].at, centreA));
}

TEST_F(MonsterTest, TheDissolveRunsOnceAndHidesOnItsFortyFifthTick) {
    boost::shared_ptr<PlainMonster> m =
        MakePlain("m", "{ death_effect1 = 'smoke_a', death_effect2 = 'smoke_b' }", Vector3(5.0f, 0.0f, 0.0f));
    m->DoDeathEffect();
    m->DoDeathEffect();
    EXPECT_EQ(sound->Count("Monsters/Shared/Disappear"), 1);
    ASSERT_EQ(game.effects.size(), 2u);
    EXPECT_EQ(game.effects[0].name, "smoke_a");
    EXPECT_EQ(game.effects[1].name, "smoke_b");
    EXPECT_TRUE(Near(game.effects[1].at, Vector3(5.0f, 0.0f, 0.0f)));

    game.Tick(44);
    EXPECT_EQ(m->deathEffectFrames, 44u);
    EXPECT_FALSE(m->IsHidden());
    game.Tick();
    EXPECT_TRUE(m->IsHidden());
    // Nothing of its own waits: gone on the next tick, its behaviour stopped.
    const int ticks = m->behaviourTicks;
    EXPECT_TRUE(Alive("m"));
    game.Tick();
    EXPECT_FALSE(Alive("m"));
    EXPECT_EQ(m->behaviourTicks, ticks);

    // A mistyped effect name warns and spawns nothing.
    boost::shared_ptr<PlainMonster> odd = MakePlain("odd", "{ death_effect1 = 3 }");
    odd->DoDeathEffect();
    EXPECT_EQ(game.effects.size(), 2u);
    EXPECT_NE(lines.Errors().find("PROPERTY 'death_effect1' failed to cast"), std::string::npos);
}

TEST_F(MonsterTest, AHiddenMonsterWaitsForEverythingItSpawned) {
    boost::shared_ptr<PlainMonster> m = MakePlain("m", "{ radius = 20 }");
    boost::shared_ptr<GameObject> fireball = Marker("fireball");
    m->AddToReleaseWaitList(fireball);
    m->AddToReleaseWaitList(boost::shared_ptr<GameObject>());
    m->health = -25;
    m->DoGibEffect();
    ASSERT_EQ(m->releaseWaitList.size(), 5u);

    // Gibs settle and go within a few seconds; the fireball is still there.
    EXPECT_TRUE(TickUntil([&] {
        for (const auto &entry : game.objects.objects.pairs)
            if (entry.second->className == "Gib") return false;
        return true;
    }, 600));
    game.Tick(3);
    EXPECT_TRUE(Alive("m"));
    game.objects.Release(fireball);
    fireball.reset();
    game.Tick();
    EXPECT_FALSE(Alive("m"));
}

TEST_F(MonsterTest, ThePlayersDeathFreezesEveryMonsterWhereItIs) {
    boost::shared_ptr<PlainMonster> m = MakePlain("m");
    m->DoDeathEffect();
    game.Tick(10);
    const int ticks = m->behaviourTicks;
    player->SendEvent("Died");
    EXPECT_EQ(m->playerDeaths, 1);
    game.Tick(100);
    EXPECT_EQ(m->behaviourTicks, ticks);
    EXPECT_EQ(m->deathEffectFrames, 10u);
    EXPECT_FALSE(m->IsHidden());
    EXPECT_TRUE(Alive("m"));

    // A monster built while there is no player never hears of it.
    game.player.reset();
    boost::shared_ptr<PlainMonster> late = MakePlain("late", "{ auto_face_player = true }");
    EXPECT_TRUE(Near(late->facingDir, Vector3(0.0f, 0.0f, 1.0f)));
    game.player = player;
    player->SendEvent("Died");
    EXPECT_EQ(late->playerDeaths, 0);
}

// A level whose results show stands still behind them, as for a death.
TEST_F(MonsterTest, AnEndedLevelFreezesEveryMonsterWhereItIs) {
    boost::shared_ptr<PlainMonster> m = MakePlain("m");
    game.Tick(10);
    const int ticks = m->behaviourTicks;
    game.levelOver = true;
    game.Tick(100);
    EXPECT_EQ(m->behaviourTicks, ticks);
    EXPECT_EQ(m->playerDeaths, 0);
}

// --- Sight ---

namespace {

// The player's eye 200 behind the origin, looking along +z past it.
const Vector3 kEye(0.0f, 72.0f, -200.0f);

// "screen": a wall across the view that hides everything beyond it.
void CacheScreenModel(ResourceManager &resources) {
    CacheBoxModel(resources, "screen", Vector3(-400.0f, 0.0f, -2.0f), Vector3(400.0f, 400.0f, 2.0f));
}

}  // namespace

// Nothing reaches the player from out of his sight: a zombie within reach
// but beside his view begins no attack and stands; once he turns to it, it
// swings and its blows land, each naming it.
TEST_F(MonsterTest, AttacksBeginAndBlowsLandOnlyWhileThePlayerSeesTheMonster) {
    LookFrom(kEye, Vector3(0.0f, 72.0f, 0.0f));
    boost::shared_ptr<Zombie> z =
        MakeZombie("z", "{ melee_range = 1000, speed = 0, melee_damage = 3 }", Vector3(400.0f, 0.0f, 0.0f));
    EXPECT_FALSE(z->SeenByPlayer());
    game.Tick(120);
    EXPECT_EQ(z->attacksBegun, 0u);
    EXPECT_NE(z->state, Zombie::kAttack);
    EXPECT_TRUE(player->hits.empty());

    LookFrom(kEye, z->BodyCentre());
    EXPECT_TRUE(z->ShowsFairly());
    ASSERT_TRUE(TickUntil([&] { return !player->hits.empty(); }));
    EXPECT_GE(z->attacksBegun, 1u);
    EXPECT_EQ(player->hits[0], 3.0f);
    EXPECT_EQ(player->attackers[0], "z");
}

// A fair part of a monster must show for its attack to begin: its head
// alone at the bottom of the view is seen, but no attack begins until more
// of it shows.
TEST_F(MonsterTest, AnAttackBeginsOnlyWithAFairPartOfTheMonsterInView) {
    // A head held high over a small body, the view tipped up 34 degrees.
    boost::shared_ptr<Zombie> tall = MakeZombie(
        "tall", "{ radius = 10, headoffsety = 150, melee_range = 1000, speed = 0 }", Vector3(400.0f, 0.0f, 0.0f));
    LookFrom(kEye, Vector3(400.0f, 373.0f, 0.0f));
    EXPECT_FALSE(game.camera.SphereInView(tall->BodyCentre(), tall->bodySphere.radius));
    EXPECT_TRUE(game.camera.SphereInView(tall->HeadCentre(), tall->headSphere.radius));
    EXPECT_TRUE(tall->SeenByPlayer());
    EXPECT_LT(tall->SightPointsSeen(), Monster::kFairSightPoints);
    EXPECT_FALSE(tall->ShowsFairly());
    game.Tick(60);
    EXPECT_EQ(tall->attacksBegun, 0u);
    // The view lowered onto its body: it swings.
    LookFrom(kEye, tall->BodyCentre() + Vector3(0.0f, 60.0f, 0.0f));
    EXPECT_TRUE(tall->ShowsFairly());
    ASSERT_TRUE(TickUntil([&] { return tall->attacksBegun > 0; }));
    EXPECT_EQ(tall->state, Zombie::kAttack);
}

// Most of a monster showing is not enough while its torso's centre is
// hidden: no attack begins; it steps out to where its middle shows first.
TEST_F(MonsterTest, AnAttackBeginsOnlyWithTheTorsosCentreInSight) {
    // A speck just big enough to hide one point of the body behind it.
    CacheBoxModel(app.Resources(), "speck", Vector3(-1.5f, -1.5f, -1.5f), Vector3(1.5f, 1.5f, 1.5f));
    LookFrom(kEye, Vector3(0.0f, 72.0f, 0.0f));
    boost::shared_ptr<Zombie> z =
        MakeZombie("z", "{ melee_range = 1000, speed = 2 }", Vector3(0.0f, 0.0f, 300.0f));
    const Vector3 torso = z->transform.position + Vector3(0.0f, z->height, 0.0f);
    ASSERT_TRUE(Spawn("PlainMonster", "speck", At(kEye + (torso - kEye) * 0.4f, Table("{ modelname = 'speck' }"))));
    bool torsoShows = true;
    EXPECT_GE(z->SightPointsSeen(&torsoShows), Monster::kFairSightPoints);
    EXPECT_FALSE(torsoShows);
    EXPECT_FALSE(z->ShowsFairly());
    const Vector3 start = z->transform.position;
    ASSERT_TRUE(TickUntil([&] { return z->attacksBegun > 0; }, 200));
    EXPECT_GT(z->transform.position.DistanceFrom(start), 1.0f) << "it stepped out first";
    EXPECT_TRUE(z->ShowsFairly());
}

namespace {

// A speck just big enough to hide a point or two of a body behind it.
boost::shared_ptr<Model> SpeckModel() {
    class Speck : public FakeModel {
    public:
        Speck() : FakeModel(none, {{"idle", 1}}) {}
        bool GetBounds(Vector3 &mins, Vector3 &maxs) const override {
            mins = Vector3(-1.5f, -1.5f, -1.5f);
            maxs = Vector3(1.5f, 1.5f, 1.5f);
            return true;
        }
        Properties none;
    };
    boost::shared_ptr<Model> speck(new Speck);
    speck->name = "speck";
    return speck;
}

}  // namespace

// A blow is judged as it lands, not only as its attack began: a zombie whose
// torso's centre goes out of fair sight mid-swing lands none of the swing's
// hit frames; it steps out to where it shows and strikes from there.
TEST_F(MonsterTest, ABlowLandsOnlyFromAMonsterThatShowsFairlyAsItLands) {
    app.Resources().models.objects.Set("speck", SpeckModel());
    LookFrom(kEye, Vector3(0.0f, 72.0f, 0.0f));
    boost::shared_ptr<Zombie> z =
        MakeZombie("z", "{ melee_range = 1000, speed = 2, melee_damage = 3 }", Vector3(0.0f, 0.0f, 300.0f));
    ASSERT_TRUE(TickUntil([&] { return z->attacksBegun > 0; }));
    ASSERT_TRUE(player->hits.empty());
    z->meleeSwingCount = 100;
    const Vector3 torso = z->transform.position + Vector3(0.0f, z->height, 0.0f);
    ASSERT_TRUE(Spawn("PlainMonster", "speck", At(kEye + (torso - kEye) * 0.4f, Table("{ modelname = 'speck' }"))));
    EXPECT_TRUE(z->SeenByPlayer());
    EXPECT_FALSE(z->ShowsFairly());
    const Vector3 start = z->transform.position;
    // Its swing plays out behind the speck, then it steps out.
    ASSERT_TRUE(TickUntil([&] { return z->transform.position.DistanceFrom(start) > 1.0f || !player->hits.empty(); }));
    EXPECT_TRUE(player->hits.empty()) << "a blow landed from behind the speck";
    ASSERT_TRUE(TickUntil([&] { return !player->hits.empty(); }, 400));
    EXPECT_TRUE(z->ShowsFairly());
}

// A zombie that reaches the player out of his sight waits for it, its reach
// stretched to where it stands; once it shows it comes in and swings only
// from its own reach, which it then keeps.
TEST_F(MonsterTest, AMonsterThatWaitedInViewComesInAndGetsItsReachBack) {
    // A screen across the view hides everything beyond it until it goes.
    CacheScreenModel(app.Resources());
    // The eye at the player, looking along +z; the zombie behind him.
    LookFrom(Vector3(0.0f, 72.0f, 0.0f), Vector3(0.0f, 72.0f, 200.0f));
    boost::shared_ptr<GameObject> screen =
        Spawn("PlainMonster", "screen", At(Vector3(0.0f, 0.0f, 12.0f), Table("{ modelname = 'screen' }")));
    ASSERT_TRUE(screen);
    // A reach the view holds it whole within.
    boost::shared_ptr<Zombie> z =
        MakeZombie("z", "{ melee_range = 150, speed = 4, radius = 25 }", Vector3(0.0f, 0.0f, -300.0f));
    const auto distance = [&] { return std::hypot(z->transform.position.x, z->transform.position.z); };
    // Unseen, it stands off further and further ahead, its reach stretched.
    ASSERT_TRUE(TickUntil([&] { return z->seekMover.targetRadius > 220.0f; }, 600));
    EXPECT_EQ(z->attacksBegun, 0u);
    EXPECT_GT(z->transform.position.z, 200.0f);
    // In sight it comes in first.
    screen->DisableDraw();
    ASSERT_TRUE(TickUntil([&] { return z->attacksBegun > 0; }, 300));
    EXPECT_LE(distance(), 150.0f + 4.0f) << "its first swing from its own reach";
    EXPECT_GT(z->transform.position.z, 0.0f) << "in front of the player";
    EXPECT_EQ(z->seekMover.targetRadius, 150.0f);
    // Put back where it waited, it walks in again before it swings.
    const unsigned int swings = z->attacksBegun;
    z->transform.position = Vector3(0.0f, 0.0f, 300.0f);
    z->seekMover.SetPos(z->transform.position);
    z->Approach();
    game.Tick();
    EXPECT_EQ(z->attacksBegun, swings);
    EXPECT_EQ(z->state, Zombie::kApproach);
    ASSERT_TRUE(TickUntil([&] { return z->attacksBegun > swings; }, 300));
    EXPECT_LE(distance(), 150.0f + 4.0f);
}

// A monster that waited in view and stands at its own reach but for a
// rounding hair has no nearer step to take: it swings from where it stands
// instead of waiting for a step that goes nowhere. (Once the summit's boss
// stood so for good, fairly in view, the ride held for it.)
TEST_F(MonsterTest, AMonsterAtItsReachButForRoundingStrikesInsteadOfWaiting) {
    CacheScreenModel(app.Resources());
    LookFrom(Vector3(0.0f, 72.0f, 0.0f), Vector3(0.0f, 72.0f, 200.0f));
    boost::shared_ptr<GameObject> screen =
        Spawn("PlainMonster", "screen", At(Vector3(0.0f, 0.0f, 12.0f), Table("{ modelname = 'screen' }")));
    ASSERT_TRUE(screen);
    boost::shared_ptr<Zombie> z =
        MakeZombie("z", "{ melee_range = 150, speed = 4, radius = 25 }", Vector3(0.0f, 0.0f, -300.0f));
    // Unseen, it waits: its reach is stretched to where it stands.
    ASSERT_TRUE(TickUntil([&] { return z->seekMover.targetRadius > 220.0f; }, 600));
    ASSERT_EQ(z->attacksBegun, 0u);
    // In sight, just past its own reach of 150 (the nearest float above it).
    screen->DisableDraw();
    z->transform.position = Vector3(0.0f, 0.0f, std::nextafter(150.0f, 200.0f));
    z->seekMover.SetPos(z->transform.position);
    ASSERT_GT(z->seekMover.CalcSeekDistance(z->seekMover.GetTarget()), 150.0f);
    ASSERT_TRUE(z->ShowsFairly());
    EXPECT_TRUE(TickUntil([&] { return z->attacksBegun > 0; }, 60)) << "it waited at its reach for a step of nothing";
}

// Waiting for the player's sight, a monster walks only where it can stand:
// not through a wall, not off the end of its floor.
TEST_F(MonsterTest, AWaitingMonsterStepsOnlyWhereItCanStand) {
    struct Case {
        const char *what;
        // The face in its way, and how far along z it may come.
        Vector3 a, b, c, d;
        float farthest;
    } cases[] = {
        {"a wall across its way", Vector3(-400, -10, 40), Vector3(400, -10, 40), Vector3(400, 300, 40),
         Vector3(-400, 300, 40), 40.0f},
        {"a floor that ends", Vector3(-400, 0, -300), Vector3(400, 0, -300), Vector3(400, 0, 40),
         Vector3(-400, 0, 40), 40.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TolvaneScene scene;
        std::vector<VertexPosClrTex> vertices;
        std::vector<unsigned short> set;
        AddQuad(vertices, set, c.a, c.b, c.c, c.d);
        scene.occluders.Build(vertices, {set});
        game.scene = &scene;
        // Within reach behind the player, who looks along +z and up, over
        // everything on the floor: it never shows, and waits further and
        // further ahead.
        LookFrom(Vector3(0.0f, 72.0f, 0.0f), Vector3(0.0f, 272.0f, 200.0f));
        boost::shared_ptr<Zombie> z = MakeZombie(std::string("z") + c.what, "{ melee_range = 30, speed = 4 }",
                                                 Vector3(0.0f, 0.0f, -20.0f));
        float farthest = z->transform.position.z;
        for (int tick = 0; tick < 200; ++tick) {
            game.Tick();
            farthest = std::max(farthest, z->transform.position.z);
        }
        EXPECT_GT(farthest, 0.0f) << "it walked toward the player's view";
        EXPECT_LE(farthest, c.farthest);
        z->DisableDraw();
        z->hidden = true;
        game.scene = nullptr;
    }
}

// A monster in the middle of the view shows whole; hidden it does not show,
// and without a view camera it always does.
TEST_F(MonsterTest, AMonsterIsOutOfSightHiddenAndInSightWithoutAView) {
    LookFrom(kEye, Vector3(0.0f, 72.0f, 0.0f));
    boost::shared_ptr<Zombie> z = MakeZombie("z", "{ speed = 0 }", Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(z->SightPointsSeen(), Monster::kSightPoints);
    // Hidden, or without a view at all.
    z->DisableDraw();
    EXPECT_FALSE(z->SeenByPlayer());
    z->EnableDraw();
    game.withCamera = false;
    EXPECT_TRUE(z->SeenByPlayer());
}

// What stands between the player and a monster: another monster hides it
// (no attack may begin), a pickup of the same size does not, nor one not
// drawn.
TEST_F(MonsterTest, AMonsterInFrontHidesAnotherAndAPickupDoesNot) {
    RegisterPlayerObjects(game.objects.factory);
    // A model as wide and tall as the zombie behind it.
    CacheBoxModel(app.Resources(), "block", Vector3(-40.0f, 0.0f, -40.0f), Vector3(40.0f, 120.0f, 40.0f));
    struct Case {
        const char *kind;
        bool drawn;
        bool hides;
    } cases[] = {{"PlainMonster", true, true}, {"PickupItem", true, false}, {"PlainMonster", false, false}};
    LookFrom(kEye, Vector3(0.0f, 72.0f, 0.0f));
    boost::shared_ptr<Zombie> z = MakeZombie("z", "{ speed = 0 }", Vector3(0.0f, 0.0f, 300.0f));
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.drawn ? " drawn" : " not drawn"));
        boost::shared_ptr<GameObject> front = Spawn(c.kind, "front" + std::to_string(n++),
                                                    At(Vector3(), Table("{ modelname = 'block', radius = 20 }")));
        ASSERT_TRUE(front);
        if (!c.drawn) front->DisableDraw();
        EXPECT_EQ(z->ShowsFairly(), !c.hides);
        if (!c.hides) {
            EXPECT_EQ(z->SightPointsSeen(), Monster::kSightPoints);
        }
        // Out of the way of the next case.
        front->DisableDraw();
    }
}

// A dodge is offered only for a monster the player sees, once, and is
// withdrawn as soon as it leaves his view.
TEST_F(MonsterTest, ADodgeOfferLastsOnlyWhileThePlayerSeesTheMonster) {
    LookFrom(kEye, Vector3(0.0f, 72.0f, 0.0f));
    boost::shared_ptr<PlainMonster> ahead = MakePlain("ahead", "{ radius = 20 }", Vector3(0.0f, 0.0f, 100.0f));
    boost::shared_ptr<PlainMonster> behind = MakePlain("behind", "{ radius = 20 }", Vector3(0.0f, 0.0f, -400.0f));
    behind->ShowDodge();
    EXPECT_EQ(player->dodgeOffers, 0);
    ahead->ShowDodge();
    ahead->ShowDodge();
    EXPECT_EQ(player->dodgeOffers, 1);
    game.Tick(5);
    EXPECT_EQ(player->dodgeOffers, 1);
    LookFrom(kEye, Vector3(-600.0f, 72.0f, -200.0f));
    game.Tick();
    EXPECT_EQ(player->dodgeOffers, 0);
    EXPECT_FALSE(ahead->dodgeShown);
}

// "StandDown": a monster out of the player's sight stops and hides for good
// at once, giving up its dodge offer and its turn to throw; one he sees
// fights on until it leaves his view. A hidden one cannot be hit.
TEST_F(MonsterTest, AMonsterStandsDownOnceThePlayerDoesNotSeeIt) {
    Monster::sFireballQueue.Reset();
    LookFrom(kEye, Vector3(0.0f, 72.0f, 0.0f));
    boost::shared_ptr<PlainMonster> ahead = MakePlain("ahead", "{ radius = 20 }", Vector3(0.0f, 0.0f, 100.0f));
    boost::shared_ptr<PlainMonster> behind = MakePlain("behind", "{ radius = 20 }", Vector3(0.0f, 0.0f, -400.0f));
    ahead->ShowDodge();
    for (const auto &m : {ahead, behind}) {
        m->AddToFireballQueue(1.0f);
        m->RecvMessage("StandDown");
    }
    EXPECT_TRUE(behind->stoodDown);
    EXPECT_FALSE(behind->tickEnabled);
    EXPECT_FALSE(behind->drawEnabled);
    EXPECT_FALSE(behind->IsInFireballQueue());
    EXPECT_FALSE(behind->MayAttack());

    const int ticks = ahead->behaviourTicks;
    game.Tick(3);
    EXPECT_EQ(ahead->behaviourTicks, ticks + 3);
    EXPECT_TRUE(ahead->IsInFireballQueue());
    EXPECT_EQ(player->dodgeOffers, 1);
    EXPECT_TRUE(ahead->MayAttack());

    LookFrom(kEye, Vector3(-600.0f, 72.0f, -200.0f));
    game.Tick(3);
    EXPECT_TRUE(ahead->stoodDown);
    EXPECT_EQ(ahead->behaviourTicks, ticks + 3);
    EXPECT_FALSE(ahead->IsInFireballQueue());
    EXPECT_EQ(player->dodgeOffers, 0);
    EXPECT_EQ(Monster::sFireballQueue.Size(), 0u);
    // Back in view it stays gone, and shots pass where it stood.
    LookFrom(kEye, Vector3(0.0f, 72.0f, 0.0f));
    game.Tick(3);
    EXPECT_FALSE(ahead->drawEnabled);
    CollisionInfo info;
    float t1 = 0.0f, t2 = 0.0f;
    EXPECT_FALSE(ahead->IsTouchingLine(info, kEye, Vector3(0.0f, -0.2f, 1.0f), t1, t2));
    EXPECT_TRUE(Alive("ahead"));
}

// --- Gibs ---

namespace {

Properties GibBag(float y, float finalHeight, bool withHeight = true) {
    Properties p;
    p.Set("classname", "Gib");
    p.Set("name", "g");
    p.Set<float>("StartPosX", 0.0f);
    p.Set<float>("StartPosY", y);
    p.Set<float>("StartPosZ", 0.0f);
    if (withHeight) p.Set<float>("FinalHeight", finalHeight);
    return p;
}

}  // namespace

TEST_F(MonsterTest, AGibBouncesOnItsFloorSettlesAndGoes) {
    // Started below its floor (0 + 8): put on the floor at once, bouncing up.
    Properties below = GibBag(2.0f, 0.0f);
    boost::shared_ptr<Gib> gib = boost::dynamic_pointer_cast<Gib>(game.objects.Instance(below));
    ASSERT_TRUE(gib);
    EXPECT_EQ(gib->floorHeight, 8.0f);
    EXPECT_TRUE(gib->GetModel());
    EXPECT_EQ(gib->modelController.GetAnimationName(), "idle");
    const float falling = gib->velocity.y - 0.3f;
    game.Tick();
    EXPECT_EQ(gib->transform.position.y, 8.0f);
    // Reflected and damped to a fifth to a half.
    EXPECT_LE(gib->velocity.y * falling, 0.0f);
    EXPECT_GE(std::fabs(gib->velocity.y), 0.2f * std::fabs(falling) - 1e-5f);
    EXPECT_LE(std::fabs(gib->velocity.y), 0.5f * std::fabs(falling) + 1e-5f);

    // Once it rests it goes 31 ticks later.
    ASSERT_TRUE(TickUntil([&] { return !gib->airborne; }, 400));
    for (int i = 0; i < 30; ++i) {
        game.Tick();
        ASSERT_TRUE(Alive("g")) << i;
    }
    game.Tick();
    EXPECT_FALSE(Alive("g"));
    EXPECT_EQ(lines.Errors(), "");
}

TEST_F(MonsterTest, AGibWithoutAFloorHeightSettlesAtTheHeightItStartedFrom) {
    Properties noHeight = GibBag(40.0f, 0.0f, false);
    boost::shared_ptr<Gib> gib = boost::dynamic_pointer_cast<Gib>(game.objects.Instance(noHeight));
    ASSERT_TRUE(gib);
    EXPECT_NE(lines.Errors().find("Missing required property 'FinalHeight'"), std::string::npos);
    EXPECT_EQ(gib->floorHeight, 40.0f);
    ASSERT_TRUE(TickUntil([&] { return !gib->airborne; }, 400));
    EXPECT_EQ(gib->transform.position.y, 40.0f);
}

TEST_F(MonsterTest, GibsSpinBetweenEightAndFifteenDegreesATickEachItsOwnWay) {
    std::vector<Vector3> velocities;
    for (int i = 0; i < 8; ++i) {
        Properties p = GibBag(100.0f, 0.0f);
        p.Set("name", "g" + std::to_string(i));
        boost::shared_ptr<Gib> gib = boost::dynamic_pointer_cast<Gib>(game.objects.Instance(p));
        ASSERT_TRUE(gib);
        const float degrees = 2.0f * std::acos(std::fabs(gib->spin.w)) / kPi * 180.0f;
        EXPECT_GE(degrees, 8.0f - 1e-3f);
        EXPECT_LE(degrees, 15.0f + 1e-3f);
        EXPECT_GE(gib->velocity.y, 0.0f);
        EXPECT_LE(std::fabs(gib->velocity.x), 1.5f);
        for (const Vector3 &v : velocities) EXPECT_FALSE(Near(v, gib->velocity, 1e-6f));
        velocities.push_back(gib->velocity);
    }
}
