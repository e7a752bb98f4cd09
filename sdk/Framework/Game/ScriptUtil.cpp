#include "Game/ScriptUtil.h"

#include <lua.hpp>
#include <luabind/detail/class_registry.hpp>
#include <luabind/luabind.hpp>

#include <cmath>

#include "Engine/LuaVM.h"
#include "System/SystemModulePlatform.h"
#include "Util/Log.h"

namespace ScriptUtil {

namespace {

// The value's Lua type, or LUA_TNONE without a state.
int TypeOf(const luabind::object &value) {
    lua_State *L = value.interpreter();
    if (!L) return LUA_TNONE;
    value.push(L);
    int type = lua_type(L, -1);
    lua_pop(L, 1);
    return type;
}

// Adds the table at the absolute index to bytes, stopping past limit.
void AddTableBytes(lua_State *L, int index, int depth, size_t limit, size_t &bytes) {
    if (depth > 4) return;
    lua_pushnil(L);
    while (bytes <= limit && lua_next(L, index) != 0) {
        bytes += 16;
        for (int slot : {-2, -1}) {
            const int type = lua_type(L, slot);
            if (type == LUA_TSTRING) bytes += lua_objlen(L, slot);
            else if (type == LUA_TTABLE && slot == -1) AddTableBytes(L, lua_gettop(L), depth + 1, limit, bytes);
        }
        lua_pop(L, 1);
    }
    if (bytes > limit) lua_pop(L, 1);  // the key left by the stopped walk
}

// The value held by its state's main thread. A value handed over from a
// coroutine names that coroutine as its state, and the coroutine may be
// collected long before a bag's value is used.
luabind::object OnMainThread(const luabind::object &value) {
    lua_State *L = value.interpreter();
    LuaVM *vm = LuaVM::Of(L);
    lua_State *main = vm ? vm->GetState() : nullptr;
    if (!main || main == L || !lua_checkstack(main, 1)) return value;
    value.push(L);
    lua_xmove(L, main, 1);
    luabind::object moved(luabind::from_stack(main, -1));
    lua_pop(main, 1);
    return moved;
}

// The instances' finaliser, with the bindings' own up-value first: it looks
// up "__finalize" on the instance, where a script may have set a function,
// and the collector runs finalisers with the script budget's hook off. The
// instance's own table is swapped for an empty one (the second up-value)
// first, so nothing a script set is found.
int DestroyInstance(lua_State *L) {
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_setfenv(L, 1);
    }
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

}  // namespace

bool IsNil(const luabind::object &value) { return TypeOf(value) == LUA_TNIL; }
bool IsBoolean(const luabind::object &value) { return TypeOf(value) == LUA_TBOOLEAN; }
bool IsNumber(const luabind::object &value) { return TypeOf(value) == LUA_TNUMBER; }
bool IsString(const luabind::object &value) { return TypeOf(value) == LUA_TSTRING; }
bool IsTable(const luabind::object &value) { return TypeOf(value) == LUA_TTABLE; }
bool IsFunction(const luabind::object &value) { return TypeOf(value) == LUA_TFUNCTION; }
bool IsThread(const luabind::object &value) { return TypeOf(value) == LUA_TTHREAD; }

const char *DescribeType(const luabind::object &value) {
    switch (TypeOf(value)) {
        case LUA_TNONE: return "<NOT DEFINED>";
        case LUA_TNIL: return "<nil>";
        case LUA_TBOOLEAN: return "<boolean>";
        case LUA_TLIGHTUSERDATA: return "<light user data>";
        case LUA_TNUMBER: return "<number>";
        case LUA_TSTRING: return "<string>";
        case LUA_TTABLE: return "<table>";
        case LUA_TFUNCTION: return "<function>";
        case LUA_TUSERDATA: return "<user data>";
        case LUA_TTHREAD: return "<thread>";
        default: return "<UNKNOWN>";
    }
}

void CopyToProperties(Properties &out, const std::string &key, const luabind::object &value) {
    lua_State *L = value.interpreter();
    if (!L) return;
    switch (TypeOf(value)) {
        case LUA_TBOOLEAN: {
            value.push(L);
            out.Set<bool>(key, lua_toboolean(L, -1) != 0);
            lua_pop(L, 1);
            break;
        }
        case LUA_TNUMBER: {
            value.push(L);
            const float number = float(lua_tonumber(L, -1));
            lua_pop(L, 1);
            // The commands refuse such numbers; a table a script changed
            // after handing it over still never brings one into the world.
            if (std::isfinite(number))
                out.Set<float>(key, number);
            else
                LogPrintf("LUA ERROR: the value of '%s' is not a finite number; it is left out\n", key.c_str());
            break;
        }
        case LUA_TSTRING: {
            value.push(L);
            size_t length = 0;
            const char *text = lua_tolstring(L, -1, &length);
            out.Set<std::string>(key, std::string(text, length));
            lua_pop(L, 1);
            break;
        }
        case LUA_TTABLE:
        case LUA_TFUNCTION:
        case LUA_TUSERDATA:
        case LUA_TLIGHTUSERDATA:
        case LUA_TTHREAD:
            out.Set<luabind::object>(key, OnMainThread(value));
            break;
        default:
            break;
    }
}

void PropertiesFromTable(Properties &out, const luabind::object &table) {
    lua_State *L = table.interpreter();
    if (!L || TypeOf(table) != LUA_TTABLE) return;
    // lua_next directly: a key is never converted in place, which would
    // confuse the walk.
    table.push(L);
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING) {
            size_t length = 0;
            const char *text = lua_tolstring(L, -2, &length);
            std::string key(text, length);
            luabind::object value(luabind::from_stack(L, -1));
            CopyToProperties(out, key, value);
        } else if (gPlatform) {
            gPlatform->DebugPrint("PropertiesFromTable: skipped non-string key\n");
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

}  // namespace ScriptUtil

namespace ScriptUtil {

void OpenBindings(lua_State *L) {
    luabind::open(L);
    // No classes made in scripts: theirs are finalisers that scripts write.
    lua_pushnil(L);
    lua_setglobal(L, "class");
    // Every instance of a bound class shares one metatable.
    lua_rawgeti(L, LUA_REGISTRYINDEX, luabind::detail::class_registry::get_registry(L)->cpp_instance());
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "__gc");
        if (lua_iscfunction(L, -1)) {
            lua_newtable(L);
            lua_pushcclosure(L, &DestroyInstance, 2);
            lua_setfield(L, -2, "__gc");
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

namespace {

// The state's main thread, where a call of the game's own starts.
lua_State *MainThread(lua_State *L) {
    LuaVM *vm = LuaVM::Of(L);
    return vm ? vm->GetState() : L;
}

luabind::object TakeTop(lua_State *L) {
    LuaVM::HostPushing pushing(L);
    luabind::object value(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return value;
}

// Pushes value, counted as the game's own.
void PushValue(lua_State *L, float value) { lua_pushnumber(L, value); }
void PushValue(lua_State *L, bool value) { lua_pushboolean(L, value); }
void PushValue(lua_State *L, const std::string &value) { lua_pushlstring(L, value.data(), value.size()); }

// What read pushes with the table on top of the stack, read protected.
template <class Read>
luabind::object ReadFrom(const luabind::object &table, Read read) {
    lua_State *L = MainThread(table.interpreter());
    if (!L) return luabind::object();
    {
        LuaVM::HostPushing pushing(L);
        table.push(L);
    }
    read(L);
    lua_remove(L, -2);
    return TakeTop(L);
}

template <class T>
bool WriteValue(const luabind::object &table, const char *key, const T &value, const char *tableName) {
    lua_State *L = MainThread(table.interpreter());
    if (!L) return false;
    const int top = lua_gettop(L);
    {
        LuaVM::HostPushing pushing(L);
        table.push(L);
        PushValue(L, value);
    }
    const bool written = LuaVM::SetField(L, top + 1, key, tableName);
    lua_settop(L, top);
    return written;
}

}  // namespace

luabind::object ReadGlobal(lua_State *L, const char *name) {
    L = MainThread(L);
    if (!L) return luabind::object();
    LuaVM::GetField(L, LUA_GLOBALSINDEX, name);
    return TakeTop(L);
}

luabind::object ReadField(const luabind::object &table, const char *key, const char *tableName) {
    return ReadFrom(table, [&](lua_State *L) { LuaVM::GetField(L, -1, key, tableName); });
}

luabind::object ReadIndex(const luabind::object &table, int index, const char *tableName) {
    return ReadFrom(table, [&](lua_State *L) { LuaVM::GetIndex(L, -1, index, tableName); });
}

bool WriteField(const luabind::object &table, const char *key, float value, const char *tableName) {
    return WriteValue(table, key, value, tableName);
}

bool WriteField(const luabind::object &table, const char *key, bool value, const char *tableName) {
    return WriteValue(table, key, value, tableName);
}

bool WriteField(const luabind::object &table, const char *key, const std::string &value, const char *tableName) {
    return WriteValue(table, key, value, tableName);
}

bool Call(const luabind::object &function, const luabind::object &argument, luabind::object &answer,
          const char *what) {
    answer = luabind::object();
    lua_State *L = MainThread(function.interpreter());
    if (!L) return false;
    {
        LuaVM::HostPushing pushing(L);
        function.push(L);
        if (argument.interpreter())
            argument.push(L);
        else
            lua_pushnil(L);
    }
    const bool called = LuaVM::Call(L, 1, 1, what);
    answer = TakeTop(L);
    return called;
}

size_t TableBytes(const luabind::object &table, size_t limit) {
    lua_State *L = table.interpreter();
    if (!L || TypeOf(table) != LUA_TTABLE) return 0;
    size_t bytes = 0;
    table.push(L);
    AddTableBytes(L, lua_gettop(L), 1, limit, bytes);
    lua_pop(L, 1);
    return bytes;
}

}  // namespace ScriptUtil
