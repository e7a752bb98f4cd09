#include "code/game/ui/LevelScore.h"

#include <cmath>
#include <cstdio>

#include "code/game/save/StatsTracker.h"

namespace {

int FromTable(const int (&table)[4], Difficulty d) { return d >= 0 && d < 4 ? table[d] : 0; }

// Truncation toward zero that stays defined for any float: a negative or
// NaN value gives 0 and one beyond the type its largest value.
uint32_t ToUnsigned(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 4294967296.0f) return UINT32_MAX;
    return uint32_t(value);
}

int ToInt(float value) {
    if (!(value > -2147483648.0f)) return std::isnan(value) ? 0 : INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return int(value);
}

float Ratio(uint32_t part, uint32_t whole) { return whole == 0 ? 0.0f : float(part) / float(whole); }

// Whole percents, truncated; but a ratio that earned points never reads
// 0%: a few hits of many shots show 1% beside what they scored.
std::string Percent(float ratio) {
    const int percent = ToInt(ratio * 100.0f);
    return std::to_string(percent == 0 && ratio > 0.0f ? 1 : percent) + "%";
}

std::string OutOf(uint32_t part, uint32_t whole) { return std::to_string(part) + " / " + std::to_string(whole); }

}  // namespace

Difficulty GetDifficultyForText(const std::string &text) {
    if (text == "elite") return kDifficultyElite;
    if (text == "veteran") return kDifficultyVeteran;
    if (text == "trooper") return kDifficultyTrooper;
    return kDifficultyCadet;
}

int GetAccuracyBaseScore(Difficulty d) { return FromTable({50000, 100000, 150000, 200000}, d); }
int GetHeadshotsAccuracyBaseScore(Difficulty d) { return FromTable({50000, 100000, 150000, 200000}, d); }
int GetItemCollectionBaseScore(Difficulty d) { return FromTable({50000, 100000, 150000, 200000}, d); }
int GetSecretCollectionBaseScore(Difficulty d) { return FromTable({50000, 100000, 150000, 200000}, d); }
int GetPerSecondUnderParBonus(Difficulty d) { return FromTable({500, 1000, 1500, 2000}, d); }
int GetPerHealthUnitBonus(Difficulty d) { return FromTable({100, 250, 500, 750}, d); }

std::string GetRankForAccuracy(float mean) {
    if (mean < 0.35f) return "D";
    if (mean < 0.45f) return "C";
    if (mean < 0.55f) return "B";
    if (mean < 0.65f) return "A-";
    if (mean < 0.75f) return "A";
    return "A+";
}

std::string GetNextDifficultyForDifficulty(Difficulty d) {
    if (d == kDifficultyTrooper) return "veteran";
    if (d == kDifficultyVeteran) return "elite";
    return std::string();
}

std::string GetTimeFormattedTextForSeconds(int seconds) {
    const int minutes = seconds / 60;
    char text[32];
    snprintf(text, sizeof text, "%d:%02d", minutes, seconds - 60 * minutes);
    return text;
}

LevelScore ComputeLevelScore(const StatsTracker &stats, float playTime, float parTime, Difficulty d, int health) {
    LevelScore s;
    const float par = std::fabs(parTime);

    s.accuracyRatio = Ratio(stats.shotsHit, stats.shotsFired);
    s.accuracyText = Percent(s.accuracyRatio);
    s.accuracyPoints = ToUnsigned(s.accuracyRatio * float(GetAccuracyBaseScore(d)));

    s.headshotRatio = Ratio(stats.headshots, stats.shotsHit);
    s.headshotText = Percent(s.headshotRatio);
    s.headshotPoints = ToUnsigned(s.headshotRatio * float(GetHeadshotsAccuracyBaseScore(d)));

    s.itemsRatio = Ratio(stats.itemsTaken, stats.itemsTotal);
    s.itemsText = OutOf(stats.itemsTaken, stats.itemsTotal);
    s.itemsPoints = ToUnsigned(s.itemsRatio * float(GetItemCollectionBaseScore(d)));

    s.secretsRatio = Ratio(stats.secretsTaken, stats.secretsTotal);
    s.secretsText = OutOf(stats.secretsTaken, stats.secretsTotal);
    s.secretsPoints = ToUnsigned(s.secretsRatio * float(GetSecretCollectionBaseScore(d)));

    const float under = par - playTime;
    s.parBonus = under <= 0.0f ? 0 : ToUnsigned(under * float(GetPerSecondUnderParBonus(d)));
    s.parText = GetTimeFormattedTextForSeconds(ToInt(playTime)) + " / " + GetTimeFormattedTextForSeconds(ToInt(par));

    // A player left below zero health earns nothing for it; the product
    // taken as unsigned would otherwise be a huge, unbeatable record.
    s.healthBonus = health > 0 ? uint32_t(health) * uint32_t(GetPerHealthUnitBonus(d)) : 0;

    s.total = s.accuracyPoints + s.headshotPoints + s.itemsPoints + s.secretsPoints + s.parBonus + s.healthBonus;

    // Accuracy, head shots and health always count; items and secrets only
    // where the level has them.
    const float sum = (((s.accuracyRatio + float(health) * 0.01f) + s.headshotRatio) + s.itemsRatio) + s.secretsRatio;
    const int count = 3 + (stats.itemsTotal != 0 ? 1 : 0) + (stats.secretsTotal != 0 ? 1 : 0);
    s.mean = sum * (1.0f / float(count));
    s.rank = GetRankForAccuracy(s.mean);
    return s;
}
