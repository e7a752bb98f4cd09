#pragma once
#include "Engine/Properties.h"
#include "code/game/hooks/GameHooks.h"
#include "code/game/hooks/LevelRequest.h"

// What the menus and the script commands ask of the level loader: load
// requests that run once a black fade covers the screen, the end of a
// level's start and the end of a level. The game module's loader implements
// it; they find it through gGame.
class LoadHooks {
public:
    virtual ~LoadHooks() {}
    // A second request while one waits is dropped.
    virtual void DeferLoad(const LevelRequest &request) = 0;
    // The level's script has skipped to where play begins: the carried
    // inventory goes to the player.
    virtual void PostSkipChunks() = 0;
    // The level's end: its results go to the statistics screen.
    virtual void UpdateStatsScreen(Properties &bag) = 0;
};
