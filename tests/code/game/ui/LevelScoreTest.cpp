/*
 * Feeds hand-made level statistics to ComputeLevelScore and checks the texts, points, mean and
 * rank that come back. Each points row is a ratio times a base set by the difficulty, the par and
 * health rows pay per second and per health unit, and the total adds all six. The rank comes from
 * the mean of the plain ratios instead, so difficulty and par time do not move it. The last tests
 * check the helper tables on their own: scores by difficulty, rank thresholds and time texts.
 */
#include "code/game/ui/LevelScore.h"

#include <gtest/gtest.h>

#include <cmath>

#include "code/game/save/StatsTracker.h"

namespace {

// Builds the statistics of one level in a single row. Counts(4, 2, 0, 0, 0, 1, 2) is two hits of
// four shots, no head shots, a level without items, and one secret of two. Fields not named here
// keep what a new StatsTracker holds.
StatsTracker Counts(uint32_t fired, uint32_t hit, uint32_t heads, uint32_t items, uint32_t itemsTotal,
                    uint32_t secrets, uint32_t secretsTotal) {
    StatsTracker stats;
    stats.shotsFired = fired;
    stats.shotsHit = hit;
    stats.headshots = heads;
    stats.itemsTaken = items;
    stats.itemsTotal = itemsTotal;
    stats.secretsTaken = secrets;
    stats.secretsTotal = secretsTotal;
    return stats;
}

TEST(LevelScore, AVeteranLevelScoresEveryRowAndRanksItsMean) {
    const LevelScore s =
        ComputeLevelScore(Counts(200, 150, 30, 8, 10, 1, 2), 245.7f, 300.0f, kDifficultyVeteran, 64);
    EXPECT_EQ(s.accuracyText, "75%");
    EXPECT_EQ(s.headshotText, "20%");
    EXPECT_EQ(s.itemsText, "8 / 10");
    EXPECT_EQ(s.secretsText, "1 / 2");
    EXPECT_EQ(s.parText, "4:05 / 5:00");
    // Veteran's base is 150000 a row: 150 of 200 shots give 0.75 of it. Head shots are measured
    // against hits, not shots, so 30 of 150 give 0.2, or 30000.
    EXPECT_EQ(s.accuracyPoints, 112500u);
    EXPECT_EQ(s.headshotPoints, 30000u);
    EXPECT_EQ(s.itemsPoints, 120000u);
    EXPECT_EQ(s.secretsPoints, 75000u);
    EXPECT_EQ(s.parBonus, 81450u);  // 54.3 seconds under par, the fraction dropped
    EXPECT_EQ(s.healthBonus, 32000u);
    EXPECT_EQ(s.total, 450950u);
    // The mean takes health as a fraction of 100 beside the four ratios: (0.75 + 0.2 + 0.8 + 0.5 +
    // 0.64) / 5 = 0.578, which falls between 0.55 and 0.65.
    EXPECT_FLOAT_EQ(s.mean, 0.578f);
    EXPECT_EQ(s.rank, "A-");
}

TEST(LevelScore, RowsWithNothingToCountScoreZeroAndOnlyItemsAndSecretsLeaveTheMean) {
    struct Case {
        const char *what;
        StatsTracker stats;
        int health;
        float mean;
        const char *rank;
    };
    const Case cases[] = {
        // Accuracy, head shots and health count as 0 but still count.
        {"nothing at all", Counts(0, 0, 0, 0, 0, 0, 0), 0, 0.0f, "D"},
        {"no items: divided by 3", Counts(4, 4, 2, 0, 0, 0, 0), 90, (1.0f + 0.9f + 0.5f) / 3.0f, "A+"},
        {"secrets but no items: by 4", Counts(4, 2, 0, 0, 0, 1, 2), 50, 0.375f, "C"},
        {"exactly 0.75 takes the higher rank", Counts(4, 4, 2, 1, 1, 0, 0), 50, 0.75f, "A+"},
        {"a perfect level", Counts(10, 10, 10, 5, 5, 2, 2), 100, 1.0f, "A+"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The play time is far over par, so no case here earns a par bonus.
        const LevelScore s = ComputeLevelScore(c.stats, 100.0f, 10.0f, kDifficultyTrooper, c.health);
        // In the case divided by 4, half the shots hit, no head shots, half the secrets and health
        // 50 give (0.5 + 0 + 0.5 + 0.5) / 4 = 0.375. Were the missing items counted as a zero row,
        // the divisor would be 5.
        EXPECT_FLOAT_EQ(s.mean, c.mean);
        EXPECT_EQ(s.rank, c.rank);
    }
    const LevelScore none = ComputeLevelScore(Counts(0, 0, 0, 0, 0, 0, 0), 100.0f, 10.0f, kDifficultyElite, 0);
    EXPECT_EQ(none.accuracyText, "0%");
    EXPECT_EQ(none.headshotText, "0%");
    EXPECT_EQ(none.itemsText, "0 / 0");
    EXPECT_EQ(none.total, 0u);
    // Percent texts truncate.
    EXPECT_EQ(ComputeLevelScore(Counts(3, 2, 0, 0, 0, 0, 0), 0.0f, 0.0f, kDifficultyCadet, 0).accuracyText, "66%");
}

// A ratio that earns points never reads 0% beside them: 9 hits of 1000
// shots (0.9%) score about 450 on Cadet and show 1%, as does one head shot
// of 150 hits; nothing hit still shows 0% with no points.
TEST(LevelScore, ARatioThatScoresNeverReadsZeroPercent) {
    const LevelScore few = ComputeLevelScore(Counts(1000, 9, 0, 0, 0, 0, 0), 0.0f, 0.0f, kDifficultyCadet, 0);
    // Compared with a tolerance because 0.009 has no exact float form, and the points may land one
    // off 450.
    EXPECT_NEAR(double(few.accuracyPoints), 450.0, 1.0);
    EXPECT_EQ(few.accuracyText, "1%");
    const LevelScore head = ComputeLevelScore(Counts(300, 150, 1, 0, 0, 0, 0), 0.0f, 0.0f, kDifficultyCadet, 0);
    EXPECT_GT(head.headshotPoints, 0u);
    EXPECT_EQ(head.headshotText, "1%");
    const LevelScore none = ComputeLevelScore(Counts(1000, 0, 0, 0, 0, 0, 0), 0.0f, 0.0f, kDifficultyCadet, 0);
    EXPECT_EQ(none.accuracyPoints, 0u);
    EXPECT_EQ(none.accuracyText, "0%");
}

// On Cadet a second under par is worth 500, so half a second earns 250 although the time text
// drops the fraction and reads 0:59.
TEST(LevelScore, TheParBonusCountsOnlyTimeUnderTheParsSize) {
    struct Case {
        float playTime, par;
        uint32_t bonus;
        const char *text;
    };
    const Case cases[] = {
        {60.0f, 60.0f, 0, "1:00 / 1:00"},     // on par
        {75.0f, 60.0f, 0, "1:15 / 1:00"},     // over par
        {59.5f, 60.0f, 250, "0:59 / 1:00"},   // fractions count
        {30.0f, -60.0f, 15000, "0:30 / 1:00"} // a negative par is its size
    };
    for (const Case &c : cases) {
        const LevelScore s = ComputeLevelScore(StatsTracker(), c.playTime, c.par, kDifficultyCadet, 0);
        EXPECT_EQ(s.parBonus, c.bonus) << c.text;
        EXPECT_EQ(s.parText, c.text);
    }
    // A par the script gave as something that is no number earns nothing.
    EXPECT_EQ(ComputeLevelScore(StatsTracker(), 1.0f, NAN, kDifficultyElite, 0).parBonus, 0u);
}

TEST(LevelScore, HealthBelowZeroEarnsNoBonusRatherThanAWrappedRecord) {
    // Half of Elite's 200000 for accuracy is the whole total here. The points are unsigned, so 750
    // times -20 would otherwise wrap to a huge score.
    const LevelScore s = ComputeLevelScore(Counts(2, 1, 0, 0, 0, 0, 0), 10.0f, 0.0f, kDifficultyElite, -20);
    EXPECT_EQ(s.healthBonus, 0u);
    EXPECT_EQ(s.total, 100000u);
    // It still weighs in the rank: (0.5 - 0.2 + 0) / 3.
    EXPECT_FLOAT_EQ(s.mean, 0.1f);
    EXPECT_EQ(ComputeLevelScore(StatsTracker(), 0.0f, 0.0f, kDifficultyElite, 100).healthBonus, 75000u);
}

TEST(LevelScore, TablesByDifficulty) {
    struct Case {
        const char *text;
        Difficulty d;
        int base, perSecond, perHealth;
        const char *next;
    };
    const Case cases[] = {
        {"cadet", kDifficultyCadet, 50000, 500, 100, ""},
        {"trooper", kDifficultyTrooper, 100000, 1000, 250, "veteran"},
        {"veteran", kDifficultyVeteran, 150000, 1500, 500, "elite"},
        {"elite", kDifficultyElite, 200000, 2000, 750, ""},
        {"Elite", kDifficultyCadet, 50000, 500, 100, ""},  // exact comparison
        {"", kDifficultyCadet, 50000, 500, 100, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Difficulty d = GetDifficultyForText(c.text);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(GetAccuracyBaseScore(d), c.base);
        EXPECT_EQ(GetHeadshotsAccuracyBaseScore(d), c.base);
        EXPECT_EQ(GetItemCollectionBaseScore(d), c.base);
        EXPECT_EQ(GetSecretCollectionBaseScore(d), c.base);
        EXPECT_EQ(GetPerSecondUnderParBonus(d), c.perSecond);
        EXPECT_EQ(GetPerHealthUnitBonus(d), c.perHealth);
        EXPECT_EQ(GetNextDifficultyForDifficulty(d), c.next);
    }
    // Values outside the four difficulties score 0 on either side of the range.
    EXPECT_EQ(GetAccuracyBaseScore(Difficulty(4)), 0);
    EXPECT_EQ(GetPerHealthUnitBonus(Difficulty(-1)), 0);
}

TEST(LevelScore, RanksAndTimeTexts) {
    // Each threshold belongs to the higher rank: 0.35 is already C while 0.3499 is still D. A mean
    // above 1 stays at A+.
    const std::pair<float, const char *> ranks[] = {
        {0.0f, "D"},   {0.3499f, "D"}, {0.35f, "C"},  {0.45f, "B"}, {0.55f, "A-"},
        {0.6499f, "A-"}, {0.65f, "A"}, {0.75f, "A+"}, {3.0f, "A+"}};
    for (const auto &r : ranks) EXPECT_EQ(GetRankForAccuracy(r.first), r.second) << r.first;
    // Minutes are not carried into hours, so 3600 seconds read 60:00; seconds are padded to two
    // digits, as in 1:05.
    const std::pair<int, const char *> times[] = {{0, "0:00"},   {59, "0:59"},   {60, "1:00"},
                                                  {65, "1:05"},  {754, "12:34"}, {3600, "60:00"}};
    for (const auto &t : times) EXPECT_EQ(GetTimeFormattedTextForSeconds(t.first), t.second);
}

}  // namespace
