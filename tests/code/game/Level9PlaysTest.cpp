// The Green Cellar (the bonus map "level9") played headless: the bot survives
// every vault's alarm on Cadet and Trooper and reaches the statistics
// screen, and passes the cellar's challenge; a few
// frames of the ride look as recorded; a start from the last checkpoint
// stands in the held vault with the stored inventory and rides on to the
// last one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Properties.h"
#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/ShellHeadless.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/LevelRecords.h"
#include "kit/BotPlay.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace {

// On Cadet by a player who never dodges; on Trooper by one who does.
class Level9BotPlay : public ::testing::TestWithParam<testkit::Ride> {};

TEST_P(Level9BotPlay, SurvivesEveryAlarmAndReachesTheStatisticsScreen) {
    testkit::BotOptions options = testkit::RideOptions("level9", GetParam(), 30 * 60 * 5);
    testkit::TempDir docs;
    options.documents = docs.Path();
    std::string lines;
    const testkit::BotReport report = testkit::ExpectTheBotReachesTheStatisticsScreen(options, testkit::kMissedSound, &lines);
    // Every vault was held by putting its monsters down, none by waiting them out.
    EXPECT_EQ(lines.find("held out"), std::string::npos);
    EXPECT_GT(report.kills, 0);
    // The record the bonus maps list shows: the difficulty played and the
    // time against the par of three minutes.
    UserDefaults::Standard().Open(docs.File("defaults.json"));
    const Properties record = GetLevelStats("level9");
    UserDefaults::Standard().Open(std::string());
    std::string difficulty, parTime;
    EXPECT_TRUE(record.Get("difficulty", difficulty));
    EXPECT_TRUE(record.Get("partime", parTime));
    EXPECT_EQ(difficulty, options.difficulty);
    EXPECT_NE(parTime.find(" / 3:00"), std::string::npos) << parTime;
}

INSTANTIATE_TEST_SUITE_P(Difficulties, Level9BotPlay, ::testing::ValuesIn(testkit::kCadetAndTrooper), testkit::RideName);

// Played from the challenge list, the cellar's challenge is passed on Cadet
// with every monster down, and saved as passed.
TEST(Level9Challenge, TheCellarSweepIsPassedOnCadet) {
    testkit::BotOptions options;
    options.passes = 30 * 60 * 5;
    testkit::ExpectPassedAndSaved(testkit::PlayChallenge("Cellar Sweep", options), "Cellar Sweep", "level9");
}

// The frames a recording of the level captures, drawing only those.
std::vector<HeadlessFrame> Frames(const std::vector<int> &passes, std::function<void(ShellHeadless &)> more = nullptr) {
    testkit::Recording rec = testkit::StillRecording("level9", passes.back() + 1, testkit::kOnlyCaptures);
    rec.shots = passes;
    rec.more = more;
    return testkit::PlayRecording(rec);
}

// Share of pixels in the middle of the view whose green stands above red and blue.
double GreenShare(const HeadlessFrame &frame) {
    int green = 0, all = 0;
    for (int y = frame.height / 6; y < frame.height * 5 / 6; ++y) {
        for (int x = frame.width / 6; x < frame.width * 5 / 6; ++x) {
            const uint8_t *p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            green += p[1] > p[0] && p[1] > p[2];
            ++all;
        }
    }
    return all ? double(green) / all : 0.0;
}

// The brightest white (its dimmest channel) in the centre print's band,
// where the captions show, on a quarter-size frame.
int CaptionWhite(const HeadlessFrame &frame) {
    int best = 0;
    for (int y = frame.height * 28 / 80; y < frame.height * 37 / 80; ++y)
        for (int x = frame.width / 15; x < frame.width * 14 / 15; ++x) {
            const uint8_t *p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            best = std::max(best, int(std::min(p[0], std::min(p[1], p[2]))));
        }
    return best;
}

// The stair down from the door under the opening caption, still whole and
// white three seconds on (a line to be read, in a dark place); the ride
// stopped in the first vault as its alarm starts; the same vault with its
// three rings' monsters loose and the first ones close.
TEST(Level9EndToEnd, TheStairTheFirstVaultAndItsWaves) {
    const std::vector<HeadlessFrame> frames = Frames({140, 530, 960});
    ASSERT_EQ(frames.size(), 3u);
    testkit::ExpectLikeReference(frames[0], "level9_stair");
    testkit::ExpectLikeReference(frames[1], "level9_vault_alarm");
    testkit::ExpectLikeReference(frames[2], "level9_vault_waves");
    EXPECT_GT(CaptionWhite(frames[0]), 200);
    // A green place, in the fog and on the walls.
    for (const HeadlessFrame &frame : frames) EXPECT_GT(GreenShare(frame), 0.5);
}

// A checkpoint saved as a vault is held (the camera stopped where its
// trigger lies) is loaded again: the level fast-forwards there, with the
// stored inventory in hand, the supplies left for the held vault waiting,
// only the later vaults' alarms still to come, and the ride going on.
struct Resume {
    float checkpoint;
    float stopZ;          // where the held vault stops the ride
    const char *held;     // the vaults held before the checkpoint, by id
    const char *waiting;  // the vaults still to come
};

class Level9Checkpoint : public ::testing::TestWithParam<Resume> {};

TEST_P(Level9Checkpoint, StartsInTheHeldVaultWithTheStoredInventory) {
    const Resume resume = GetParam();
    bool running = false;
    std::string triggersLeft, heldTriggersLeft, supplies, otherSupplies, monsters;
    float savedRail = -1.0f, reloadedRail = -1.0f, laterRail = -1.0f;
    const std::string lastHeld(1, resume.held[std::strlen(resume.held) - 1]);
    testkit::CheckpointReload reload;
    reload.level = "level9";
    reload.save = [&](TolvaneGame &game) {
        TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
        camera.JumpToNearestPoint(Vector3(0.0f, 72.0f, resume.stopZ));
        savedRail = camera.railPosition;
        game.GetWorld().SetLevelCheckpoint(resume.checkpoint);
        ::SaveCheckpoint();
    };
    reload.lookPass = 150;
    reload.look = [&](int pass, TolvaneGame &game) {
        TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
        if (pass == 150) {
            running = !game.GetFrontEnd().IsPaused();
            reloadedRail = camera.railPosition;
            for (const char *id : {"a", "b", "c"}) {
                if (testkit::Exists(game, std::string("t_l9_vault_") + id)) (std::strchr(resume.held, id[0]) ? heldTriggersLeft : triggersLeft) += id;
                const bool vaultSupplies = testkit::Exists(game, std::string("pickup_l9") + id + "_1");
                if (vaultSupplies) (id == lastHeld ? supplies : otherSupplies) += id;
                for (const char *first : {"_zombie1", "_fiend1"})
                    if (testkit::Exists(game, std::string("l9_") + id + "1" + first)) monsters += id;
            }
        }
        if (pass == 259) laterRail = camera.railPosition;
    };
    testkit::ExpectTheCheckpointReloadsWithTheInventory(reload, testkit::Held{"shotgun", 31, 177});
    EXPECT_TRUE(running);
    ASSERT_GT(savedRail, 30.0f);
    EXPECT_NEAR(reloadedRail, savedRail, 12.0f);
    EXPECT_GT(laterRail, reloadedRail + 3.0f);
    EXPECT_EQ(heldTriggersLeft, "");
    EXPECT_EQ(triggersLeft, resume.waiting);
    EXPECT_EQ(supplies, lastHeld);
    EXPECT_EQ(otherSupplies, "");
    EXPECT_EQ(monsters, "");
}

INSTANTIATE_TEST_SUITE_P(Checkpoints, Level9Checkpoint,
                         ::testing::Values(Resume{2.0f, -2560.0f, "a", "bc"}, Resume{3.0f, -320.0f, "ab", "c"}),
                         [](const ::testing::TestParamInfo<Resume> &info) {
                             return "Checkpoint" + std::to_string(int(info.param.checkpoint));
                         });

}  // namespace
