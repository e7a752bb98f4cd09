#include "code/game/script/TolvaneGameScript.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <cmath>
#include <cstring>

#include "Engine/GameInterface.h"
#include "Engine/Properties.h"
#include "Engine/ScriptLedger.h"
#include "Game/GameObjectManager.h"
#include "Game/ScriptObject.h"
#include "Game/ScriptUIElement.h"
#include "Game/ScriptUtil.h"
#include "Util/Log.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/level/LevelList.h"
#include "code/game/script/ScriptCommandUse.h"
#include "code/game/script/ScriptCommands.h"

namespace {

// DebugPrint(text): a script's trace line, ended as a line whether or not
// the script ended it. The text is scanned: that work is charged, and none
// is done while the trace is off.
int ScriptDebugPrint(lua_State *L) {
    size_t length = 0;
    const char *text = luaL_checklstring(L, 1, &length);
    if (!LuaVM::ChargeWork(L, long(length))) LuaVM::StopIfSpent(L);
    if (!IsLogTraceEnabled()) return 0;
    // One line, whatever it holds: a line break of its own is escaped.
    const bool ended = length > 0 && text[length - 1] == '\n';
    LogTrace(" -lua- %s\n", ShownScriptMessage(text, ended ? length - 1 : length).c_str());
    return 0;
}

// Looks the global up and calls it; run inside the protected call, so a
// failing lookup is reported like any other script error.
int CallGlobal(lua_State *L) {
    // A script can reach this function on its stack (debug.getinfo) and
    // call it with anything.
    const char *name = luaL_checkstring(L, 1);
    lua_getglobal(L, name);
    // The line names what the game called: the error alone says nothing of it.
    if (!lua_isfunction(L, -1)) {
        // The error leaves by a long jump: no host string may be alive then.
        const char *kind = luaL_typename(L, -1);
        {
            const std::string shown = ShownScriptMessage(name).substr(0, 256);
            lua_pushstring(L, shown.c_str());
        }
        return luaL_error(L, "the script's function '%s' is missing (attempt to call a %s value)",
                          lua_tostring(L, -1), kind);
    }
    lua_call(L, 0, 0);
    return 0;
}

// Reads a global, protected: an error (a script's metamethods on the
// globals) has printed its line and reads as missing. False when it was not
// of `type`; a global missing without an error is reported here.
template <class Read>
bool ReadGlobal(lua_State *L, const std::string &name, int type, const char *typeName, Read read) {
    const int top = lua_gettop(L);
    const bool readable = LuaVM::GetField(L, LUA_GLOBALSINDEX, name.c_str());
    const bool good = lua_type(L, -1) == type && read(L);
    lua_settop(L, top);
    if (!good && readable) LogPrintf("ERROR: script global '%s' is missing or not a %s\n", name.c_str(), typeName);
    return good;
}

template <class Push>
void WriteGlobal(lua_State *L, const std::string &name, Push push) {
    const int top = lua_gettop(L);
    {
        LuaVM::HostPushing pushing(L);
        push(L);
    }
    LuaVM::SetField(L, LUA_GLOBALSINDEX, name.c_str());
    lua_settop(L, top);
}

// The registry key under which a state knows its host.
char kHostKey;

// An object's "Message" with a table: "GiveWeapon" makes a weapon, under
// the caps of every command that makes things.
void MessageWithTable(ScriptObject &object, const std::string &name, const luabind::object &table) {
    TolvaneGameScript *host = TolvaneGameScript::Of(table.interpreter());
    if (name == "GiveWeapon" && host && ScriptUtil::IsTable(table) && !host->AdmitWeapon("GiveWeapon", table))
        return;
    object.Message(name, table);
}

}  // namespace

TolvaneGameScript::TolvaneGameScript() {
    lua_State *L = mVM.GetState();
    lua_atpanic(L, &TolvaneGameScript::LuaPanic);
    // One handler for the whole process: the last one set serves every state.
    luabind::set_pcall_callback(&pcall_callback);
    ScriptUtil::OpenBindings(L);
    GameScriptClass commands("__GameScript");
    RegisterResourceCommands(commands);
    RegisterStateCommands(commands);
    lua_register(L, "DebugPrint", &ScriptDebugPrint);
    LevelList::HandToScript(L);
    luabind::module(L)[
        commands,
        luabind::class_<ScriptObject>("__ScriptObject")
            .def("Exists", &ScriptObject::Exists)
            .def("GetName", &ScriptObject::GetName)
            .def("Message", static_cast<void (ScriptObject::*)(const std::string &)>(&ScriptObject::Message))
            .def("Message", &MessageWithTable),
        luabind::class_<ScriptUIElement>("__ScriptUIElement")
            .def("Exists", &ScriptUIElement::Exists)
            .def("Message", static_cast<void (ScriptUIElement::*)(const std::string &)>(&ScriptUIElement::Message))
            .def("Message",
                 static_cast<void (ScriptUIElement::*)(const std::string &, const luabind::object &)>(
                     &ScriptUIElement::Message))];
    ScriptCommandUse::Watch(L);
    // A level's refusals are said again.
    ScriptLedger::NewLevel();
    lua_pushlightuserdata(L, &kHostKey);
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // The state refers to the host but does not own it.
    luabind::globals(L)["game"] = this;
    luabind::globals(L)["win32"] = false;
}

bool TolvaneGameScript::CallFunction(const std::string &name) {
    lua_State *L = mVM.GetState();
    const int top = lua_gettop(L);
    lua_pushcfunction(L, &pcall_callback);
    lua_pushcfunction(L, &CallGlobal);
    lua_pushstring(L, name.c_str());
    const int status = lua_pcall(L, 1, 0, top + 1);
    if (status == 0) {
        lua_settop(L, top);
        return true;
    }
    const char *message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "<unknown runtime error>";
    // A memory error skips the handler; the player should still hear of it.
    // The handler's report is printable already, its traceback's lines its own.
    const std::string shown = ShownScriptReport(message);
    if (status == LUA_ERRMEM) LogPrintf("LUA ERROR: %s: %s\n", name.c_str(), shown.c_str());
    // A call refused for the tick's budget or a stop has been reported once.
    // Written whole, so that the traceback keeps its lines (counted as one
    // source, as the format would be).
    if (!mVM.Refused()) LogWriteFrom(kLogError, "ERROR: %s\n", ("ERROR: " + shown + "\n").c_str());
    lua_settop(L, top);
    return false;
}

void TolvaneGameScript::SetGlobal(const std::string &name, float value) {
    WriteGlobal(mVM.GetState(), name, [value](lua_State *L) { lua_pushnumber(L, value); });
}

void TolvaneGameScript::SetGlobal(const std::string &name, const std::string &value) {
    WriteGlobal(mVM.GetState(), name,
                [&value](lua_State *L) { lua_pushlstring(L, value.data(), value.size()); });
}

bool TolvaneGameScript::GetGlobal(const std::string &name, float &out) {
    // Infinity or NaN would reach the world as a tuning number.
    return ReadGlobal(mVM.GetState(), name, LUA_TNUMBER, "number", [&out](lua_State *L) {
        const float value = float(lua_tonumber(L, -1));
        if (!std::isfinite(value)) return false;
        out = value;
        return true;
    });
}

bool TolvaneGameScript::GetGlobal(const std::string &name, std::string &out) {
    return ReadGlobal(mVM.GetState(), name, LUA_TSTRING, "string", [&out](lua_State *L) {
        size_t length = 0;
        const char *text = lua_tolstring(L, -1, &length);
        out.assign(text, length);
        return true;
    });
}

luabind::object TolvaneGameScript::GetGlobal(const std::string &name) {
    return ScriptUtil::ReadGlobal(mVM.GetState(), name.c_str());
}

bool TolvaneGameScript::Refuse(CapKind kind, const char *command, const char *why) {
    if (!mReported[kind]) {
        mReported[kind] = true;
        LogPrintf("LUA ERROR: game:%s: %s; refused (and further ones like it, silently)\n", command, why);
    }
    return false;
}

bool TolvaneGameScript::AdmitTable(const char *command, const luabind::object &table) {
    const size_t bytes = ScriptUtil::TableBytes(table, kMaxTableBytes);
    if (bytes > kMaxTableBytes) return Refuse(kCapTable, command, "its table holds more than 64 KB");
    return true;
}

bool TolvaneGameScript::AdmitThing(const char *command, const Properties &bag) {
    const std::string what = std::string("game:") + command;
    return ScriptLedger::Admit(what.c_str(), ScriptLedger::ThingBytes(bag));
}

bool TolvaneGameScript::AdmitName(const char *command, const char *name) {
    if (name && strlen(name) > kMaxNameBytes) return Refuse(kCapName, command, "the name is longer than 256 bytes");
    return true;
}

bool TolvaneGameScript::AdmitSound(const char *command, const char *name) {
    if (!AdmitName(command, name)) return false;
    const uint64_t tick = LuaVM::CurrentTick();
    if (tick != mSoundTick) {
        mSoundTick = tick;
        mSoundsThisTick = 0;
    }
    if (++mSoundsThisTick > kMaxSoundsPerTick) return Refuse(kCapSounds, command, "32 sound commands in one tick");
    return true;
}

bool TolvaneGameScript::AdmitWeapon(const char *command, const luabind::object &table) {
    if (!AdmitTable(command, table)) return false;
    Properties bag;
    ScriptUtil::PropertiesFromTable(bag, table);
    return AdmitThing(command, bag);
}

bool TolvaneGameScript::FirstThisTick(CapKind kind) {
    // Outside the game's ticks (start-up) there is no allowance to keep.
    if (!LuaVM::InTick()) return true;
    // 0 is "never"; the serial after the tick's marks it.
    const uint64_t mark = LuaVM::CurrentTick() + 1;
    if (mLastTick[kind] == mark) return false;
    mLastTick[kind] = mark;
    return true;
}

bool TolvaneGameScript::AdmitCheckpointSave(const char *command) {
    return FirstThisTick(kCapCheckpointSaves) ||
           Refuse(kCapCheckpointSaves, command, "a checkpoint was saved in this tick already");
}

bool TolvaneGameScript::AdmitChallengeSave(const char *command) {
    return FirstThisTick(kCapChallengeSaves) ||
           Refuse(kCapChallengeSaves, command, "the challenge's result was saved in this tick already");
}

bool TolvaneGameScript::AdmitResultsScreen(const char *command) {
    return FirstThisTick(kCapResultsScreens) ||
           Refuse(kCapResultsScreens, command, "the results were shown in this tick already");
}

TolvaneGameScript *TolvaneGameScript::Of(lua_State *L) {
    if (!L) return nullptr;
    lua_pushlightuserdata(L, &kHostKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    TolvaneGameScript *host = static_cast<TolvaneGameScript *>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return host;
}

int TolvaneGameScript::LuaPanic(lua_State *L) {
    Log(kLogPrint, "LuaVM::LuaPanic!\n");
    // The traceback would run Lua again unprotected; the message alone is enough.
    if (lua_type(L, -1) == LUA_TSTRING) LogPrintf("LUA ERROR: %s\n", ShownScriptMessage(lua_tostring(L, -1)).c_str());
    throw luabind::error(L);
}
