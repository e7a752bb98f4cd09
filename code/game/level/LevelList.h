#pragma once
#include <string>

// The levels a player can choose, held once, as the table Levels.lua lists
// them. The level select, the bonus maps menu, the results screen's next
// level, the debug menu, the new game, the saved unlocks and records and the
// end of the campaign all read them from here.

struct LevelInfo {
    // The level's script name, which its unlocks and records are saved under.
    std::string name;
    // The key of its title in the string table.
    std::string title;
    // The sky it loads with; empty: none.
    std::string sky;
    // Its picture: the level select's widget of this name; the bonus maps
    // menu shows it through the material "mmui_" followed by the name.
    std::string picture;
    // A bonus map: listed in the maps menu and never locked. The others are
    // the campaign.
    bool bonus = false;
};

// The table is read from the resource folder, which a player may change:
// a bad row is reported with an "ERROR:" line and left out, and a table that
// cannot be read at all leaves the list empty. The game goes on either way.
namespace LevelList {
// The most rows read; the rest are left out.
constexpr int kMaxLevels = 64;
// Reads "Levels.lua" through the file module into the list, in place of
// what it held; false when the list comes out empty.
bool Load();
}  // namespace LevelList

// The campaign in playing order, each level leading to the one after it and
// the last to the main menu; then the bonus maps, which lead to the main
// menu. A new game starts at the first; finishing the last campaign level
// ends the campaign.
int CampaignLevelCount();
int BonusLevelCount();
int LevelCount();
// By place: 0 to CampaignLevelCount() - 1, 0 to BonusLevelCount() - 1, and
// 0 to LevelCount() - 1 for the whole list. A place off the list gives a
// level with no name.
const LevelInfo &CampaignLevel(int index);
const LevelInfo &BonusLevel(int index);
const LevelInfo &ListedLevel(int index);

// The level of that name; null for any other name.
const LevelInfo *FindLevel(const std::string &name);
// The one rule of level order: the campaign level that follows; null after
// the last one and after a bonus map. A name off the list counts by the
// number after "level" (none, 0, for a name not so made): the campaign level
// at the place of that number follows, none once it passes the campaign.
const LevelInfo *NextLevel(const std::string &name);
bool IsLastCampaignLevel(const std::string &name);
