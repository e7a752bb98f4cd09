#pragma once
#include <string>

namespace testkit {

// The levels table the build ships (Levels.lua in the resource folder).
std::string ShippedLevelsText();
// Reads that table into the game's level list, as the game does at start.
// A test that reads a table of its own puts the shipped one back with it.
void LoadShippedLevels();

}  // namespace testkit
