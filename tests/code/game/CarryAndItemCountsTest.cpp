// What a player carries and what the statistics count, on the shipped
// levels, headless and undrawn.
//
// Carry: in the two levels of the campaign that hold the Nova the player is
// handed it (it takes the minigun's slot) on top of what the level gives,
// then Next level leads on as the statistics screen's does: the next level
// (whose own start gives the minigun and the shotgun) starts with every
// weapon he held, the Nova in hand, and its magazine.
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
#include "code/game/save/SaveGameHelpers.h"
#include "code/game/script/TolvaneGameScript.h"
#include "code/game/ui/StatsMenuHandler.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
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

class CarryIntoTheNextLevel : public ::testing::TestWithParam<const char *> {};

TEST_P(CarryIntoTheNextLevel, EveryWeaponHeldAtALevelsEndIsHeldAtTheNextStart) {
    const std::string level = GetParam();
    Properties next;
    StatsMenuHandler::GetPropertiesForNextLevel(level, next);
    std::string nextLevel;
    ASSERT_TRUE(next.Get("mapname", nextLevel));
    std::vector<std::string> atEnd, atStart;
    std::string inHandAtStart;
    int novaMagazineAtEnd = -1, novaMagazineAtStart = -1;
    int handedAt = -1;
    testkit::PlayProbed(level, 600, [&](int pass, TolvaneGame &game) {
        Player *player = testkit::ThePlayer(game);
        if (!player || game.GetLoadScreen().enabled || game.IsLevelSetupInProgress()) {
            if (game.GetLevelName() == nextLevel) testkit::StartWhenLoaded(game, nextLevel);
            return;
        }
        if (game.GetLevelName() == level && handedAt < 0) {
            // The Nova as the level's pickup hands it over, then a few
            // ticks to raise it and half its magazine thrown.
            TolvaneGameScript *script = game.GetGameScript();
            ASSERT_TRUE(script);
            ASSERT_EQ(luaL_dostring(script->GetState(), "game:Get('player1'):Message('GiveWeapon', PlayerWeapons.nova)"),
                      0);
            handedAt = pass;
        } else if (game.GetLevelName() == level && pass == handedAt + 10) {
            player->SetWeaponMagazineCount(2, 7);
            atEnd = WeaponsHeld(*player);
            novaMagazineAtEnd = player->GetWeaponMagazineCount(2);
            // Next level, as the statistics screen's.
            Properties request = next;
            request.Set("difficulty", std::string("cadet"));
            game.DeferLevelLoad(request);
        } else if (game.GetLevelName() == nextLevel && atStart.empty()) {
            atStart = WeaponsHeld(*player);
            inHandAtStart = player->GetCurrentWeapon() ? player->GetCurrentWeapon()->name : std::string();
            novaMagazineAtStart = player->GetWeaponMagazineCount(2);
        }
    });
    ASSERT_FALSE(atEnd.empty()) << level << " never handed the Nova over";
    EXPECT_EQ(Joined(atEnd), "nova shotgun ");
    ASSERT_FALSE(atStart.empty()) << nextLevel << " never started";
    EXPECT_EQ(Joined(atStart), Joined(atEnd)) << "at the start of " << nextLevel;
    EXPECT_EQ(inHandAtStart, "nova");
    EXPECT_EQ(novaMagazineAtStart, novaMagazineAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Campaign, CarryIntoTheNextLevel,
                         ::testing::Values("level1", "level6"),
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
            ride.counted = game->GetStats().itemsTaken;
            ride.total = game->GetStats().itemsTotal;
            RequestShellTermination(true);
            return;
        }
        ride.passes = pass;
        if (player->dead != 0 || game->IsPaused()) return;
        if (game->GetLevelCheckpoint() > checkpoint) {
            checkpoint = game->GetLevelCheckpoint();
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
        if (pass % 15 == 0) game->KillEnemiesCheat();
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

class ItemsCountedOnce : public ::testing::TestWithParam<const char *> {};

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

INSTANTIATE_TEST_SUITE_P(Levels, ItemsCountedOnce,
                         ::testing::Values("level1", "level2", "level3", "level4", "level5", "level6", "level7",
                                           "level8", "level9"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

}  // namespace
