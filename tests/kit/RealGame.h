#pragma once
#include <initializer_list>

#include "kit/MemoryFiles.h"
#include "kit/TempDir.h"

class TolvaneGame;

namespace testkit {

// The real game module, made by the application from in-memory files kept
// in a documents folder of their own: "Startup.lua" names the module and
// "TolvaneGame.lua" starts no level and "Levels.lua" is the shipped levels
// table, with small stand-ins for what its rows name (each level's script and
// map, its picture, the skies' textures). A test adds its own files before
// Start.
class RealGame {
public:
    RealGame();
    ~RealGame();
    RealGame(const RealGame &) = delete;
    RealGame &operator=(const RealGame &) = delete;

    // An empty map and transform animation file for each level.
    void AddEmptyLevels(std::initializer_list<const char *> levels);
    // Each level an empty one (AddEmptyLevels, and a script that only starts
    // where there is none) on the game's level list, after the shipped ones: only
    // a listed level loads.
    void ListEmptyLevels(std::initializer_list<const char *> levels);
    // Creates and initialises the application; the game module, or null
    // (reported as a test failure) when it does not start.
    TolvaneGame *Start();
    // Shuts the application down and lets it go, with checkpoint file 0
    // chosen again; nothing when it is not running.
    void Stop();
    // The game ticked n times.
    void Ticks(int n);
    // A finger lifted from the screen, as the loading screen takes its tap.
    void Tap();

    TempDir docs;
    MemoryFiles files;
    TolvaneGame *game = nullptr;
};

}  // namespace testkit
