#pragma once
#include "code/game/hooks/GameHooks.h"

namespace Challenge {
class Manager;
}  // namespace Challenge
class LuaVM;
class StatsTracker;

// What the menus, the shots and the script commands read and change of the
// run's progress: the statistics and the selected challenge. The game
// module's progress implements it; they find it through gGame.
class ProgressHooks {
public:
    virtual ~ProgressHooks() {}
    virtual StatsTracker &GetStats() = 0;
    // Without challenges, no challenge is ever selected.
    virtual Challenge::Manager *GetChallengeManager() const { return nullptr; }
    virtual bool IsChallengeActive() const { return false; }
    // A killing hit, or a restart asked from the pause menu, during a
    // challenge: the challenge fails and the player dies.
    virtual void RestartChallengeEarly() {}
    // The selected challenge, as a level's script sees it.
    virtual bool IsActiveChallengeWonAtEndOfLevel() { return false; }
    // The challenge's last checkpoint, or -1 without a selected challenge.
    virtual float GetChallengeCheckpointEnd() const { return -1.0f; }
    // Records the challenge as won, saves the results and clears the selection.
    virtual void CompleteActiveChallenge() {}
    virtual void ActiveChallengeEnterLevel(LuaVM &levelScript) {}
};
