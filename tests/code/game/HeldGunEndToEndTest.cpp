// The held gun where a player expects it, counted in drawn pixels on
// "level1": each of the three guns, with the HUD's buttons as they stand and
// swapped, at rest, reloading at its deepest and firing, aimed at the middle,
// the corners and the middles of the screen's edges. Wherever the aim, the
// gun stays at the bottom edge (it never lifts off it nor floats up into the
// view), clear of every button, and while it
// reloads it still shows (lowered, not gone). The screen box the game's
// sight takes for it holds all of it.
#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <boost/shared_ptr.hpp>
#include <map>
#include <string>
#include <vector>

#include "Engine/UIElement.h"
#include "System/SystemModuleGfx.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/Settings.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/DrawnAlone.h"
#include "kit/EndToEnd.h"
#include "kit/ShownFrames.h"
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

enum Doing { kAtRest, kReloading, kFiring, kKicked, kClosedIn };
const char *const kDoing[] = {"at rest", "reloading", "firing", "kicked by a blow", "in a boss's close view"};
// The closest view a boss's entrance takes (level8's summit), which its
// lens leaves while the fight has begun.
const float kClosestViewDeg = 16.0f;

// Puts the gun in the pose of what it does, at its deepest: the shotgun's
// shell-by-shell lowering all the way down, the minigun's reload half way,
// the Nova drawn back by a full charge; a shot's first frames.
void Pose(Weapon &weapon, Doing doing, TolvaneCamera &camera) {
    // A blow's kick at its start; otherwise none.
    camera.slashFrac = doing == kKicked ? 0.0f : 1.0f;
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

// With TOLVANE_FRAME_SHOTS set, the whole frame in this pose is written
// there (NAME.png), to be looked at.
void WriteWholeFrame(TolvaneGame &game, const std::string &name) {
    const char *dir = getenv("TOLVANE_FRAME_SHOTS");
    if (!dir || !*dir) return;
    gGfx->FrameBegin();
    game.OnDraw();
    testkit::WriteFramePngOfScreen(std::string(dir) + "/" + name + ".png");
    gGfx->FrameBegin();
    WorldState();
    game.GetWorld().GetLevel()->Draw(game.GetWorld().Client(), false);
}

struct Measure {
    std::string gun, what, file;
    bool atRestInTheMiddle = false;
    int overButtons = 0, onBottomRow = 0, top = 0, count = 0;
    // The gun's own screen box (what the game's sight counts it hiding):
    // drawn points outside it, and its area against that of what is drawn.
    int outsideBox = 0;
    float boxArea = 0.0f, drawnArea = 0.0f;
};

// Every pose of one gun in both layouts, drawn alone.
void MeasureGun(TolvaneGame &game, Weapon &weapon, std::vector<Measure> &out) {
    TolvaneClient &client = game.GetWorld().Client();
    const Vector2 aim = client.aimPoint;
    const bool wasActive = weapon.active;
    const Weapon::WeaponState wasState = weapon.state;
    TolvaneCamera &camera = client.GetRailCamera();
    const float lens = camera.FOVDeg();
    weapon.active = true;
    for (int swapped = 0; swapped < 2; ++swapped) {
        SetControlToggle(swapped == 1);
        RunScript(game, "ApplyControlSwap()");
        const testkit::ScreenMask buttons = Buttons(game);
        for (int doing = kAtRest; doing <= kClosedIn; ++doing)
            for (float y : {0.0f, 160.0f, 320.0f})
                for (float x : {0.0f, 240.0f, 480.0f}) {
                    client.aimPoint = Vector2(x, y);
                    // The world's view through the lens of the moment, as the frame sets it up.
                    camera.SetFovDeg(doing == kClosedIn ? kClosestViewDeg : lens);
                    game.GetWorld().GetLevel()->Draw(client, false);
                    Pose(weapon, Doing(doing), client.GetRailCamera());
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
                    Vector2 boxMin, boxMax;
                    if (weapon.ScreenBox(boxMin, boxMax)) {
                        for (int row = 0; row < testkit::ScreenMask::kHeight; ++row)
                            for (int column = 0; column < testkit::ScreenMask::kWidth; ++column)
                                m.outsideBox += gun.At(column, row) &&
                                                (column + 1 < boxMin.x || column > boxMax.x + 1 ||
                                                 row + 1 < boxMin.y || row > boxMax.y + 1);
                        const float w = std::min(boxMax.x, 480.0f) - std::max(boxMin.x, 0.0f);
                        const float h = std::min(boxMax.y, 320.0f) - std::max(boxMin.y, 0.0f);
                        m.boxArea = std::max(w, 0.0f) * std::max(h, 0.0f);
                    } else {
                        m.outsideBox = m.count;
                    }
                    const testkit::ScreenMask::Box drawn = gun.Bounds();
                    m.drawnArea = float(drawn.x1 - drawn.x0) * float(drawn.y1 - drawn.y0);
                    m.file = weapon.name + (swapped ? "-swapped-" : "-") + std::to_string(doing) + "-" +
                             std::to_string(int(x)) + "-" + std::to_string(int(y));
                    WriteWholeFrame(game, m.file);
                    out.push_back(m);
                }
    }
    SetControlToggle(false);
    RunScript(game, "ApplyControlSwap()");
    camera.SetFovDeg(lens);
    game.GetWorld().GetLevel()->Draw(client, false);
    Pose(weapon, kAtRest, client.GetRailCamera());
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
        game->GetWorld().GetLevel()->Draw(game->GetWorld().Client(), false);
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
        // The box the game's sight takes for the gun holds all of it, and
        // not much more: a fireball behind it is out of the player's sight.
        EXPECT_EQ(m.outsideBox, 0) << "the gun draws outside its screen box";
        EXPECT_LE(m.boxArea, 3.0f * m.drawnArea) << "the gun's screen box is far larger than the gun";
        if (::testing::Test::HasFailure() && getenv("TOLVANE_FRAME_SHOTS")) std::printf("frame: %s\n", m.file.c_str());
    }
}

}  // namespace
