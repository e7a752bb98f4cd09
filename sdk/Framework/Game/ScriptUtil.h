#pragma once
#include <luabind/object.hpp>
#include <string>

#include "Engine/Properties.h"

// Script tables into property bags, and Lua type tests for messages.
namespace ScriptUtil {

// Copies every string-keyed entry of table into out; other keys are
// skipped with a trace line. Numbers arrive as float; tables, functions,
// user data and threads as luabind::object.
void PropertiesFromTable(Properties &out, const luabind::object &table);
// Stores one value under key (nil stores nothing).
void CopyToProperties(Properties &out, const std::string &key, const luabind::object &value);

// False for a value that belongs to no Lua state.
bool IsNil(const luabind::object &value);
bool IsBoolean(const luabind::object &value);
bool IsNumber(const luabind::object &value);
bool IsString(const luabind::object &value);
bool IsTable(const luabind::object &value);
bool IsFunction(const luabind::object &value);
bool IsThread(const luabind::object &value);

// Opens the bindings in L for untrusted scripts: no classes made in
// scripts, and no finaliser of theirs run for an instance of the game's.
void OpenBindings(lua_State *L);

// What a table handed to a game command holds, as the game would copy it:
// the bytes of its string keys and values and 16 for every entry, nested
// tables (to a depth of 4) included. The count stops once it passes limit,
// so a huge table costs no more than limit to measure.
size_t TableBytes(const luabind::object &table, size_t limit);

// The game's own reads, writes and calls of script values (LuaVM::GetField,
// SetField and Call), on the state's main thread: whatever a script's
// metamethods or functions do runs protected and under the budget; an error
// prints one "LUA ERROR" line and the value counts as missing (nil, false).
// tableName names the table in that line.
luabind::object ReadGlobal(lua_State *L, const char *name);
luabind::object ReadField(const luabind::object &table, const char *key, const char *tableName);
luabind::object ReadIndex(const luabind::object &table, int index, const char *tableName);
bool WriteField(const luabind::object &table, const char *key, float value, const char *tableName);
bool WriteField(const luabind::object &table, const char *key, bool value, const char *tableName);
bool WriteField(const luabind::object &table, const char *key, const std::string &value, const char *tableName);
// Calls function with argument; answer is its first result (nil after an
// error). what names the function.
bool Call(const luabind::object &function, const luabind::object &argument, luabind::object &answer,
          const char *what);

// "<nil>", "<table>", ... for messages; "<NOT DEFINED>" without a state.
const char *DescribeType(const luabind::object &value);

}  // namespace ScriptUtil
