// Each shipped level played from its start by the bot of the test kit, with
// the player mortal: on Cadet by a player who only aims, fires, reloads and
// changes weapon and taps the pickups it sees; on Trooper by one who also
// dodges. Each reaches its statistics screen without dying.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kit/BotPlay.h"
#include "kit/DebugCapture.h"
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
    testkit::BotOptions options;
    options.level = play.level;
    options.difficulty = play.difficulty;
    options.dodge = play.dodge;
    options.passes = 30 * 60 * 6;
    std::string errors;
    testkit::BotReport report;
    {
        testkit::DebugCapture lines;
        report = testkit::PlayBot(options);
        errors = lines.Errors();
    }
    // Every message the level sends has its receiver (a relay arms only triggers).
    EXPECT_EQ(errors.find("Unknown message"), std::string::npos)
        << errors.substr(errors.find("Unknown message") == std::string::npos ? 0 : errors.find("Unknown message"), 200);
    EXPECT_GE(report.statsPass, 0) << play.level << " on " << play.difficulty << ": no statistics screen in "
                                   << report.passesRun << " passes; deaths " << report.deaths << ", lowest health "
                                   << report.lowestHealth << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.deaths, 0);
    EXPECT_GT(report.shotsHit, 0);
    EXPECT_GT(report.kills, 0);
    testkit::ExpectNothingFromOutOfSight(report);
    testkit::PrintRide(options, report);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, BotPlayLevels,
                         ::testing::Values(Play{"level1", "cadet", false}, Play{"level2", "cadet", false},
                                           Play{"level3", "cadet", false}, Play{"level1", "trooper", true},
                                           Play{"level2", "trooper", true}, Play{"level3", "trooper", true}),
                         [](const ::testing::TestParamInfo<Play> &info) {
                             return std::string(info.param.level) + "_" + info.param.difficulty;
                         });

}  // namespace
