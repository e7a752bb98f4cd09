#pragma once
#include <string>

// Which levels a player may choose, at which difficulty, and which
// difficulties a new game offers; kept in the user-defaults store. The
// changes are not written out: their callers write them with the rest.

bool IsFreeplayLevelUnlocked(const std::string &level);
bool IsFreeplayLevelDifficultyUnlocked(const std::string &level, const std::string &difficulty);
bool IsNewGameDifficultyUnlocked(const std::string &difficulty);

// What finishing a level at a difficulty unlocks: the next level at that
// difficulty and, after the last campaign level, the next difficulty for a
// new game.
void UnlockWhatFinishingUnlocks(const std::string &level, const std::string &difficulty);
// Every campaign level at every difficulty but cadet, and both harder
// difficulties for a new game: all unlocked, or all locked again.
void SetCampaignUnlocked(bool unlocked);
