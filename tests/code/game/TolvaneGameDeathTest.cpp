#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <string>

#include "Engine/Application.h"
#include "Engine/InputEvent.h"
#include "System/SystemModuleSound.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/save/CheckpointSavegame.h"
#include "kit/LogCapture.h"
#include "kit/RealGame.h"
#include "kit/SilentSound.h"

namespace {

// Every level spawns its player, then hands over the carried inventory.
const char *const kLevelMain =
    "SlashKickMinX, SlashKickMinY, SlashKickMinZ = 0, 0, 0\n"
    "SlashKickMaxX, SlashKickMaxY, SlashKickMaxZ = 0, 0, 0\n"
    "CameraOvershootScalePerFrame = 0\n"
    "MaxAmmoShells, MaxAmmoBullets, MaxAmmoCells = 50, 200, 100\n"
    "DamageMultiplierCadet, DamageMultiplierTrooper = 0.5, 1\n"
    "DamageMultiplierVeteran, DamageMultiplierElite = 1.5, 2\n"
    "function LevelInit() end\n"
    "function UnloadLevelSounds() end\n"
    "function LevelMain()\n"
    "  game:Spawn({ classname = 'Player', name = 'player1' })\n"
    "  game:CachePlayerPointer()\n"
    "  game:PostSkipChunks()\n"
    "end\n";

// A sound that plays until the test ends it.
class Cry : public SoundInstance {
public:
    void Stop(bool) override { finished = true; }
    bool IsFinished() const override { return finished; }
    void Pause() override {}
    void Unpause() override {}
    bool finished = false;
};

// Hands out the death cry so the test can hold it.
class CrySound : public testkit::SilentSound {
public:
    boost::shared_ptr<SoundInstance> PlaySoundEx(const char *name) override {
        if (std::string(name) != "Player/Death") return {};
        cry.reset(new Cry);
        return cry;
    }
    using testkit::SilentSound::PlaySoundEx;
    boost::shared_ptr<Cry> cry;
};

class GameDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        real.files.Add("LevelMain.lua", kLevelMain);
        real.AddEmptyLevels({"level1", "level2", "mainmenu"});
        ASSERT_TRUE(game = real.Start());
        savedSound = gSound;
        sound.reset(new CrySound);
        gSound = sound;
        game->GetLoadScreen().Enable(true);
    }
    void TearDown() override {
        real.Stop();
        gSound = savedSound;
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) game->Tick();
    }
    void Tap() {
        EV_ClickEnd end;
        end.clicks.push_back(ClickData(Vector2(10, 10), kTouchPhaseEnded));
        gApplication->OSEvent(end);
    }
    // As the menus ask for a level: the fade, the load, the player's tap.
    void Play(const char *map) {
        Properties p;
        p.Set("mapname", std::string(map));
        p.Set("difficulty", std::string("trooper"));
        game->DeferLevelLoad(p);
        Ticks(24);
        ASSERT_EQ(game->GetLevelName(), map);
        StartAfterLoad();
    }
    // The loading screen takes a tap only after a few ticks.
    void StartAfterLoad() {
        Ticks(5);
        Tap();
        ASSERT_FALSE(game->IsPaused());
    }
    boost::shared_ptr<Player> CurrentPlayer() { return boost::dynamic_pointer_cast<Player>(game->GetPlayer().lock()); }
    static void Kill(Player &player) {
        Properties hit;
        hit.Set("damage", 1000.0f);
        player.RecvMessage("TakeDamage", hit);
    }

    testkit::RealGame real;
    TolvaneGame *game = nullptr;
    boost::shared_ptr<SystemModuleSound> savedSound;
    boost::shared_ptr<CrySound> sound;
};

TEST_F(GameDeathTest, TheGameWaitsForTheFallAndTheCryThenReloadsTheCheckpoint) {
    Play("level1");
    boost::shared_ptr<Player> player = CurrentPlayer();
    ASSERT_TRUE(player);
    player->SetAmmoCountForType(Shells, 33);
    SaveCheckpoint();
    player->SetAmmoCountForType(Shells, 2);

    Kill(*player);
    EXPECT_TRUE(game->HasPlayerDied());
    ASSERT_TRUE(sound->cry);
    // The fall takes 30 ticks; the cry lasts as long as it lasts.
    Ticks(60);
    EXPECT_TRUE(game->HasPlayerDied());
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(game->IsCheckpointLoadPending());
    sound->cry->Stop(true);
    Ticks(1);  // the player sees its death complete
    Ticks(1);  // and the game hands over
    EXPECT_FALSE(game->HasPlayerDied());
    EXPECT_TRUE(game->IsPaused());
    EXPECT_TRUE(game->IsCheckpointLoadPending());
    EXPECT_EQ(game->GetFader().rate, 1.0f / 15.0f);

    // The fade runs on while paused; then the checkpoint's level comes back
    // with what the player carried when it was saved.
    Ticks(16);
    EXPECT_FALSE(game->IsCheckpointLoadPending());
    EXPECT_EQ(game->GetLevelName(), "level1");
    EXPECT_TRUE(game->GetCarriedInventory().valid);
    EXPECT_EQ(game->GetCarriedInventory().shells, 33u);
    StartAfterLoad();
    boost::shared_ptr<Player> reborn = CurrentPlayer();
    ASSERT_TRUE(reborn);
    EXPECT_NE(reborn, player);
    EXPECT_EQ(reborn->dead, 0);
    EXPECT_EQ(reborn->health, 100);
    EXPECT_EQ(reborn->GetAmmoCountForType(Shells), 33u);
    EXPECT_FALSE(game->IsPaused());
}

TEST_F(GameDeathTest, WithoutACheckpointADeathLeadsBackToTheMenu) {
    testkit::LogCapture log;
    Play("level1");
    RemoveCheckpoint();
    boost::shared_ptr<Player> player = CurrentPlayer();
    ASSERT_TRUE(player);
    Kill(*player);
    sound->cry->Stop(true);
    Ticks(60);
    EXPECT_EQ(game->GetLevelName(), "mainmenu");
    EXPECT_FALSE(game->IsPaused());
    EXPECT_NE(log.out.find("ERROR: the checkpoint cannot be read; back to the main menu\n"), std::string::npos);
}

TEST_F(GameDeathTest, ADeathWithoutAPlayerObjectEndsAtOnce) {
    Play("level1");
    game->OnPlayerDied();
    game->GetObjectManager().Release(game->GetPlayer().lock());
    game->CachePlayerPointer();
    Ticks(1);
    EXPECT_FALSE(game->HasPlayerDied());
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(game->IsCheckpointLoadPending());
}

TEST_F(GameDeathTest, TheInventoryTravelsBetweenLevelsButNotThroughTheMenu) {
    Play("level1");
    CurrentPlayer()->SetAmmoCountForType(Cells, 77);
    Play("level2");
    EXPECT_TRUE(game->GetCarriedInventory().valid);
    EXPECT_EQ(CurrentPlayer()->GetAmmoCountForType(Cells), 77u);

    // Back to the menu and out again: a fresh start.
    Properties menu;
    menu.Set("mapname", std::string("mainmenu"));
    game->DeferLevelLoad(menu);
    EXPECT_FALSE(game->GetCarriedInventory().valid);
    Ticks(24);
    ASSERT_EQ(game->GetLevelName(), "mainmenu");
    Play("level1");
    EXPECT_FALSE(game->GetCarriedInventory().valid);
    EXPECT_EQ(CurrentPlayer()->GetAmmoCountForType(Cells), 0u);
}

}  // namespace
