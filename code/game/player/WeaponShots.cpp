// Shot resolution: a burst traces one line per pellet from points scattered
// about the reticle and sends each object it hit one summed "TakeDamage".
#include <map>

#include "Engine/GameInterface.h"
#include "Math/Util.h"
#include "Math/Vector2.h"
#include "System/SystemModuleSound.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/hooks/ShotHooks.h"
#include "code/game/objects/Blow.h"
#include "code/game/player/Crosshair.h"
#include "code/game/player/Weapon.h"
#include "code/game/player/WeaponFlash.h"

namespace {

// One burst's damage to one target.
struct DamageDone {
    float damage = 0.0f;
    int hits = 0;
};

// Shared references keep every target alive until its message is sent.
typedef std::map<boost::shared_ptr<GameObject>, DamageDone> DamageMap;
// Used as a set: only its size is read, so several head hits on one monster count as one headshot.
typedef std::map<boost::shared_ptr<GameObject>, bool> HeadshotSet;

const char *const kNumberedFlashes[] = {"fire1", "fire2", "fire3", "fire4"};

bool HasNumberedFlashes(const std::string &weaponName) {
    return weaponName == "machinegun" || weaponName == "minigun" || weaponName == "pulsegun";
}

}  // namespace

// Gives full damage up to falloffStart, then a straight line down to nothing at hitRange. Settings
// that leave no span between the two switch the falloff off. Hits past the range are dropped by
// FireBurst, not here.
float Weapon::GetDamageFalloffForTrace(const GameObjectManager::GetFirstObjectTouchingLineInfo &trace) const {
    const float range = hitRange;
    const float start = falloffStart;
    if (!damageFalloff || range <= 0.0f || start <= 0.0f || range <= start) return 1.0f;
    const float distance = (trace.collision.point - GetPlayerPos()).Length();
    if (distance <= 0.0f || distance * distance >= range * range || distance < start) return 1.0f;
    // The divisor is negative, so the factor falls with distance: start 10, range 30 and distance
    // 20 give 10 / -20 + 1 = 0.5.
    const float factor = (distance - start) / (start - range) + 1.0f;
    return factor < 0.0f ? 0.0f : (factor > 1.0f ? 1.0f : factor);
}

void Weapon::FireBurst() {
    // The caller must have entered Firing first, as OnChargeEnd does; in any other state the burst
    // is silently skipped.
    if (!(MagazineHoldsShot() || !HasMagazine()) || state != Firing) return;
    PlayOnce(fireSound);
    modelController.PlayAnimation("fire", false, 1.0f);
    // Entering Firing set the counter to the full delay; zeroing it here makes the next shot wait.
    fireDelayCounter = 0;

    if (WeaponFlash *muzzle = dynamic_cast<WeaponFlash *>(flash.get())) {
        muzzle->active = true;
        muzzle->drawPos = drawPosition;
        muzzle->drawAngles = drawAngles;
        const char *animation = HasNumberedFlashes(name) ? kNumberedFlashes[RandomArrayIndex(4)] : "fire";
        muzzle->modelController.PlayAnimation(animation, false, 1.0f);
    }

    // A charging weapon pays in DoNovaFire instead, by its charge rather than by ammoPerShot.
    if (HasMagazine() && !charging) {
        magazineCount -= ammoPerShot;
    }
    // Warns once; the flag stays set until a reload begins.
    if (magazineCount <= lowAmmoThreshold && !lowAmmoWarned) {
        PlayOnce("UI/LowAmmo");
        lowAmmoWarned = true;
    }
    --shotsRemaining;

    ShotHooks *hooks = CurrentShotHooks();
    ProgressHooks *progress = CurrentProgressHooks();
    if (progress) progress->CountShotFired();
    // The Nova's burst is its projectile.
    if (charging) {
        DoNovaFire();
        return;
    }

    const Vector3 playerPos = GetPlayerPos();
    // The shot's damage is shared evenly: 80 over 8 pellets is 10 each, before falloff and
    // headshots.
    const float pelletBase = pelletCount > 0 ? float(shotDamage) / float(pelletCount) : 0.0f;
    DamageMap damageDone;
    HeadshotSet headshots;
    float totalDamage = 0.0f;
    bool monsterHit = false;
    Vector3 impactPoint;
    for (int pellet = 0; pellet < pelletCount && hooks; ++pellet) {
        // Angle and radius are drawn separately, so pellets crowd toward the reticle instead of
        // filling the circle evenly.
        const Vector2 aim = crosshair->GetPos() + Vector2::CreateFromAngleDegrees(RandomFloat(0.0f, 359.99f)) *
                                                      RandomFloat(0.0f, spread);
        GameObjectManager::GetFirstObjectTouchingLineInfo trace;
        Vector3 direction;
        const bool hit = hooks->DoTraceLineFromScreenPoint(aim, trace, &direction);
        // Comes before the hit test, so pellets that miss show the effect too.
        if (!firingEffect.empty())
            hooks->SpawnParticleEmitterWithVelocity(firingEffect, playerPos, direction * firingEffectSpeed);
        if (!hit || !trace.object || !trace.object->HasHealth()) continue;
        const Vector3 &point = trace.collision.point;
        if ((point - playerPos).LengthSquared() > hitRange * hitRange) continue;

        float factor = GetDamageFalloffForTrace(trace);
        if (trace.object->IsMonster()) {
            impactPoint = point;
            monsterHit = true;
            if (trace.collision.headHit) {
                // Multiplies the falloff: 0.5 at a distance with a multiplier of 2 gives 1.0.
                factor *= headshotMultiplier;
                headshots[trace.object] = true;
            }
        }
        trace.object->PlayHitEffect(point, trace.collision.headHit);
        const float damage = factor * pelletBase;
        totalDamage += damage;
        DamageDone &done = damageDone[trace.object];
        done.damage += damage;
        ++done.hits;
    }

    // One sound for the whole burst, at the last monster hit.
    if (monsterHit && gSound) gSound->PlaySound("Impact/Bullet/Flesh", impactPoint);
    if (progress) progress->CountShotLanded(!damageDone.empty(), totalDamage);
    for (DamageMap::value_type &target : damageDone) {
        // Pain follows the share of pellets that landed: 6 of 8 with a multiplier of 2 gives 1.5.
        // A target exists only if a pellet hit it, so pelletCount is not zero here.
        Properties payload = TakeDamagePayload(
            Blow(target.second.damage).Pain(float(target.second.hits) / float(pelletCount) * painMultiplier));
        target.first->RecvMessage("TakeDamage", payload);
    }
    if (progress) progress->CountHeadshots(uint32_t(headshots.size()));
}
