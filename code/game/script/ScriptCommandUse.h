#pragma once
#include <string>
#include <typeinfo>
#include <vector>

struct lua_State;

// Every method of the script interface's classes ("Spawn" of "game",
// "GetName" of an object's handle, "AddChallenge" of "challenge", ...) is
// called through one gate: it notes which commands the game's scripts have
// called since the program started (tests read it to see which commands the
// shipped content uses); it runs a command only while the script call's
// budget lasts and charges the command's time to it; and it refuses, with
// one "LUA ERROR" line, a command given a number that is infinite or NaN
// (itself or inside its tables, to a depth of 4) or tables of more than
// 65,536 entries in all. Game thread only.
namespace ScriptCommandUse {

// Wraps the methods registered on the interface's classes in L in the gate.
// Run once the classes are registered.
void Watch(lua_State *L);
// The same for one more class registered in L.
void WatchClass(lua_State *L, const std::type_info &type);
// The methods found on the classes, and those called, in name order.
std::vector<std::string> Offered();
std::vector<std::string> Called();
// Forgets the calls noted so far.
void ClearCalls();

}  // namespace ScriptCommandUse
