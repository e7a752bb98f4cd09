#pragma once
#include <cstdint>
#include <string>

class StatsTracker;

// The score of a finished level: four ratio rows, two bonuses, the total
// and the rank, with the texts the statistics screen shows and the level
// record keeps. Kept free of the screen so that it can be checked alone.

enum Difficulty : int {
    kDifficultyCadet = 0,
    kDifficultyTrooper = 1,
    kDifficultyVeteran = 2,
    kDifficultyElite = 3,
};

// "elite", "veteran" and "trooper" (exactly); any other text is cadet.
Difficulty GetDifficultyForText(const std::string &text);
// Points per difficulty; a value outside the four gives 0.
int GetAccuracyBaseScore(Difficulty d);
int GetHeadshotsAccuracyBaseScore(Difficulty d);
int GetItemCollectionBaseScore(Difficulty d);
int GetSecretCollectionBaseScore(Difficulty d);
int GetPerSecondUnderParBonus(Difficulty d);
int GetPerHealthUnitBonus(Difficulty d);
// "D" below 0.35 up to "A+" from 0.75; a mean on a threshold takes the higher rank.
std::string GetRankForAccuracy(float mean);
// The difficulty a finished trooper or veteran game leads to; empty for the others.
std::string GetNextDifficultyForDifficulty(Difficulty d);
// Minutes and two-digit seconds: 65 gives "1:05".
std::string GetTimeFormattedTextForSeconds(int seconds);

struct LevelScore {
    float accuracyRatio = 0.0f;
    float headshotRatio = 0.0f;
    float itemsRatio = 0.0f;
    float secretsRatio = 0.0f;
    uint32_t accuracyPoints = 0;
    uint32_t headshotPoints = 0;
    uint32_t itemsPoints = 0;
    uint32_t secretsPoints = 0;
    uint32_t parBonus = 0;
    uint32_t healthBonus = 0;
    uint32_t total = 0;
    float mean = 0.0f;
    std::string rank;
    // The rows' measures: "75%", "20%", "8 / 10", "1 / 2", "4:05 / 5:00".
    std::string accuracyText;
    std::string headshotText;
    std::string itemsText;
    std::string secretsText;
    std::string parText;
};

// Scores the tracker's counts, the play time in seconds and the health left
// against the par time (its absolute value) at the difficulty. Health below
// 0 earns no bonus.
LevelScore ComputeLevelScore(const StatsTracker &stats, float playTime, float parTime, Difficulty d, int health);
