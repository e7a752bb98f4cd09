/*
 * Computes the score and multiplier of a running challenge from the play data's running totals.
 * Configure takes the weights from the script's ScoringConfig table. Tick then compares the totals
 * with the snapshot of the tick before and hands the differences to TickSnaphot, which updates the
 * kill streak, derives the multiplier and adds the points. Reset has to go with a fresh count in
 * the play data, since it makes the next Tick treat the full totals as new.
 */
#include "code/game/challenge/ChallengeScoring.h"

#include <luabind/luabind.hpp>
#include <lua.hpp>

#include "Engine/LuaVM.h"
#include "Engine/Properties.h"
#include "Game/ScriptUtil.h"
#include "Util/Log.h"
#include "Util/WholeNumber.h"
#include "code/game/challenge/AggregatePlayData.h"

namespace Challenge {

namespace {

// The product is formed in 64 bits, since 100000 times 30000 is 3,000,000,000 and would overflow
// an int.
int32_t Times(int32_t weight, int32_t n) { return SaturateToInt(int64_t(weight) * n); }

}  // namespace

Scoring::Scoring() : previousSnapshot(new ScoringSnapshot) {}

Scoring::~Scoring() {}

void Scoring::Configure(LuaVM &vm) {
    const luabind::object config = ScriptUtil::ReadGlobal(vm.GetState(), "ScoringConfig");
    // Without the table the built-in weights stay in force.
    if (!ScriptUtil::IsTable(config)) return;
    Properties bag;
    ScriptUtil::PropertiesFromTable(bag, config);
    // Pairs a script key with the member it sets, so a new weight needs one more row here. Keys
    // that are absent keep their member's present value.
    const struct {
        const char *key;
        int32_t Scoring::*field;
    } keys[] = {{"PointsForDamageDelivered", &Scoring::pointsForDamageDelivered},
                {"PointsForMonstersKilled", &Scoring::pointsForMonstersKilled},
                {"PointsForDamageTaken", &Scoring::pointsForDamageTaken},
                {"PointsForItemsTaken", &Scoring::pointsForItemsTaken},
                {"PointsForSecretsTaken", &Scoring::pointsForSecretsTaken},
                {"PointsForTimesGrabbed", &Scoring::pointsForTimesGrabbed},
                {"MaxMultiplier", &Scoring::maxMultiplier},
                {"KillsPerMultiplier", &Scoring::killsPerMultiplier}};
    for (const auto &k : keys) {
        float value;
        if (!bag.Get(k.key, value)) continue;  // absent, or the cast warning
        this->*k.field = TruncateToInt(value);
    }
    // The streak is divided by it: a count of 0 or less would divide by zero
    // or turn streaks backwards.
    if (killsPerMultiplier <= 0) {
        Log(kLogError, "WARNING: ScoringConfig KillsPerMultiplier %d is not positive; 1 is used\n",
            killsPerMultiplier);
        killsPerMultiplier = 1;
    }
}

// The multiplier starts at 1, not 0, as it is a factor on the points.
void Scoring::Reset() {
    multiplier = 1;
    score = 0;
    killStreak = 0;
    *previousSnapshot = ScoringSnapshot();
}

void Scoring::Tick(const AggregatePlayData *playData) {
    if (!playData) return;
    ScoringSnapshot now;
    now.damageDelivered = playData->DamageDelivered();
    now.monstersKilled = playData->MonstersKilled();
    now.damageTaken = playData->DamageTaken();
    now.itemsTaken = playData->ItemsTaken();
    now.secretsTaken = playData->SecretsTaken();
    now.timesGrabbed = playData->TimesGrabbed();
    // This refers to the stored snapshot and does not copy it, so the snapshot may only be
    // overwritten after the differences are taken.
    const ScoringSnapshot &before = *previousSnapshot;
    ScoringSnapshot delta;
    // Subtracted in 64 bits because two ints far apart can differ by more than an int holds. A
    // total that went down gives a negative difference.
    delta.damageDelivered = SaturateToInt(int64_t(now.damageDelivered) - before.damageDelivered);
    delta.monstersKilled = SaturateToInt(int64_t(now.monstersKilled) - before.monstersKilled);
    delta.damageTaken = SaturateToInt(int64_t(now.damageTaken) - before.damageTaken);
    delta.itemsTaken = SaturateToInt(int64_t(now.itemsTaken) - before.itemsTaken);
    delta.secretsTaken = SaturateToInt(int64_t(now.secretsTaken) - before.secretsTaken);
    delta.timesGrabbed = SaturateToInt(int64_t(now.timesGrabbed) - before.timesGrabbed);
    TickSnaphot(delta, playData);
    *previousSnapshot = now;
}

void Scoring::TickSnaphot(const ScoringSnapshot &delta, const AggregatePlayData *playData) {
    // Damage ends the streak, and that tick's kills do not start a new one.
    if (delta.damageTaken > 0)
        killStreak = 0;
    else
        killStreak = SaturateToInt(int64_t(killStreak) + delta.monstersKilled);
    // With 5 kills per step, a streak of 12 gives 2 steps and a multiplier of 3. Division by zero
    // is ruled out for configured values, as Configure replaces a count of 0 or less.
    const int32_t steps = killStreak / killsPerMultiplier;
    // The limit is tested before 1 is added, so the addition below cannot overflow. With a maximum
    // of 3, 2 steps give 3 and 3 steps or more are held at 3.
    if (steps > int64_t(maxMultiplier) - 1)
        multiplier = maxMultiplier;
    else if (steps < 0)
        multiplier = 1;
    else
        multiplier = steps + 1;

    // The multiplier was updated above, so a kill that raises it is already paid at the new rate.
    // The weapon's scale applies to damage dealt alone and comes from the weapon held now. The sum
    // is kept in 64 bits and limited once, at the end.
    int64_t sum = ApplyMultiplier(ScalePointsForWeapon(playData, PointsForDamageDelivered(delta.damageDelivered)));
    sum += ApplyMultiplier(PointsForMonstersKilled(delta.monstersKilled));
    sum += ApplyMultiplier(PointsForDamageTaken(delta.damageTaken));
    sum += ApplyMultiplier(PointsForItemsTaken(delta.itemsTaken));
    sum += ApplyMultiplier(PointsForSecretsTaken(delta.secretsTaken));
    sum += ApplyMultiplier(PointsForTimesGrabbed(delta.timesGrabbed));
    score = SaturateToInt(int64_t(score) + sum);
}

int Scoring::PointsForDamageDelivered(int n) const { return Times(pointsForDamageDelivered, n); }
int Scoring::PointsForMonstersKilled(int n) const { return Times(pointsForMonstersKilled, n); }
int Scoring::PointsForDamageTaken(int n) const { return Times(pointsForDamageTaken, n); }
int Scoring::PointsForItemsTaken(int n) const { return Times(pointsForItemsTaken, n); }
int Scoring::PointsForSecretsTaken(int n) const { return Times(pointsForSecretsTaken, n); }
int Scoring::PointsForTimesGrabbed(int n) const { return Times(pointsForTimesGrabbed, n); }

// Penalties are not multiplied: at a multiplier of 4, 50 points become 200 but -50 stays -50.
int Scoring::ApplyMultiplier(int points) const { return points < 0 ? points : Times(points, multiplier); }

// The fraction is dropped: 15 points at a scale of 0.5 give 7.
int Scoring::ScalePointsForWeapon(const AggregatePlayData *playData, int points) const {
    const float scale = playData ? playData->CurrentWeaponPointScale() : 1.0f;
    return TruncateToInt(float(points) * scale);
}

}  // namespace Challenge
