#pragma once
#include <string>
#include <vector>

struct lua_State;

// Which script commands the game's scripts have called since the program
// started: every method of the script interface's classes ("Spawn" of
// "game", "GetName" of an object's handle, ...) notes its name when called.
// Tests read it to see which commands the shipped content uses. Game thread
// only.
namespace ScriptCommandUse {

// Wraps the methods registered on the interface's classes in L so that each
// call notes its name first. Run once the classes are registered.
void Watch(lua_State *L);
// The methods found on the classes, and those called, in name order.
std::vector<std::string> Offered();
std::vector<std::string> Called();
// Forgets the calls noted so far.
void ClearCalls();

}  // namespace ScriptCommandUse
