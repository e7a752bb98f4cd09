#pragma once
#include <cstdint>
#include <vector>

#include "code/game/hooks/GameHooks.h"

namespace Challenge {
class Challenge;
}  // namespace Challenge
class LuaVM;
class StatsTracker;

// What the menus, the shots and the script commands tell and ask of the
// run's progress: the statistics and the selected challenge. The game
// module's progress implements it; they find it through gGame.
class ProgressHooks {
public:
    virtual ~ProgressHooks() {}
    // The statistics' counts, as the shots, the pickups and the player's
    // take tell them.
    virtual void CountShotFired() = 0;
    virtual void CountShotLanded(bool hit, float damage) = 0;
    virtual void CountHeadshots(uint32_t heads) = 0;
    // A pickup that counts among the level's items was placed.
    virtual void CountItemPlaced() = 0;
    // The player took a counted pickup, known by the hash of its name.
    virtual void CountPickupTaken(uint64_t name, bool secret) = 0;
    // The statistics as they stand.
    virtual StatsTracker GetStatsNow() const = 0;
    // The challenges in the list's order; none without challenges.
    virtual void ListChallenges(std::vector<const Challenge::Challenge *> &out) const {}
    // Selects the challenge at the list's index and answers it; null when
    // none is there.
    virtual const Challenge::Challenge *SelectChallenge(int index) { return nullptr; }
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
