#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MonsterBaseKit.h"

using namespace monstertest;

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

namespace {

// Counts a monster's "StoodDown" events, as a script's relay would hear them.
struct StoodDownCount : EventClient<Properties> {
    int heard = 0;
    void Heard(Properties &) { ++heard; }
    void Listen(GameObject &monster) {
        Subscribe(&monster, "StoodDown", fastdelegate::MakeDelegate(this, &StoodDownCount::Heard));
    }
};

}  // namespace

// "StandDown": a monster out of the player's sight stops and hides for good
// at once, giving up its dodge offer and its turn to throw; one he sees
// fights on until it leaves his view. A hidden one cannot be hit. Each says
// "StoodDown" once, as it goes.
TEST_F(MonsterTest, AMonsterStandsDownOnceThePlayerDoesNotSeeIt) {
    Monster::sFireballQueue.Reset();
    LookFrom(kEye, Vector3(0.0f, 72.0f, 0.0f));
    boost::shared_ptr<PlainMonster> ahead = MakePlain("ahead", "{ radius = 20 }", Vector3(0.0f, 0.0f, 100.0f));
    boost::shared_ptr<PlainMonster> behind = MakePlain("behind", "{ radius = 20 }", Vector3(0.0f, 0.0f, -400.0f));
    StoodDownCount aheadWent, behindWent;
    aheadWent.Listen(*ahead);
    behindWent.Listen(*behind);
    ahead->ShowDodge();
    for (const auto &m : {ahead, behind}) {
        m->AddToFireballQueue(1.0f);
        m->RecvMessage("StandDown");
    }
    EXPECT_TRUE(behind->stoodDown);
    EXPECT_EQ(behindWent.heard, 1);
    EXPECT_EQ(aheadWent.heard, 0);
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
    EXPECT_EQ(aheadWent.heard, 1);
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
    EXPECT_EQ(aheadWent.heard, 1);
    EXPECT_EQ(behindWent.heard, 1);
}
