/*
 * Checks the level table from three sides: the resources on disk, the lookups by name, and the
 * progress saved under those names. Campaign rows must come first in the table and bonus rows
 * after them, since a row's index decides what the tests expect of it. Lookups are compared by
 * address, so they must return the table's own rows, not copies. The progress test works on the
 * shared settings store and reopens it whenever it needs a fresh start.
 */
#include "code/game/save/LevelList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Target/desktop/DesktopStringTable.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/save/SaveGameHelpers.h"
#include "kit/TempDir.h"

namespace {

// The built resource folder holds each level's script and archive, its
// picture and its title.
TEST(LevelList, EveryLevelIsShippedWithItsPictureAndTitle) {
    const char *data = std::getenv("TOLVANE_DATA");
    // Must stop the test here, as building a std::string from a null pointer is undefined.
    ASSERT_NE(data, nullptr) << "TOLVANE_DATA names the build's resource folder";
    DesktopStringTable titles;
    const std::string tablePath = std::string(data) + "/" + kDesktopStringTableName;
    ASSERT_TRUE(titles.Parse(testkit::ReadWholeFile(tablePath), tablePath));
    for (const LevelInfo &level : kLevelList) {
        SCOPED_TRACE(level.name);
        for (const std::string &file : {std::string(level.name) + ".lua", std::string(level.name) + ".pkz",
                                       std::string(level.picture) + ".pvr"})
            EXPECT_TRUE(std::filesystem::is_regular_file(std::string(data) + "/" + file)) << file;
        EXPECT_TRUE(titles.Contains(level.title));
    }
}

TEST(LevelList, TheCampaignLeadsFromEachLevelToTheNextAndEndsAtItsLast) {
    // With a bonus row after the last campaign level, a lookup that merely stepped to the next row
    // would be caught below.
    ASSERT_GT(kBonusLevelCount, 0);
    for (int i = 0; i < kLevelListCount; ++i) {
        const LevelInfo &level = kLevelList[i];
        SCOPED_TRACE(level.name);
        const bool campaign = i < kCampaignLevelCount;
        EXPECT_EQ(level.bonus, !campaign);
        EXPECT_EQ(FindLevel(level.name), &level);
        const bool last = i == kCampaignLevelCount - 1;
        EXPECT_EQ(IsLastCampaignLevel(level.name), last);
        EXPECT_EQ(NextLevel(level.name), campaign && !last ? &kLevelList[i + 1] : nullptr);
    }
    // Near misses such as a capital, a trailing space or an extra digit must fail: names match
    // exactly.
    for (const char *name : {"", "mainmenu", "Level1", "level1 ", "level10", "devtest"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindLevel(name), nullptr);
        EXPECT_EQ(NextLevel(name), nullptr);
        EXPECT_FALSE(IsLastCampaignLevel(name));
    }
}

// Unlocks and records are saved under the list's names: a result unlocks
// the next campaign level, the last one the harder new games, and the cheat
// opens the whole campaign.
TEST(LevelList, SavedProgressFollowsTheList) {
    UserDefaults &store = UserDefaults::Standard();
    Properties result;
    result.Set("difficulty", "trooper");
    result.Set("score", 10u);
    for (const char *key : {"partime", "secrets", "rank"}) result.Set(key, "-");
    for (int i = 0; i < kLevelListCount; ++i) {
        const LevelInfo &level = kLevelList[i];
        SCOPED_TRACE(level.name);
        // Without reopening, unlocks from earlier rounds would pile up and break the checks below.
        store.Open(std::string());
        EXPECT_EQ(IsFreeplayLevelUnlocked(level.name), i == 0 || level.bonus);
        SaveLevelStats(level.name, result);
        EXPECT_TRUE(store.HasKey(std::string("LevelStatsFor") + level.name));
        for (const LevelInfo &other : kLevelList) {
            // For the last campaign level and bonus levels NextLevel is null, so no row matches
            // and no unlock key may appear.
            const bool next = &other == NextLevel(level.name);
            EXPECT_EQ(store.HasKey(std::string("UnlockDataFor") + other.name), next) << other.name;
            // After a result for row 1, row 0 is open without a key while row 1 itself stays
            // locked.
            EXPECT_EQ(IsFreeplayLevelUnlocked(other.name), next || &other == &kLevelList[0] || other.bonus)
                << other.name;
        }
        EXPECT_EQ(store.GetBool("DifficultyveteranUnlocked"), IsLastCampaignLevel(level.name));
    }
    store.Open(std::string());
    YouAreADirtyCheater();
    // The first level gets a key too, though it is open without one.
    for (const LevelInfo &level : kLevelList)
        EXPECT_EQ(store.HasKey(std::string("UnlockDataFor") + level.name), !level.bonus) << level.name;
    store.Open(std::string());
}

}  // namespace
