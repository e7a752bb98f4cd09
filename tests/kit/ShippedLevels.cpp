#include "kit/ShippedLevels.h"

#include <lua.hpp>

#include <vector>

#include "Target/desktop/DesktopFolders.h"
#include "code/game/level/LevelList.h"
#include "formats/MapWriter.h"
#include "formats/PvrWriter.h"
#include "formats/XanWriter.h"
#include "kit/MemoryFiles.h"
#include "kit/TempDir.h"

namespace testkit {

namespace {

// The texts under key of each row of the global table name, or of its
// values when key is null; raw reads, so no metamethod of the table runs.
std::vector<std::string> Texts(lua_State *L, const char *table, const char *key) {
    std::vector<std::string> texts;
    lua_pushstring(L, table);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            if (key && lua_istable(L, -1)) {
                lua_pushstring(L, key);
                lua_rawget(L, -2);
            } else {
                lua_pushvalue(L, -1);
            }
            // The type is tested first because lua_tostring would turn a number into text; numbers
            // and missing keys are passed over.
            if (lua_type(L, -1) == LUA_TSTRING) texts.push_back(lua_tostring(L, -1));
            // Drops the text and the row under it but leaves the row's key, which lua_next needs
            // to go on.
            lua_pop(L, 2);
        }
    }
    lua_pop(L, 1);
    return texts;
}

}  // namespace

std::string ShippedLevelsText() { return ReadWholeFile(DesktopResourceFolder() + "/Levels.lua"); }

void AddLevelFilesOf(MemoryFiles &files, const std::string &table) {
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    // A failed run leaves one error message to pop; globals set before the failure are still read
    // below.
    if (luaL_dostring(L, table.c_str()) != 0) lua_pop(L, 1);
    std::vector<std::string> wanted;
    for (const std::string &name : Texts(L, "Levels", "name"))
        for (const char *suffix : {".lua", ".map", ".xan"}) wanted.push_back(name + suffix);
    for (const std::string &picture : Texts(L, "Levels", "picture")) wanted.push_back(picture + ".pvr");
    // Taken with the suffix they carry, whereas a level named a asks for a.lua, a.map and a.xan.
    for (const std::string &texture : Texts(L, "Skies", nullptr)) wanted.push_back(texture);
    lua_close(L);
    for (const std::string &file : wanted) {
        if (files.Has(file)) continue;
        const std::string suffix = file.substr(file.rfind('.'));
        if (suffix == ".map")
            files.Add(file, formats::MapFile({{0, 0, 0, 0, 0, 0, 1}}, {}, {}, {{}}));
        else if (suffix == ".xan")
            files.Add(file, formats::XanFile({}));
        else if (suffix == ".pvr")
            files.Add(file, formats::PvrFile(formats::kPvrRgba8888, 1, 1, {formats::PvrRgba8888Level(1, 1, {~0u})}));
        else if (suffix == ".lua")
            files.Add(file, kStandInLevelScript);
        else
            files.Add(file, "");
    }
}

const std::vector<std::string> &ShippedLevelNames() {
    // The table is run once, on the first call; later calls return the same vector.
    static const std::vector<std::string> names = [] {
        lua_State *L = luaL_newstate();
        luaL_openlibs(L);
        const std::string table = ShippedLevelsText();
        if (luaL_dostring(L, table.c_str()) != 0) lua_pop(L, 1);
        std::vector<std::string> found = Texts(L, "Levels", "name");
        lua_close(L);
        return found;
    }();
    return names;
}

void LoadShippedLevels() {
    MemoryFiles files;
    files.Add("Levels.lua", ShippedLevelsText());
    AddLevelFilesOf(files, ShippedLevelsText());
    LevelList::Load();
}

}  // namespace testkit
