#pragma once
#include <string>

#include "Game/GameObject.h"

// Calls a level-script function once it has counted "count" events of named
// objects (or of the game module, "game"), then leaves the level. Waiting for
// the game's "Tap" stops play time until it fires.
class ScriptRelay : public GameObject {
public:
    explicit ScriptRelay(Properties &props);
    // A relay that set the tap wait and goes unfired (level load, checkpoint
    // reload) clears it, or play time would stand still for the rest of the run.
    ~ScriptRelay() override;

    // A call refused unrun is made again.
    void OnFrameTick() override;

    // The handler of every event the relay listens to; the payload is ignored.
    void Fire(Properties &payload);

    std::string funcName;
    bool tapWait;
    int count;
    // Made by a call of its own function from a relay (a script that looks
    // again until something has happened): its firing is not traced again.
    bool repeats = false;
    // Its call was refused unrun: it fires again at the next tick.
    bool retry = false;
};
