// What a player carries and what the statistics count, on the shipped
// levels, headless and undrawn.
//
// Carry: every level starts with the minigun and the shotgun, however it is
// entered. In the two levels of the campaign that hold the Nova the player
// is handed it (it takes the minigun's slot) with little else left: a
// checkpoint of the level saved so gives it back, in hand, the floors going
// to the Nova and the shotgun; then Next level leads on as the statistics
// screen's does, and the next level starts with the minigun and the shotgun,
// the minigun with a belt of its own and the floors on the guns held; Free
// Play into the same level starts with the same two.
//
// Counts: each level is ridden with every monster put down as it comes and
// every pickup taken as soon as it is there; the player dies as soon as each
// checkpoint is saved, and again at the first pickup he takes after each
// reload, then takes everything again. The level's results count each
// distinct item at most once.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Target/desktop/ShellSignals.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/script/TolvaneGameScript.h"
#include "code/game/ui/StatsMenuHandler.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/ShippedLevels.h"
#include "kit/TempDir.h"

namespace {

std::vector<std::string> WeaponsHeld(const Player &player) {
    std::vector<std::string> names;
    for (const boost::shared_ptr<Weapon> &weapon : player.weapons)
        if (weapon) names.push_back(weapon->name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Joined(const std::vector<std::string> &names) {
    std::string all;
    for (const std::string &name : names) all += name + " ";
    return all;
}

// What the player held as a level began: the weapons, the one in hand, the
// third slot's magazine and the ammunition carried.
struct Start {
    std::vector<std::string> weapons;
    std::string inHand;
    int thirdMagazine = -1;
    unsigned bullets = 0, shells = 0, cells = 0;
};

Start StartOf(const Player &player) {
    Start start;
    start.weapons = WeaponsHeld(player);
    start.inHand = player.GetCurrentWeapon() ? player.GetCurrentWeapon()->name : std::string();
    start.thirdMagazine = player.GetWeaponMagazineCount(2);
    start.bullets = player.GetAmmoCountForType(Bullets);
    start.shells = player.GetAmmoCountForType(Shells);
    start.cells = player.GetAmmoCountForType(Cells);
    return start;
}

// The Nova handed over as the level's pickup hands it (a few ticks then
// raise it), half its magazine thrown and hardly anything else left.
void HandTheNova(TolvaneGame &game) {
    TolvaneGameScript *script = game.GetWorld().GetGameScript();
    ASSERT_TRUE(script);
    ASSERT_EQ(luaL_dostring(script->GetState(), "game:Get('player1'):Message('GiveWeapon', PlayerWeapons.nova)"), 0);
}

void SpendAlmostEverything(Player &player) {
    player.SetWeaponMagazineCount(1, 0);
    player.SetWeaponMagazineCount(2, 7);
    player.SetAmmoCountForType(Bullets, 3);
    player.SetAmmoCountForType(Shells, 2);
    player.SetAmmoCountForType(Cells, 0);
}

// The level's floors, read from the level's script.
unsigned Floor(TolvaneGame &game, const char *global) {
    lua_State *state = game.GetWorld().GetGameScript()->GetState();
    lua_getglobal(state, global);
    const unsigned floor = unsigned(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return floor;
}

// Nothing of these plays is looked at in pixels.
testkit::ProbedPlay Undrawn() {
    testkit::ProbedPlay play;
    play.drawEvery = 1000000;
    return play;
}

class CarryIntoTheNextLevel : public ::testing::TestWithParam<const char *> {};

// In one play: the Nova handed over in the level, a checkpoint saved and
// resumed there, then Next level, then the menu and Free Play's choice of
// the same next level.
TEST_P(CarryIntoTheNextLevel, TheNextLevelStartsWithTheMinigunAndTheShotgunByEveryWayIn) {
    const std::string level = GetParam();
    LevelRequest next = StatsMenuHandler::NextLevelRequest(level);
    next.At("cadet");
    const std::string nextLevel = next.level;
    ASSERT_FALSE(nextLevel.empty());
    std::vector<std::string> atEnd;
    Start resumed, byNextLevel, byFreePlay;
    unsigned floorBullets = 0, floorShells = 0, floorCells = 0;
    int stage = 0, handedAt = -1;
    const Player *before = nullptr;
    testkit::PlayProbed(level, 2000, [&](int pass, TolvaneGame &game) {
        testkit::StartWhenLoaded(game, game.GetFrontEnd().GetLevelName());
        if (game.GetFrontEnd().GetLoadScreen().enabled || game.GetWorld().InPlay().levelSetupInProgress || game.GetFrontEnd().IsPaused() ||
            game.GetLoader().IsLevelLoadPending() || game.GetLoader().IsCheckpointLoadPending())
            return;
        // Free Play's choice of the same level, from the menu.
        if (stage == 4 && game.GetFrontEnd().GetLevelName() == "mainmenu") {
            game.GetLoader().DeferLoad(next);
            stage = 5;
            return;
        }
        Player *player = testkit::ThePlayer(game);
        if (!player) return;
        if (stage == 0 && game.GetFrontEnd().GetLevelName() == level) {
            HandTheNova(game);
            handedAt = pass;
            stage = 1;
        } else if (stage == 1 && pass >= handedAt + 10) {
            // A checkpoint of the level saved with the Nova, and loaded back
            // as after a death (other things in hand meanwhile).
            SpendAlmostEverything(*player);
            player->SetWeaponMagazineCount(2, 0);
            game.GetWorld().SetLevelCheckpoint(2.0f);
            ::SaveCheckpoint();
            player->SetCurrentWeapon("shotgun");
            game.GetLoader().DeferLoadCheckpoint(true);
            before = player;
            stage = 2;
        } else if (stage == 2 && player != before) {
            resumed = StartOf(*player);
            floorCells = Floor(game, "AmmoFloorCells");
            // Next level, as the statistics screen's.
            SpendAlmostEverything(*player);
            atEnd = WeaponsHeld(*player);
            game.GetLoader().DeferLoad(next);
            stage = 3;
        } else if (stage == 3 && game.GetFrontEnd().GetLevelName() == nextLevel) {
            byNextLevel = StartOf(*player);
            floorBullets = Floor(game, "AmmoFloorBullets");
            floorShells = Floor(game, "AmmoFloorShells");
            game.GetLoader().DeferLoad(LevelRequest::Level("mainmenu"));
            stage = 4;
        } else if (stage == 5 && game.GetFrontEnd().GetLevelName() == nextLevel) {
            byFreePlay = StartOf(*player);
            stage = 6;
            RequestShellTermination(true);
        }
    }, Undrawn());
    ASSERT_FALSE(resumed.weapons.empty()) << level << " was not resumed at its checkpoint";
    EXPECT_EQ(Joined(resumed.weapons), "nova shotgun ") << "at the level's own checkpoint";
    EXPECT_EQ(resumed.inHand, "nova");
    EXPECT_GT(floorCells, 0u);
    EXPECT_GE(resumed.cells, floorCells) << "the cells' floor goes to the Nova";
    EXPECT_EQ(resumed.bullets, 3u) << "bullets raised for a gun not held";

    ASSERT_FALSE(atEnd.empty());
    EXPECT_EQ(Joined(atEnd), "nova shotgun ");
    ASSERT_FALSE(byNextLevel.weapons.empty()) << nextLevel << " never started by Next level";
    EXPECT_EQ(Joined(byNextLevel.weapons), "minigun shotgun ") << "by Next level";
    EXPECT_EQ(byNextLevel.inHand, "minigun");
    EXPECT_NE(byNextLevel.thirdMagazine, 7) << "the Nova's cells went into the minigun's belt";
    EXPECT_GT(byNextLevel.thirdMagazine, 0);
    EXPECT_GT(floorBullets, 3u);
    EXPECT_GE(byNextLevel.bullets, floorBullets) << "the bullets' floor goes to the minigun";
    EXPECT_GE(byNextLevel.shells, floorShells);
    ASSERT_FALSE(byFreePlay.weapons.empty()) << nextLevel << " never started by Free Play";
    EXPECT_EQ(Joined(byFreePlay.weapons), Joined(byNextLevel.weapons)) << "by Free Play";
    EXPECT_EQ(byFreePlay.inHand, byNextLevel.inHand);
}

// Each a suite of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(FromLevel1, CarryIntoTheNextLevel, ::testing::Values("level1"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(FromLevel6, CarryIntoTheNextLevel, ::testing::Values("level6"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// What a ride that dies at each checkpoint saw: the distinct items it took,
// what its results counted, and each checkpoint it saved with the items
// taken by then.
struct Ride {
    bool ended = false;
    int deaths = 0, checkpoints = 0, passes = 0;
    std::set<std::string> itemsTaken;
    unsigned counted = 0, total = 0;
    std::vector<std::pair<CheckpointSaveData, std::set<std::string>>> saved;
};

// The level ridden from its start (or resumed from the checkpoint given,
// in a game that has not played it before, as Resume after a restart),
// taking everything, dying as soon as each checkpoint is saved and at the
// first pickup taken after each reload.
Ride RideDying(const std::string &level, const CheckpointSaveData *from = nullptr) {
    Ride ride;
    testkit::TempDir docs;
    testkit::Recording rec = testkit::LevelRide(level, 30 * 60 * 8, docs.Path(), from);
    float checkpoint = from ? from->checkpointNumber : 1.0f;
    // Dying: at the next chance (a checkpoint just saved), or at the next
    // pickup taken (after that checkpoint's reload); once each a checkpoint.
    bool dieNow = false, dieAtPickup = false;
    std::set<float> diedAtPickup;
    int nextTap = 0;
    testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
        Player *player = testkit::RideToPlay(shell, level, from != nullptr, pass, nextTap);
        if (!player) return;
        TolvaneGame *game = testkit::Game();
        if (player->GetUIName() == "StatsScreen") {
            ride.ended = true;
            ride.counted = game->GetProgress().GetStats().itemsTaken;
            ride.total = game->GetProgress().GetStats().itemsTotal;
            RequestShellTermination(true);
            return;
        }
        ride.passes = pass;
        if (player->dead != 0 || game->GetFrontEnd().IsPaused()) return;
        if (game->GetWorld().InPlay().levelCheckpoint > checkpoint) {
            checkpoint = game->GetWorld().InPlay().levelCheckpoint;
            ++ride.checkpoints;
            CheckpointSaveData data;
            if (testkit::ReadCheckpointIn(docs.Path(), data) && data.checkpointNumber == checkpoint)
                ride.saved.emplace_back(data, ride.itemsTaken);
            dieNow = true;
        }
        if (dieNow) {
            dieNow = false;
            dieAtPickup = true;
            ++ride.deaths;
            player->godMode = false;
            Properties blow;
            blow.Set<float>("damage", 100000.0f);
            player->RecvMessage("TakeDamage", blow);
            return;
        }
        player->godMode = true;
        if (pass % 15 == 0) game->GetWorld().KillEnemiesCheat();
        const std::vector<std::string> taken = testkit::TakeEverything(*game, *player).items;
        ride.itemsTaken.insert(taken.begin(), taken.end());
        if (dieAtPickup && !taken.empty() && diedAtPickup.insert(checkpoint).second) dieNow = true;
        if (!taken.empty()) dieAtPickup = false;
    });
    return ride;
}

std::string Listed(const std::set<std::string> &names) {
    return Joined(std::vector<std::string>(names.begin(), names.end()));
}

class ItemsCountedOnce : public ::testing::TestWithParam<std::string> {};

TEST_P(ItemsCountedOnce, AfterDyingAtEachCheckpointAndTakingEverythingAgain) {
    const std::string level = GetParam();
    const Ride ride = RideDying(level);
    ASSERT_TRUE(ride.ended) << level << ": no statistics screen in " << ride.passes << " passes, " << ride.deaths
                            << " deaths at " << ride.checkpoints << " checkpoints";
    EXPECT_GE(ride.checkpoints, 1);
    EXPECT_GE(ride.deaths, ride.checkpoints);
    EXPECT_LE(ride.counted, ride.itemsTaken.size()) << level << ": taken " << Listed(ride.itemsTaken);
    EXPECT_LE(ride.counted, ride.total);
    std::printf("%s: %d deaths at %d checkpoints, items %u / %u, %zu distinct taken\n", level.c_str(), ride.deaths,
                ride.checkpoints, ride.counted, ride.total, ride.itemsTaken.size());
    // Each checkpoint resumed in a game that has not played the level.
    for (const auto &saved : ride.saved) {
        const Ride resumed = RideDying(level, &saved.first);
        const std::string title = level + " resumed at checkpoint " + std::to_string(int(saved.first.checkpointNumber));
        ASSERT_TRUE(resumed.ended) << title << ": no statistics screen";
        std::set<std::string> distinct = saved.second;
        distinct.insert(resumed.itemsTaken.begin(), resumed.itemsTaken.end());
        EXPECT_LE(resumed.counted, distinct.size()) << title << ": taken " << Listed(distinct);
        EXPECT_LE(resumed.counted, resumed.total) << title;
        std::printf("%s: items %u / %u, %zu distinct taken\n", title.c_str(), resumed.counted, resumed.total,
                    distinct.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ItemsCountedOnce, ::testing::ValuesIn(testkit::ShippedLevelNames()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

}  // namespace
