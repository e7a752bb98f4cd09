// The gun in the player's hands is drawn over the world: what stands behind
// it he does not see, as with the HUD. On "level1" as it plays, a zombie set
// down with its torso's centre behind the held gun (and clear of the HUD) is
// no fair sight, wherever it would be one with the gun put away; a point
// behind the gun does not show.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "Engine/Camera.h"
#include "code/game/TolvaneGame.h"
#include "code/game/monsters/Monster.h"
#include "code/game/monsters/PlayerSight.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/LevelPlay.h"

namespace {

const int kEarliest = 60;
const int kPasses = 30 * 40;

// Moves the monster's feet to `at`, its body and head with it.
void SetDown(Monster &monster, const Vector3 &at) {
    const Vector3 shift = at - monster.transform.position;
    monster.transform.position = at;
    for (vesk::xoSphere *sphere : {&monster.bodySphere, &monster.headSphere}) {
        sphere->origin.x += shift.x;
        sphere->origin.y += shift.y;
        sphere->origin.z += shift.z;
    }
}

// The play shows its HUD and the gun in hand (no opening bars, no pause).
bool GunShownInPlay(TolvaneGame &game, int pass) {
    Player *player = testkit::ThePlayer(game);
    return pass >= kEarliest && player && player->GetCurrentWeapon() && player->GetCurrentWeapon()->visible &&
           !game.GetFrontEnd().GetLetterBox().IsEnabled() && !game.GetFrontEnd().IsPaused() &&
           !game.GetFrontEnd().GetLoadScreen().enabled;
}

TEST(GunCover, AMonsterWhoseTorsoIsBehindTheHeldGunIsNoFairSight) {
    int spots = 0, fairWithoutTheGun = 0, pointsShown = 0;
    // Of the points asked: on the screen, behind the gun, under the HUD, hidden in the world.
    int onScreen = 0, behindGun = 0, underHud = 0, hidden = 0;
    std::string gunBox = "none";
    std::string seenThroughTheGun;
    bool looked = false;
    // The zombie comes once the play shows its HUD and the gun (no opening
    // bars), and is looked at two passes later.
    int spawnedAt = -1;
    testkit::ProbedPlay play;
    play.drawEvery = 1000000;
    testkit::PlayProbed("level1", kPasses, [&](int pass, TolvaneGame &game) {
        Player *player = testkit::ThePlayer(game);
        if (spawnedAt < 0) {
            if (!GunShownInPlay(game, pass)) return;
            lua_State *state = game.GetWorld().GetGameScript()->GetState();
            ASSERT_EQ(luaL_dostring(state, "Monsters_Zombie('gun_cover_z', 0, 0, 0, { speed = 0 })"), 0)
                << lua_tostring(state, -1);
            spawnedAt = pass;
        }
        if (looked || pass != spawnedAt + 2) return;
        looked = true;
        ASSERT_TRUE(player);
        Weapon *gun = const_cast<Weapon *>(player->GetCurrentWeapon());
        ASSERT_TRUE(gun);
        Monster *zombie = dynamic_cast<Monster *>(game.GetObjectManager().Get("gun_cover_z").get());
        ASSERT_TRUE(zombie);
        const Camera *camera = game.GetViewCamera();
        ASSERT_TRUE(camera);
        const Vector3 eye = camera->Position(), fwd = camera->Fwd(), right = camera->Right(), up = camera->Up();
        Vector2 boxMin, boxMax;
        if (gun->ScreenBox(boxMin, boxMax))
            gunBox = std::to_string(int(boxMin.x)) + "," + std::to_string(int(boxMin.y)) + " to " +
                     std::to_string(int(boxMax.x)) + "," + std::to_string(int(boxMax.y));
        for (float depth : {120.0f, 160.0f, 220.0f, 300.0f})
            for (int across = -12; across <= 12; ++across)
                for (int down = 0; down <= 12; ++down) {
                    const Vector3 torso = eye + fwd * depth + right * (float(across) * depth / 16.0f) -
                                          up * (float(down) * depth / 16.0f);
                    {
                        const PlayerSight sight(zombie);
                        if (!sight.OnScreen(torso)) continue;
                        ++onScreen;
                        if (!sight.BehindGun(torso)) continue;
                        ++behindGun;
                        if (sight.UnderHud(torso)) {
                            ++underHud;
                            continue;
                        }
                        if (!sight.Unhidden(torso)) {
                            ++hidden;
                            continue;
                        }
                        pointsShown += sight.Shows(torso);
                    }
                    ++spots;
                    SetDown(*zombie, torso - Vector3(0.0f, zombie->height, 0.0f));
                    gun->drawEnabled = false;
                    const bool fairWithout = zombie->ShowsFairly();
                    gun->drawEnabled = true;
                    if (!fairWithout) continue;
                    ++fairWithoutTheGun;
                    if (zombie->ShowsFairly())
                        seenThroughTheGun += "depth " + std::to_string(int(depth)) + ", " + std::to_string(across) +
                                             " across, " + std::to_string(down) + " down\n";
                }
        // Out of the way of the play.
        zombie->DisableDraw();
    }, play);
    ASSERT_TRUE(looked);
    ASSERT_GT(spots, 0) << "no spot behind the gun clear of the HUD: of " << onScreen << " on the screen, "
                        << behindGun << " behind the gun (" << gunBox << "), " << underHud << " of them under the HUD, "
                        << hidden << " hidden in the world";
    EXPECT_EQ(pointsShown, 0) << "of " << spots << " points behind the gun";
    ASSERT_GT(fairWithoutTheGun, 0) << "no spot behind the gun where only the gun hides the zombie";
    EXPECT_EQ(seenThroughTheGun, "") << "fairly seen through the gun, of " << fairWithoutTheGun << " spots";
}

// Whether the point projects into the gun's box as the gun tells it now.
bool InGunBoxNow(const Weapon &gun, const Camera &camera, const Vector3 &point) {
    Vector2 min, max, at;
    if (!gun.ScreenBox(min, max) || !camera.View().Project(point, at)) return false;
    return at.x >= min.x && at.x <= max.x && at.y >= min.y && at.y <= max.y;
}

// Many questions of a tick ask the gun's box: each sees the gun as it is
// when asked, however the gun or the view changed since the one before.
TEST(GunCover, EachQuestionSeesTheGunAsItIsThen) {
    bool looked = false;
    int behindAtFirst = 0;
    std::string wrong;
    testkit::ProbedPlay play;
    play.drawEvery = 1000000;
    testkit::PlayProbed("level1", kPasses, [&](int pass, TolvaneGame &game) {
        Player *player = testkit::ThePlayer(game);
        if (looked || !GunShownInPlay(game, pass)) return;
        looked = true;
        Weapon *gun = const_cast<Weapon *>(player->GetCurrentWeapon());
        Camera *camera = const_cast<Camera *>(game.GetViewCamera());
        ASSERT_TRUE(camera);
        const Vector3 drawnAt = gun->drawPosition, eye = camera->Position();
        // The view's own offset, kept as the play left it.
        const Vector3 offset = camera->Position() - camera->PositionNoOffset();
        const auto askAll = [&](const char *when) {
            int behind = 0;
            const Vector3 fwd = camera->Fwd(), right = camera->Right(), up = camera->Up();
            for (int across = -12; across <= 12; ++across)
                for (int down = -12; down <= 12; ++down) {
                    const Vector3 point = camera->Position() + fwd * 160.0f + right * (float(across) * 10.0f) -
                                          up * (float(down) * 10.0f);
                    const PlayerSight sight(gun);
                    const bool asked = sight.BehindGun(point), now = InGunBoxNow(*gun, *camera, point);
                    behind += now;
                    if (asked != now) wrong += std::string(when) + ": " + std::to_string(across) + " across, " +
                                               std::to_string(down) + " down\n";
                }
            return behind;
        };
        behindAtFirst = askAll("as drawn");
        gun->drawPosition = drawnAt + Vector3(3.0f, 2.0f, 0.0f);
        askAll("moved in the view");
        gun->drawPosition = drawnAt;
        gun->visible = false;
        askAll("put away");
        gun->visible = true;
        camera->SetPosOffset(offset + Vector3(0.0f, 24.0f, 0.0f));
        askAll("the eye raised");
        camera->SetPosOffset(offset);
        askAll("back as drawn");
        EXPECT_EQ(camera->Position().y, eye.y);
    }, play);
    ASSERT_TRUE(looked);
    EXPECT_GT(behindAtFirst, 0);
    EXPECT_EQ(wrong, "");
}

// A flyer is round: its middle is where it is. With the HUD's edge (or the
// gun's) just under its middle, about half of it lies under the HUD and it
// is no fair sight; raised clear of the edge it is one.
TEST(GunCover, AFlyerHalfUnderTheHudIsNoFairSight) {
    int edges = 0, fairAtTheEdge = 0, clearAbove = 0, fairAbove = 0;
    std::string seenHalfCovered;
    bool looked = false;
    testkit::ProbedPlay play;
    play.drawEvery = 1000000;
    testkit::PlayProbed("level5", kPasses, [&](int pass, TolvaneGame &game) {
        if (looked || !GunShownInPlay(game, pass)) return;
        looked = true;
        lua_State *state = game.GetWorld().GetGameScript()->GetState();
        ASSERT_EQ(luaL_dostring(state, "Kinds_Spawn({ classname = 'Wisp', name = 'hud_cover_w', tx = 0, ty = 0, "
                                       "tz = 0 }, { speed = 0 })"),
                  0)
            << lua_tostring(state, -1);
        Monster *wisp = dynamic_cast<Monster *>(game.GetObjectManager().Get("hud_cover_w").get());
        ASSERT_TRUE(wisp);
        ASSERT_LE(wisp->height, 0.0f);
        const float radius = wisp->bodySphere.radius;
        const Camera *camera = game.GetViewCamera();
        ASSERT_TRUE(camera);
        const Vector3 eye = camera->Position(), fwd = camera->Fwd(), right = camera->Right(), up = camera->Up();
        const Vector3 under = up * (0.2f * radius), side = right * (0.8f * radius), above = up * (1.5f * radius);
        for (float depth : {160.0f, 240.0f})
            for (int across = -16; across <= 16; ++across)
                for (int down = 0; down <= 200; ++down) {
                    const Vector3 middle = eye + fwd * depth + right * (float(across) * depth / 20.0f) -
                                           up * (float(down) * depth / 400.0f);
                    {
                        const PlayerSight sight(wisp);
                        // Its middle clear, the HUD's edge straight across just under it.
                        if (!sight.OnScreen(middle) || sight.Covered(middle) || !sight.Unhidden(middle)) continue;
                        if (!sight.Covered(middle - under) || !sight.Covered(middle - under - side) ||
                            !sight.Covered(middle - under + side))
                            continue;
                    }
                    ++edges;
                    SetDown(*wisp, middle);
                    if (wisp->ShowsFairly()) {
                        ++fairAtTheEdge;
                        if (seenHalfCovered.size() < 400)
                            seenHalfCovered += "depth " + std::to_string(int(depth)) + ", " + std::to_string(across) +
                                               " across, " + std::to_string(down) + " down\n";
                    }
                    bool clear = true;
                    {
                        const PlayerSight sight(wisp);
                        for (const Vector3 &p : {middle + above, middle + above - up * radius,
                                                 middle + above + up * radius, middle + above - side,
                                                 middle + above + side})
                            clear = clear && sight.OnScreen(p) && !sight.Covered(p) && sight.Unhidden(p);
                    }
                    if (!clear) continue;
                    ++clearAbove;
                    SetDown(*wisp, middle + above);
                    fairAbove += wisp->ShowsFairly();
                }
        wisp->DisableDraw();
    }, play);
    ASSERT_TRUE(looked);
    ASSERT_GT(edges, 0) << "no spot with the HUD's edge just under the flyer's middle";
    EXPECT_EQ(fairAtTheEdge, 0) << "of " << edges << " spots half under the HUD, fairly seen at:\n" << seenHalfCovered;
    ASSERT_GT(clearAbove, 0);
    EXPECT_EQ(fairAbove, clearAbove) << "raised clear of the HUD's edge";
}

}  // namespace
