// Each shipped level played from its start by the bot of the test kit, with
// the player mortal: on Cadet by a player who only aims, fires, reloads and
// changes weapon and taps the pickups it sees; on Trooper by one who also
// dodges. Each reaches its statistics screen without dying.
#include <gtest/gtest.h>

#include <string>

#include "kit/BotPlay.h"
#include "kit/LevelPlay.h"

namespace {

struct Play {
    const char *level;
    const char *difficulty;
    bool dodge;
};

class BotPlayLevels : public ::testing::TestWithParam<Play> {};

TEST_P(BotPlayLevels, ReachesTheStatisticsScreenAlive) {
    const Play play = GetParam();
    // Every message the level sends has its receiver (a relay arms only
    // triggers): no "Unknown message" among the fault lines.
    const testkit::BotReport report = testkit::ExpectTheBotReachesTheStatisticsScreen(
        testkit::RideOptions(play.level, testkit::Ride{play.difficulty, play.dodge}, 30 * 60 * 6));
    EXPECT_GT(report.shotsHit, 0);
    EXPECT_GT(report.kills, 0);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, BotPlayLevels,
                         ::testing::Values(Play{"level1", "cadet", false}, Play{"level2", "cadet", false},
                                           Play{"level3", "cadet", false}, Play{"level1", "trooper", true},
                                           Play{"level2", "trooper", true}, Play{"level3", "trooper", true}),
                         [](const ::testing::TestParamInfo<Play> &info) {
                             return std::string(info.param.level) + "_" + info.param.difficulty;
                         });

}  // namespace
