#pragma once
#include <string>

#include "Engine/Properties.h"

// The best result of each level, kept in the user-defaults store.

// "score" (unsigned int) and the texts "difficulty", "partime", "secrets"
// and "rank" of the level's best result; 0 and "NO_SCORE" without one.
Properties GetLevelStats(const std::string &level);
// Offers a finished level's result: unlocks what finishing it at its
// difficulty unlocks and keeps the result when it beats the stored best.
void SaveLevelStats(const std::string &level, const Properties &record);
// Forgets the results of every campaign level; not written out.
void EraseCampaignRecords();
