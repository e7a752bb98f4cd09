#pragma once
#include <boost/scoped_ptr.hpp>
#include <cstdint>

class AggregatePlayData;
class LuaVM;

namespace Challenge {

// The score of the challenge in play and its kill-streak multiplier: each
// tick turns what changed in the play data into points. Points that are not
// negative are multiplied by a multiplier that grows with the kills made
// since the player last took damage. The weights come from the challenge
// script's "ScoringConfig".
class Scoring {
public:
    struct ScoringSnapshot {
        int32_t damageDelivered = 0;
        int32_t monstersKilled = 0;
        int32_t damageTaken = 0;
        int32_t itemsTaken = 0;
        int32_t secretsTaken = 0;
        int32_t timesGrabbed = 0;
    };

    Scoring();
    ~Scoring();

    void Configure(LuaVM &vm);
    // A new play: score 0, multiplier 1, no streak; the configuration stays.
    void Reset();
    void Tick(const AggregatePlayData *playData);
    void TickSnaphot(const ScoringSnapshot &delta, const AggregatePlayData *playData);

    int GetScore() const { return score; }
    int GetMultiplier() const { return multiplier; }

    // The point rules one by one; products saturate at the 32-bit limits.
    int PointsForDamageDelivered(int n) const;
    int PointsForMonstersKilled(int n) const;
    int PointsForDamageTaken(int n) const;
    int PointsForItemsTaken(int n) const;
    int PointsForSecretsTaken(int n) const;
    int PointsForTimesGrabbed(int n) const;
    int ApplyMultiplier(int points) const;
    int ScalePointsForWeapon(const AggregatePlayData *playData, int points) const;

    int32_t score = 0;
    int32_t multiplier = 1;
    boost::scoped_ptr<ScoringSnapshot> previousSnapshot;
    int32_t pointsForDamageDelivered = 0;
    int32_t pointsForMonstersKilled = 0;
    int32_t pointsForDamageTaken = 0;
    int32_t pointsForItemsTaken = 0;
    int32_t pointsForSecretsTaken = 0;
    int32_t pointsForTimesGrabbed = 0;
    int32_t maxMultiplier = 1;
    int32_t killsPerMultiplier = 1;
    int32_t killStreak = 0;
};

}  // namespace Challenge
