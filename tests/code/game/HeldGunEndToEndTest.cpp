// The held gun where a player expects it, counted in drawn pixels on
// "level1": each of the three guns, with the HUD's buttons as they stand and
// swapped, at rest, reloading at its deepest and firing, aimed at the middle,
// the corners and the middles of the screen's edges. Wherever the aim, the
// gun stays at the bottom edge (it never lifts off it nor floats up into the
// view), clear of every button, and while it
// reloads it still shows (lowered, not gone).
#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <lua.hpp>

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <map>
#include <string>
#include <vector>

#include "Engine/UIElement.h"
#include "System/SystemModuleGfx.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/Settings.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/DrawnAlone.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"

namespace {

// The held gun's own render state, as the world's opaque pass leaves it.
void WorldState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glMatrixMode(GL_MODELVIEW);
}

void RunScript(TolvaneGame &game, const char *code) {
    lua_State *state = game.GetWorld().GetGameScript()->GetState();
    ASSERT_EQ(luaL_dostring(state, code), 0) << lua_tostring(state, -1);
}

// The HUD's buttons, each drawn whether or not it shows now, with two points
// of room around them. (The ammunition panel is no button: drawn over the
// gun, it may cover the muzzle's tip aimed into the far low corner.)
testkit::ScreenMask Buttons(TolvaneGame &game) {
    const testkit::ScreenMask drawn = testkit::DrawnInOverlay([&] {
        for (const char *name : {"pui_button_reload_01", "pui_button_fire_01", "pui_button_evade_01",
                                 "pui_button_pause", "pui_weapon_minigun", "pui_weapon_shotgun", "pui_weapon_nova"}) {
            boost::shared_ptr<UIElement> widget;
            game.resources.GetResource(name, widget);
            if (!widget) continue;
            const bool shown = widget->visible;
            widget->visible = true;
            widget->Draw();
            widget->visible = shown;
        }
    });
    testkit::ScreenMask room;
    for (int y = 0; y < testkit::ScreenMask::kHeight; ++y)
        for (int x = 0; x < testkit::ScreenMask::kWidth; ++x) {
            bool near = false;
            for (int dy = -2; dy <= 2 && !near; ++dy)
                for (int dx = -2; dx <= 2 && !near; ++dx) near = drawn.At(x + dx, y + dy);
            room.on[size_t(y) * testkit::ScreenMask::kWidth + x] = near;
        }
    return room;
}

enum Doing { kAtRest, kReloading, kFiring };
const char *const kDoing[] = {"at rest", "reloading", "firing"};

// Puts the gun in the pose of what it does, at its deepest: the shotgun's
// shell-by-shell lowering all the way down, the minigun's reload half way,
// the Nova drawn back by a full charge; a shot's first frames.
void Pose(Weapon &weapon, Doing doing) {
    weapon.state = Weapon::Ready;
    weapon.loweringOffset.y = 0.0f;
    if (doing == kAtRest) weapon.modelController.PlayAnimation("idle", false, 1.0f);
    if (doing == kFiring) {
        weapon.modelController.PlayAnimation("fire", false, 1.0f);
        weapon.modelController.SetAnimationFrame(2);
    }
    if (doing != kReloading) return;
    if (weapon.name == "shotgun") {
        weapon.state = Weapon::LowerForReload;
        weapon.loweringOffset.y = -16.0f;
    } else if (weapon.name == "minigun") {
        weapon.modelController.PlayAnimation("reload", false, 1.0f);
        weapon.modelController.SetAnimationFrame(15);
    } else {
        weapon.modelController.PlayAnimation("startfire", false, 1.0f);
        weapon.modelController.SetAnimationFrame(72);
    }
}

struct Measure {
    std::string gun, what;
    bool atRestInTheMiddle = false;
    int overButtons = 0, onBottomRow = 0, top = 0, count = 0;
};

// Every pose of one gun in both layouts, drawn alone.
void MeasureGun(TolvaneGame &game, Weapon &weapon, std::vector<Measure> &out) {
    TolvaneClient &client = *game.GetWorld().GetClient();
    const Vector2 aim = client.aimPoint;
    const bool wasActive = weapon.active;
    const Weapon::WeaponState wasState = weapon.state;
    weapon.active = true;
    for (int swapped = 0; swapped < 2; ++swapped) {
        SetControlToggle(swapped == 1);
        RunScript(game, "ApplyControlSwap()");
        const testkit::ScreenMask buttons = Buttons(game);
        for (int doing = kAtRest; doing <= kFiring; ++doing)
            for (float y : {0.0f, 160.0f, 320.0f})
                for (float x : {0.0f, 240.0f, 480.0f}) {
                    client.aimPoint = Vector2(x, y);
                    Pose(weapon, Doing(doing));
                    weapon.PlaceModel();
                    const testkit::ScreenMask gun = testkit::DrawnAlone([&] {
                        WorldState();
                        weapon.OnDraw();
                    });
                    Measure m;
                    m.gun = weapon.name;
                    m.atRestInTheMiddle = !swapped && doing == kAtRest && x == 240.0f && y == 160.0f;
                    m.what = weapon.name + (swapped ? ", buttons swapped, " : ", ") + kDoing[doing] + ", aimed at " +
                             std::to_string(int(x)) + "," + std::to_string(int(y));
                    m.overButtons = gun.Overlap(buttons);
                    for (int column = 0; column < testkit::ScreenMask::kWidth; ++column)
                        m.onBottomRow += gun.At(column, testkit::ScreenMask::kHeight - 1);
                    m.top = gun.Bounds().y0;
                    m.count = gun.Count();
                    out.push_back(m);
                }
    }
    SetControlToggle(false);
    RunScript(game, "ApplyControlSwap()");
    Pose(weapon, kAtRest);
    weapon.state = wasState;
    weapon.active = wasActive;
    client.aimPoint = aim;
}

TEST(HeldGunEndToEnd, TheGunStaysAtTheBottomEdgeClearOfTheButtonsWhereverTheAimAndWhateverItDoes) {
    const int measureBoth = 60, giveNova = 62, measureNova = 66;
    testkit::Recording rec = testkit::StillRecording("level1", measureNova + 2, testkit::kOnlyCaptures);
    rec.window = true;
    std::vector<Measure> measures;
    std::vector<std::string> measured;
    rec.onGameThread = [&](int pass) {
        TolvaneGame *game = testkit::Game();
        Player *player = game ? testkit::ThePlayer(*game) : nullptr;
        if (!player || (pass != measureBoth && pass != giveNova && pass != measureNova)) return;
        if (pass == giveNova) {
            RunScript(*game, "game:Get('player1'):Message('GiveWeapon', PlayerWeapons.nova)");
            return;
        }
        // The world's view as the frame sets it up: the gun draws in its projection.
        gGfx->FrameBegin();
        WorldState();
        game->GetWorld().GetLevel()->Draw(*game->GetWorld().GetClient(), false);
        for (const boost::shared_ptr<Weapon> &weapon : player->weapons) {
            if (!weapon) continue;
            const bool wanted = pass == measureNova ? weapon->name == "nova" : weapon->name != "nova";
            if (!wanted) continue;
            measured.push_back(weapon->name);
            MeasureGun(*game, *weapon, measures);
        }
    };
    testkit::PlayRecording(rec);

    std::sort(measured.begin(), measured.end());
    ASSERT_EQ(measured, (std::vector<std::string>{"minigun", "nova", "shotgun"}));
    // At rest aimed at the middle: what each gun shows when nothing moves it.
    std::map<std::string, int> restCount;
    for (const Measure &m : measures)
        if (m.atRestInTheMiddle) restCount[m.gun] = m.count;
    for (const Measure &m : measures) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(m.overButtons, 0) << "the gun reaches a button";
        EXPECT_GT(m.onBottomRow, 0) << "the gun lifts off the bottom edge";
        EXPECT_GE(m.top, 160) << "the gun rises into the upper half of the view";
        // Reloading or firing, the gun still shows: at least a third of itself at rest.
        EXPECT_GE(m.count * 3, restCount[m.gun]) << "the gun has all but gone";
    }
}

}  // namespace
