#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MonsterBaseKit.h"
#include "code/game/level/TolvaneScene.h"
#include "code/game/monsters/PlayerSight.h"
#include "code/game/player/PlayerObjects.h"

using namespace monstertest;

namespace {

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

// A monster at reach that the player cannot fairly see steps, within two
// seconds, to where he does: here a counter as wide as the view hides it
// below its head, and a wall right behind it leaves no room further off,
// where it would wait straight ahead; the nearest spot he sees it at lies
// nearer him, in front of the counter.
TEST_F(MonsterTest, AMonsterAtReachUnseenStepsToWhereItShowsWithinTwoSeconds) {
    CacheBoxModel(app.Resources(), "counter", Vector3(-200.0f, 0.0f, -5.0f), Vector3(200.0f, 70.0f, 5.0f));
    TolvaneScene scene;
    std::vector<VertexPosClrTex> vertices;
    std::vector<unsigned short> set;
    AddQuad(vertices, set, Vector3(-400, -10, 170), Vector3(400, -10, 170), Vector3(400, 300, 170),
            Vector3(-400, 300, 170));
    scene.occluders.Build(vertices, {set});
    game.scene = &scene;
    LookFrom(Vector3(0.0f, 72.0f, 0.0f), Vector3(0.0f, 40.0f, 200.0f));
    ASSERT_TRUE(Spawn("PlainMonster", "counter", At(Vector3(0.0f, 0.0f, 100.0f), Table("{ modelname = 'counter' }"))));
    boost::shared_ptr<Zombie> z =
        MakeZombie("z", "{ melee_range = 160, speed = 4 }", Vector3(0.0f, 0.0f, 150.0f));
    game.Tick();
    ASSERT_FALSE(z->ShowsFairly());
    EXPECT_TRUE(TickUntil([&] { return z->ShowsFairly(); }, 60)) << "still unseen at " << z->transform.position.x
                                                                 << ", " << z->transform.position.z;
    EXPECT_TRUE(TickUntil([&] { return z->attacksBegun > 0; }, 30));
    game.scene = nullptr;
}

// Whatever it is doing (here it idles, and would never move of itself), a
// monster within reach of the player that he does not fairly see steps
// within two seconds to where he does, or, with nowhere he would, away out
// of its reach.
TEST_F(MonsterTest, AnyMonsterAtReachUnseenShowsOrLeavesItsReachWithinTwoSeconds) {
    CacheBoxModel(app.Resources(), "counter", Vector3(-200.0f, 0.0f, -5.0f), Vector3(200.0f, 70.0f, 5.0f));
    struct Case {
        const char *what;
        Vector3 at;
        // A counter before it, hiding it below its head; a wall of the level
        // across the view at this z (none at 0).
        bool counter;
        float wallZ;
        bool shows;
    } cases[] = {
        {"beside him, off the screen", Vector3(90.0f, 0.0f, 0.0f), false, 0.0f, true},
        {"behind him", Vector3(0.0f, 0.0f, -70.0f), false, 0.0f, true},
        {"behind a counter that hides it below its head", Vector3(0.0f, 0.0f, 150.0f), true, 170.0f, true},
        {"beside him, a wall right before his eye", Vector3(90.0f, 0.0f, 0.0f), false, 12.0f, false},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TolvaneScene scene;
        if (c.wallZ != 0.0f) {
            std::vector<VertexPosClrTex> vertices;
            std::vector<unsigned short> set;
            AddQuad(vertices, set, Vector3(-400, -10, c.wallZ), Vector3(400, -10, c.wallZ), Vector3(400, 300, c.wallZ),
                    Vector3(-400, 300, c.wallZ));
            scene.occluders.Build(vertices, {set});
            game.scene = &scene;
        }
        LookFrom(Vector3(0.0f, 72.0f, 0.0f), Vector3(0.0f, 40.0f, 200.0f));
        boost::shared_ptr<GameObject> counter;
        if (c.counter)
            counter = Spawn("PlainMonster", "counter" + std::to_string(i),
                            At(Vector3(0.0f, 0.0f, 100.0f), Table("{ modelname = 'counter' }")));
        boost::shared_ptr<Zombie> z =
            MakeZombie("z" + std::to_string(i++), "{ melee_range = 160, speed = 4 }", c.at);
        z->Idle();
        game.Tick();
        ASSERT_FALSE(z->ShowsFairly());
        const auto outOfReach = [&] { return std::hypot(z->transform.position.x, z->transform.position.z) > 161.0f; };
        EXPECT_TRUE(TickUntil([&] { return c.shows ? z->ShowsFairly() : outOfReach(); }, 60))
            << "still at " << z->transform.position.x << ", " << z->transform.position.z;
        EXPECT_EQ(z->state, Zombie::kIdle);
        for (GameObject *gone : {static_cast<GameObject *>(z.get()), counter.get()})
            if (gone) {
                gone->DisableDraw();
                gone->DisableTick();
            }
        z->hidden = true;
        game.scene = nullptr;
    }
}

// A zombie beside the player as the ride carries him on as fast as it
// walks, never in his view: it shows, or lets him go by out of its reach,
// within two seconds; it does not follow him at his side.
TEST_F(MonsterTest, AMonsterBesideTheRideUnseenLetsThePlayerGoBy) {
    const float ride = 2.0f;
    LookFrom(Vector3(0.0f, 72.0f, 0.0f), Vector3(0.0f, 40.0f, 200.0f));
    boost::shared_ptr<Zombie> z = MakeZombie("z", "{ melee_range = 60, speed = 2 }", Vector3(50.0f, 0.0f, -10.0f));
    game.Tick();
    ASSERT_FALSE(z->ShowsFairly());
    const auto fair = [&] {
        const Vector3 d = z->transform.position - player->transform.position;
        return z->ShowsFairly() || std::hypot(d.x, d.z) > 61.0f;
    };
    int ticks = 0;
    for (; ticks < 60 && !fair(); ++ticks) {
        player->transform.position.z += ride;
        const float at = player->transform.position.z;
        LookFrom(Vector3(0.0f, 72.0f, at), Vector3(0.0f, 40.0f, at + 200.0f));
        game.Tick();
    }
    EXPECT_TRUE(fair()) << "still at " << z->transform.position.x << ", " << z->transform.position.z
                        << " beside the player at z " << player->transform.position.z;
}

// As the game goes, the view moves on after the monsters have ticked: a
// spot where the zombie showed to the view of the tick before is out of the
// view it is drawn in; and held at the edge of its reach as the ride comes
// on, it drops out of reach a tick at a time. It shows as drawn, or lets
// him go by for good, within two seconds all the same: its wait ends only
// once it is seen, or out of reach for a fifth of a second.
TEST_F(MonsterTest, AMonsterBesideTheRideShowsAsDrawnOrLetsThePlayerGoBy) {
    struct Case {
        const char *what;
        Vector3 at;
        float ride, speed, reach;
    } cases[] = {
        // Held just beyond its reach as it ticks, within it as drawn.
        {"ahead on his right", Vector3(30.0f, 0.0f, 10.0f), 2.0f, 2.0f, 60.0f},
        // Up close in front of him, below the view: backing off along the
        // ride, it would keep pace in front of him.
        {"ahead on his left", Vector3(-45.0f, 0.0f, 10.0f), 2.0f, 2.0f, 60.0f},
        {"on his left, the ride faster", Vector3(-60.0f, 0.0f, 0.0f), 2.9f, 3.0f, 60.0f},
        // Beside or behind him, at the edge of its reach.
        {"on his right", Vector3(60.0f, 0.0f, 0.0f), 2.0f, 2.0f, 60.0f},
        {"behind him on his right", Vector3(30.0f, 0.0f, -40.0f), 2.0f, 2.0f, 60.0f},
        {"behind him, a short reach", Vector3(30.0f, 0.0f, -20.0f), 2.9f, 3.0f, 44.0f},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        player->transform.position = Vector3();
        LookFrom(Vector3(0.0f, 72.0f, 0.0f), Vector3(0.0f, 40.0f, 200.0f));
        boost::shared_ptr<Zombie> z =
            MakeZombie("z" + std::to_string(n++),
                       "{ melee_range = " + std::to_string(c.reach) + ", speed = " + std::to_string(c.speed) + " }",
                       c.at);
        ReachWait wait;
        for (int tick = 0; tick < 200; ++tick) {
            game.Tick();
            player->transform.position.z += c.ride;
            const float at = player->transform.position.z;
            LookFrom(Vector3(0.0f, 72.0f, at), Vector3(0.0f, 40.0f, at + 200.0f));
            const Vector3 d = z->transform.position - player->transform.position;
            wait.Look(std::hypot(d.x, d.z) <= c.reach + 1.0f, z->ShowsFairly());
        }
        EXPECT_LE(wait.longest, 60) << "last at " << z->transform.position.x << ", " << z->transform.position.z
                                    << " beside the player at z " << player->transform.position.z;
        z->DisableDraw();
        z->DisableTick();
        z->hidden = true;
    }
}

// Where the way is too narrow to leave its reach aside (here an edge
// beside it, the player's view over everything on the floor), a monster
// unseen at reach lets the moving ride by all the same, going by him the
// other way; and one whose own hold has stuck it at an edge ahead of a still
// player slides along that edge out of its reach. Either way its wait at
// reach ends within two seconds, as in the rides: once it stays out of reach
// a fifth of a second.
TEST_F(MonsterTest, AtANarrowWayOrAnEdgeAMonsterUnseenAtReachStillLeavesIt) {
    struct Case {
        const char *what;
        // The floor's corners (x from, x to, z from, z to), where the zombie
        // starts, and the ride's pace.
        float x0, x1, z0, z1;
        Vector3 at;
        float ride;
    } cases[] = {
        {"a way as wide as its reach, the ride coming on", -40.0f, 60.0f, -600.0f, 1200.0f, Vector3(40.0f, 0.0f, 70.0f),
         2.9f},
        {"an edge ahead of a still player", -600.0f, 600.0f, -600.0f, 60.0f, Vector3(30.0f, 0.0f, 45.0f), 0.0f},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TolvaneScene scene;
        std::vector<VertexPosClrTex> vertices;
        std::vector<unsigned short> set;
        AddQuad(vertices, set, Vector3(c.x0, 0, c.z0), Vector3(c.x1, 0, c.z0), Vector3(c.x1, 0, c.z1),
                Vector3(c.x0, 0, c.z1));
        scene.occluders.Build(vertices, {set});
        game.scene = &scene;
        player->transform.position = Vector3();
        LookFrom(Vector3(0.0f, 72.0f, 0.0f), Vector3(0.0f, 272.0f, 200.0f));
        boost::shared_ptr<Zombie> z =
            MakeZombie("narrow" + std::to_string(n++), "{ melee_range = 96, speed = 2.24 }", c.at);
        const float reach = 96.0f + 1.0f;
        ReachWait wait;
        for (int tick = 0; tick < 240; ++tick) {
            game.Tick();
            player->transform.position.z += c.ride;
            const float at = player->transform.position.z;
            LookFrom(Vector3(0.0f, 72.0f, at), Vector3(0.0f, 272.0f, at + 200.0f));
            const Vector3 d = z->transform.position - player->transform.position;
            ASSERT_FALSE(z->ShowsFairly());
            wait.Look(std::hypot(d.x, d.z) <= reach, false);
            ASSERT_GE(z->transform.position.x, c.x0);
            ASSERT_LE(z->transform.position.x, c.x1);
            ASSERT_LE(z->transform.position.z, c.z1);
        }
        EXPECT_LE(wait.longest, 60) << "last at " << z->transform.position.x << ", " << z->transform.position.z
                                    << ", the player at z " << player->transform.position.z;
        EXPECT_EQ(z->attacksBegun, 0u);
        z->DisableDraw();
        z->DisableTick();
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

// Each question keeps the bodies it took: one asked before a body moved
// away, in the tick before, still finds the zombie hidden behind it, while
// the questions of each later tick see the body where it stands then.
TEST_F(MonsterTest, EachQuestionKeepsTheBodiesOfItsOwnTick) {
    CacheBoxModel(app.Resources(), "block", Vector3(-40.0f, 0.0f, -40.0f), Vector3(40.0f, 120.0f, 40.0f));
    LookFrom(kEye, Vector3(0.0f, 72.0f, 0.0f));
    boost::shared_ptr<Zombie> z = MakeZombie("z", "{ speed = 0 }", Vector3(0.0f, 0.0f, 300.0f));
    boost::shared_ptr<GameObject> front =
        Spawn("PlainMonster", "front", At(Vector3(), Table("{ modelname = 'block', radius = 20 }")));
    ASSERT_TRUE(front);
    const Vector3 torso(0.0f, 60.0f, 300.0f);
    const PlayerSight before(z.get());
    EXPECT_FALSE(before.Unhidden(torso));
    struct Step {
        float frontX;
        bool hidden;
    } steps[] = {{1000.0f, false}, {0.0f, true}, {-1000.0f, false}, {0.0f, true}};
    for (const Step &step : steps) {
        SCOPED_TRACE("the body at x = " + std::to_string(step.frontX));
        front->transform.position.x = step.frontX;
        game.Tick();
        const PlayerSight now(z.get());
        EXPECT_EQ(now.Unhidden(torso), !step.hidden);
        EXPECT_FALSE(before.Unhidden(torso));
    }
}
