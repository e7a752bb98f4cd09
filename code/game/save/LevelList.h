#pragma once
#include <string>

// The levels a player can choose, held once. The level select, the bonus
// maps menu, the results screen's next level, the debug menu, the new game,
// the saved unlocks and records and the end of the campaign all read them
// from here.

struct LevelInfo {
    // The level's script name, which its unlocks and records are saved under.
    const char *name;
    // The key of its title in the string table.
    const char *title;
    // The sky it loads with; empty: none.
    const char *sky;
    // Its picture: the level select's widget of this name; the bonus maps
    // menu shows it through the material "mmui_" followed by the name.
    const char *picture;
    // A bonus map: listed in the maps menu and never locked. The others are
    // the campaign.
    bool bonus;
};

// The campaign in playing order, each level leading to the one after it and
// the last to the main menu; then the bonus maps, which lead to the main
// menu. A new game starts at the first; finishing the last campaign level
// ends the campaign.
inline constexpr LevelInfo kLevelList[] = {
    {"level1", "level1", "skydome_mars", "thumbnail_lvl_01", false},
    {"level2", "level2", "skydome_mars", "thumbnail_lvl_02", false},
    {"level3", "level3", "", "thumbnail_lvl_03", false},
    {"level4", "level4", "", "thumbnail_lvl_04", false},
    {"level5", "level5", "skydome_hell", "thumbnail_lvl_05", false},
    {"level6", "level6", "skydome_hell", "thumbnail_lvl_06", false},
    {"level7", "level7", "", "thumbnail_lvl_07", false},
    {"level8", "level8", "skydome_night", "thumbnail_lvl_08", false},
    {"level9", "level9", "", "thumbnail_lvl_09", true},
};

inline constexpr int kLevelListCount = int(sizeof kLevelList / sizeof kLevelList[0]);

constexpr int CountCampaignLevels() {
    int count = 0;
    while (count < kLevelListCount && !kLevelList[count].bonus) ++count;
    return count;
}
inline constexpr int kCampaignLevelCount = CountCampaignLevels();
inline constexpr int kBonusLevelCount = kLevelListCount - kCampaignLevelCount;

constexpr bool BonusMapsComeLast() {
    for (int i = kCampaignLevelCount; i < kLevelListCount; ++i)
        if (!kLevelList[i].bonus) return false;
    return true;
}
static_assert(kCampaignLevelCount > 0 && BonusMapsComeLast(), "the campaign comes first, then the bonus maps");

// By place: 0 to kCampaignLevelCount - 1, and 0 to kBonusLevelCount - 1.
inline const LevelInfo &CampaignLevel(int index) { return kLevelList[index]; }
inline const LevelInfo &BonusLevel(int index) { return kLevelList[kCampaignLevelCount + index]; }

// The level of that name; null for any other name.
const LevelInfo *FindLevel(const std::string &name);
// The campaign level that follows; null after the last one, after a bonus
// map and for a name off the list.
const LevelInfo *NextLevel(const std::string &name);
bool IsLastCampaignLevel(const std::string &name);
