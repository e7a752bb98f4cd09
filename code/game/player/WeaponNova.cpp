// The Nova: fire held charges the shot, committing more and more of the
// magazine; the release (or a full charge) throws one projectile whose
// damage and pain grow with the charge.
#include <luabind/object.hpp>

#include <cmath>
#include <cstdio>

#include "Engine/GameInterface.h"
#include "Game/ScriptUtil.h"
#include "Util/Log.h"
#include "code/game/hooks/ShotHooks.h"
#include "code/game/objects/ScriptCount.h"
#include "code/game/player/Crosshair.h"
#include "code/game/player/Weapon.h"

namespace {

// Numbers the projectiles of the whole program, not of one weapon.
int novaProjectileNumber = 0;

// How far float steps of the charge may stray from the sum they stand for.
const float kChargeDrift = 1.0e-4f;

}  // namespace

std::string Weapon::NextNovaProjectileName() {
    if (novaProjectileNumber > 998) novaProjectileNumber = 0;
    ++novaProjectileNumber;
    char text[32];
    std::snprintf(text, sizeof text, "nova_projectile_%03d", novaProjectileNumber);
    return text;
}

void Weapon::OnChargeStart() {
    if (HasMagazine() && !MagazineHoldsShot()) {
        OnReloadInternal(false);
        return;
    }
    charge = float(ammoPerShot);
    modelController.PlayAnimation("startfire", false, 1.0f);
    SetState(Charging);
}

void Weapon::TickStateCharging() {
    charge += chargePerTick;
    // Steps of a fraction add up unevenly: fifteen steps of 1/15 may land a
    // hair below or above a whole number. Within that drift the charge is
    // the maximum itself; a step that overshoots fires with what it reached.
    if (maxCharge > 0.0f && std::fabs(charge - maxCharge) <= kChargeDrift) charge = maxCharge;
    // A charge past the magazine would be fired with ammunition the weapon
    // does not hold; a maximum of 0 or less is full from the start.
    const bool committed = HasMagazine() && GetDisplayMagazineCount() <= 0;
    const bool full = maxCharge <= 0.0f || charge >= maxCharge;
    if (modelController.IsAnimationFinished() || committed || full) OnChargeEnd();
    ammoDisplayDirty = true;
}

void Weapon::OnChargeEnd() {
    if (state != Charging) return;
    SetState(Firing);
    FireBurst();
    ammoDisplayDirty = true;
    if (HasMagazine() && !MagazineHoldsShot())
        OnReloadInternal(false);
    else
        SetState(Ready);
}

void Weapon::DoNovaFire() {
    if (!isNova || charge <= 0.0f) return;
    // A maximum of 0 or less counts as a full charge, never as a division by it.
    const float fraction = maxCharge > 0.0f ? charge / maxCharge : 1.0f;

    // The trace only gives the ray's direction; what it hit does not matter.
    Vector3 direction;
    if (ShotHooks *hooks = CurrentShotHooks()) {
        GameObjectManager::GetFirstObjectTouchingLineInfo trace;
        hooks->DoTraceLineFromScreenPoint(crosshair->GetPos(), trace, &direction);
    }

    // Only an absent key is reported missing; a value of another kind gets
    // the cast warning and then the table line.
    luabind::object definition;
    Properties::const_iterator where;
    if (properties.Find(Hash("nova_projectile_definition"), where))
        properties.Get<luabind::object>("nova_projectile_definition", definition);
    else
        properties.GetRequired<luabind::object>("nova_projectile_definition", definition);
    if (!ScriptUtil::IsTable(definition)) {
        Log(kLogPrint, "Weapon: had a nova_projectile_definition that wasn't a table\n");
        return;
    }
    Properties bag;
    ScriptUtil::PropertiesFromTable(bag, definition);
    bag.Set("name", NextNovaProjectileName());
    bag.Set<float>("Damage", fraction * float(shotDamage));
    bag.Set<Vector3>("Direction", direction);
    bag.Set<float>("PainMultiplier", fraction * painMultiplier);
    const Vector3 from = GetPlayerPos();
    bag.Set<float>("tx", from.x);
    bag.Set<float>("ty", from.y);
    bag.Set<float>("tz", from.z);
    if (Game()) Game()->GetObjectManager().Instance(bag);

    const int left = magazineCount - ScriptCountFromNumber(charge);
    magazineCount = left > 0 ? left : 0;
    charge = 0.0f;
}
