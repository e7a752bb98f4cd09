#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <cstdio>
#include <functional>
#include <lua.hpp>
#include <string>

#include "Engine/Application.h"
#include "Engine/InputEvent.h"
#include "System/SystemModuleSound.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/script/TolvaneGameScript.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/level/TolvaneCamera.h"
#include "Target/desktop/ShellSignals.h"
#include "kit/EndToEnd.h"
#include "kit/LogCapture.h"
#include "kit/RealGame.h"
#include "kit/SilentSound.h"
#include "kit/TempDir.h"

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
    void StopBackgroundTrack(bool) override { ++trackStops; }
    boost::shared_ptr<Cry> cry;
    int trackStops = 0;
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
        game->GetFrontEnd().GetLoadScreen().Enable(true);
    }
    void TearDown() override {
        real.Stop();
        gSound = savedSound;
    }
    // As the menus ask for a level: the fade, the load, the player's tap.
    void Play(const char *map) {
        game->GetLoader().DeferLoad(LevelRequest::Level(map).At("trooper"));
        real.Ticks(24);
        ASSERT_EQ(game->GetFrontEnd().GetLevelName(), map);
        StartAfterLoad();
    }
    // The loading screen takes a tap only after a few ticks.
    void StartAfterLoad() {
        real.Ticks(5);
        real.Tap();
        ASSERT_FALSE(game->GetFrontEnd().IsPaused());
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

    sound->trackStops = 0;
    Kill(*player);
    EXPECT_TRUE(game->GetProgress().HasPlayerDied());
    ASSERT_TRUE(sound->cry);
    // The music fades out as the player dies (the sound module's stop),
    // long before the pause that follows would hold it mid-note.
    EXPECT_EQ(sound->trackStops, 1);
    // The fall takes 30 ticks; the cry lasts as long as it lasts.
    real.Ticks(60);
    EXPECT_TRUE(game->GetProgress().HasPlayerDied());
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
    EXPECT_FALSE(game->GetLoader().IsCheckpointLoadPending());
    sound->cry->Stop(true);
    real.Ticks(1);  // the player sees its death complete
    real.Ticks(1);  // and the game hands over
    EXPECT_FALSE(game->GetProgress().HasPlayerDied());
    EXPECT_TRUE(game->GetFrontEnd().IsPaused());
    EXPECT_TRUE(game->GetLoader().IsCheckpointLoadPending());
    EXPECT_EQ(game->GetFrontEnd().GetFader().rate, 1.0f / 15.0f);

    // The fade runs on while paused; then the checkpoint's level comes back
    // with what the player carried when it was saved.
    real.Ticks(16);
    EXPECT_FALSE(game->GetLoader().IsCheckpointLoadPending());
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    EXPECT_TRUE(game->GetProgress().GetCarriedInventory().valid);
    EXPECT_EQ(game->GetProgress().GetCarriedInventory().shells, 33u);
    StartAfterLoad();
    boost::shared_ptr<Player> reborn = CurrentPlayer();
    ASSERT_TRUE(reborn);
    EXPECT_NE(reborn, player);
    EXPECT_EQ(reborn->dead, 0);
    EXPECT_EQ(reborn->health, 100);
    EXPECT_EQ(reborn->GetAmmoCountForType(Shells), 33u);
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
}

// Until the level saves a checkpoint of its own, a death starts it again as
// it was entered, whatever the checkpoint file holds.
TEST_F(GameDeathTest, ADeathBeforeTheLevelsFirstCheckpointStartsTheLevelAgain) {
    struct Case {
        const char *name;
        std::function<void()> file;
    };
    const std::string path = real.docs.Path() + "/checkpoint";
    const Case cases[] = {
        {"no file", [] { RemoveCheckpoint(); }},
        {"another level's file",
         [] {
             CheckpointSaveData other;
             other.mapName = "level2";
             other.difficulty = "elite";
             other.checkpointNumber = 4.0f;
             ASSERT_TRUE(WriteCheckpointToDisk(other));
         }},
        {"a damaged file",
         [&path] {
             FILE *f = fopen(path.c_str(), "wb");
             ASSERT_TRUE(f);
             fputs("garbage", f);
             fclose(f);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testkit::LogCapture log;
        // Entered from level1 with what the player carried there.
        Play("level1");
        CurrentPlayer()->SetAmmoCountForType(Cells, 77);
        Play("level2");
        c.file();
        boost::shared_ptr<Player> player = CurrentPlayer();
        ASSERT_TRUE(player);
        player->SetAmmoCountForType(Cells, 5);
        Kill(*player);
        sound->cry->Stop(true);
        real.Ticks(60);
        EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level2");
        EXPECT_EQ(game->GetProgress().GetDifficulty(), "trooper");
        EXPECT_EQ(game->GetWorld().InPlay().levelCheckpoint, 1.0f);
        EXPECT_EQ(log.out.find("back to the main menu"), std::string::npos);
        StartAfterLoad();
        boost::shared_ptr<Player> reborn = CurrentPlayer();
        ASSERT_TRUE(reborn);
        EXPECT_NE(reborn, player);
        EXPECT_EQ(reborn->health, 100);
        EXPECT_EQ(reborn->GetAmmoCountForType(Cells), 77u);
    }
}

// A new run of a level never resumes at a checkpoint an earlier run saved.
TEST_F(GameDeathTest, AnEarlierRunsCheckpointOfTheSameLevelIsNotResumed) {
    Play("level1");
    CurrentPlayer()->SetAmmoCountForType(Shells, 33);
    game->GetWorld().SetLevelCheckpoint(3.0f);
    SaveCheckpoint();
    game->GetLoader().DeferLoad(LevelRequest::Level("mainmenu"));
    real.Ticks(24);
    ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");

    Play("level1");
    boost::shared_ptr<Player> player = CurrentPlayer();
    ASSERT_TRUE(player);
    Kill(*player);
    sound->cry->Stop(true);
    real.Ticks(60);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    EXPECT_EQ(game->GetWorld().InPlay().levelCheckpoint, 1.0f);
    StartAfterLoad();
    EXPECT_EQ(CurrentPlayer()->GetAmmoCountForType(Shells), 0u);

    // Its own checkpoint is resumed, and so is one resumed from the menu.
    CurrentPlayer()->SetAmmoCountForType(Shells, 12);
    game->GetWorld().SetLevelCheckpoint(2.0f);
    SaveCheckpoint();
    Kill(*CurrentPlayer());
    sound->cry->Stop(true);
    real.Ticks(60);
    EXPECT_EQ(game->GetWorld().InPlay().levelCheckpoint, 2.0f);
    StartAfterLoad();
    EXPECT_EQ(CurrentPlayer()->GetAmmoCountForType(Shells), 12u);
    Kill(*CurrentPlayer());
    sound->cry->Stop(true);
    real.Ticks(60);
    EXPECT_EQ(game->GetWorld().InPlay().levelCheckpoint, 2.0f);
}

// A level's end shows its results: from then on the level hurts nobody and
// is not reloaded, however long the screen is left; the next level starts
// a level that can end again. (The play time, which needs the platform's
// clock, is watched by the campaign's play.)
TEST_F(GameDeathTest, AnEndedLevelHurtsNobodyAndWaitsForTheNextLevel) {
    Play("level1");
    real.Ticks(30);
    boost::shared_ptr<Player> player = CurrentPlayer();
    ASSERT_TRUE(player);
    EXPECT_FALSE(game->IsLevelOver());
    Properties results;
    results.Set("partime", 90.0f);
    game->GetLoader().UpdateStatsScreen(results);
    EXPECT_TRUE(game->IsLevelOver());
    Kill(*player);
    Properties grab;
    grab.Set("constrictor", std::string("zombie"));
    player->RecvMessage("Constricted", grab);
    real.Ticks(30 * 60);
    EXPECT_EQ(player->dead, 0);
    EXPECT_EQ(player->health, 100);
    EXPECT_TRUE(player->constrictorName.empty());
    EXPECT_FALSE(game->GetProgress().HasPlayerDied());
    EXPECT_FALSE(game->GetLoader().IsCheckpointLoadPending());
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level1");

    Play("level2");
    EXPECT_FALSE(game->IsLevelOver());
    Kill(*CurrentPlayer());
    EXPECT_TRUE(game->GetProgress().HasPlayerDied());
}

// What the player took before the checkpoint, a reload of the checkpoint
// brings back: taken again, it still counts once.
TEST_F(GameDeathTest, APickupTakenBeforeTheCheckpointCountsOnceAfterItsReload) {
    class Pickup : public GameObject {
    public:
        explicit Pickup(Properties &p) : GameObject(p) {}
        void OnFrameTick() override {}
    };
    auto take = [this](const char *name, bool secret) {
        Properties bag;
        bag.Set("name", std::string(name));
        bag.Set("type", std::string("shells"));
        bag.Set("IsSecret", secret);
        Pickup pickup(bag);
        CurrentPlayer()->TakePickup(pickup, &game->GetProgress());
    };
    Play("level1");
    StatsTracker &stats = game->GetProgress().GetStats();
    stats.itemsTotal = 3;
    stats.secretsTotal = 1;
    take("box", false);
    take("secret", true);
    game->GetWorld().SetLevelCheckpoint(2.0f);
    SaveCheckpoint();
    take("box_after", false);
    Kill(*CurrentPlayer());
    sound->cry->Stop(true);
    real.Ticks(60);
    ASSERT_EQ(game->GetWorld().InPlay().levelCheckpoint, 2.0f);
    StartAfterLoad();
    EXPECT_EQ(game->GetProgress().GetStats().itemsTaken, 1u);
    EXPECT_EQ(game->GetProgress().GetStats().secretsTaken, 1u);
    // The level's totals are those it held when the checkpoint was saved.
    EXPECT_EQ(game->GetProgress().GetStats().itemsTotal, 3u);
    EXPECT_EQ(game->GetProgress().GetStats().secretsTotal, 1u);
    for (const char *name : {"box", "secret", "box_after", "box_after"}) take(name, std::string(name) == "secret");
    EXPECT_EQ(game->GetProgress().GetStats().itemsTaken, 2u);
    EXPECT_EQ(game->GetProgress().GetStats().secretsTaken, 1u);
}

TEST_F(GameDeathTest, ResumingWithoutACheckpointFromTheMenuStaysAtTheMenu) {
    testkit::LogCapture log;
    game->GetLoader().DeferLoad(LevelRequest::Level("mainmenu"));
    real.Ticks(24);
    ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
    RemoveCheckpoint();
    game->GetLoader().DeferLoadCheckpoint(true);
    real.Ticks(16);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
    EXPECT_NE(log.out.find("ERROR: the checkpoint cannot be read; back to the main menu\n"), std::string::npos);
}

TEST_F(GameDeathTest, ADeathWithoutAPlayerObjectEndsAtOnce) {
    Play("level1");
    game->GetProgress().OnPlayerDied();
    game->GetObjectManager().Release(game->GetPlayer().lock());
    game->GetWorld().CachePlayerPointer();
    real.Ticks(1);
    EXPECT_FALSE(game->GetProgress().HasPlayerDied());
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
    EXPECT_FALSE(game->GetLoader().IsCheckpointLoadPending());
}

TEST_F(GameDeathTest, TheInventoryTravelsBetweenLevelsButNotThroughTheMenu) {
    Play("level1");
    CurrentPlayer()->SetAmmoCountForType(Cells, 77);
    Play("level2");
    EXPECT_TRUE(game->GetProgress().GetCarriedInventory().valid);
    EXPECT_EQ(CurrentPlayer()->GetAmmoCountForType(Cells), 77u);

    // Back to the menu and out again: a fresh start.
    game->GetLoader().DeferLoad(LevelRequest::Level("mainmenu"));
    EXPECT_FALSE(game->GetProgress().GetCarriedInventory().valid);
    real.Ticks(24);
    ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
    Play("level1");
    EXPECT_FALSE(game->GetProgress().GetCarriedInventory().valid);
    EXPECT_EQ(CurrentPlayer()->GetAmmoCountForType(Cells), 0u);
}

// The shipped "level1" played headless with a checkpoint of another level
// left in the file: a death before the hall's first checkpoint starts the
// level again at the start of its ride, not at that file nor at the menu; a
// death after the checkpoint resumes the ride where it was saved.
TEST(GameDeathEndToEnd, Level1StartsAgainBeforeItsFirstCheckpointAndResumesAfterIt) {
    testkit::TempDir docs;
    testkit::Recording rec = testkit::StillRecording("level1", 3000);
    rec.documents = docs.Path();
    // The loading screen waits for a tap after each death.
    for (int pass = 300; pass < rec.passes; pass += 40) rec.presses.push_back({pass, 240, 24});
    struct Seen {
        std::string level;
        float rail = -1.0f;
    };
    // The death's fall and cry last as long as they last: each step waits
    // for the one before.
    enum Step { kRide, kFirstDeath, kRideAgain, kSaved, kSecondDeath, kDone };
    Step step = kRide;
    int stepPass = 0;
    float railAtFirstDeath = -1.0f, savedRail = -1.0f;
    Seen afterFirst, afterSecond;
    boost::weak_ptr<GameObject> dying;
    auto game = [] { return dynamic_cast<TolvaneGame *>(gGame); };
    auto lua = [&](const char *code) {
        return game() && game()->GetWorld().GetGameScript() && luaL_dostring(game()->GetWorld().GetGameScript()->GetState(), code) == 0;
    };
    auto kill = [&] {
        boost::shared_ptr<Player> player = boost::dynamic_pointer_cast<Player>(game()->GetPlayer().lock());
        ASSERT_TRUE(player);
        dying = player;
        Properties hit;
        hit.Set("damage", 1000.0f);
        player->RecvMessage("TakeDamage", hit);
    };
    // The player back after a death: alive, unpaused, a new player object.
    auto reborn = [&](Seen &seen) {
        TolvaneGame *g = game();
        boost::shared_ptr<GameObject> now = g->GetPlayer().lock();
        if (!now || now == dying.lock() || g->GetFrontEnd().IsPaused()) return false;
        seen.level = g->GetFrontEnd().GetLevelName();
        seen.rail = g->GetWorld().Client().GetRailCamera().railPosition;
        return true;
    };
    // The death cry plays as long as the audio device takes, which a headless
    // play does not keep pace with: the play is silent.
    boost::shared_ptr<SystemModuleSound> deviceSound;
    auto restoreSound = [&] {
        if (deviceSound) gSound = deviceSound;
        deviceSound.reset();
    };
    rec.more = [&](ShellHeadless &shell) {
        shell.AddCall(5, [&] {
            deviceSound = gSound;
            gSound.reset(new testkit::SilentSound);
        });
        shell.AddCall(rec.passes - 1, restoreSound);
        shell.AddCall(10, [] {
            CheckpointSaveData stale;
            stale.mapName = "level2";
            stale.difficulty = "cadet";
            stale.checkpointNumber = 3.0f;
            stale.railPosition = 200.0f;
            ASSERT_TRUE(WriteCheckpointToDisk(stale));
        });
        for (int pass = testkit::kStartLevelTapPass + 20; pass < rec.passes; ++pass)
            shell.AddCall(pass, [&, pass] {
                if (!game()) return;
                const int since = pass - stepPass;
                // Stands in for a player who fights back: only these deaths happen.
                if ((step == kRide || step == kRideAgain || step == kSaved) && since % 30 == 0)
                    lua("game:SetPlayerHealth(100)");
                switch (step) {
                case kRide:
                    if (since < 200) return;
                    railAtFirstDeath = game()->GetWorld().Client().GetRailCamera().railPosition;
                    kill();
                    step = kFirstDeath;
                    break;
                case kFirstDeath:
                    if (!reborn(afterFirst)) return;
                    step = kRideAgain;
                    break;
                case kRideAgain:
                    if (since < 200) return;
                    // The hall's zombie down and the camera past its caption: the save is here.
                    ASSERT_TRUE(lua("Monsters_HallClear() Monsters_HallPassed()"));
                    savedRail = game()->GetWorld().Client().GetRailCamera().railPosition;
                    step = kSaved;
                    break;
                case kSaved:
                    if (since < 40) return;
                    kill();
                    step = kSecondDeath;
                    break;
                case kSecondDeath:
                    if (!reborn(afterSecond)) return;
                    step = kDone;
                    restoreSound();
                    RequestShellTermination(true);
                    break;
                case kDone:
                    return;
                }
                stepPass = pass;
            });
    };
    testkit::PlayRecording(rec);
    RequestShellTermination(false);
    ASSERT_EQ(step, kDone);
    ASSERT_GT(railAtFirstDeath, 5.0f) << "the ride had not moved before the first death";
    EXPECT_EQ(afterFirst.level, "level1");
    EXPECT_GE(afterFirst.rail, 0.0f);
    EXPECT_LT(afterFirst.rail, 2.0f);
    ASSERT_GT(savedRail, afterFirst.rail + 5.0f);
    EXPECT_EQ(afterSecond.level, "level1");
    EXPECT_NEAR(afterSecond.rail, savedRail, 1.5f);
}

}  // namespace
