// What a script could reach from a Lua state: every function found by
// walking its globals, registry and the string metatable, through tables'
// keys and values, metatables, function environments and up-values.
#pragma once
#include <lua.hpp>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// The C functions of Lua's libraries that reach outside the game: every os
// function but clock, date, time and difftime; every debug function but
// traceback and getinfo; all of io (and its files' methods); package.loadlib
// and the path and native searchers. Named by where the full libraries keep them.
inline std::vector<std::pair<std::string, lua_CFunction>> OutsideReachingFunctions() {
    std::vector<std::pair<std::string, lua_CFunction>> found;
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    auto collect = [&](const char *table, const std::set<std::string> &kept) {
        lua_getglobal(L, table);
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1) && !kept.count(lua_tostring(L, -2)))
                found.emplace_back(std::string(table) + "." + lua_tostring(L, -2), lua_tocfunction(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    };
    collect("os", {"clock", "date", "time", "difftime"});
    collect("debug", {"traceback", "getinfo"});
    collect("io", {});
    // The files' methods.
    lua_getglobal(L, "io");
    lua_getfield(L, -1, "stdout");
    if (lua_getmetatable(L, -1)) {
        lua_getfield(L, -1, "__index");
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            if (lua_iscfunction(L, -1)) found.emplace_back(std::string("file.") + lua_tostring(L, -2), lua_tocfunction(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 2);
    }
    lua_pop(L, 2);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loadlib");
    found.emplace_back("package.loadlib", lua_tocfunction(L, -1));
    lua_pop(L, 1);
    lua_getfield(L, -1, "loaders");
    for (int i = 2; i <= 4; ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_iscfunction(L, -1)) found.emplace_back("package.loaders[" + std::to_string(i) + "]", lua_tocfunction(L, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    lua_close(L);
    return found;
}

inline void WalkReachable(lua_State *L, int index, std::set<const void *> &seen, std::set<lua_CFunction> &functions,
                          int depth) {
    const int type = lua_type(L, index);
    if (type != LUA_TTABLE && type != LUA_TFUNCTION && type != LUA_TUSERDATA) return;
    const void *p = lua_topointer(L, index);
    if (!p || !seen.insert(p).second || depth > 500 || !lua_checkstack(L, 8)) return;
    if (type == LUA_TTABLE) {
        lua_pushnil(L);
        while (lua_next(L, index)) {
            const int top = lua_gettop(L);
            WalkReachable(L, top - 1, seen, functions, depth + 1);
            WalkReachable(L, top, seen, functions, depth + 1);
            lua_pop(L, 1);
        }
    } else {
        if (type == LUA_TFUNCTION && lua_iscfunction(L, index)) functions.insert(lua_tocfunction(L, index));
        lua_getfenv(L, index);
        WalkReachable(L, lua_gettop(L), seen, functions, depth + 1);
        lua_pop(L, 1);
        if (type == LUA_TFUNCTION)
            for (int i = 1; lua_getupvalue(L, index, i); ++i) {
                WalkReachable(L, lua_gettop(L), seen, functions, depth + 1);
                lua_pop(L, 1);
            }
    }
    if (lua_getmetatable(L, index)) {
        WalkReachable(L, lua_gettop(L), seen, functions, depth + 1);
        lua_pop(L, 1);
    }
}

// Every C function reachable in L from its globals, its registry and the
// strings' metatable, each once.
inline std::set<lua_CFunction> ReachableCFunctions(lua_State *L) {
    std::set<lua_CFunction> functions;
    std::set<const void *> seen;
    const int top = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    WalkReachable(L, lua_gettop(L), seen, functions, 0);
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    WalkReachable(L, lua_gettop(L), seen, functions, 0);
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1)) WalkReachable(L, lua_gettop(L), seen, functions, 0);
    lua_settop(L, top);
    return functions;
}

// The outside-reaching functions that L can reach, by name; empty when none.
inline std::vector<std::string> ReachableOutsideFunctions(lua_State *L) {
    const std::set<lua_CFunction> reachable = ReachableCFunctions(L);
    std::vector<std::string> names;
    for (const auto &f : OutsideReachingFunctions())
        if (reachable.count(f.second)) names.push_back(f.first);
    return names;
}

}  // namespace testkit
