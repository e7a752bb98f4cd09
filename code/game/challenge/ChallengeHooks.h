#pragma once
#include <boost/weak_ptr.hpp>
#include <string>

#include "Engine/Event.h"
#include "Engine/Properties.h"

class GameObject;
class StatsTracker;

// What a challenge's play data reads of the game module: the level's
// statistics, the difficulty, the player and the game's events. The game
// module's progress implements it.
class ChallengeHooks {
public:
    virtual ~ChallengeHooks() {}
    virtual StatsTracker &GetStats() = 0;
    virtual const std::string &GetDifficulty() const = 0;
    virtual boost::weak_ptr<GameObject> GetPlayer() const = 0;
    // The host of "MonsterDied", "PlayerTookDamage" and "PlayerWasConstricted".
    virtual EventHost<Properties> &GetGameEvents() = 0;
};
