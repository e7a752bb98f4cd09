/*
 * Keeps one dictionary per level in ProgressStore, under a key built from the level's name. Saving
 * reads the stored best through GetLevelStats, so a level without a record competes as score 0,
 * and the five entries are replaced together only when the new score is higher. Callers see the
 * number as "score", while the store holds it as "highscore".
 */
#include "code/game/save/LevelRecords.h"

#include <cstdint>

#include "code/game/level/LevelList.h"
#include "code/game/save/ProgressStore.h"
#include "code/game/save/UnlockRules.h"

namespace {

const char *const HIGH_SCORE_KEY = "highscore";
const char *const DIFFICULTY_KEY = "difficulty";
const char *const PAR_TIME_KEY = "partime";
const char *const SECRETS_KEY = "secrets";
const char *const RANK_KEY = "rank";

const char *const kNoScore = "NO_SCORE";

typedef UserDefaultValue::Dictionary Dictionary;

std::string GetStatsKeyForLevelName(const std::string &level) { return "LevelStatsFor" + level; }

// False, and out untouched, when the key holds no dictionary.
bool GetLevelStatsDictionary(const std::string &level, Dictionary &out) {
    const UserDefaultValue value = ProgressStore().Get(GetStatsKeyForLevelName(level));
    if (value.GetType() != UserDefaultValue::kDictionary) return false;
    out = value.AsDictionary();
    return true;
}
void SetLevelStatsDictionary(const std::string &level, const Dictionary &stats) {
    ProgressStore().SetDictionary(GetStatsKeyForLevelName(level), stats);
}

// A stored number as an unsigned 32-bit count; damaged values stay in range.
uint32_t UnsignedValue(const UserDefaultValue &value) {
    const double v = value.AsNumber(0.0);
    // The negated test also turns NaN into 0, and the upper bound is checked before the cast
    // because converting an out-of-range double is undefined. A fraction is dropped: 3.9 reads as
    // 3.
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return UINT32_MAX;
    return uint32_t(v);
}

}  // namespace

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
    // Runs before the scores are compared, so a finish with a lower score still unlocks.
    UnlockWhatFinishingUnlocks(level, difficulty);

    unsigned int score = 0;
    record.GetRequired("score", score);
    unsigned int best = 0;
    GetLevelStats(level).Get("score", best);
    // A tie keeps the older result. A first result of 0 is not stored, so that level goes on
    // reading as NO_SCORE.
    if (best < score) {
        std::string parTime, secrets, rank;
        record.GetRequired(PAR_TIME_KEY, parTime);
        record.GetRequired(SECRETS_KEY, secrets);
        record.GetRequired(RANK_KEY, rank);
        Dictionary stats;
        stats[HIGH_SCORE_KEY] = UserDefaultValue::Number(score);
        stats[DIFFICULTY_KEY] = UserDefaultValue::String(difficulty);
        stats[PAR_TIME_KEY] = UserDefaultValue::String(parTime);
        stats[SECRETS_KEY] = UserDefaultValue::String(secrets);
        stats[RANK_KEY] = UserDefaultValue::String(rank);
        SetLevelStatsDictionary(level, stats);
    }
    // Outside the branch, since the unlocks may have changed even when the record has not.
    WriteProgressOut();
}

void EraseCampaignRecords() {
    // Goes by campaign place, so the bonus maps' results stay stored.
    for (int i = 0; i < CampaignLevelCount(); ++i) ProgressStore().Remove(GetStatsKeyForLevelName(CampaignLevel(i).name));
}
