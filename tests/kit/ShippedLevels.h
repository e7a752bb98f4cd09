#pragma once
#include <string>
#include <vector>

namespace testkit {

class MemoryFiles;

// A level script that starts and does nothing more: a level whose script
// gives neither a LevelInit nor a LevelMain does not start.
constexpr const char *kStandInLevelScript = "function LevelInit() end\n";

// The levels table the build ships (Levels.lua in the resource folder).
std::string ShippedLevelsText();
// What the level list asks of the content for each row of a levels table
// (its script, map and animations, its picture, its skies' textures),
// added to files as small stand-ins where files lacks them, so the list
// keeps the rows. The table is run as it is: one that never ends or grows
// without end is no table to give.
void AddLevelFilesOf(MemoryFiles &files, const std::string &table);
// The names of the shipped table's levels in its order (the campaign, then
// the bonus maps): the one list of levels the tests ride and count, read
// when asked (before the game lists them, so parameterised suites can take it).
const std::vector<std::string> &ShippedLevelNames();
// Reads that table into the game's level list, as the game does at start.
// A test that reads a table of its own puts the shipped one back with it.
void LoadShippedLevels();

}  // namespace testkit
