// The Quiet Works played headless: the bot rides it on Cadet to the
// statistics screen alive and passes its challenge; a few frames show its start with the muzzle
// flash of the held gun and its burning furnace row; and a start from its
// later checkpoint comes back past the stretches behind it, with the
// inventory the checkpoint kept.
#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Target/desktop/ShellHeadless.h"
#include "code/game/TolvaneGame.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/player/WeaponFlash.h"
#include "code/game/save/CheckpointSavegame.h"
#include "kit/BotPlay.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace {

// Only the silent audio layer's "code 83" at full speed may print an error.
const std::vector<std::string> kAllowed = {"code 83"};

// On Cadet a player who only aims and fires; on Trooper one who also dodges.
class Level7BotPlay : public ::testing::TestWithParam<testkit::Ride> {};

TEST_P(Level7BotPlay, ReachesTheStatisticsScreenAlive) {
    const testkit::BotReport report =
        testkit::ExpectTheBotReachesTheStatisticsScreen(testkit::RideOptions("level7", GetParam(), 30 * 60 * 6), kAllowed);
    EXPECT_GT(report.shotsHit, 0);
}

INSTANTIATE_TEST_SUITE_P(Level7, Level7BotPlay, ::testing::ValuesIn(testkit::kCadetAndTrooper), testkit::RideName);

TEST(Level7Challenge, TheBotPutsDownEnoughOfTheWorksDeadOnCadet) {
    testkit::BotOptions options;
    options.passes = 30 * 60 * 6;
    const testkit::ChallengeRun run =
        testkit::ExpectTheBotPassesTheChallenge("Graveyard Shift", "level7", options, kAllowed);
    // Passed by the dead it made, not by waiting.
    EXPECT_GT(run.report.kills, 0);
}

// Share of the frame's pixels that glow like fire: bright red over green
// over blue.
double FireShare(const HeadlessFrame &frame, int x0, int y0, int x1, int y1) {
    int count = 0, total = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t *p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            ++total;
            if (p[0] > 180 && p[0] > p[1] + 30 && p[1] > p[2] + 20) ++count;
        }
    }
    return total ? double(count) / total : 0.0;
}

// One play, three frames: the yard at the start under the opening caption;
// fire held on the fire button, the minigun flashing at its muzzle; the
// camera set down before the furnace row, its furnaces burning.
TEST(Level7EndToEnd, TheYardTheMuzzleFlashAndTheBurningFurnaces) {
    testkit::Recording rec = testkit::StillRecording("level7", 131, testkit::kOnlyCaptures);
    rec.presses = {{84, 432, 272, 14}};
    rec.shots = {80, 90, 130};
    bool flashed = false;
    rec.more = [&](ShellHeadless &shell) {
        shell.AddCall(89, [&] {
            if (TolvaneGame *game = testkit::Game()) {
                auto flash = boost::dynamic_pointer_cast<WeaponFlash>(game->GetObjectManager().Get("level7_minigun_flash"));
                flashed = flash && flash->active;
            }
        });
        shell.AddCall(110, [] {
            if (TolvaneGame *game = testkit::Game()) game->GetWorld().Client().GetRailCamera().JumpToNearestPoint(Vector3(0, 72, -1250));
        });
    };
    const std::vector<HeadlessFrame> frames = testkit::PlayRecording(rec);
    ASSERT_EQ(frames.size(), 3u);
    testkit::ExpectLikeReference(frames[0], "level7_start");
    testkit::ExpectLikeReference(frames[1], "level7_muzzle_flash");
    testkit::ExpectLikeReference(frames[2], "level7_furnaces");
    EXPECT_TRUE(flashed);
    // The flash lights the view past the gun's muzzle (left of the middle,
    // below it; clear of the HUD's buttons), which was dark before.
    const HeadlessFrame &still = frames[0], &firing = frames[1];
    const int w = still.width, h = still.height;
    EXPECT_GT(FireShare(firing, w / 4, h / 2, w * 5 / 8, h * 7 / 8),
              FireShare(still, w / 4, h / 2, w * 5 / 8, h * 7 / 8) + 0.005);
    // The furnaces' flames on both sides of the view.
    EXPECT_GT(FireShare(frames[2], 0, 0, w / 2, h), 0.001);
    EXPECT_GT(FireShare(frames[2], w / 2, 0, w, h), 0.001);
}

// The ride set down in the trigger of the level's last checkpoint saves it
// there; a reload of it comes back at that point of the rail, with what the
// player then held, and builds nothing of the stretches behind it.
TEST(Level7Checkpoint, TheLastCheckpointFastForwardsAndHandsOverTheInventory) {
    float savedRail = -1.0f, reloadedRail = -1.0f;
    bool behindBuilt = true, aheadBuilt = false;
    int checkpoint = -1;
    testkit::CheckpointReload reload;
    reload.level = "level7";
    reload.passes = 170;
    reload.save = [](TolvaneGame &game) {
        game.GetWorld().Client().GetRailCamera().JumpToNearestPoint(Vector3(0, 72, 2100));
    };
    reload.loadPass = 58;
    reload.lookPass = 165;
    reload.look = [&](int pass, TolvaneGame &game) {
        if (pass == 58) savedRail = testkit::RailPosition(game);
        if (pass != 165) return;
        reloadedRail = testkit::RailPosition(game);
        behindBuilt = game.GetObjectManager().Get("t_works_furnaces") || game.GetObjectManager().Get("t_works_cast");
        aheadBuilt = bool(game.GetObjectManager().Get("t_works_press"));
        CheckpointSaveData data;
        if (ReadCheckpointFromDisk(data)) checkpoint = int(data.checkpointNumber);
    };
    testkit::ExpectTheCheckpointReloadsWithTheInventory(reload, testkit::Held{"shotgun", 31, 177});
    EXPECT_EQ(checkpoint, 3);
    // The saved point is well down the rail (360 frames), and the reload
    // starts there, the ride going on from it.
    EXPECT_GT(savedRail, 200.0f);
    EXPECT_GE(reloadedRail, savedRail);
    EXPECT_FALSE(behindBuilt);
    EXPECT_TRUE(aheadBuilt);
}

// Reached with nothing left to shoot (every magazine and the carried
// ammunition empty), each checkpoint still leads to the level's end: the
// restore's floor of ammunition and the supplies within reach of every fight
// the ride waits for leave no dead end.
class Level7EmptyCheckpoint : public ::testing::TestWithParam<testkit::EmptyCheckpoint> {};

TEST_P(Level7EmptyCheckpoint, TheBotFinishesTheLevelFromIt) {
    testkit::ExpectTheBotFinishesFromEmptyCheckpoint("level7", GetParam(), 12, 1, kAllowed);
}

INSTANTIATE_TEST_SUITE_P(Level7, Level7EmptyCheckpoint, ::testing::Values(testkit::EmptyCheckpoint{2, -1000.0f}, testkit::EmptyCheckpoint{3, 2100.0f}),
                         testkit::EmptyCheckpointName);

}  // namespace

namespace {

// The works' floor is band 4 of level7's colours, v running across the hall:
// one sheet of tread plate, with no dark joint along it (its middle row is
// the hall's centre line) or across it.
TEST(Level7Content, TheFloorIsOneSheetWithoutJoints) {
    const char *tests = getenv("TOLVANE_TEST_SOURCE_DIR");
    ASSERT_TRUE(tests);
    HeadlessFrame image;
    ASSERT_TRUE(testkit::ReadPng(std::string(tests) + "/../content/textures/level7.png", image));
    ASSERT_EQ(image.width, 128);
    ASSERT_EQ(image.height, 8 * 128);
    auto brightness = [&](int x, int y) {
        const uint8_t *p = &image.rgba[(size_t(512 + y) * 128 + size_t(x)) * 4];
        return double(p[0]) + p[1] + p[2];
    };
    double rows[128] = {}, columns[128] = {}, all = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double b = brightness(x, y) / 128.0;
            rows[y] += b, columns[x] += b, all += b / 128.0;
        }
    for (int i = 0; i < 128; ++i) {
        EXPECT_GT(rows[i], 0.75 * all) << "a dark line along the floor at its row " << i;
        EXPECT_GT(columns[i], 0.75 * all) << "a dark line across the floor at its column " << i;
    }
}

}  // namespace
