#include "code/game/level/LevelList.h"

#include <luabind/object.hpp>
#include <lua.hpp>
#include <set>
#include <vector>

#include "Engine/LuaVM.h"
#include "Engine/Properties.h"
#include "Game/ScriptUtil.h"
#include "Util/Log.h"


namespace {

const char *const kFileName = "Levels.lua";
// Names become file names and saved keys: letters, digits and '_' only.
const size_t kMaxNameLength = 64;
// A row holds five short fields; anything much bigger is not a level's.
const size_t kMaxRowBytes = 4096;

std::vector<LevelInfo> sLevels;
int sCampaignCount = 0;

bool IsSafeName(const std::string &name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

void RowError(int row, const char *what) {
    LogPrintf("ERROR: %s: level row %d: %s; the row is left out\n", kFileName, row, what);
}

// The text under key, or false when it holds something else (or nothing).
bool ReadText(const Properties &row, const char *key, std::string &out) { return row.Get(key, out); }

// Checks one row against what the game makes of it: false, with its line
// printed, for a row left out.
bool ReadRow(int index, const luabind::object &table, const std::set<std::string> &names, bool afterBonus,
             LevelInfo &level) {
    if (!ScriptUtil::IsTable(table)) {
        RowError(index, "it is not a table");
        return false;
    }
    if (ScriptUtil::TableBytes(table, kMaxRowBytes) > kMaxRowBytes) {
        RowError(index, "it holds more than 4 KB");
        return false;
    }
    Properties row;
    ScriptUtil::PropertiesFromTable(row, table);
    if (!ReadText(row, "name", level.name) || !IsSafeName(level.name)) {
        RowError(index, "its name is not 1 to 64 letters, digits or '_'");
        return false;
    }
    if (!ReadText(row, "title", level.title) || level.title.empty()) {
        RowError(index, "its title is not a text");
        return false;
    }
    if (!ReadText(row, "picture", level.picture) || !IsSafeName(level.picture)) {
        RowError(index, "its picture is not 1 to 64 letters, digits or '_'");
        return false;
    }
    if (!ReadText(row, "sky", level.sky) || (!level.sky.empty() && !IsSafeName(level.sky))) {
        RowError(index, "its sky is not \"\" nor 1 to 64 letters, digits or '_'");
        return false;
    }
    level.bonus = false;
    Properties::const_iterator bonus;
    if (row.Find(Hash("bonus"), bonus) && !row.Get("bonus", level.bonus)) {
        RowError(index, "its bonus is not true or false");
        return false;
    }
    if (names.count(level.name)) {
        RowError(index, "its name is listed before");
        return false;
    }
    if (afterBonus && !level.bonus) {
        RowError(index, "a campaign level comes after the bonus maps");
        return false;
    }
    return true;
}

void ReadRows(lua_State *L, const luabind::object &levels);

// Reads the global table Levels of L into the list. Only raw reads: no
// metamethod of the script's runs here.
void ReadLevels(lua_State *L) {
    luabind::object levels = ScriptUtil::ReadGlobal(L, "Levels");
    if (!ScriptUtil::IsTable(levels)) {
        LogPrintf("ERROR: %s: Levels is not a table of levels; no level can be chosen\n", kFileName);
        return;
    }
    ReadRows(L, levels);
    if (sLevels.empty()) LogPrintf("ERROR: %s: no level is listed; none can be chosen\n", kFileName);
}

void ReadRows(lua_State *L, const luabind::object &levels) {
    std::set<std::string> names;
    bool afterBonus = false;
    levels.push(L);
    for (int i = 1;; ++i) {
        lua_rawgeti(L, -1, i);
        const bool end = lua_isnil(L, -1);
        luabind::object value(luabind::from_stack(L, -1));
        lua_pop(L, 1);
        if (end) break;
        if (i > LevelList::kMaxLevels) {
            LogPrintf("ERROR: %s: more than %d levels; the rest are left out\n", kFileName, LevelList::kMaxLevels);
            break;
        }
        LevelInfo level;
        if (!ReadRow(i, value, names, afterBonus, level)) continue;
        names.insert(level.name);
        afterBonus = afterBonus || level.bonus;
        if (!level.bonus) ++sCampaignCount;
        sLevels.push_back(level);
    }
    lua_pop(L, 1);
}

bool Finish() {
    if (sCampaignCount == 0 && !sLevels.empty())
        LogPrintf("ERROR: %s: no campaign level; a new game cannot start\n", kFileName);
    return !sLevels.empty();
}

void Clear() {
    sLevels.clear();
    sCampaignCount = 0;
}

const LevelInfo &NoLevel() {
    static const LevelInfo none;
    return none;
}

}  // namespace

namespace LevelList {

bool Load() {
    Clear();
    LuaVM vm;
    ScriptUtil::OpenBindings(vm.GetState());
    // Its own errors are printed; a file that fails leaves what it made.
    vm.RunFile("Levels");
    ReadLevels(vm.GetState());
    return Finish();
}

}  // namespace LevelList

int CampaignLevelCount() { return sCampaignCount; }
int BonusLevelCount() { return int(sLevels.size()) - sCampaignCount; }
int LevelCount() { return int(sLevels.size()); }

const LevelInfo &ListedLevel(int index) {
    return index >= 0 && index < LevelCount() ? sLevels[size_t(index)] : NoLevel();
}
const LevelInfo &CampaignLevel(int index) { return index < CampaignLevelCount() ? ListedLevel(index) : NoLevel(); }
const LevelInfo &BonusLevel(int index) { return index >= 0 ? ListedLevel(sCampaignCount + index) : NoLevel(); }

const LevelInfo *FindLevel(const std::string &name) {
    for (const LevelInfo &level : sLevels)
        if (name == level.name) return &level;
    return nullptr;
}

const LevelInfo *NextLevel(const std::string &name) {
    if (const LevelInfo *level = FindLevel(name)) {
        if (level->bonus) return nullptr;
        const int next = int(level - sLevels.data()) + 1;
        return next < sCampaignCount ? &sLevels[size_t(next)] : nullptr;
    }
    // A name off the list counts by the number after the five letters of
    // "level", none (0) for a name too short or not followed by digits.
    // Digits beyond the campaign stop counting.
    const size_t prefix = 5;
    long n = 0;
    for (size_t i = prefix; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        n = n * 10 + (name[i] - '0');
        if (n > sCampaignCount) break;
    }
    return n < sCampaignCount ? &sLevels[size_t(n)] : nullptr;
}

bool IsLastCampaignLevel(const std::string &name) {
    return sCampaignCount > 0 && name == sLevels[size_t(sCampaignCount - 1)].name;
}
