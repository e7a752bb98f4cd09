#include "code/game/level/LevelList.h"

#include <luabind/object.hpp>
#include <lua.hpp>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Engine/LuaVM.h"
#include "Engine/Properties.h"
#include "Game/ScriptUtil.h"
#include "System/SystemModuleFile.h"
#include "Util/Log.h"


namespace {

const char *const kFileName = "Levels.lua";
// Names become file names and saved keys: letters, digits and '_' only.
const size_t kMaxNameLength = 64;
// A row holds six short fields; anything much bigger is not a level's.
const size_t kMaxRowBytes = 4096;

std::vector<LevelListRow> sLevels;
int sCampaignCount = 0;
std::vector<SkyInfo> sSkies;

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

bool InContent(const std::string &file) { return LoadedFile(file).Found(); }

// A whole number from least to LevelList::kMaxCheckpoints under key;
// fallback when the row has none.
bool ReadCount(const Properties &row, const char *key, int least, int fallback, int &out) {
    out = fallback;
    Properties::const_iterator found;
    if (!row.Find(Hash(key), found)) return true;
    float number = 0.0f;
    if (!row.Get(key, number) || number != std::floor(number) || number < float(least) ||
        number > float(LevelList::kMaxCheckpoints))
        return false;
    out = int(number);
    return true;
}

// Why name is not a level the content holds, or null when it is one.
const char *NotALevel(const std::string &name) {
    if (IsFrontEnd(name)) return "is the front end, not a level";
    if (!InContent(name + ".lua")) return "is not a level: the content has no script of that name";
    if (!InContent(name + ".map")) return "is not a level: the content has no map of that name";
    return nullptr;
}

// Checks one row against what the game makes of it: false, with its line
// printed, for a row left out.
bool ReadRow(int index, const luabind::object &table, const std::set<std::string> &names, bool afterBonus,
             LevelListRow &level) {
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
    if (names.count(level.name)) {
        RowError(index, "its name is listed before");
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
    if (!ReadText(row, "sky", level.sky) || (!level.sky.empty() && !FindSky(level.sky))) {
        RowError(index, "its sky is not \"\" nor one of the table's Skies");
        return false;
    }
    level.bonus = false;
    Properties::const_iterator bonus;
    if (row.Find(Hash("bonus"), bonus) && !row.Get("bonus", level.bonus)) {
        RowError(index, "its bonus is not true or false");
        return false;
    }
    if (!ReadCount(row, "checkpoints", 1, 1, level.checkpoints)) {
        RowError(index, "its checkpoints are not a whole number from 1 to 999");
        return false;
    }
    if (afterBonus && !level.bonus) {
        RowError(index, "a campaign level comes after the bonus maps");
        return false;
    }
    // Last, as they read files: what the content has of each kind.
    if (const char *why = NotALevel(level.name)) {
        LogPrintf("ERROR: %s: level row %d: '%s' %s; the row is left out\n", kFileName, index, level.name.c_str(),
                  why);
        return false;
    }
    if (!InContent(level.picture + ".pvr")) {
        LogPrintf("ERROR: %s: level row %d: its picture '%s.pvr' is not in the game's content; the row is left out\n",
                  kFileName, index, level.picture.c_str());
        return false;
    }
    return true;
}

// A texture's file name: a safe name and ".pvr".
bool IsTextureName(const std::string &file) {
    const std::string suffix = ".pvr";
    return file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0 &&
           IsSafeName(file.substr(0, file.size() - suffix.size()));
}

// Reads the global table Skies (sky name to texture file) raw, each sky
// checked against the content; the rest are left out with a line each.
void ReadSkies(lua_State *L) {
    luabind::object skies = ScriptUtil::ReadGlobal(L, "Skies");
    if (ScriptUtil::IsNil(skies)) return;
    if (!ScriptUtil::IsTable(skies)) {
        LogPrintf("ERROR: %s: Skies is not a table of skies; no level has a sky\n", kFileName);
        return;
    }
    std::vector<SkyInfo> read;
    bool past = false;
    skies.push(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (read.size() >= size_t(LevelList::kMaxSkies)) {
            past = true;
            lua_pop(L, 2);
            break;
        }
        SkyInfo sky;
        if (lua_type(L, -2) == LUA_TSTRING) {
            size_t length = 0;
            const char *text = lua_tolstring(L, -2, &length);
            sky.name.assign(text, length);
        }
        if (lua_type(L, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char *text = lua_tolstring(L, -1, &length);
            sky.texture.assign(text, length);
        }
        lua_pop(L, 1);
        read.push_back(sky);
    }
    lua_pop(L, 1);
    if (past) LogPrintf("ERROR: %s: more than %d skies; the rest are left out\n", kFileName, LevelList::kMaxSkies);
    // In the order of their names, whatever order the table keeps.
    std::sort(read.begin(), read.end(), [](const SkyInfo &a, const SkyInfo &b) { return a.name < b.name; });
    for (const SkyInfo &sky : read) {
        const std::string shown = IsSafeName(sky.name) ? sky.name : std::string("?");
        if (!IsSafeName(sky.name) || !IsTextureName(sky.texture))
            LogPrintf("ERROR: %s: sky '%s': it is not a name of 1 to 64 letters, digits or '_' with a texture's "
                      "file name; the sky is left out\n",
                      kFileName, shown.c_str());
        else if (!InContent(sky.texture))
            LogPrintf("ERROR: %s: sky '%s': its texture '%s' is not in the game's content; the sky is left out\n",
                      kFileName, shown.c_str(), sky.texture.c_str());
        else
            sSkies.push_back(sky);
    }
}

void ReadRows(lua_State *L, const luabind::object &levels);

// Reads the global tables Skies and Levels of L into the lists. Only raw
// reads: no metamethod of the script's runs here.
void ReadLevels(lua_State *L) {
    ReadSkies(L);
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
        LevelListRow level;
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
    sSkies.clear();
}

// Sets key of the table at index to the value on top, which it pops.
void RawSetField(lua_State *L, int index, const char *key) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    lua_pushstring(L, key);
    lua_insert(L, -2);
    lua_rawset(L, index);
}

void PushText(lua_State *L, const char *key, const std::string &value) {
    lua_pushlstring(L, value.data(), value.size());
    RawSetField(L, -2, key);
}

void PushRow(lua_State *L, const LevelListRow &level) {
    lua_createtable(L, 0, 6);
    PushText(L, "name", level.name);
    PushText(L, "title", level.title);
    PushText(L, "sky", level.sky);
    PushText(L, "picture", level.picture);
    lua_pushboolean(L, level.bonus);
    RawSetField(L, -2, "bonus");
    lua_pushnumber(L, lua_Number(level.checkpoints));
    RawSetField(L, -2, "checkpoints");
}

// Levels_Find(name): the checked row of that name, a table of its own, or
// nil (for anything that is not a listed name).
int FindRow(lua_State *L) {
    const LevelListRow *level = nullptr;
    if (lua_type(L, 1) == LUA_TSTRING) {
        size_t length = 0;
        const char *text = lua_tolstring(L, 1, &length);
        level = FindLevel(std::string(text, length));
    }
    if (level)
        PushRow(L, *level);
    else
        lua_pushnil(L);
    return 1;
}

const LevelListRow &NoLevel() {
    static const LevelListRow none;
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

void HandToScript(lua_State *L) {
    // Raw sets, before any script of the state has run.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const int globals = lua_gettop(L);
    lua_createtable(L, LevelCount(), 0);
    for (int i = 0; i < LevelCount(); ++i) {
        PushRow(L, sLevels[size_t(i)]);
        lua_rawseti(L, -2, i + 1);
    }
    const int rows = lua_gettop(L);
    lua_pushliteral(L, "package");
    lua_rawget(L, globals);
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "loaded");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushliteral(L, "Levels");
            lua_pushvalue(L, rows);
            lua_rawset(L, -3);
        }
    }
    lua_settop(L, rows);
    RawSetField(L, globals, "Levels");
    lua_createtable(L, 0, SkyCount());
    for (const SkyInfo &sky : sSkies) {
        lua_pushlstring(L, sky.texture.data(), sky.texture.size());
        RawSetField(L, -2, sky.name.c_str());
    }
    RawSetField(L, globals, "Skies");
    lua_pushcfunction(L, &FindRow);
    RawSetField(L, globals, "Levels_Find");
    lua_pop(L, 1);
}

}  // namespace LevelList

int CampaignLevelCount() { return sCampaignCount; }
int BonusLevelCount() { return int(sLevels.size()) - sCampaignCount; }
int LevelCount() { return int(sLevels.size()); }

const LevelListRow &ListedLevel(int index) {
    return index >= 0 && index < LevelCount() ? sLevels[size_t(index)] : NoLevel();
}
const LevelListRow &CampaignLevel(int index) { return index < CampaignLevelCount() ? ListedLevel(index) : NoLevel(); }
const LevelListRow &BonusLevel(int index) { return index >= 0 ? ListedLevel(sCampaignCount + index) : NoLevel(); }

int SkyCount() { return int(sSkies.size()); }

const SkyInfo &ListedSky(int index) {
    static const SkyInfo none;
    return index >= 0 && index < SkyCount() ? sSkies[size_t(index)] : none;
}

const SkyInfo *FindSky(const std::string &name) {
    for (const SkyInfo &sky : sSkies)
        if (name == sky.name) return &sky;
    return nullptr;
}

const char *const kFrontEndName = "mainmenu";

bool IsFrontEnd(const std::string &levelName) { return levelName == kFrontEndName; }

const LevelListRow *FindLevel(const std::string &name) {
    for (const LevelListRow &level : sLevels)
        if (name == level.name) return &level;
    return nullptr;
}

const LevelListRow *NextLevel(const std::string &name) {
    if (const LevelListRow *level = FindLevel(name)) {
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
