// Every pickup of the shipped levels shows, and can be clicked, as the ride
// passes it. Each level is ridden headless with every monster put down the
// moment it comes (so that each fight the ride waits for ends at once and
// what it leaves behind comes) and every crate broken once it is near and in
// view, as a player's shot would; then again from each checkpoint that ride
// saved, as Resume brings a player back there. Every few passes each pickup
// near enough and first under the finger at its middle (while the player
// takes touches) is measured in the drawn frame's pixels (kit/ScreenShare.h):
// for at least two seconds most of it must show, in front of the world and
// clear of every HUD element and of the gun, in the layout as shipped and
// with Swap Buttons on alike. A resumed ride answers only for the pickups
// ahead of it (in front, within the screen's breadth); a pickup that came in
// the last four seconds of a ride (a boss's last gift as it falls) has no
// two seconds to show. A fight that lays supplies for a player short is held
// instead, the player short of everything and its monsters fighting on (a
// dodge offered taken), until each supply's box has shown for two seconds in
// both layouts (or a while has passed): those boxes must show and be
// clickable as well, and within that while, a monster in front of one
// covering it as a wall does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Target/desktop/DesktopControls.h"
#include "Target/desktop/ShellPlatform.h"
#include "Target/desktop/ShellSignals.h"
#include "Engine/Camera.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/LevelList.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/player/Resupply.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/Settings.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/ActionKeys.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/ScreenShare.h"
#include "kit/TempDir.h"

namespace {

const float kScreenW = 480.0f, kScreenH = 320.0f;
// Farther than this a pickup is a speck in the fog, no target for a finger.
const float kReach = 1024.0f;
// A crate is shot once it has been this near and in view for half a second.
const float kCrateRange = 1200.0f;
const int kCrateAimTicks = 15;
// Two seconds of ticks, and the passes between two looks at the pickups.
const int kShownTicks = 60;
const int kLookEvery = 10;
// Most of a pickup shows.
const float kMostShown = 0.5f;
// The longest a fight with supplies is held for their boxes to show.
const int kSupplyHoldPasses = 30 * 15;
// A pickup's box is 25.6 high (the figure's case), its middle this far
// above the pickup's place.
const float kBoxMiddle = 12.8f;

float Distance(const Vector3 &a, const Vector3 &b) {
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The ticks each pickup showed mostly and could be clicked, with the buttons
// as shipped and swapped; when it came; whether the ride answers for it.
struct Seen {
    int shipped = 0, swapped = 0;
    int firstPass = -1;
    bool checked = true;
};

struct Ride {
    std::map<std::string, Seen> pickups;
    bool ended = false;
    int passes = 0;
    // Where the ride last stood, and how: for a ride that never ends.
    std::string last;
    // The checkpoints the ride saved, in order.
    std::vector<CheckpointSaveData> saved;
    // Each crate's passes in a row within a shot.
    std::map<std::string, int> crateAim;
    // Each supply met: the pass it came, the boxes it laid, and whether a
    // box of its kind lay at its spot while the player was short (its own,
    // or one the level left there, judged like any pickup).
    struct Supply {
        int firstPass = -1, laid = 0;
        bool supplied = false;
        // The pass its box had shown long enough (-1: not yet), and where
        // the box lay.
        int shownPass = -1;
        Vector3 spot;
    };
    std::map<std::string, Supply> supplies;
};

// A box has shown long enough in both layouts.
bool ShownLongEnough(const Seen &seen) { return seen.shipped >= kShownTicks && seen.swapped >= kShownTicks; }

// What the player holds, to be made short of while a fight is held for its
// supplies (nothing to fight with and little health: every supply finds him
// short) and given back after.
struct Holdings {
    bool kept = false;
    int health = 0;
    unsigned int ammo[3] = {0, 0, 0};
    std::vector<int> loaded;

    void MakeShort(Player &player) {
        if (!kept) {
            kept = true;
            health = player.health;
            for (AmmoType kind : {Shells, Bullets, Cells}) ammo[kind] = player.GetAmmoCountForType(kind);
            loaded.clear();
            for (const boost::shared_ptr<Weapon> &weapon : player.weapons)
                loaded.push_back(weapon ? weapon->magazineCount : 0);
        }
        for (AmmoType kind : {Shells, Bullets, Cells}) player.SetAmmoCountForType(kind, 0);
        for (const boost::shared_ptr<Weapon> &weapon : player.weapons)
            if (weapon) weapon->SetMagazineCount(0);
        player.health = std::min(player.health, 20);
    }
    void GiveBack(Player &player) {
        if (!kept) return;
        kept = false;
        player.health = std::max(player.health, health);
        for (AmmoType kind : {Shells, Bullets, Cells}) player.SetAmmoCountForType(kind, ammo[kind]);
        for (size_t i = 0; i < player.weapons.size() && i < loaded.size(); ++i)
            if (player.weapons[i]) player.weapons[i]->SetMagazineCount(loaded[i]);
    }
};

// A pickup a finger could take now: drawn, near enough, and the first thing
// under a finger at its middle.
bool Clickable(TolvaneGame &game, GameObject &object) {
    if (object.className != "PickupItem" || !object.drawEnabled) return false;
    const Camera *camera = game.GetViewCamera();
    if (!camera || Distance(object.transform.position, camera->Position()) > kReach) return false;
    Vector2 middle;
    if (!camera->Project(object.transform.position + Vector3(0.0f, kBoxMiddle, 0.0f), middle) || middle.x < 0 ||
        middle.x > kScreenW || middle.y < 0 || middle.y > kScreenH)
        return false;
    GameObjectManager::GetFirstObjectTouchingLineInfo line;
    return game.GetWorld().DoTraceLineFromScreenPoint(middle, line) && line.object.get() == &object;
}

// Sets Swap Buttons and has the level's HUD follow, as the pause menu does.
void SwapButtons(TolvaneGame &game, bool swapped) {
    SetControlToggle(swapped);
    if (TolvaneGameScript *script = game.GetWorld().GetGameScript()) script->CallFunction("ApplyControlSwap");
}

// The level ridden from its start, or from the checkpoint given.
Ride RideLooking(const std::string &level, const CheckpointSaveData *from = nullptr) {
    Ride ride;
    testkit::TempDir docs;
    // Five minutes, and a while for each fight held for its supplies.
    testkit::Recording rec = testkit::LevelRide(level, 30 * 60 * 8, docs.Path(), from);
    float checkpoint = from ? from->checkpointNumber : 1.0f;
    bool started = false;
    int nextTap = 0;
    Holdings holdings;
    // Every few passes, on the game's own thread: the pickups the player
    // could click now, measured as they show in both layouts.
    rec.onGameThread = [&](int pass) {
        TolvaneGame *game = testkit::Game();
        if (pass % kLookEvery != 0 || !game || game->GetFrontEnd().GetLevelName() != level || game->GetFrontEnd().GetLoadScreen().enabled ||
            game->GetWorld().InPlay().levelSetupInProgress)
            return;
        Player *player = testkit::ThePlayer(*game);
        if (!player || !player->ShouldTestInput() || player->GetUIName() == "StatsScreen") return;
        std::vector<GameObject *> clickable;
        for (const auto &entry : game->GetObjectManager().objects.pairs)
            if (entry.second && Clickable(*game, *entry.second)) clickable.push_back(entry.second.get());
        if (clickable.empty()) return;
        const std::vector<std::vector<testkit::ScreenShare>> shares = testkit::MeasureInLayouts(
            *game, clickable, {[&] { SwapButtons(*game, false); }, [&] { SwapButtons(*game, true); }});
        SwapButtons(*game, false);
        for (size_t i = 0; i < clickable.size(); ++i) {
            Seen &seen = ride.pickups[clickable[i]->name];
            if (shares[0][i].share > kMostShown) seen.shipped += kLookEvery;
            if (shares[1][i].share > kMostShown) seen.swapped += kLookEvery;
        }
    };
    testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
        Player *player = testkit::RideToPlay(shell, level, from != nullptr, pass, nextTap);
        if (!player) return;
        TolvaneGame *game = testkit::Game();
        ride.passes = pass;
        {
            const Vector3 at = game->GetWorld().Client().GetRailCamera().Position();
            char where[200];
            std::snprintf(where, sizeof where, "z %.0f, checkpoint %.0f, health %d, grabbed by '%s', ui '%s'",
                          double(at.z), double(game->GetWorld().InPlay().levelCheckpoint), player->health,
                          player->constrictorName.c_str(), player->GetUIName().c_str());
            ride.last = where;
        }
        if (game->GetWorld().InPlay().levelCheckpoint > checkpoint) {
            checkpoint = game->GetWorld().InPlay().levelCheckpoint;
            CheckpointSaveData data;
            if (testkit::ReadCheckpointIn(docs.Path(), data) && data.checkpointNumber == checkpoint)
                ride.saved.push_back(data);
        }
        if (player->GetUIName() == "StatsScreen") {
            ride.ended = true;
            RequestShellTermination(true);
            return;
        }
        player->godMode = true;
        // A fight with supplies waits for their boxes to show.
        bool holding = false;
        for (const auto &entry : game->GetObjectManager().objects.pairs) {
            const Resupply *supply = dynamic_cast<const Resupply *>(entry.second.get());
            if (!supply) continue;
            Ride::Supply &met = ride.supplies[supply->name];
            if (met.firstPass < 0) met.firstPass = pass;
            met.laid = supply->laid;
            met.supplied = met.supplied || supply->BoxLies();
            const bool shown =
                met.supplied && (supply->laid == 0 || ShownLongEnough(ride.pickups[supply->box]));
            if (shown && met.shownPass < 0) met.shownPass = pass;
            if (const boost::shared_ptr<GameObject> box = game->GetObjectManager().Get(supply->box))
                met.spot = box->transform.position;
            holding = holding || (!shown && pass - met.firstPass < kSupplyHoldPasses);
        }
        // Held, the fight goes on around the boxes (the monsters stand where
        // they fight, in front of a box too), and a dodge offered is taken,
        // as a player would: the boxes are judged in the views that leaves.
        if (holding && player->dodgeOfferCount > 0 && pass % 8 == 0) {
            shell.AddKey(pass, testkit::KeyFor(testkit::kEvadeAction), true);
            shell.AddKey(pass + 1, testkit::KeyFor(testkit::kEvadeAction), false);
        }
        // A grab met while the fight is held is shaken off, as a player would.
        if (!player->constrictorName.empty() && pass % 4 == 0) {
            shell.AddKey(pass, DesktopControls::kShakeKey, true);
            shell.AddKey(pass + 1, DesktopControls::kShakeKey, false);
        }
        if (holding) {
            holdings.MakeShort(*player);
        } else {
            holdings.GiveBack(*player);
            game->GetWorld().KillEnemiesCheat();
        }
        TolvaneCamera &camera = game->GetWorld().Client().GetRailCamera();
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
        }
        for (const boost::shared_ptr<GameObject> &crate : crates) {
            Properties shot;
            shot.Set("damage", 1000.0f);
            crate->RecvMessage("TakeDamage", shot);
        }
    });
    return ride;
}

// The supplies met that laid no box; each supply is printed with its boxes.
std::string SuppliesWithoutABox(const Ride &ride, const std::string &title) {
    std::ostringstream all, none;
    for (const auto &entry : ride.supplies) {
        all << entry.first << " (" << entry.second.laid << (entry.second.supplied ? ")" : ", none lay)") << " ";
        if (!entry.second.supplied) none << entry.first << " ";
    }
    std::printf("%s supplies: %s\n", title.c_str(), all.str().c_str());
    return none.str();
}

// The supplies whose box, laid, did not show for two seconds while their
// fight was held (monsters in front of it, or the HUD over it): each with
// where it lay.
std::string BoxesUnseenInTheirFight(const Ride &ride) {
    std::ostringstream unseen;
    for (const auto &entry : ride.supplies) {
        const Ride::Supply &supply = entry.second;
        if (supply.laid == 0 || (supply.shownPass >= 0 && supply.shownPass - supply.firstPass <= kSupplyHoldPasses))
            continue;
        char line[160];
        std::snprintf(line, sizeof line, "%s (box at %.0f %.0f %.0f) ", entry.first.c_str(), double(supply.spot.x),
                      double(supply.spot.y), double(supply.spot.z));
        unseen << line;
    }
    return unseen.str();
}

// The pickups the ride answers for that showed for less than two seconds,
// in either layout; each pickup's ticks are printed.
std::string ShortOnes(const Ride &ride, const std::string &title) {
    std::ostringstream all, short_;
    for (const auto &entry : ride.pickups) {
        const Seen &seen = entry.second;
        if (!seen.checked || seen.firstPass > ride.passes - 2 * kShownTicks) continue;
        std::ostringstream one;
        one << entry.first << " (" << seen.shipped << " ticks, swapped " << seen.swapped << ") ";
        all << one.str();
        if (seen.shipped < kShownTicks || seen.swapped < kShownTicks) short_ << one.str();
    }
    std::printf("%s: %s\n", title.c_str(), all.str().c_str());
    return short_.str();
}

class ShippedPickups : public ::testing::TestWithParam<const char *> {};

TEST_P(ShippedPickups, EachShowsClearOfTheHudForTwoSecondsAsTheRidePasses) {
    const std::string level = GetParam();
    const Ride ride = RideLooking(level);
    EXPECT_EQ(SuppliesWithoutABox(ride, level), "") << "supplies with no box at their spot for a player short";
    EXPECT_EQ(BoxesUnseenInTheirFight(ride), "") << "boxes that did not show while their fight was held";
    ASSERT_TRUE(ride.ended) << "the ride did not reach the statistics screen in " << ride.passes << " passes; "
                            << ride.last;
    EXPECT_FALSE(ride.pickups.empty());
    EXPECT_FALSE(ride.saved.empty()) << "no checkpoint saved";
    EXPECT_EQ(ShortOnes(ride, level), "") << "pickups showing for less than two seconds";
    for (const CheckpointSaveData &checkpoint : ride.saved) {
        const std::string title = level + " from checkpoint " + std::to_string(int(checkpoint.checkpointNumber));
        const Ride resumed = RideLooking(level, &checkpoint);
        EXPECT_EQ(SuppliesWithoutABox(resumed, title), "") << title << ": supplies with no box at their spot";
        EXPECT_EQ(BoxesUnseenInTheirFight(resumed), "") << title << ": boxes that did not show in their fight";
        ASSERT_TRUE(resumed.ended) << title << ": no statistics screen in " << resumed.passes << " passes";
        EXPECT_EQ(ShortOnes(resumed, title), "") << title << ": pickups showing for less than two seconds";
    }
}

// The levels ridden below, each noted by its ride, for the guard below.
std::vector<std::string> &Ridden() {
    static std::vector<std::string> ridden;
    return ridden;
}

// Each level a suite of its own, so that they run side by side.
#define PICKUP_RIDE(name, level)                                                                     \
    INSTANTIATE_TEST_SUITE_P(name, ShippedPickups, ::testing::Values(level),                          \
                             [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); }); \
    const bool name##Ridden = (Ridden().push_back(level), true)

PICKUP_RIDE(Level1, "level1");
PICKUP_RIDE(Level2, "level2");
PICKUP_RIDE(Level3, "level3");
PICKUP_RIDE(Level4, "level4");
PICKUP_RIDE(Level5, "level5");
PICKUP_RIDE(Level6, "level6");
PICKUP_RIDE(Level7, "level7");
PICKUP_RIDE(Level8, "level8");
PICKUP_RIDE(Level9, "level9");

// A level added to the table needs its ride above.
TEST(ShippedPickupsList, EveryListedLevelIsRidden) {
    for (int i = 0; i < LevelCount(); ++i)
        EXPECT_NE(std::find(Ridden().begin(), Ridden().end(), ListedLevel(i).name), Ridden().end())
            << ListedLevel(i).name;
}

}  // namespace
