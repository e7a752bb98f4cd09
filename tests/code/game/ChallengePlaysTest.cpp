// Every shipped challenge played from the challenge list by the bot of the
// test kit, as a player who aims, fires and dodges: each is passed on its
// own difficulty, without a failure on the way, and saved as passed in the
// challenge results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Properties.h"
#include "code/game/challenge/ChallengeRecord.h"
#include "kit/BotPlay.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace {

// The challenges in the list's order.
struct Shipped {
    int index;
    const char *name;
};

class ChallengePlays : public ::testing::TestWithParam<Shipped> {};

TEST_P(ChallengePlays, TheBotPassesTheChallengeAndItIsSavedAsPassed) {
    testkit::TempDir docs;
    testkit::BotOptions options;
    options.challenge = GetParam().index;
    options.documents = docs.Path();
    options.passes = 30 * 60 * 4;
    const testkit::BotReport report = testkit::PlayBot(options);
    EXPECT_GE(report.challengePassPass, 0) << "challenge " << options.challenge << " not passed in "
                                           << report.passesRun << " passes; failures " << report.challengeFailures
                                           << ", deaths " << report.deaths << ", lowest health "
                                           << report.lowestHealth << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.challengeFailures, 0);
    testkit::ExpectNothingFromOutOfSight(report);
    std::printf("challenge %d: passed at %d, failures %d, lowest health %d, dodges %d; %s\n", options.challenge,
                report.challengePassPass, report.challengeFailures, report.lowestHealth, report.dodges,
                testkit::SightFigures(report).c_str());

    // The results file says so.
    EXPECT_TRUE(testkit::SavedAsPassed(docs.Path(), report)) << report.challengeTitle;
}

INSTANTIATE_TEST_SUITE_P(Shipped, ChallengePlays,
                         ::testing::Values(Shipped{0, "HallSweep"}, Shipped{1, "AgainstTheClock"},
                                           Shipped{2, "Untouched"}),
                         [](const ::testing::TestParamInfo<Shipped> &info) { return std::string(info.param.name); });

// "Untouched" fails at the first hit: a player who stands still gets a fair
// while of play first, never a hit straight after an opening he could only
// watch.
TEST(UntouchedChallenge, GivesThePlayerTimeToActBeforeTheFirstHit) {
    testkit::TempDir docs;
    testkit::BotOptions options;
    options.challenge = 2;
    options.documents = docs.Path();
    options.fight = false;
    options.passes = 30 * 30;
    const testkit::BotReport report = testkit::PlayBot(options);
    ASSERT_GE(report.firstPlayPass, 0);
    if (report.firstHurtPass >= 0) {
        EXPECT_GE(report.firstHurtPass - report.firstPlayPass, 30 * 4);
    }
    testkit::ExpectNothingFromOutOfSight(report);
}

// A failed challenge says so on the screen, not only with a sound: one who
// never fires dies in HallSweep's hall, and takes a blow in Untouched's; the
// fade that ends each try shows "Challenge Failed" with nothing of play
// (HUD, the challenge's own counters, buttons, gun, texts) over it, as the
// ride's frames show them (kit/ShownFrames.h).
TEST(FailedChallenge, SaysSoOverItsEndWithNothingOfPlay) {
    for (const int challenge : {0, 2}) {
        SCOPED_TRACE(challenge == 0 ? "HallSweep" : "Untouched");
        testkit::TempDir docs;
        testkit::BotOptions options;
        options.challenge = challenge;
        options.documents = docs.Path();
        options.fight = false;
        options.passes = 30 * 100;
        const testkit::BotReport report = testkit::PlayBot(options);
        ASSERT_GE(report.challengeFailures, 1) << "not failed in " << report.passesRun << " passes; lowest health "
                                               << report.lowestHealth;
        const testkit::FrameChecks &shown = report.shown.all;
        // Every failure's end that closed before the ride did was judged.
        EXPECT_GE(shown.failureSaid.judged, 1);
        EXPECT_GE(shown.failureSaid.judged, report.challengeFailures - 1);
        EXPECT_EQ(shown.failureSaid.failed, 0) << shown.failureSaid.where;
        EXPECT_GE(shown.endsClear.judged, 1);
        EXPECT_EQ(shown.endsClear.failed, 0) << shown.endsClear.where;
    }
}

}  // namespace
