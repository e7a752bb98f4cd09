#pragma once
#include "Game/GameObjectManager.h"

// The game's store of world objects: the engine's manager with a factory
// that knows every world-object class of the game by its class name.
class TolvaneGameObjectManager : public GameObjectManager {
public:
    TolvaneGameObjectManager();
    ~TolvaneGameObjectManager() override {}
};
