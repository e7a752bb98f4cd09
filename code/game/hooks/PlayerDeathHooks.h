#pragma once
#include "code/game/hooks/GameHooks.h"

// What the player's damage and death need of the game module beyond
// the engine's interface. The game module's progress implements it; the
// player finds it through gGame.
class PlayerDeathHooks {
public:
    virtual ~PlayerDeathHooks() {}
    // The player has died: the game waits for its death to play out, then
    // reloads.
    virtual void OnPlayerDied() = 0;
    // A killing hit during a challenge: the challenge fails and the player dies.
    virtual void RestartChallengeEarly() = 0;
};
