/*
 * Decides which levels count as open and stores what finishing a level unlocks, as one dictionary
 * of difficulty flags per level and one boolean per new-game difficulty.
 * UnlockWhatFinishingUnlocks adds to the flags of the next level, SetCampaignUnlocked overwrites
 * those of the whole campaign, and IsFreeplayLevelUnlocked reads them back. Nothing here calls
 * WriteProgressOut, so the caller must do so after a change.
 */
#include "code/game/save/UnlockRules.h"

#include <cmath>

#include "code/game/level/LevelList.h"
#include "code/game/save/ProgressStore.h"

namespace {

const char *const kCheatDifficulties[] = {"trooper", "veteran", "elite"};

typedef UserDefaultValue::Dictionary Dictionary;

std::string GetFreeplayUnlockKeyForLevelName(const std::string &level) { return "UnlockDataFor" + level; }
std::string GetDifficultyKeyForDifficulty(const std::string &difficulty) {
    return "Difficulty" + difficulty + "Unlocked";
}

Dictionary GetFreeplayLevelUnlockDictionary(const std::string &level) {
    return ProgressStore().GetDictionary(GetFreeplayUnlockKeyForLevelName(level));
}
void SetFreeplayLevelUnlockDictionary(const std::string &level, const Dictionary &unlocks) {
    ProgressStore().SetDictionary(GetFreeplayUnlockKeyForLevelName(level), unlocks);
}

void SetNewGameDifficultyUnlocked(const std::string &difficulty, bool unlocked) {
    if (!difficulty.empty()) ProgressStore().SetBool(GetDifficultyKeyForDifficulty(difficulty), unlocked);
}

std::string GetNextLevelNameForLevel(const std::string &level) {
    const LevelListRow *next = NextLevel(level);
    return next ? next->name : std::string();
}

std::string GetUnlockedDifficultyForDifficulty(const std::string &difficulty) {
    if (difficulty == "trooper") return "veteran";
    if (difficulty == "veteran") return "elite";
    return std::string();
}

void SetFreeplayLevelDifficultyUnlocked(const std::string &level, const std::string &difficulty) {
    if (difficulty.empty()) return;
    const std::string next = GetNextLevelNameForLevel(level);
    if (next.empty()) return;
    // Adds one flag to those already stored; starting from a new dictionary would lose the unlocks
    // at other difficulties.
    Dictionary unlocks = GetFreeplayLevelUnlockDictionary(next);
    unlocks[difficulty] = UserDefaultValue::Number(1);
    SetFreeplayLevelUnlockDictionary(next, unlocks);
}

Dictionary UnlockDictionary(int value) {
    Dictionary unlocks;
    for (const char *difficulty : kCheatDifficulties) unlocks[difficulty] = UserDefaultValue::Number(value);
    return unlocks;
}

}  // namespace

bool IsFreeplayLevelUnlocked(const std::string &level) {
    // The campaign's first level and the bonus maps are always open.
    const LevelListRow *known = FindLevel(level);
    // The first level is recognised by its address, so FindLevel and CampaignLevel must return
    // rows of the same list.
    if (known && (known == &CampaignLevel(0) || known->bonus)) return true;
    // A single flag that is nonzero after truncation is enough, so 1 opens the level while 0 or
    // 0.5 does not.
    for (const auto &entry : GetFreeplayLevelUnlockDictionary(level))
        if (std::trunc(entry.second.AsNumber(0.0)) != 0.0) return true;
    return false;
}

bool IsFreeplayLevelDifficultyUnlocked(const std::string &, const std::string &) { return true; }

bool IsNewGameDifficultyUnlocked(const std::string &) { return true; }

void UnlockWhatFinishingUnlocks(const std::string &level, const std::string &difficulty) {
    SetFreeplayLevelDifficultyUnlocked(level, difficulty);
    // Finishing the last campaign level at trooper unlocks veteran for a new game; at elite the
    // name comes back empty and nothing is set.
    if (IsLastCampaignLevel(level)) SetNewGameDifficultyUnlocked(GetUnlockedDifficultyForDifficulty(difficulty), true);
}

// Locking writes zeros instead of removing the keys; the first campaign level stays open
// regardless, since IsFreeplayLevelUnlocked never reads its flags.
void SetCampaignUnlocked(bool unlocked) {
    for (int i = 0; i < CampaignLevelCount(); ++i)
        SetFreeplayLevelUnlockDictionary(CampaignLevel(i).name, UnlockDictionary(unlocked ? 1 : 0));
    SetNewGameDifficultyUnlocked("veteran", unlocked);
    SetNewGameDifficultyUnlocked("elite", unlocked);
}
