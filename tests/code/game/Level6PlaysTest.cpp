// The Cinder Choir played headless: the bot rides it to its statistics
// screen and through its challenge, a few frames of the ride compared with
// their references, a start from its later checkpoint that brings the
// camera there with the kept inventory and leaves out what lies behind, and
// the brick walls that stop shots.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Game/GameObjectManager.h"
#include "Target/desktop/ShellHeadless.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "kit/BotPlay.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace {

class Level6BotPlay : public ::testing::TestWithParam<testkit::Ride> {};

// On Cadet by a player who only aims, fires, reloads, changes weapon and
// taps pickups; on Trooper by one who also dodges.
TEST_P(Level6BotPlay, ReachesTheStatisticsScreenAlive) {
    const testkit::BotReport report =
        testkit::ExpectTheBotReachesTheStatisticsScreen(testkit::RideOptions("level6", GetParam(), 30 * 60 * 6));
    // The camera waits for both pairs: none of them is left standing.
    EXPECT_EQ(report.aliveAtEnd.find("vazireru"), std::string::npos) << report.aliveAtEnd;
}

INSTANTIATE_TEST_SUITE_P(Difficulties, Level6BotPlay, ::testing::ValuesIn(testkit::kCadetAndTrooper), testkit::RideName);

// The ride's start in the nave (soot above, embers below) under its caption, the zombies
// coming up the aisle past the crates under the hole burnt in the roof
// (the burning sky in it), and the nave further on. Only these frames are
// drawn.
TEST(Level6EndToEnd, TheNaveAndItsZombiesUnderTheBurntRoof) {
    testkit::Recording rec = testkit::StillRecording("level6", 601, testkit::kOnlyCaptures);
    // Fire held down the aisle, where the zombies come.
    rec.presses = {{300, 432, 272, 280}};
    rec.shots = {110, 420, 600};
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), 3u);
    testkit::ExpectLikeReference(frames[0], "level6_start");
    testkit::ExpectLikeReference(frames[1], "level6_pews");
    testkit::ExpectLikeReference(frames[2], "level6_mid_nave");
    // The camera moved on between the first two and the world is not one colour.
    EXPECT_GT(testkit::DifferentShare(frames[0], frames[2], 12), 0.05);
}

// The level's challenge played from the challenge list on its own
// difficulty (Cadet) by the bot, and saved as passed.
TEST(Level6Challenge, TheBotSweepsTheChoirAndPasses) {
    testkit::BotOptions options;
    options.dodge = false;
    options.passes = 30 * 60 * 6;
    testkit::ExpectTheBotPassesTheChallenge("Cinder Sweep", "level6", options);
}

// The checkpoint at the choir's end as the level saves it (the camera on its
// trigger, number 3), then a reload of it: the ride stands there again with
// the kept inventory, the nave's and the screen's fights are not set up
// again, the apse's is.
TEST(Level6Checkpoint, TheChoirsEndCheckpointFastForwardsWithTheInventory) {
    float savedRail = -1.0f, reloadedRail = -1.0f, reloadedZ = 0.0f;
    bool naveSetUp = true, screenSetUp = true, apseSetUp = false, novaThere = true;
    testkit::CheckpointReload reload;
    reload.level = "level6";
    reload.save = [&](TolvaneGame &game) {
        TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
        // Where the rail passes the checkpoint's trigger (z 2240).
        camera.LoadCheckpoint(250.0f);
        game.GetWorld().SetLevelCheckpoint(3);
        ::SaveCheckpoint();
        camera.SaveCheckpoint(savedRail);
    };
    reload.look = [&](int pass, TolvaneGame &game) {
        if (pass != 250) return;
        TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
        camera.SaveCheckpoint(reloadedRail);
        reloadedZ = camera.PositionNoOffset().z;
        naveSetUp = testkit::Exists(game, "t_nave_pews");
        screenSetUp = testkit::Exists(game, "t_screen_fight");
        apseSetUp = testkit::Exists(game, "t_apse_fight");
        novaThere = testkit::Exists(game, "nova_pickup");
    };
    testkit::ExpectTheCheckpointReloadsWithTheInventory(reload, testkit::Held{"shotgun", 29, 170});
    EXPECT_NEAR(savedRail, 250.0f, 1.0f);
    EXPECT_GE(reloadedRail, 250.0f);
    EXPECT_GT(reloadedZ, 2000.0f);
    EXPECT_FALSE(naveSetUp);
    EXPECT_FALSE(screenSetUp);
    EXPECT_FALSE(novaThere);
    EXPECT_TRUE(apseSetUp);
}

}  // namespace

namespace {

// The first object a shot from `from` toward `to` meets ("" for none).
std::string FirstHit(TolvaneGame &game, const Vector3 &from, const Vector3 &to) {
    GameObjectManager::GetFirstObjectTouchingLineInfo line;
    line.start = from;
    line.direction = to - from;
    if (!game.GetObjectManager().GetFirstObjectTouchingLine(line) || !line.object) return std::string();
    return line.object->name;
}

// The rood screen and the apse's front wall stop shots where their brick
// stands and let them through their openings: from where the camera waits
// at the screen, a shot at the choir behind either half or above the arch
// ends in the brick, one through the arch flies on; likewise at the apse.
TEST(Level6Cover, TheScreensBrickStopsShotsAndItsArchLetsThemThrough) {
    struct Shot {
        Vector3 from, to;
        const char *hit;
    };
    const Vector3 screenStop(0.0f, 72.0f, -1280.0f), apseStop(0.0f, 72.0f, 2240.0f);
    const std::vector<Shot> shots = {
        // Past the arch's sides (x 160) and its top (y 320) where the line crosses the screen.
        {screenStop, Vector3(-640.0f, 40.0f, -400.0f), "screen_left"},
        {screenStop, Vector3(640.0f, 40.0f, -400.0f), "screen_right"},
        {screenStop, Vector3(0.0f, 900.0f, -400.0f), "screen_top"},
        {screenStop, Vector3(-400.0f, 40.0f, -400.0f), ""},
        {screenStop, Vector3(0.0f, 40.0f, -256.0f), ""},
        // The apse's opening is 768 wide.
        {apseStop, Vector3(-1200.0f, 40.0f, 3200.0f), "apse_left"},
        {apseStop, Vector3(1200.0f, 40.0f, 3200.0f), "apse_right"},
        {apseStop, Vector3(-560.0f, 40.0f, 3200.0f), ""},
        {apseStop, Vector3(0.0f, 72.0f, 4160.0f), ""},
    };
    std::vector<std::string> hits;
    testkit::PlayProbed("level6", 60, [&](int pass, TolvaneGame &game) {
        if (pass != 55) return;
        for (const Shot &shot : shots) hits.push_back(FirstHit(game, shot.from, shot.to));
    });
    ASSERT_EQ(hits.size(), shots.size());
    for (size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(hits[i], shots[i].hit) << "shot " << i;
}

// Reached with nothing left to shoot (every magazine and the carried
// ammunition empty), each checkpoint still leads to the level's end: the
// restore's floor of ammunition and the supplies within reach of every fight
// the ride waits for leave no dead end.
class Level6EmptyCheckpoint : public ::testing::TestWithParam<testkit::EmptyCheckpoint> {};

TEST_P(Level6EmptyCheckpoint, TheBotFinishesTheLevelFromIt) {
    testkit::ExpectTheBotFinishesFromEmptyCheckpoint("level6", GetParam(), 7, 7, testkit::kMissedSound);
}

INSTANTIATE_TEST_SUITE_P(Level6, Level6EmptyCheckpoint, ::testing::Values(testkit::EmptyCheckpoint{2, -1500.0f}, testkit::EmptyCheckpoint{3, 2240.0f}),
                         testkit::EmptyCheckpointName);

}  // namespace
