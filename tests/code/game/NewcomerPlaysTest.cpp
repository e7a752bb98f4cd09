// A newcomer (kit/NewcomerBot.h) plays every level on Cadet, from its start
// and from each of its checkpoints saved with empty guns: he aims slowly,
// reacts late, misses half his shots and more and sprays the walls, and
// takes only the pickups he has seen clear of the HUD for a moment. Each ride
// reaches the statistics screen, every stretch of it (to the next checkpoint
// or the end) and the whole ride within twice the level's par time, deaths
// and all: no fight the ride waits for leaves him without a way to win it.
// Nothing reaches him from out of his sight either, and whenever a fight
// holds the ride with no gun he holds able to fire, a box of ammunition for
// one of them shows clear of the HUD within three seconds.
//
// He also plays the campaign as a new player does, from New Game through
// each level's Next level, carrying what the levels hand on, in three ways
// (kit/NewcomerBot.h): taking every pickup he sees, the Nova included;
// taking none but what he needs once no gun can fire; and taking the Nova,
// then emptying every gun into the walls at each held fight. The checkpoints
// the carry lets him reach with other weapons (level1's, with the Nova in
// the minigun's place) are played with empty guns too. Each ride prints its
// rows of the bot table: level, way, won, deaths, lowest health, the longest
// time with no gun able to fire.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "code/game/TolvaneGame.h"
#include "code/game/level/LevelList.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "kit/BotPlay.h"
#include "kit/LevelPlay.h"
#include "kit/NewcomerBot.h"

namespace {

const int kPassesPerSecond = 30;

struct NewcomerRide {
    const char *level;
    // 0: from the level's start; else the checkpoint, saved with empty guns
    // where the ride stands when the level saves it (a place on the rail).
    int checkpoint;
    float rail;
    int parSeconds;
    // Holding the Nova (in the minigun's place) when the checkpoint was saved.
    bool nova = false;
};

std::string RideName(const ::testing::TestParamInfo<NewcomerRide> &info) {
    return (info.param.checkpoint == 0 ? "FromTheStart" : "FromCheckpoint" + std::to_string(info.param.checkpoint)) +
           (info.param.nova ? "WithTheNova" : "");
}

class NewcomerPlays : public ::testing::TestWithParam<NewcomerRide> {};

TEST_P(NewcomerPlays, FinishesTheLevelWithinTwiceItsParTime) {
    const NewcomerRide &ride = GetParam();
    auto hands = std::make_shared<testkit::NewcomerHands>(7u);
    testkit::BotOptions options;
    options.level = ride.level;
    options.dodge = false;
    options.hands = hands;
    // Twice the par time, and the loading screens of a few deaths.
    options.passes = 2 * ride.parSeconds * kPassesPerSecond + 30 * 30;
    std::string lines;
    testkit::BotReport report;
    if (ride.checkpoint == 0)
        report = testkit::PlayBotPrinting(options, lines);
    else
        report = testkit::PlayBotFromEmptyCheckpoint(
            options, ride.checkpoint, [&](TolvaneCamera &camera) { camera.LoadCheckpoint(ride.rail); }, lines,
            ride.nova ? std::vector<std::string>{"nova"} : std::vector<std::string>());
    const testkit::NewcomerFigures &f = hands->Figures();
    const testkit::NewcomerLimits &limits = hands->Limits();

    EXPECT_EQ(testkit::FaultLines(lines, {"code 83"}), "");
    testkit::ExpectNothingFromOutOfSight(report);
    EXPECT_GE(report.statsPass, 0) << "no statistics screen in " << report.passesRun << " passes; deaths "
                                   << report.deaths << ", left alive: " << report.aliveAtEnd;
    // Every stretch from where the ride began, and the whole ride, deaths
    // and all; the passes before (a level's start set down at a checkpoint)
    // are not his.
    std::string stretches;
    bool begun = false;
    int ridden = 0;
    for (const testkit::NewcomerFigures::Section &s : f.sections) {
        begun = begun || s.from == ride.checkpoint;
        if (!begun) continue;
        const int seconds = (s.lastPass - s.firstPass) / kPassesPerSecond;
        ridden += s.lastPass - s.firstPass;
        stretches += " " + std::to_string(s.from) + ":" + std::to_string(seconds) + "s";
        EXPECT_TRUE(s.finished) << "the stretch from " << s.from << " never ended";
        EXPECT_LE(seconds, 2 * ride.parSeconds) << "the stretch from " << s.from;
    }
    EXPECT_TRUE(begun) << "the ride never began at " << ride.checkpoint;
    EXPECT_LE(ridden / kPassesPerSecond, 2 * ride.parSeconds);

    // He played as a newcomer does (past level2's last checkpoint nothing is left to shoot).
    EXPECT_LE(f.shotsHit, f.shotsFired * limits.hitShare);
    EXPECT_GE(f.wallShots, f.shotsFired * limits.wallShare);
    EXPECT_LE(f.fastestAim, limits.aimPointsPerSecond);
    if (f.quickestReaction >= 0) {
        EXPECT_GE(f.quickestReaction, limits.reactionPasses);
    }
    if (f.shortestSeenBeforeTap >= 0) {
        EXPECT_GE(f.shortestSeenBeforeTap, limits.pickupSeenPasses);
    }

    std::printf("newcomer %s from %s: %s in %ds (par %ds); deaths %d, lowest health %d; stretches%s; %d of %d shots "
                "hit, %d at the walls; aim at most %.0f points a second; %d pickup taps, items %d / %d; %s\n",
                ride.level, ride.checkpoint == 0 ? "the start" : ("checkpoint " + std::to_string(ride.checkpoint)).c_str(),
                report.statsPass >= 0 ? "finished" : "not finished", ridden / kPassesPerSecond, ride.parSeconds,
                report.deaths, report.lowestHealth, stretches.c_str(), f.shotsHit, f.shotsFired, f.wallShots, double(f.fastestAim), f.pickupTaps,
                report.itemsTaken, report.itemsTotal, testkit::SightFigures(report).c_str());
    const std::string way = ride.checkpoint == 0
                                ? "from its start"
                                : "from checkpoint " + std::to_string(ride.checkpoint) + " with empty guns, " +
                                      (ride.nova ? "the Nova and the shotgun" : "the minigun and the shotgun");
    std::printf("%s", testkit::TableRows(report, way).c_str());
    std::fflush(stdout);
}

// Each ride a suite of its own, so that they run side by side.
// Each level's par time in seconds, as its rides give it.
std::map<std::string, int> &ParSeconds() {
    static std::map<std::string, int> par;
    return par;
}

#define NEWCOMER_RIDE(name, level, checkpoint, rail, par)                                                          \
    INSTANTIATE_TEST_SUITE_P(name, NewcomerPlays, ::testing::Values(NewcomerRide{level, checkpoint, rail, par}), \
                             RideName);                                                                           \
    const bool name##Par = (ParSeconds()[level] = par, true)

NEWCOMER_RIDE(Level1, "level1", 0, 0.0f, 90);
NEWCOMER_RIDE(Level1At2, "level1", 2, 14.6f, 90);
NEWCOMER_RIDE(Level1At3, "level1", 3, 109.2f, 90);
NEWCOMER_RIDE(Level2, "level2", 0, 0.0f, 120);
NEWCOMER_RIDE(Level2At2, "level2", 2, 197.1f, 120);
NEWCOMER_RIDE(Level2At3, "level2", 3, 226.5f, 120);
NEWCOMER_RIDE(Level3, "level3", 0, 0.0f, 120);
NEWCOMER_RIDE(Level3At2, "level3", 2, 13.06f, 120);
NEWCOMER_RIDE(Level3At3, "level3", 3, 60.0f, 120);
NEWCOMER_RIDE(Level4, "level4", 0, 0.0f, 150);
NEWCOMER_RIDE(Level4At2, "level4", 2, 98.08f, 150);
NEWCOMER_RIDE(Level4At3, "level4", 3, 260.7f, 150);
NEWCOMER_RIDE(Level5, "level5", 0, 0.0f, 150);
NEWCOMER_RIDE(Level5At2, "level5", 2, 136.8f, 150);
NEWCOMER_RIDE(Level5At3, "level5", 3, 272.46f, 150);
NEWCOMER_RIDE(Level6, "level6", 0, 0.0f, 180);
NEWCOMER_RIDE(Level6At2, "level6", 2, 102.0f, 180);
NEWCOMER_RIDE(Level6At3, "level6", 3, 236.75f, 180);
NEWCOMER_RIDE(Level7, "level7", 0, 0.0f, 150);
NEWCOMER_RIDE(Level7At2, "level7", 2, 138.7f, 150);
NEWCOMER_RIDE(Level7At3, "level7", 3, 246.1f, 150);
NEWCOMER_RIDE(Level8, "level8", 0, 0.0f, 150);
NEWCOMER_RIDE(Level8At2, "level8", 2, 128.1f, 150);
NEWCOMER_RIDE(Level8At3, "level8", 3, 250.7f, 150);
NEWCOMER_RIDE(Level9, "level9", 0, 0.0f, 180);
NEWCOMER_RIDE(Level9At2, "level9", 2, 47.64f, 180);
NEWCOMER_RIDE(Level9At3, "level9", 3, 123.36f, 180);

// The Nova lies near level1's start: its checkpoints are reached with it too.
#define NEWCOMER_NOVA_RIDE(name, level, checkpoint, rail, par)                                               \
    INSTANTIATE_TEST_SUITE_P(name, NewcomerPlays, ::testing::Values(NewcomerRide{level, checkpoint, rail, par, true}), \
                             RideName)

NEWCOMER_NOVA_RIDE(Level1At2Nova, "level1", 2, 14.6f, 90);
NEWCOMER_NOVA_RIDE(Level1At3Nova, "level1", 3, 109.2f, 90);

// The campaign from New Game, each level led on to by Next level.
struct CampaignWay {
    testkit::NewcomerWay way;
    const char *name;
};

class NewcomerCampaign : public ::testing::TestWithParam<CampaignWay> {};

TEST_P(NewcomerCampaign, FinishesTheCampaignFromNewGameThroughNextLevel) {
    const CampaignWay &way = GetParam();
    auto hands = std::make_shared<testkit::NewcomerHands>(11u, testkit::NewcomerLimits(), way.way);
    testkit::BotOptions options;
    options.newGame = true;
    options.chain = true;
    options.dodge = false;
    options.hands = hands;
    // Each level within twice its par time, and a few deaths' loading screens
    // and rides again from their checkpoints.
    options.passes = 30 * 60;
    // The campaign as the game lists it, each level at its par from its rides.
    for (int i = 0; i < CampaignLevelCount(); ++i)
        options.passes += 4 * ParSeconds().at(CampaignLevel(i).name) * kPassesPerSecond + 30 * 30;
    std::string lines;
    const testkit::BotReport report = testkit::PlayBotPrinting(options, lines);
    const testkit::NewcomerFigures &f = hands->Figures();
    const testkit::NewcomerLimits &limits = hands->Limits();

    EXPECT_EQ(testkit::FaultLines(lines, {"code 83"}), "");
    testkit::ExpectNothingFromOutOfSight(report);
    // Every level of the campaign in its order, each won within twice its par
    // time and, for each death, its par time again (a death rides again from
    // the checkpoint before it): a fight neither won nor lost still fails.
    ASSERT_EQ(report.levels.size(), size_t(CampaignLevelCount())) << "the ride ended in " << report.lastLevel << " after "
                                                          << report.passesRun << " passes; left alive: "
                                                          << report.aliveAtEnd;
    for (size_t i = 0; i < report.levels.size(); ++i) {
        const testkit::BotLevelRecord &level = report.levels[i];
        EXPECT_EQ(level.level, CampaignLevel(int(i)).name);
        EXPECT_TRUE(level.won) << level.level << " was not won";
        EXPECT_LE((level.lastPass - level.firstPass) / kPassesPerSecond,
                  (2 + level.deaths) * ParSeconds().at(CampaignLevel(int(i)).name) + 30)
            << level.level << ", " << level.deaths << " deaths";
    }
    EXPECT_LE(f.shotsHit, f.shotsFired * limits.hitShare);
    EXPECT_GE(f.wallShots, f.shotsFired * limits.wallShare);
    EXPECT_LE(f.fastestAim, limits.aimPointsPerSecond);
    if (f.quickestReaction >= 0) {
        EXPECT_GE(f.quickestReaction, limits.reactionPasses);
    }
    if (f.shortestSeenBeforeTap >= 0) {
        EXPECT_GE(f.shortestSeenBeforeTap, limits.pickupSeenPasses);
    }
    std::printf("newcomer campaign, %s: %d levels in %d s; %d of %d shots hit, %d at the walls; %d pickup taps; %s\n",
                way.name, int(report.levels.size()), report.passesRun / kPassesPerSecond, f.shotsHit, f.shotsFired,
                f.wallShots, f.pickupTaps, testkit::SightFigures(report).c_str());
    std::printf("%s", testkit::TableRows(report, way.name).c_str());
    std::fflush(stdout);
}

std::string WayName(const ::testing::TestParamInfo<CampaignWay> &info) {
    switch (info.param.way) {
    case testkit::NewcomerWay::kTakesEverything: return "TakingEverything";
    case testkit::NewcomerWay::kTakesNothing: return "TakingNothing";
    case testkit::NewcomerWay::kWastesEveryShot: return "WastingEveryShot";
    }
    return "Way";
}

// Each way a suite of its own, so that they run side by side.
INSTANTIATE_TEST_SUITE_P(TakingEverything, NewcomerCampaign,
                         ::testing::Values(CampaignWay{testkit::NewcomerWay::kTakesEverything,
                                                       "taking every pickup, the Nova included"}),
                         WayName);
INSTANTIATE_TEST_SUITE_P(TakingNothing, NewcomerCampaign,
                         ::testing::Values(CampaignWay{testkit::NewcomerWay::kTakesNothing,
                                                       "taking nothing but a box when dry"}),
                         WayName);
INSTANTIATE_TEST_SUITE_P(WastingEveryShot, NewcomerCampaign,
                         ::testing::Values(CampaignWay{testkit::NewcomerWay::kWastesEveryShot,
                                                       "taking the Nova, emptying every gun at each held fight"}),
                         WayName);

}  // namespace

