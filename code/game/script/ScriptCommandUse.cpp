#include "code/game/script/ScriptCommandUse.h"

#include <lua.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "Engine/LuaVM.h"
#include "Game/ScriptObject.h"
#include "Game/ScriptUIElement.h"
#include "Util/Log.h"
#include "code/game/script/TolvaneGameScript.h"

namespace {

struct Command {
    std::string name;
    bool called;
};

// Filled as states are watched; a name is noted once, wherever it is offered.
std::vector<Command> &Commands() {
    static std::vector<Command> commands;
    return commands;
}

size_t IndexOf(const char *name) {
    std::vector<Command> &commands = Commands();
    for (size_t i = 0; i < commands.size(); ++i)
        if (commands[i].name == name) return i;
    commands.push_back(Command{name, false});
    return commands.size() - 1;
}

// What a command's arguments may hold: numbers that are finite, and tables
// (to a depth of 4) of at most kMaxEntries entries in all.
constexpr int kMaxDepth = 4;
constexpr long kMaxEntries = 65536;

bool IsFinite(lua_State *L, int index) {
    return lua_type(L, index) != LUA_TNUMBER || std::isfinite(float(lua_tonumber(L, index)));
}

// Why the value at index is refused, or null. Keys and values are read raw:
// no script runs.
const char *Unfit(lua_State *L, int index, int depth, long &entries) {
    if (!IsFinite(L, index)) return "is not a finite number";
    if (lua_type(L, index) != LUA_TTABLE || depth >= kMaxDepth) return nullptr;
    if (!lua_checkstack(L, 3)) return "holds tables nested too deep";
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        const char *why = ++entries > kMaxEntries ? "holds more than 65536 entries" : nullptr;
        if (!why && !IsFinite(L, -2)) why = "holds a number that is not finite";
        if (!why && lua_type(L, -1) == LUA_TTABLE) {
            why = Unfit(L, lua_gettop(L), depth + 1, entries);
            // A nested table's own numbers are the argument's.
            if (why && strcmp(why, "is not a finite number") == 0) why = "holds a number that is not finite";
        } else if (!why && !IsFinite(L, -1)) {
            why = "holds a number that is not finite";
        }
        if (why) {
            lua_pop(L, 2);
            return why;
        }
        lua_pop(L, 1);
    }
    return nullptr;
}

// The command's gate. Upvalues: the command's index and the method it
// stands in for. Every command is noted; it runs only while the call's
// budget lasts, and its time is the call's; a non-finite number among its
// arguments refuses it with one line. Errors of the method pass through
// unchanged.
int NoteAndCall(lua_State *L) {
    const size_t index = size_t(lua_tointeger(L, lua_upvalueindex(1)));
    if (index < Commands().size()) Commands()[index].called = true;
    LuaVM::StopIfSpent(L);
    long entries = 0;
    // The first argument is the object the method is called on.
    for (int i = 2, n = lua_gettop(L); i <= n; ++i) {
        const char *why = Unfit(L, i, 0, entries);
        if (!why) continue;
        luaL_where(L, 1);
        LogPrintf("LUA ERROR: %s%s: argument %d %s; the command does nothing\n", lua_tostring(L, -1),
                  index < Commands().size() ? Commands()[index].name.c_str() : "?", i - 1, why);
        return 0;
    }
    // The walk is work done for the call.
    LuaVM::ChargeWork(L, entries);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    // The command's time counts now: a loop of commands stops after the one
    // that spent the budget.
    LuaVM::ChargeWork(L, 1);
    return lua_gettop(L);
}

// Replaces each method in the table on top of the stack (string keys not
// starting with "__") by its noting stand-in. Changing fields that exist is
// allowed while the table is walked.
void WrapMethods(lua_State *L) {
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_isfunction(L, -1) && std::strncmp(lua_tostring(L, -2), "__", 2) != 0) {
            lua_pushvalue(L, -2);
            lua_pushinteger(L, lua_Integer(IndexOf(lua_tostring(L, -3))));
            lua_pushvalue(L, -3);
            lua_pushcclosure(L, &NoteAndCall, 2);
            lua_rawset(L, table);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

std::vector<std::string> Names(bool calledOnly) {
    std::vector<std::string> names;
    for (const Command &c : Commands())
        if (!calledOnly || c.called) names.push_back(c.name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

namespace ScriptCommandUse {

void WatchClass(lua_State *L, const std::type_info &type) {
    luabind::detail::class_registry *registry = luabind::detail::class_registry::get_registry(L);
    luabind::detail::class_rep *crep = registry ? registry->find_class(type) : nullptr;
    if (!crep) return;
    const int top = lua_gettop(L);
    crep->get_table(L);
    WrapMethods(L);
    lua_settop(L, top);
}

void Watch(lua_State *L) {
    const int top = lua_gettop(L);
    WatchClass(L, typeid(TolvaneGameScript));
    WatchClass(L, typeid(ScriptObject));
    WatchClass(L, typeid(ScriptUIElement));
    lua_settop(L, top);
}

std::vector<std::string> Offered() { return Names(false); }

std::vector<std::string> Called() { return Names(true); }

void ClearCalls() {
    for (Command &c : Commands()) c.called = false;
}

}  // namespace ScriptCommandUse
