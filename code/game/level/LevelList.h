#pragma once
#include <string>

struct lua_State;

// The levels a player can choose, held once, as the table Levels.lua lists
// them. The level select, the bonus maps menu, the results screen's next
// level, the debug menu, the new game, the saved unlocks and records and the
// end of the campaign all read them from here.

// One level as the list gives it (the level list's row, as against the
// level loaded into the world, TolvaneGameLevel, and what lasts the level in
// play, LevelInPlay).
struct LevelListRow {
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
    // The last checkpoint its script saves (1: none past its start); a
    // checkpoint of the level counts no further.
    int checkpoints = 1;
};

// A sky a level may stand under: its material's name and the texture drawn
// on it.
struct SkyInfo {
    std::string name;
    std::string texture;
};

// The table is read from the resource folder, which a player may change:
// a bad row is reported with an "ERROR:" line and left out, and a table that
// cannot be read at all leaves the list empty. The game goes on either way.
// A row's names must name what the content has of their kind: the level's
// script and map (and no other name: "mainmenu" is the front end), a sky of
// the table's skies, a picture's texture.
namespace LevelList {
// The most rows read; the rest are left out.
constexpr int kMaxLevels = 64;
// The most skies read, and the most checkpoints a row may give.
constexpr int kMaxSkies = 16;
constexpr int kMaxCheckpoints = 999;
// Reads "Levels.lua" through the file module into the list, in place of
// what it held; false when the list comes out empty.
bool Load();
// Gives a script state the checked list, so its scripts never run the file
// again nor see a row the game left out: the globals Levels (the rows, in
// order) and Skies (name to texture), the function Levels_Find(name) (the
// row of that name, or nil) and require("Levels") answered with the rows.
void HandToScript(lua_State *L);
}  // namespace LevelList

int SkyCount();
// By place; a place off the list gives a sky with no name.
const SkyInfo &ListedSky(int index);
// The sky of that name; null for any other name (the empty one included).
const SkyInfo *FindSky(const std::string &name);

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
const LevelListRow &CampaignLevel(int index);
const LevelListRow &BonusLevel(int index);
const LevelListRow &ListedLevel(int index);

// The front end (the main menu) loads as a level by this name but is none:
// no row may name it, and no level's play (pausing, checkpoints, results)
// happens in it.
extern const char *const kFrontEndName;
bool IsFrontEnd(const std::string &levelName);

// The level of that name; null for any other name.
const LevelListRow *FindLevel(const std::string &name);
// The one rule of level order: the campaign level that follows; null after
// the last one and after a bonus map. A name off the list counts by the
// number after "level" (none, 0, for a name not so made): the campaign level
// at the place of that number follows, none once it passes the campaign.
const LevelListRow *NextLevel(const std::string &name);
bool IsLastCampaignLevel(const std::string &name);
