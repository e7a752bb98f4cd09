#include "code/game/script/ScriptCommandUse.h"

#include <lua.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "Game/ScriptObject.h"
#include "Game/ScriptUIElement.h"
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

// Upvalues: the command's index and the method it stands in for. Errors
// of the method pass through unchanged.
int NoteAndCall(lua_State *L) {
    const size_t index = size_t(lua_tointeger(L, lua_upvalueindex(1)));
    if (index < Commands().size()) Commands()[index].called = true;
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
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

void WatchClass(lua_State *L, const std::type_info &type) {
    luabind::detail::class_registry *registry = luabind::detail::class_registry::get_registry(L);
    luabind::detail::class_rep *crep = registry ? registry->find_class(type) : nullptr;
    if (!crep) return;
    crep->get_table(L);
    WrapMethods(L);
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
