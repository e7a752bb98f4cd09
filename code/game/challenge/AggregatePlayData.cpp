/*
 * Answers questions about how a level is being played, for judging challenges. Three tallies are
 * kept here and grow as game events arrive: monster deaths, damage taken and constrictions. The
 * other figures are read afresh on each call from the game's stats or from the live player, so
 * Reset clears the tallies alone.
 */
#include "code/game/challenge/AggregatePlayData.h"

#include <boost/shared_ptr.hpp>

#include "Util/WholeNumber.h"
#include "code/game/challenge/ChallengeHooks.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/StatsTracker.h"

namespace {

// A uint32_t can exceed the largest int (2147483647 with 32 bits), so the counters go through
// SaturateToInt instead of a plain cast.
int Count(uint32_t value) { return SaturateToInt(value); }

// Null when the player is gone or is not a Player. The returned pointer keeps the object alive
// while the caller reads from it.
boost::shared_ptr<Player> LivePlayer(const ChallengeHooks &game) {
    return boost::dynamic_pointer_cast<Player>(game.GetPlayer().lock());
}

}  // namespace

// The delegates hold a plain pointer to this object, so the subscriptions must not outlive it.
AggregatePlayData::AggregatePlayData(ChallengeHooks &game) : mGame(game), eventClient(new EventClient<Properties>) {
    eventClient->Subscribe(&game.GetGameEvents(), "MonsterDied", fastdelegate::MakeDelegate(this, &AggregatePlayData::OnMonsterDied));
    eventClient->Subscribe(&game.GetGameEvents(), "PlayerTookDamage",
                           fastdelegate::MakeDelegate(this, &AggregatePlayData::OnPlayerTookDamage));
    eventClient->Subscribe(&game.GetGameEvents(), "PlayerWasConstricted",
                           fastdelegate::MakeDelegate(this, &AggregatePlayData::OnPlayerWasConstricted));
}

AggregatePlayData::~AggregatePlayData() {}

void AggregatePlayData::Reset() {
    monstersKilled = 0;
    damageTaken = 0.0f;
    timesGrabbed = 0;
}

void AggregatePlayData::OnMonsterDied(Properties &) { ++monstersKilled; }

void AggregatePlayData::OnPlayerTookDamage(Properties &payload) {
    float damage;
    // damage is uninitialized until GetRequired succeeds, so a payload without the value adds
    // nothing.
    if (payload.GetRequired("damageTaken", damage)) damageTaken += damage;
}

void AggregatePlayData::OnPlayerWasConstricted(Properties &) { ++timesGrabbed; }

const std::string &AggregatePlayData::Difficulty() const { return mGame.GetDifficulty(); }
int AggregatePlayData::ShotsFired() const { return Count(mGame.GetStats().shotsFired); }
int AggregatePlayData::ShotsHit() const { return Count(mGame.GetStats().shotsHit); }

float AggregatePlayData::ShotAccuracy() const {
    // No shots counts as perfect accuracy and avoids dividing by zero; 3 hits from 4 shots give
    // 0.75.
    if (mGame.GetStats().shotsFired == 0) return 1.0f;
    return float(mGame.GetStats().shotsHit) / float(mGame.GetStats().shotsFired);
}

int AggregatePlayData::Headshots() const { return Count(mGame.GetStats().headshots); }
int AggregatePlayData::DamageDelivered() const { return TruncateToInt(mGame.GetStats().damageDelivered); }
// Fractions are kept in the sum and dropped only here: two hits of 0.6 read as 1, not 0.
int AggregatePlayData::DamageTaken() const { return TruncateToInt(damageTaken); }
int AggregatePlayData::ItemsTaken() const { return Count(mGame.GetStats().itemsTaken); }
int AggregatePlayData::SecretsTaken() const { return Count(mGame.GetStats().secretsTaken); }
int AggregatePlayData::MapTimeSec() const { return TruncateToInt(mGame.GetStats().GetElapsedTime()); }

int AggregatePlayData::PlayerHealth() const {
    boost::shared_ptr<Player> player = LivePlayer(mGame);
    // Zero also stands for no player.
    return player ? player->GetHealth() : 0;
}

float AggregatePlayData::CurrentWeaponPointScale() const {
    boost::shared_ptr<Player> player = LivePlayer(mGame);
    Weapon *weapon = player ? player->GetCurrentWeapon() : nullptr;
    // Without a player or weapon the scale is 1, which leaves a multiplied score unchanged.
    return weapon ? weapon->pointScale : 1.0f;
}
