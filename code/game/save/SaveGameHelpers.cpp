/*
 * Keeps the player's settings, level unlocks and best results in the user-defaults store. The key
 * and dictionary helpers in the unnamed namespace only change the store; each public function that
 * changes something ends with one WriteOut. A finished level goes through SaveLevelStats, which
 * stores the unlocks first and then the result if it beats the one GetLevelStats reads back.
 * IsFreeplayLevelUnlocked later reads those unlocks.
 */
#include "code/game/save/SaveGameHelpers.h"

#include <cmath>
#include <cstdint>

#include "Target/desktop/UserDefaults.h"
#include "code/game/materials/MaterialDOT3.h"
#include "code/game/level/LevelList.h"

namespace {

const char *const CONTROL_SWAP_ENABLED = "controlswapenabled";
const char *const LOOK_INVERT_ENABLED = "lookinvertenabled";
const char *const HELP_TEXT_DISABLED = "helptextdisabled";
const char *const OVERBRIGHT_ENABLED = "overbrightenabled";
const char *const SENSITIVITY_KEY = "sensitivity";

// Names the score inside a stored record only; GetLevelStats hands the same number out as "score",
// the name SaveLevelStats reads.
const char *const HIGH_SCORE_KEY = "highscore";
const char *const DIFFICULTY_KEY = "difficulty";
const char *const PAR_TIME_KEY = "partime";
const char *const SECRETS_KEY = "secrets";
const char *const RANK_KEY = "rank";

const char *const kNoScore = "NO_SCORE";
const char *const kCheatDifficulties[] = {"trooper", "veteran", "elite"};

typedef UserDefaultValue::Dictionary Dictionary;

UserDefaults &Store() { return UserDefaults::Standard(); }

// The desktop store only reaches its file when asked; each change of
// progress or settings is written out at once so a crash loses none of it.
void WriteOut() { Store().Synchronize(); }

std::string GetStatsKeyForLevelName(const std::string &level) { return "LevelStatsFor" + level; }
std::string GetFreeplayUnlockKeyForLevelName(const std::string &level) { return "UnlockDataFor" + level; }
std::string GetDifficultyKeyForDifficulty(const std::string &difficulty) {
    return "Difficulty" + difficulty + "Unlocked";
}

// False, and out untouched, when the key holds no dictionary.
bool GetLevelStatsDictionary(const std::string &level, Dictionary &out) {
    const UserDefaultValue value = Store().Get(GetStatsKeyForLevelName(level));
    if (value.GetType() != UserDefaultValue::kDictionary) return false;
    out = value.AsDictionary();
    return true;
}
void SetLevelStatsDictionary(const std::string &level, const Dictionary &stats) {
    Store().SetDictionary(GetStatsKeyForLevelName(level), stats);
}
Dictionary GetFreeplayLevelUnlockDictionary(const std::string &level) {
    return Store().GetDictionary(GetFreeplayUnlockKeyForLevelName(level));
}
void SetFreeplayLevelUnlockDictionary(const std::string &level, const Dictionary &unlocks) {
    Store().SetDictionary(GetFreeplayUnlockKeyForLevelName(level), unlocks);
}

void SetNewGameDifficultyUnlocked(const std::string &difficulty) {
    // An empty name means there is nothing to unlock, as after elite; without the check a stray
    // "DifficultyUnlocked" key would be set.
    if (!difficulty.empty()) Store().SetBool(GetDifficultyKeyForDifficulty(difficulty), true);
}
void SetNewGameDifficultyLocked(const std::string &difficulty) {
    if (!difficulty.empty()) Store().SetBool(GetDifficultyKeyForDifficulty(difficulty), false);
}

std::string GetNextLevelNameForLevel(const std::string &level) {
    const LevelListRow *next = NextLevel(level);
    return next ? next->name : std::string();
}

// The step up from a finished difficulty: trooper gives veteran, veteran gives elite, and elite or
// any other name gives an empty string, which the setter above ignores.
std::string GetUnlockedDifficultyForDifficulty(const std::string &difficulty) {
    if (difficulty == "trooper") return "veteran";
    if (difficulty == "veteran") return "elite";
    return std::string();
}

void SetFreeplayLevelDifficultyUnlocked(const std::string &level, const std::string &difficulty) {
    if (difficulty.empty()) return;
    const std::string next = GetNextLevelNameForLevel(level);
    if (next.empty()) return;
    // Reads the whole dictionary, adds one entry and writes it back, so earlier unlocks stay:
    // {trooper: 1} plus veteran becomes {trooper: 1, veteran: 1}.
    Dictionary unlocks = GetFreeplayLevelUnlockDictionary(next);
    unlocks[difficulty] = UserDefaultValue::Number(1);
    SetFreeplayLevelUnlockDictionary(next, unlocks);
}

// A stored number as an unsigned 32-bit count; damaged values stay in range.
uint32_t UnsignedValue(const UserDefaultValue &value) {
    const double v = value.AsNumber(0.0);
    // The negated test also sends NaN to 0, since NaN compares false. Both limits must come before
    // the cast, because converting a double outside the range of uint32_t is undefined; 5000000000
    // gives 4294967295 and 12.9 gives 12.
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return UINT32_MAX;
    return uint32_t(v);
}

Dictionary UnlockDictionary(int value) {
    Dictionary unlocks;
    for (const char *difficulty : kCheatDifficulties) unlocks[difficulty] = UserDefaultValue::Number(value);
    return unlocks;
}

}  // namespace

bool IsControlToggleEnabled() { return Store().GetBool(CONTROL_SWAP_ENABLED, false); }
void SetControlToggle(bool enabled) {
    Store().SetBool(CONTROL_SWAP_ENABLED, enabled);
    WriteOut();
}

bool IsLookInverted() { return Store().GetBool(LOOK_INVERT_ENABLED, false); }
void SetLookInverted(bool inverted) {
    Store().SetBool(LOOK_INVERT_ENABLED, inverted);
    WriteOut();
}

// The store holds the opposite flag, so a missing key reads as false and help text is shown until
// it is turned off.
bool IsHelpTextEnabled() { return !Store().GetBool(HELP_TEXT_DISABLED, false); }
void SetHelpTextEnabled(bool enabled) {
    Store().SetBool(HELP_TEXT_DISABLED, !enabled);
    WriteOut();
}

void InitSaveGameHelpers() { MaterialDOT3::SetOverbrightEnabled(Store().GetBool(OVERBRIGHT_ENABLED, false)); }
void SetIsOverbright(bool enabled) {
    MaterialDOT3::SetOverbrightEnabled(enabled);
    Store().SetBool(OVERBRIGHT_ENABLED, enabled);
    WriteOut();
}

SensitivityLevel GetSensitivity() { return SensitivityLevel(Store().GetInteger(SENSITIVITY_KEY, 0)); }
void SetSensitivity(SensitivityLevel level) {
    Store().SetNumber(SENSITIVITY_KEY, int(level));
    WriteOut();
}

bool IsFreeplayLevelUnlocked(const std::string &level) {
    // The campaign's first level and the bonus maps are always open.
    const LevelListRow *known = FindLevel(level);
    // Compares row addresses, which relies on FindLevel and CampaignLevel handing out rows of the
    // same list. A name not in the list goes on to the stored unlocks.
    if (known && (known == &CampaignLevel(0) || known->bonus)) return true;
    // One nonzero entry at any difficulty opens the level; the zeros left by a relock do not
    // count, nor does 0.5, which truncates to 0.
    for (const auto &entry : GetFreeplayLevelUnlockDictionary(level))
        if (std::trunc(entry.second.AsNumber(0.0)) != 0.0) return true;
    return false;
}

bool IsFreeplayLevelDifficultyUnlocked(const std::string &, const std::string &) { return true; }

bool IsNewGameDifficultyUnlocked(const std::string &) { return true; }

Properties GetLevelStats(const std::string &level) {
    Properties stats;
    Dictionary record;
    if (!GetLevelStatsDictionary(level, record)) {
        stats.Set("score", 0u);
        for (const char *key : {DIFFICULTY_KEY, PAR_TIME_KEY, SECRETS_KEY, RANK_KEY}) stats.Set(key, kNoScore);
        return stats;
    }
    stats.Set("score", (unsigned int)UnsignedValue(record[HIGH_SCORE_KEY]));
    for (const char *key : {DIFFICULTY_KEY, PAR_TIME_KEY, SECRETS_KEY, RANK_KEY})
        stats.Set(key, record[key].AsString());
    return stats;
}

void SaveLevelStats(const std::string &level, const Properties &record) {
    std::string difficulty;
    record.GetRequired(DIFFICULTY_KEY, difficulty);
    // The unlocks come before the score check, so a replay with a lower score still opens the next
    // level at its difficulty.
    SetFreeplayLevelDifficultyUnlocked(level, difficulty);
    if (IsLastCampaignLevel(level))
        SetNewGameDifficultyUnlocked(GetUnlockedDifficultyForDifficulty(difficulty));

    unsigned int score = 0;
    record.GetRequired("score", score);
    unsigned int best = 0;
    GetLevelStats(level).Get("score", best);
    // Only a strictly higher score replaces the record: against a best of 1200, another 1200
    // changes nothing and 1201 does. Without a record best is 0, so a first result of 0 is not
    // stored.
    if (best < score) {
        std::string parTime, secrets, rank;
        record.GetRequired(PAR_TIME_KEY, parTime);
        record.GetRequired(SECRETS_KEY, secrets);
        record.GetRequired(RANK_KEY, rank);
        // Starts from an empty dictionary so that all five values come from the same run.
        Dictionary stats;
        stats[HIGH_SCORE_KEY] = UserDefaultValue::Number(score);
        stats[DIFFICULTY_KEY] = UserDefaultValue::String(difficulty);
        stats[PAR_TIME_KEY] = UserDefaultValue::String(parTime);
        stats[SECRETS_KEY] = UserDefaultValue::String(secrets);
        stats[RANK_KEY] = UserDefaultValue::String(rank);
        SetLevelStatsDictionary(level, stats);
    }
    // Stands outside the score check, since the unlocks above may have changed the store either
    // way.
    WriteOut();
}

void YouAreADirtyCheater() {
    // Replaces each level's dictionary whole, so an entry for a difficulty outside
    // kCheatDifficulties is dropped. Stored records are left as they are.
    for (int i = 0; i < CampaignLevelCount(); ++i)
        SetFreeplayLevelUnlockDictionary(CampaignLevel(i).name, UnlockDictionary(1));
    SetNewGameDifficultyUnlocked("veteran");
    SetNewGameDifficultyUnlocked("elite");
    WriteOut();
}

// Settings and the records of levels outside the campaign list stay. The first campaign level
// still reads as open, because IsFreeplayLevelUnlocked answers for it before looking at the store.
void WhyDoYouHateYourselfSoMuch() {
    for (int i = 0; i < CampaignLevelCount(); ++i) {
        const std::string &level = CampaignLevel(i).name;
        SetFreeplayLevelUnlockDictionary(level, UnlockDictionary(0));
        Store().Remove(GetStatsKeyForLevelName(level));
    }
    SetNewGameDifficultyLocked("veteran");
    SetNewGameDifficultyLocked("elite");
    WriteOut();
}
