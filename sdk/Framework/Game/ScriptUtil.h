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

// "<nil>", "<table>", ... for messages; "<NOT DEFINED>" without a state.
const char *DescribeType(const luabind::object &value);

}  // namespace ScriptUtil
