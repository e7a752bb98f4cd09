// Every pickup of the shipped levels can be clicked as the ride passes it.
// Each level is ridden headless and undrawn with every monster put down the
// moment it comes (so that each fight the ride waits for ends at once and
// what it leaves behind comes) and every crate broken once it is near and in
// view, as a player's shot would; then again from each checkpoint that ride
// saved, as Resume brings a player back there. Before each pass every pickup's
// box on the screen is looked at: for at least a second it must be clickable,
// whole on the screen, near enough, the first thing under the finger while the
// player takes touches, and clear of every HUD button, in the layout as shipped
// and with Swap Buttons on alike. A resumed ride answers only for the pickups
// ahead of it (in front, within the screen's breadth); a pickup that came in
// the last two seconds of a ride (a boss's last gift as it falls) has no
// second to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/UIElement.h"
#include "Target/desktop/ShellSignals.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/LevelList.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/SaveGameHelpers.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace {

const float kScreenW = 480.0f, kScreenH = 320.0f;
// Farther than this a pickup is a speck in the fog, no target for a finger.
const float kReach = 1024.0f;
// A crate is shot once it has been this near and in view for half a second.
const float kCrateRange = 1200.0f;
const int kCrateAimTicks = 15;
// A second of ticks.
const int kClickableTicks = 30;

// A pickup's box is 51.2 wide and 25.6 high (the figure's case), its middle
// this far above the pickup's place.
const float kBoxHalfWidth = 25.6f, kBoxMiddle = 12.8f;

struct Rect {
    Vector2 min, max;
    bool Meets(const Rect &o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
};

// Every button of the HUD and of the player's weapons, shown or not: any of
// them may be up when the pickup passes.
void CollectButtons(const UIElement &element, std::vector<Rect> &out) {
    if (!element.event.empty() || !element.pressEvent.empty()) out.push_back(Rect{element.boundsMin, element.boundsMax});
    for (const boost::shared_ptr<UIElement> &child : element.children)
        if (child) CollectButtons(*child, out);
}

std::vector<Rect> HudButtons(const Player &player) {
    std::vector<Rect> buttons;
    if (boost::shared_ptr<UIElement> root = player.widgets[Player::kWidgetRoot].lock()) CollectButtons(*root, buttons);
    for (const boost::shared_ptr<Weapon> &weapon : player.weapons)
        if (weapon && weapon->interfaceWidget) CollectButtons(*weapon->interfaceWidget, buttons);
    return buttons;
}

bool ClearOf(const std::vector<Rect> &buttons, const Rect &box) {
    for (const Rect &button : buttons)
        if (button.Meets(box)) return false;
    return true;
}

float Distance(const Vector3 &a, const Vector3 &b) {
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The ticks each pickup was clickable, with the buttons as shipped and
// swapped; when it came; whether the ride answers for it.
struct Seen {
    int shipped = 0, swapped = 0;
    int firstPass = -1;
    bool checked = true;
};

struct Ride {
    std::map<std::string, Seen> pickups;
    bool ended = false;
    int passes = 0;
    // The checkpoints the ride saved, in order.
    std::vector<CheckpointSaveData> saved;
    // Each crate's passes in a row within a shot.
    std::map<std::string, int> crateAim;
};

// Sets Swap Buttons and has the level's HUD follow, as the pause menu does.
void SwapButtons(TolvaneGame &game, bool swapped) {
    SetControlToggle(swapped);
    if (TolvaneGameScript *script = game.GetGameScript()) script->CallFunction("ApplyControlSwap");
}

// The level ridden from its start, or from the checkpoint given.
Ride RideLooking(const std::string &level, const CheckpointSaveData *from = nullptr) {
    Ride ride;
    std::vector<Rect> shipped, swapped;
    testkit::TempDir docs;
    testkit::Recording rec = testkit::StillRecording(from ? std::string() : level, 30 * 60 * 5, testkit::kOnlyCaptures);
    rec.documents = docs.Path();
    rec.window = true;
    if (from) testkit::WriteCheckpointIn(docs.Path(), *from);
    float checkpoint = from ? from->checkpointNumber : 1.0f;
    bool started = false;
    int nextTap = 0;
    testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
        TolvaneGame *game = testkit::Game();
        // The calibration tutorial would hold the ride until its Continue.
        if (pass == 1) SetHelpTextEnabled(false);
        if (!game) return;
        // Resume, as the main menu's.
        if (from && pass == 30) game->DeferLoadCheckpoint(false);
        if (from && game->GetLoadScreen().enabled && game->GetLoadScreen().levelLoaded && pass >= nextTap) {
            testkit::Tap(shell, pass, 240.0f, 160.0f);
            nextTap = pass + 20;
        }
        if (game->GetLevelName() != level || game->GetLoadScreen().enabled || game->IsLevelSetupInProgress())
            return;
        Player *player = testkit::ThePlayer(*game);
        if (!player) return;
        ride.passes = pass;
        if (game->GetLevelCheckpoint() > checkpoint) {
            checkpoint = game->GetLevelCheckpoint();
            CheckpointSaveData data;
            if (testkit::ReadCheckpointIn(docs.Path(), data) && data.checkpointNumber == checkpoint)
                ride.saved.push_back(data);
        }
        if (player->GetUIName() == "StatsScreen") {
            ride.ended = true;
            RequestShellTermination(true);
            return;
        }
        if (shipped.empty()) {
            shipped = HudButtons(*player);
            SwapButtons(*game, true);
            swapped = HudButtons(*player);
            SwapButtons(*game, false);
        }
        player->godMode = true;
        game->KillEnemiesCheat();
        TolvaneCamera &camera = game->GetClient()->GetRailCamera();
        const Vector3 eye = camera.Position();
        const bool first = !started;
        started = true;
        std::vector<boost::shared_ptr<GameObject>> crates;
        for (const auto &entry : game->GetObjectManager().objects.pairs) {
            const boost::shared_ptr<GameObject> &object = entry.second;
            if (!object || !object->drawEnabled) continue;
            Vector2 screen;
            const bool inView = camera.Project(object->transform.position, screen) && screen.x >= 0 &&
                                screen.x <= kScreenW && screen.y >= 0 && screen.y <= kScreenH;
            if (object->className == "BreakableObject") {
                // Shot once it has been in view, near and with the player
                // able to fire, for the time it takes to aim at it.
                int &aimed = ride.crateAim[object->name];
                aimed = inView && Distance(object->transform.position, eye) < kCrateRange &&
                                player->ShouldTestInput()
                            ? aimed + 1
                            : 0;
                if (aimed >= kCrateAimTicks) crates.push_back(object);
                continue;
            }
            if (object->className != "PickupItem") continue;
            Seen &seen = ride.pickups[object->name];
            if (seen.firstPass < 0) {
                seen.firstPass = pass;
                // Resumed, the ride answers for what lies ahead of it:
                // in front and within the screen's breadth, if not yet
                // within its height.
                Vector2 at;
                if (from && first)
                    seen.checked = camera.Project(object->transform.position, at) && at.x >= 0 && at.x <= kScreenW;
            }
            if (!inView || Distance(object->transform.position, eye) > kReach || !player->ShouldTestInput())
                continue;
            // The box as it shows: its middle under the finger, the first
            // thing there, and the whole box on the screen and off the buttons.
            const Vector3 middle = object->transform.position + Vector3(0.0f, kBoxMiddle, 0.0f);
            Vector2 centre, top;
            if (!camera.Project(middle, centre) ||
                !camera.Project(middle + Vector3(0.0f, kBoxHalfWidth, 0.0f), top))
                continue;
            const float half = std::fabs(top.y - centre.y);
            const Rect box{Vector2(centre.x - half, centre.y - half / 2), Vector2(centre.x + half, centre.y + half / 2)};
            if (box.min.x < 0 || box.max.x > kScreenW || box.min.y < 0 || box.max.y > kScreenH) continue;
            GameObjectManager::GetFirstObjectTouchingLineInfo line;
            if (!game->DoTraceLineFromScreenPoint(centre, line) || line.object != object) continue;
            if (ClearOf(shipped, box)) ++seen.shipped;
            if (ClearOf(swapped, box)) ++seen.swapped;
        }
        for (const boost::shared_ptr<GameObject> &crate : crates) {
            Properties shot;
            shot.Set("damage", 1000.0f);
            crate->RecvMessage("TakeDamage", shot);
        }
    });
    return ride;
}

// The pickups the ride answers for that were clickable for less than a
// second, in either layout; each pickup's ticks are printed.
std::string ShortOnes(const Ride &ride, const std::string &title) {
    std::ostringstream all, short_;
    for (const auto &entry : ride.pickups) {
        const Seen &seen = entry.second;
        if (!seen.checked || seen.firstPass > ride.passes - 2 * kClickableTicks) continue;
        std::ostringstream one;
        one << entry.first << " (" << seen.shipped << " ticks, swapped " << seen.swapped << ") ";
        all << one.str();
        if (seen.shipped < kClickableTicks || seen.swapped < kClickableTicks) short_ << one.str();
    }
    std::printf("%s: %s\n", title.c_str(), all.str().c_str());
    return short_.str();
}

class ShippedPickups : public ::testing::TestWithParam<const char *> {};

TEST_P(ShippedPickups, EachCanBeClickedForASecondAsTheRidePasses) {
    const std::string level = GetParam();
    const Ride ride = RideLooking(level);
    ASSERT_TRUE(ride.ended) << "the ride did not reach the statistics screen in " << ride.passes << " passes";
    EXPECT_FALSE(ride.pickups.empty());
    EXPECT_FALSE(ride.saved.empty()) << "no checkpoint saved";
    EXPECT_EQ(ShortOnes(ride, level), "") << "pickups clickable for less than a second";
    for (const CheckpointSaveData &checkpoint : ride.saved) {
        const std::string title = level + " from checkpoint " + std::to_string(int(checkpoint.checkpointNumber));
        const Ride resumed = RideLooking(level, &checkpoint);
        ASSERT_TRUE(resumed.ended) << title << ": no statistics screen in " << resumed.passes << " passes";
        EXPECT_EQ(ShortOnes(resumed, title), "") << title << ": pickups clickable for less than a second";
    }
}

// Each level is its own test, so the names are known before the table is read.
const char *const kRidden[] = {"level1", "level2", "level3", "level4", "level5",
                               "level6", "level7", "level8", "level9"};

INSTANTIATE_TEST_SUITE_P(Levels, ShippedPickups, ::testing::ValuesIn(kRidden),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// A level added to the table needs its ride above.
TEST(ShippedPickupsList, EveryListedLevelIsRidden) {
    for (int i = 0; i < LevelCount(); ++i)
        EXPECT_NE(std::find(std::begin(kRidden), std::end(kRidden), ListedLevel(i).name), std::end(kRidden))
            << ListedLevel(i).name;
}

}  // namespace
