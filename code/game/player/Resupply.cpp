#include "code/game/player/Resupply.h"

#include <climits>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Util/Log.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "code/game/player/ScriptNumbers.h"
#include "code/game/player/Weapon.h"

namespace {

const float kDefaultDelaySeconds = 2.0f;
// A box of its kind this near its spot lies there already.
const float kSpotReach = 64.0f;

}  // namespace

Resupply::Resupply(Properties &props)
    : GameObject(props), otherBelow(0), amount(0.0f), hasAmount(false), below(1),
      delaySeconds(kDefaultDelaySeconds), waiting(false), laid(0) {
    properties.GetRequired<std::string>("type", kind);
    properties.Get<std::string>("with", otherKind);
    float otherMark = 0.0f;
    if (properties.Get<float>("with_below", otherMark)) otherBelow = ScriptAmountFromNumber(otherMark);
    properties.Get<std::string>("modelname", modelName);
    hasAmount = properties.Get<float>("amount", amount);
    float mark = 1.0f;
    if (properties.Get<float>("below", mark)) below = ScriptAmountFromNumber(mark);
    properties.Get<float>("delay", delaySeconds);
    if (!(delaySeconds >= 0.0f)) delaySeconds = 0.0f;
    // It lays boxes; nothing of its own is drawn or hit.
    DisableDraw();
}

unsigned int Resupply::Holding(const Player &player, const std::string &kind) {
    if (kind == "health") return player.GetHealth() > 0 ? unsigned(player.GetHealth()) : 0u;
    const AmmoType ammo = AmmoTypeFromName(kind);
    unsigned long long held = player.GetAmmoCountForType(ammo);
    for (const boost::shared_ptr<Weapon> &weapon : player.weapons) {
        if (!weapon || weapon->ammoType != ammo) continue;
        if (weapon->infiniteAmmo) return UINT_MAX;
        if (weapon->magazineCount > 0) held += unsigned(weapon->magazineCount);
    }
    return held > UINT_MAX ? UINT_MAX : unsigned(held);
}

bool Resupply::Short(const Player &player) const {
    return Holding(player, kind) < below && (otherKind.empty() || Holding(player, otherKind) < otherBelow);
}

bool Resupply::BoxLies() const {
    // Its own, or one of the same kind the level left at the spot.
    for (const auto &entry : Game()->GetObjectManager().objects.pairs) {
        const PickupItem *item = dynamic_cast<const PickupItem *>(entry.second.get());
        if (!item || !item->drawEnabled) continue;
        std::string type;
        if (item->name == box ||
            (item->properties.Get<std::string>("type", type) && type == kind &&
             item->basePos.DistanceSquaredFrom(transform.position) < kSpotReach * kSpotReach))
            return true;
    }
    return false;
}

void Resupply::OnFrameTick() {
    if (!Game() || kind.empty()) return;
    const Player *player = dynamic_cast<const Player *>(Game()->GetPlayer().lock().get());
    // Short and with no box in front of him: the wait starts, and a box is
    // laid when it is over if he is short still.
    const bool wanted = player && !player->dead && !BoxLies() && Short(*player);
    if (!wanted) {
        waiting = false;
        return;
    }
    if (!waiting) {
        waiting = true;
        wait.StartCountdownSec(delaySeconds);
    }
    if (!wait.IsExpired()) return;
    waiting = false;
    LayBox();
}

void Resupply::LayBox() {
    // A name of its own each time: a name taken by another object refuses the spawn.
    box = name + "_box_" + std::to_string(++laid);
    Properties bag;
    bag.Set("classname", "PickupItem");
    bag.Set("name", box);
    if (!modelName.empty()) bag.Set("modelname", modelName);
    bag.Set("type", kind);
    // A way out of a held fight, not a find.
    bag.Set<bool>(PickupItem::kUncountedKey, true);
    if (hasAmount) bag.Set<float>("amount", amount);
    bag.Set<float>("tx", transform.position.x);
    bag.Set<float>("ty", transform.position.y);
    bag.Set<float>("tz", transform.position.z);
    if (!Game()->GetObjectManager().Instance(bag))
        Log(kLogError, "WARNING: resupply '%s': the box '%s' could not be laid\n", name.c_str(), box.c_str());
}
