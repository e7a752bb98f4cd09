/*
 * Exercises the helpers that keep settings, best results and unlocks in the shared settings store,
 * and checks both what their getters return and which keys and values end up stored. The fixture
 * starts each test with the store opened on a settings file in a temporary folder. Tests write
 * through the helpers, then read back through the getters, the shared store or a second store
 * opened on the same file. Tests that loop over cases reopen the shared store with an empty path
 * first, because keys left from one case would change the next one's outcome.
 */
#include "code/game/save/Cheats.h"
#include "code/game/save/LevelRecords.h"
#include "code/game/save/Settings.h"
#include "code/game/save/UnlockRules.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "code/game/materials/MaterialDOT3.h"
#include "code/game/save/SavesKit.h"

namespace {

using Dictionary = UserDefaultValue::Dictionary;

// Adds to the shared fixture the reset of the one setting that also lives outside the store, and a
// way to read the file independently of the store in memory.
class SaveGameHelpersTest : public savetest::SavesTest {
protected:
    void TearDown() override {
        // The overbright flag is static, so reopening the store does not undo it; left on, it
        // would carry over into later tests.
        MaterialDOT3::SetOverbrightEnabled(false);
        savetest::SavesTest::TearDown();
    }

    // What a second program would find in the settings file now.
    UserDefaultValue OnDisk(const std::string &key) {
        // A separate instance reads the file itself, so a value that a helper had only set in
        // memory would not be found here.
        UserDefaults disk;
        disk.Open(SettingsPath());
        return disk.Get(key);
    }
};

// Builds a level result as SaveLevelStats takes it. Only difficulty, score and rank can be left
// out through omit; par time and secrets are set regardless.
Properties Result(const char *difficulty, unsigned int score, const char *rank = "B",
                  std::initializer_list<std::string> omit = {}) {
    Properties r;
    auto keep = [&omit](const std::string &key) { return std::find(omit.begin(), omit.end(), key) == omit.end(); };
    if (keep("difficulty")) r.Set("difficulty", difficulty);
    // The score goes in as an unsigned int, and the type matters: a float under the same key fails
    // to cast and counts as missing.
    if (keep("score")) r.Set("score", score);
    r.Set("partime", "3:20");
    r.Set("secrets", "1/2");
    if (keep("rank")) r.Set("rank", rank);
    return r;
}

// Builds the stored form of a level's unlocks: difficulty tag to number, where 1 is unlocked and 0
// is locked.
Dictionary Unlocks(std::initializer_list<std::pair<const char *, int>> entries) {
    Dictionary d;
    for (const auto &e : entries) d[e.first] = UserDefaultValue::Number(e.second);
    return d;
}

std::string Text(const Properties &p, const char *key) {
    // A marker that differs from both "NO_SCORE" and an empty string, so an absent key can't pass
    // for either.
    std::string s = "<missing>";
    p.Get(key, s);
    return s;
}
unsigned int Score(const Properties &p) {
    // Not 0, because 0 is a real answer for a level without a record.
    unsigned int s = 99999;
    p.Get("score", s);
    return s;
}

TEST_F(SaveGameHelpersTest, AFreshStoreGivesTheDefaults) {
    EXPECT_FALSE(IsControlToggleEnabled());
    EXPECT_FALSE(IsLookInverted());
    EXPECT_TRUE(IsHelpTextEnabled());
    EXPECT_EQ(GetSensitivity(), kSensitivityLow);
    InitSaveGameHelpers();
    EXPECT_FALSE(MaterialDOT3::IsOverbrightEnabled());
    for (int i = 1; i <= 9; ++i) {
        const std::string level = "level" + std::to_string(i);
        SCOPED_TRACE(level);
        // Levels 1 and 9 are open with no unlock data at all; the ones between need an entry.
        EXPECT_EQ(IsFreeplayLevelUnlocked(level), i == 1 || i == 9);
        const Properties stats = GetLevelStats(level);
        EXPECT_EQ(Score(stats), 0u);
        for (const char *key : {"difficulty", "partime", "secrets", "rank"}) EXPECT_EQ(Text(stats, key), "NO_SCORE");
    }
    for (const char *tag : {"cadet", "trooper", "veteran", "elite", ""}) {
        // The difficulty queries answer true for these tags even in a fresh store, the empty tag
        // included.
        EXPECT_TRUE(IsNewGameDifficultyUnlocked(tag));
        EXPECT_TRUE(IsFreeplayLevelDifficultyUnlocked("level7", tag));
    }
}

TEST_F(SaveGameHelpersTest, SettingsAreStoredAsTheirKeysAndReachTheFileAtOnce) {
    SetControlToggle(true);
    SetLookInverted(true);
    SetHelpTextEnabled(false);
    SetSensitivity(kSensitivityHigh);
    SetIsOverbright(true);
    EXPECT_TRUE(MaterialDOT3::IsOverbrightEnabled());
    EXPECT_TRUE(OnDisk("controlswapenabled").AsBool());
    EXPECT_TRUE(OnDisk("lookinvertenabled").AsBool());
    // This setting is stored inverted: turning help off writes true, which fits help being on when
    // the key is absent.
    EXPECT_TRUE(OnDisk("helptextdisabled").AsBool());
    EXPECT_EQ(OnDisk("sensitivity").AsNumber(), 2.0);
    EXPECT_TRUE(OnDisk("overbrightenabled").AsBool());

    // A new run reads them back.
    MaterialDOT3::SetOverbrightEnabled(false);
    // With the flag cleared and the file reopened, the overbright value expected below can only
    // come from InitSaveGameHelpers applying the stored setting.
    UserDefaults::Standard().Open(SettingsPath());
    InitSaveGameHelpers();
    EXPECT_TRUE(MaterialDOT3::IsOverbrightEnabled());
    EXPECT_TRUE(IsControlToggleEnabled());
    EXPECT_TRUE(IsLookInverted());
    EXPECT_FALSE(IsHelpTextEnabled());
    EXPECT_EQ(GetSensitivity(), kSensitivityHigh);

    // The store keeps any sensitivity it is given.
    SetSensitivity(SensitivityLevel(5));
    EXPECT_EQ(int(GetSensitivity()), 5);
}

TEST_F(SaveGameHelpersTest, ABestResultIsKeptAndEachDifficultyUnlocksTheNextLevel) {
    SaveLevelStats("level3", Result("cadet", 12000, "A"));
    // The unlock is filed under the level after the one played, with the played difficulty as its
    // entry.
    EXPECT_EQ(OnDisk("UnlockDataForlevel4"), UserDefaultValue::Dict(Unlocks({{"cadet", 1}})));
    EXPECT_TRUE(IsFreeplayLevelUnlocked("level4"));
    EXPECT_FALSE(IsFreeplayLevelUnlocked("level5"));
    Dictionary record;
    // The score is stored under "highscore", although the result passed in calls it "score".
    record["highscore"] = UserDefaultValue::Number(12000);
    record["difficulty"] = UserDefaultValue::String("cadet");
    record["partime"] = UserDefaultValue::String("3:20");
    record["secrets"] = UserDefaultValue::String("1/2");
    record["rank"] = UserDefaultValue::String("A");
    EXPECT_EQ(OnDisk("LevelStatsForlevel3"), UserDefaultValue::Dict(record));

    // Unlocks and records are independent: 9000 doesn't beat 12000, so the record stays, yet
    // veteran joins cadet in level4's unlocks.
    SaveLevelStats("level3", Result("veteran", 9000, "C"));
    EXPECT_EQ(OnDisk("UnlockDataForlevel4"), UserDefaultValue::Dict(Unlocks({{"cadet", 1}, {"veteran", 1}})));
    // An equal score does not replace the record; it takes a strictly higher one, such as the
    // 12001 below.
    SaveLevelStats("level3", Result("trooper", 12000, "S"));
    EXPECT_EQ(OnDisk("LevelStatsForlevel3"), UserDefaultValue::Dict(record));

    const Properties stats = GetLevelStats("level3");
    EXPECT_EQ(Score(stats), 12000u);
    EXPECT_EQ(Text(stats, "difficulty"), "cadet");
    EXPECT_EQ(Text(stats, "rank"), "A");
    EXPECT_EQ(Text(stats, "partime"), "3:20");
    EXPECT_EQ(Text(stats, "secrets"), "1/2");

    SaveLevelStats("level3", Result("elite", 12001, "S"));
    EXPECT_EQ(Score(GetLevelStats("level3")), 12001u);
    EXPECT_EQ(Text(GetLevelStats("level3"), "difficulty"), "elite");

    // A score of 0 is never a record.
    SaveLevelStats("level5", Result("cadet", 0));
    EXPECT_FALSE(UserDefaults::Standard().HasKey("LevelStatsForlevel5"));
    // The unlock doesn't depend on the score, so even a result of 0 opens the next level.
    EXPECT_TRUE(IsFreeplayLevelUnlocked("level6"));
}

TEST_F(SaveGameHelpersTest, TheLastCampaignLevelUnlocksTheNextDifficulty) {
    struct Case {
        const char *difficulty;
        const char *unlockedKey;
    };
    // Finishing level8 on trooper opens veteran, and on veteran opens elite; cadet and elite open
    // nothing.
    const Case cases[] = {{"trooper", "DifficultyveteranUnlocked"},
                          {"veteran", "DifficultyeliteUnlocked"},
                          {"cadet", nullptr},
                          {"elite", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.difficulty);
        // Drops the keys of the previous case; otherwise the veteran key written for trooper would
        // fail the check for veteran.
        UserDefaults::Standard().Open(std::string());
        SaveLevelStats("level8", Result(c.difficulty, 500));
        EXPECT_EQ(UserDefaults::Standard().HasKey("DifficultyveteranUnlocked"),
                  c.unlockedKey && std::string(c.unlockedKey) == "DifficultyveteranUnlocked");
        EXPECT_EQ(UserDefaults::Standard().HasKey("DifficultyeliteUnlocked"),
                  c.unlockedKey && std::string(c.unlockedKey) == "DifficultyeliteUnlocked");
        if (c.unlockedKey) {
            EXPECT_TRUE(UserDefaults::Standard().GetBool(c.unlockedKey));
        }
        EXPECT_FALSE(UserDefaults::Standard().HasKey("UnlockDataForlevel9"));
        EXPECT_EQ(Score(GetLevelStats("level8")), 500u);
    }
    // The bonus level unlocks nothing but keeps its best result.
    UserDefaults::Standard().Open(std::string());
    SaveLevelStats("level9", Result("trooper", 700));
    SaveLevelStats("level9", Result("trooper", 600));
    EXPECT_EQ(Score(GetLevelStats("level9")), 700u);
    EXPECT_FALSE(UserDefaults::Standard().HasKey("UnlockDataForlevel10"));
    EXPECT_FALSE(UserDefaults::Standard().HasKey("DifficultyveteranUnlocked"));
}

TEST_F(SaveGameHelpersTest, TheNextLevelFollowsTheNumberAfterThePrefix) {
    struct Case {
        const char *level;
        const char *next;  // null: no level
    };
    // A name without a readable number counts as 0, so "levelX" and "lvl" lead to level1.
    // "level-1" gives level1 too, not level0. From 8 upwards there is no next level, and a number
    // too large for an integer ends there as well instead of wrapping round.
    const Case cases[] = {{"level1", "level2"}, {"level7", "level8"}, {"level8", nullptr}, {"level9", nullptr},
                          {"level10", nullptr}, {"level0", "level1"}, {"levelX", "level1"}, {"level", "level1"},
                          {"lvl", "level1"},    {"", "level1"},       {"level-1", "level1"},
                          {"level99999999999999999999", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        UserDefaults::Standard().Open(std::string());
        SaveLevelStats(c.level, Result("trooper", 1));
        Dictionary written;
        // Scans level0 to level10, so an unlock written to a wrong neighbour shows up as well as a
        // missing one.
        for (int i = 0; i <= 10; ++i) {
            const std::string key = "UnlockDataForlevel" + std::to_string(i);
            if (UserDefaults::Standard().HasKey(key)) written[key] = UserDefaults::Standard().Get(key);
        }
        if (c.next) {
            // Must stop the test on failure, since the next line dereferences the first entry.
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(written.begin()->first, std::string("UnlockDataFor") + c.next);
        } else {
            EXPECT_TRUE(written.empty());
        }
    }
}

TEST_F(SaveGameHelpersTest, CheatUnlockAndLock) {
    SaveLevelStats("level3", Result("cadet", 12000));
    SaveLevelStats("level9", Result("elite", 900));
    SetSensitivity(kSensitivityMedium);

    YouAreADirtyCheater();
    // The cheat replaces each dictionary instead of merging: level4 held cadet from the result
    // above, and that entry is gone afterwards.
    const Dictionary all = Unlocks({{"trooper", 1}, {"veteran", 1}, {"elite", 1}});
    for (int i = 1; i <= 8; ++i) {
        const std::string level = "level" + std::to_string(i);
        SCOPED_TRACE(level);
        EXPECT_EQ(OnDisk("UnlockDataFor" + level), UserDefaultValue::Dict(all));
        EXPECT_TRUE(IsFreeplayLevelUnlocked(level));
    }
    EXPECT_TRUE(OnDisk("DifficultyveteranUnlocked").AsBool());
    EXPECT_TRUE(OnDisk("DifficultyeliteUnlocked").AsBool());
    EXPECT_FALSE(UserDefaults::Standard().HasKey("UnlockDataForlevel9"));
    EXPECT_EQ(Score(GetLevelStats("level3")), 12000u);

    WhyDoYouHateYourselfSoMuch();
    // Locking writes zeros and keeps the keys, so a level counts as unlocked by an entry's value,
    // not by its presence.
    const Dictionary none = Unlocks({{"trooper", 0}, {"veteran", 0}, {"elite", 0}});
    for (int i = 1; i <= 8; ++i) {
        const std::string level = "level" + std::to_string(i);
        SCOPED_TRACE(level);
        EXPECT_EQ(OnDisk("UnlockDataFor" + level), UserDefaultValue::Dict(none));
        // Level 1 stays open even with every entry at 0.
        EXPECT_EQ(IsFreeplayLevelUnlocked(level), i == 1);
        // The records of levels 1 to 8 are removed, so level3's 12000 is lost, while level9's
        // record and the sensitivity survive.
        EXPECT_EQ(OnDisk("LevelStatsFor" + level).GetType(), UserDefaultValue::kNone);
    }
    // The type check tells a stored false from a key that is absent.
    EXPECT_TRUE(OnDisk("DifficultyveteranUnlocked").GetType() == UserDefaultValue::kBool);
    EXPECT_FALSE(OnDisk("DifficultyveteranUnlocked").AsBool());
    EXPECT_FALSE(OnDisk("DifficultyeliteUnlocked").AsBool());
    EXPECT_EQ(Score(GetLevelStats("level9")), 900u);
    EXPECT_EQ(GetSensitivity(), kSensitivityMedium);
}

TEST_F(SaveGameHelpersTest, ResultsWithMissingOrMistypedEntries) {
    // No score: the error is printed and no record stored; the unlock still happens.
    SaveLevelStats("level2", Result("cadet", 1, "B", {"score"}));
    EXPECT_EQ(debug.Errors(), "ERROR: Missing required property 'score'\n");
    EXPECT_FALSE(UserDefaults::Standard().HasKey("LevelStatsForlevel2"));
    EXPECT_TRUE(IsFreeplayLevelUnlocked("level3"));

    debug.Clear();
    Properties floatScore = Result("cadet", 1);
    // A score of the wrong type gives two lines, the failed cast and then the missing property,
    // and no record is stored.
    floatScore.Set("score", 5000.0f);
    SaveLevelStats("level2", floatScore);
    EXPECT_EQ(debug.Errors(),
              "WARNING: PROPERTY 'score' failed to cast\n"
              "ERROR: Missing required property 'score'\n");
    EXPECT_FALSE(UserDefaults::Standard().HasKey("LevelStatsForlevel2"));

    // No difficulty: nothing is unlocked, the record keeps an empty tag.
    debug.Clear();
    SaveLevelStats("level4", Result("cadet", 300, "B", {"difficulty", "rank"}));
    EXPECT_EQ(debug.Errors(),
              "ERROR: Missing required property 'difficulty'\n"
              "ERROR: Missing required property 'rank'\n");
    EXPECT_FALSE(IsFreeplayLevelUnlocked("level5"));
    EXPECT_EQ(Score(GetLevelStats("level4")), 300u);
    // A record with missing entries reads them as empty text; "NO_SCORE" is kept for levels with
    // no record.
    EXPECT_EQ(Text(GetLevelStats("level4"), "difficulty"), "");
    EXPECT_EQ(Text(GetLevelStats("level4"), "rank"), "");
}

TEST_F(SaveGameHelpersTest, DamagedStoredValuesReadSafely) {
    UserDefaults &store = UserDefaults::Standard();
    store.SetNumber("LevelStatsForlevel2", 5);  // not a record
    Dictionary huge;
    // Beyond the range of a 32-bit unsigned score, so it reads as the largest one, 4294967295; the
    // negative score below reads as 0.
    huge["highscore"] = UserDefaultValue::Number(1e20);
    store.SetDictionary("LevelStatsForlevel3", huge);
    Dictionary negative;
    negative["highscore"] = UserDefaultValue::Number(-40);
    negative["rank"] = UserDefaultValue::Number(3);
    store.SetDictionary("LevelStatsForlevel4", negative);
    store.SetDictionary("UnlockDataForlevel5", Unlocks({{"cadet", 0}}));
    Dictionary fraction;
    // Neither 0.5 nor the text "1" counts as an unlock, so level6 stays locked.
    fraction["cadet"] = UserDefaultValue::Number(0.5);
    fraction["trooper"] = UserDefaultValue::String("1");
    store.SetDictionary("UnlockDataForlevel6", fraction);
    store.SetString("UnlockDataForlevel7", "yes");

    EXPECT_EQ(Text(GetLevelStats("level2"), "rank"), "NO_SCORE");
    EXPECT_EQ(Score(GetLevelStats("level3")), 4294967295u);
    EXPECT_EQ(Score(GetLevelStats("level4")), 0u);
    EXPECT_EQ(Text(GetLevelStats("level4"), "rank"), "");
    EXPECT_EQ(Text(GetLevelStats("level4"), "partime"), "");
    EXPECT_FALSE(IsFreeplayLevelUnlocked("level5"));
    EXPECT_FALSE(IsFreeplayLevelUnlocked("level6"));
    EXPECT_FALSE(IsFreeplayLevelUnlocked("level7"));

    // A result over the damaged record replaces it; a new unlock over a
    // value that is no dictionary starts a new one.
    SaveLevelStats("level2", Result("cadet", 10));
    EXPECT_EQ(Score(GetLevelStats("level2")), 10u);
    SaveLevelStats("level6", Result("cadet", 10));
    EXPECT_EQ(store.Get("UnlockDataForlevel7"), UserDefaultValue::Dict(Unlocks({{"cadet", 1}})));
}

}  // namespace
