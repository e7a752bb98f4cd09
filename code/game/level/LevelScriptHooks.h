#pragma once
#include <string>

// What the level's runtime and the player read from the level script: its
// tuning numbers. The game's script state implements it.
class LevelScriptHooks {
public:
    virtual ~LevelScriptHooks() {}
    // True when the global holds a number; otherwise the global is reported
    // and out keeps its value.
    virtual bool GetGlobal(const std::string &name, float &out) = 0;
};

// gGame's script state, or null while there is none.
LevelScriptHooks *CurrentLevelScriptHooks();
