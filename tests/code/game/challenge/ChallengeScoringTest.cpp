/*
 * Runs challenge scoring through made-up ticks and checks the points, the kill multiplier, the
 * limits of the score and the reading of its settings. Configure runs a Lua text and hands the VM
 * to the scoring, Delta builds what happened in one tick, and Gains feeds such ticks in order and
 * returns the score change of each. Score and streak live in the Scoring object, so a later Gains
 * call carries on from the earlier one.
 */
#include "code/game/challenge/ChallengeScoring.h"

#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include <climits>
#include <vector>

#include "Engine/LuaVM.h"
#include "kit/DebugCapture.h"

namespace {

using Challenge::Scoring;

// A scoring configured from a script's "ScoringConfig" (none for an empty text).
void Configure(Scoring &scoring, const char *config) {
    // The VM lives only for this call, and every tick runs after it is gone. A failed ASSERT
    // leaves just this helper, so the test goes on with an unconfigured scoring.
    LuaVM vm;
    luabind::open(vm.GetState());
    ASSERT_EQ(vm.RunString(config), 0);
    scoring.Configure(vm);
}

// Amounts are for one tick, not running totals: three Delta(1) ticks make a streak of three.
Scoring::ScoringSnapshot Delta(int kills, int damageTaken = 0, int dealt = 0) {
    Scoring::ScoringSnapshot d;
    d.monstersKilled = kills;
    d.damageTaken = damageTaken;
    d.damageDelivered = dealt;
    return d;
}

// What each tick adds to the score.
std::vector<int> Gains(Scoring &scoring, const std::vector<Scoring::ScoringSnapshot> &ticks) {
    std::vector<int> gains;
    for (const auto &t : ticks) {
        const int before = scoring.GetScore();
        scoring.TickSnaphot(t, nullptr);
        gains.push_back(scoring.GetScore() - before);
    }
    return gains;
}

TEST(ChallengeScoring, WithoutAConfigurationNothingScores) {
    Scoring scoring;
    Configure(scoring, "");
    EXPECT_EQ(Gains(scoring, {Delta(3), Delta(1, 20, 50), Delta(5)}), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(scoring.GetMultiplier(), 1);
}

TEST(ChallengeScoring, KillStreaksRaiseTheMultiplierUpToItsLimit) {
    Scoring scoring;
    Configure(scoring, "ScoringConfig = { PointsForMonstersKilled = 100, KillsPerMultiplier = 3, MaxMultiplier = 4 }");
    std::vector<Scoring::ScoringSnapshot> ticks(11, Delta(1));
    // The streak grows before the tick is scored, so the third kill already earns double: 100 * (1
    // + 3 / 3) = 200. The ninth reaches 100 * (1 + 9 / 3) = 400.
    EXPECT_EQ(Gains(scoring, ticks),
              (std::vector<int>{100, 100, 200, 200, 200, 300, 300, 300, 400, 400, 400}));
    EXPECT_EQ(scoring.GetMultiplier(), 4);

    // Damage in the same tick as two kills: the streak ends and both kills
    // score once.
    EXPECT_EQ(Gains(scoring, {Delta(2, 5)}), (std::vector<int>{200}));
    // The two kills of the damaged tick do not start a new streak either.
    EXPECT_EQ(scoring.killStreak, 0);
    EXPECT_EQ(scoring.GetMultiplier(), 1);

    // A new play starts from nothing, configuration kept.
    scoring.Reset();
    EXPECT_EQ(scoring.GetScore(), 0);
    EXPECT_EQ(Gains(scoring, {Delta(1), Delta(1), Delta(1)}), (std::vector<int>{100, 100, 200}));
}

TEST(ChallengeScoring, PenaltiesAreNeverMultiplied) {
    Scoring scoring;
    Configure(scoring, "ScoringConfig = { PointsForDamageTaken = -10, KillsPerMultiplier = 1, MaxMultiplier = 5 }");
    // Kills have no points here; these two ticks only raise the multiplier to 1 + 2 / 1 = 3.
    Gains(scoring, {Delta(1), Delta(1)});
    ASSERT_EQ(scoring.GetMultiplier(), 3);
    EXPECT_EQ(Gains(scoring, {Delta(0, 15)}), (std::vector<int>{-150}));
    EXPECT_EQ(scoring.GetMultiplier(), 1);
}

TEST(ChallengeScoring, TheScoreSaturatesAtBothEnds) {
    Scoring scoring;
    Configure(scoring, "ScoringConfig = { PointsForItemsTaken = 1000, PointsForDamageTaken = -1000 }");
    Scoring::ScoringSnapshot item;
    item.itemsTaken = 1;
    // Set directly so that one item worth 1000 would pass the limit by 500.
    scoring.score = INT_MAX - 500;
    scoring.TickSnaphot(item, nullptr);
    EXPECT_EQ(scoring.GetScore(), INT_MAX);
    scoring.score = INT_MIN + 500;
    scoring.TickSnaphot(Delta(0, 1), nullptr);
    EXPECT_EQ(scoring.GetScore(), INT_MIN);
    // Products saturate too instead of wrapping.
    EXPECT_EQ(scoring.PointsForItemsTaken(INT_MAX), INT_MAX);
    EXPECT_EQ(scoring.PointsForDamageTaken(INT_MAX), INT_MIN);
}

TEST(ChallengeScoring, ConfigurationValuesTruncateAndBadOnesAreReported) {
    {
        Scoring scoring;
        Configure(scoring, "ScoringConfig = { KillsPerMultiplier = 2.9, MaxMultiplier = 3, PointsForMonstersKilled = 10 }");
        EXPECT_EQ(scoring.killsPerMultiplier, 2);
    }
    {
        // A limit of 0 makes every non-negative gain vanish; penalties stay.
        Scoring scoring;
        Configure(scoring, "ScoringConfig = { MaxMultiplier = 0, PointsForMonstersKilled = 10, PointsForDamageTaken = -3 }");
        // The kill gives 10 * 0 = 0, while the damage gives 2 * -3 = -6, which shows that the
        // multiplier is not applied to it.
        EXPECT_EQ(Gains(scoring, {Delta(1), Delta(0, 2)}), (std::vector<int>{0, -6}));
        EXPECT_EQ(scoring.GetMultiplier(), 0);
    }
    {
        // Must exist before Configure, whose messages it collects.
        testkit::DebugCapture log;
        Scoring scoring;
        Configure(scoring, "ScoringConfig = { KillsPerMultiplier = 0, PointsForSecretsTaken = 'many' }");
        EXPECT_EQ(scoring.killsPerMultiplier, 1);
        EXPECT_EQ(scoring.pointsForSecretsTaken, 0);
        EXPECT_NE(log.Errors().find("KillsPerMultiplier"), std::string::npos);
        EXPECT_NE(log.Errors().find("WARNING: PROPERTY 'PointsForSecretsTaken' failed to cast"), std::string::npos);
        // Four kills gain nothing because PointsForMonstersKilled was left out and stays 0.
        EXPECT_EQ(Gains(scoring, {Delta(4)}), (std::vector<int>{0}));
    }
    {
        // Not a table: the defaults stay, silently.
        testkit::DebugCapture log;
        Scoring scoring;
        Configure(scoring, "ScoringConfig = 7");
        EXPECT_EQ(scoring.maxMultiplier, 1);
        EXPECT_TRUE(log.Errors().empty());
    }
}

}  // namespace
