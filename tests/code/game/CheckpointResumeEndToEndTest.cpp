// The shipped "level1" resumed from the main menu at its checkpoint, headless
// and undrawn: Resume loads the saved level, whose set-up fast-forwards to the
// checkpoint behind the loading screen (the ride stands where it was saved
// from the first pass of play, the opening caption is skipped) and ends by
// handing the player the inventory the checkpoint kept.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Target/desktop/ShellSignals.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace {

// What the player holds.
struct Held {
    std::string weapon;
    unsigned shells = 0, bullets = 0;
    int shotgunMagazine = -1;
    int health = 0;
};

Held Holding(TolvaneGame &game) {
    Held held;
    if (Player *player = testkit::ThePlayer(game)) {
        held.weapon = player->GetCurrentWeapon() ? player->GetCurrentWeapon()->name : std::string();
        held.shells = player->GetAmmoCountForType(Shells);
        held.bullets = player->GetAmmoCountForType(Bullets);
        held.shotgunMagazine = player->GetWeaponMagazineCount(1);
        held.health = player->GetHealth();
    }
    return held;
}

TEST(CheckpointResumeEndToEnd, Level1FastForwardsToItsCheckpointThenHandsOverTheInventory) {
    const float kSavedRail = 60.0f;
    testkit::TempDir docs;
    testkit::Recording rec = testkit::StillRecording(std::string(), 600, testkit::kOnlyCaptures);
    rec.documents = docs.Path();
    rec.window = true;

    struct Seen {
        bool resumeTapped = false;
        int startPass = -1;
        float railAtStart = -1.0f;
        float checkpointAtStart = -1.0f;
        Held atStart;
        bool cinematic = false;
    } seen;
    int nextTap = 0;
    // The checkpoint a player left: the menu offers Resume for it.
    {
        CheckpointSaveData saved;
        saved.mapName = "level1";
        saved.skyName = "skydome_mars";
        saved.difficulty = "cadet";
        saved.checkpointNumber = 2.0f;
        saved.railPosition = kSavedRail;
        saved.inventory.weaponName = "shotgun";
        saved.inventory.shells = 37;
        saved.inventory.bullets = 123;
        saved.inventory.magazines[1] = 5;
        saved.inventory.health = 64;
        saved.inventory.valid = true;
        testkit::WriteCheckpointIn(docs.Path(), saved);
    }
    std::string errors;
    {
        testkit::DebugCapture lines;
        testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
            TolvaneGame *game = testkit::Game();
            if (!game || pass < 30) return;
            if (game->GetFrontEnd().GetLevelName() == "mainmenu") {
                if (game->GetLoader().IsLevelLoadPending() || pass < nextTap) return;
                if (testkit::TapWidget(shell, *game, "MainMenu_button_resume_game_01", pass)) {
                    seen.resumeTapped = true;
                    nextTap = pass + 20;
                }
                return;
            }
            if (game->GetFrontEnd().GetLevelName() != "level1") return;
            if (game->GetFrontEnd().GetLoadScreen().enabled) {
                if (game->GetFrontEnd().GetLoadScreen().levelLoaded && pass >= nextTap) {
                    testkit::Tap(shell, pass, 240.0f, 160.0f);
                    nextTap = pass + 20;
                }
                return;
            }
            if (seen.startPass < 0 && !game->GetWorld().InPlay().levelSetupInProgress && !game->GetFrontEnd().IsPaused()) {
                seen.startPass = pass;
                seen.railAtStart = game->GetWorld().Client().GetRailCamera().railPosition;
                seen.checkpointAtStart = game->GetWorld().InPlay().levelCheckpoint;
                seen.atStart = Holding(*game);
            }
            if (seen.startPass >= 0) {
                seen.cinematic = seen.cinematic || game->GetWorld().IsCinematicRunning();
                if (pass >= seen.startPass + 60) RequestShellTermination(true);
            }
        });
        errors = lines.Errors();
    }
    ASSERT_TRUE(seen.resumeTapped) << "no Resume on the main menu";
    ASSERT_GE(seen.startPass, 0) << "level1 never started after Resume";
    // Fast-forwarded: the ride stands where it was saved from the first pass
    // of play, and the opening caption of a fresh start does not run.
    EXPECT_EQ(seen.checkpointAtStart, 2.0f);
    EXPECT_NEAR(seen.railAtStart, kSavedRail, 1.5f);
    EXPECT_FALSE(seen.cinematic);
    // Then the player holds what the checkpoint kept.
    EXPECT_EQ(seen.atStart.weapon, "shotgun");
    EXPECT_EQ(seen.atStart.shells, 37u);
    EXPECT_EQ(seen.atStart.bullets, 123u);
    EXPECT_EQ(seen.atStart.shotgunMagazine, 5);
    // The saved health is only carried: a resumed player starts whole.
    EXPECT_EQ(seen.atStart.health, 100);
    EXPECT_EQ(errors.find("ERROR"), std::string::npos) << errors;
}

}  // namespace
