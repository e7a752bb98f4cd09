#pragma once
#include <boost/scoped_ptr.hpp>
#include <string>

#include "Engine/Event.h"
#include "Engine/Properties.h"

class ChallengeHooks;

// How the player is doing in the level in play, as the challenge mode sees
// it. It counts kills, damage taken and grabs itself from the game module's
// events (at all times, until Reset) and reads everything else live from
// the statistics tracker, the player and the game module when asked.
class AggregatePlayData {
public:
    explicit AggregatePlayData(ChallengeHooks &game);
    ~AggregatePlayData();
    AggregatePlayData(const AggregatePlayData &) = delete;
    AggregatePlayData &operator=(const AggregatePlayData &) = delete;

    void Reset();

    void OnMonsterDied(Properties &);
    void OnPlayerTookDamage(Properties &payload);
    void OnPlayerWasConstricted(Properties &);

    const std::string &Difficulty() const;
    int ShotsFired() const;
    int ShotsHit() const;
    // A fraction, 1.0 before the first shot.
    float ShotAccuracy() const;
    int Headshots() const;
    int DamageDelivered() const;
    int MonstersKilled() const { return monstersKilled; }
    int DamageTaken() const;
    int TimesGrabbed() const { return timesGrabbed; }
    int ItemsTaken() const;
    int SecretsTaken() const;
    int MapTimeSec() const;
    // 0 without a player.
    int PlayerHealth() const;
    // 1.0 without a player or a current weapon.
    float CurrentWeaponPointScale() const;

    int monstersKilled = 0;
    float damageTaken = 0.0f;
    int timesGrabbed = 0;

private:
    ChallengeHooks &mGame;
    boost::scoped_ptr<EventClient<Properties> > eventClient;
};
