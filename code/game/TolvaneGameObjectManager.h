#pragma once
#include <vector>

#include "Game/GameObjectManager.h"

// The game's store of world objects: the engine's manager with a factory
// that knows every world-object class of the game by its class name.
class TolvaneGameObjectManager : public GameObjectManager {
public:
    TolvaneGameObjectManager();
    ~TolvaneGameObjectManager() override {}

    // The class names its factory knows, in the order it registers them.
    static std::vector<const char *> ClassNames();
};
