#include "code/game/player/PickupItem.h"

#include <cmath>

#include "Engine/DebugDraw.h"
#include "Engine/GameInterface.h"
#include "Math/Util.h"
#include "code/game/hooks/ShotHooks.h"
#include "code/game/objects/AmbientModel.h"
#include "code/game/objects/BreakableObject.h"
#include "code/game/save/StatsTracker.h"
#include "xo/xoSphere.h"

const char *const PickupItem::kUncountedKey = "isResupply";

bool PickupItem::Counted(const GameObject &pickup) {
    bool uncounted = false;
    pickup.properties.Get<bool>(kUncountedKey, uncounted);
    return !uncounted;
}

PickupItem::PickupItem(Properties &props)
    : GameObject(props), basePos(transform.position), radius(36.0f), spinAngle(0.0f), isSecret(false) {
    // Without the model the pickup draws nothing but can still be taken.
    UseCachedModel(*this);
    modelController.PlayAnimation(kStringIdle, true, 1.0f);
    properties.Get<bool>("IsSecret", isSecret);
    properties.Get<float>("radius", radius);
    // Each pickup counts once: as an item, or as a secret of the level. A
    // crate's content was counted as a secret with its crate.
    bool fromBreakable = false;
    properties.Get<bool>(BreakableObject::kItemFromBreakableKey, fromBreakable);
    ShotHooks *hooks = CurrentShotHooks();
    if (!Counted(*this)) return;
    if (!isSecret && hooks)
        ++hooks->GetStats().itemsTotal;
    else if (isSecret && !fromBreakable && Game())
        Game()->AddSecretToLevelTotal();
}

void PickupItem::OnFrameTick() {
    // Both use the phase before the step: the first tick is unturned and at rest.
    AxisAngleToQuat(Vector3(0.0f, 1.0f, 0.0f), spinAngle, transform.rotation);
    const float lift = 2.0f * std::sin(spinAngle);
    transform.position.y = basePos.y + lift * lift;
    spinAngle += 0.1f;
}

void PickupItem::OnDraw() { DrawModelAtTransform(*this); }

void PickupItem::OnDrawDebug() {
    DrawDebugSphere(transform.position, Vector3(radius, radius, radius), Vector3(0.0f, 0.0f, 1.0f));
}

bool PickupItem::IsTouchingLine(CollisionInfo &, const Vector3 &start, const Vector3 &dir, float &t,
                                float &t2) const {
    if (!drawEnabled) return false;
    const Vector3 &c = transform.position;
    const vesk::xoSphere sphere(vesk::xoVec3(c.x, c.y, c.z), radius);
    return sphere.RayIntersection(vesk::xoVec3(start.x, start.y, start.z), vesk::xoVec3(dir.x, dir.y, dir.z), t, t2);
}
