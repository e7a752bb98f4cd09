#pragma once

#include "code/game/hooks/GameHooks.h"

class GameObject;
class TolvaneClient;
class TolvaneGameScript;
class TolvaneScene;

// What the world's objects need of the game module beyond the engine's
// interface: its client (the rail camera, the aim point, the look-at
// targets), its script state and the level's world. The game module implements it; an object
// finds it through the game it was built for (WorldOf).
class WorldHooks {
public:
    virtual ~WorldHooks() {}
    // Null while there is none.
    virtual TolvaneClient *GetClient() { return nullptr; }
    virtual TolvaneGameScript *GetGameScript() { return nullptr; }
    // The level's world (its faces, for what stands in the way); null
    // without a level.
    virtual const TolvaneScene *GetWorldScene() const { return nullptr; }
};
