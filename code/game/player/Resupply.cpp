#include "code/game/player/Resupply.h"

#include <algorithm>
#include <climits>
#include <sstream>

#include "Engine/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "Util/Log.h"
#include "code/game/player/AmmoType.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "code/game/player/ScriptNumbers.h"
#include "code/game/player/Weapon.h"

namespace {

const float kDefaultDelaySeconds = 2.0f;
// A box of its kind this near its spot lies there already.
const float kSpotReach = 64.0f;
// With a box the level left at the spot, it looks again this often: soon
// after that box is taken, without looking every tick.
const float kLookAgainSeconds = 0.25f;

// The most boxes all supplies lay in one tick, the rest on the ticks after:
// a fight lays three at most, and a script that made thousands of supplies
// still costs the tick only a few new objects.
const int kMostBoxesATick = 8;
struct LaidThisTick {
    const GameInterface *game = nullptr;
    unsigned int tick = 0;
    int count = 0;
};
LaidThisTick sLaid;

}  // namespace

Resupply::Resupply(Properties &props)
    : GameObject(props), amount(0.0f), hasAmount(false), below(1), otherBelow{0, 0, 0},
      delaySeconds(kDefaultDelaySeconds), waiting(false), laid(0) {
    properties.GetRequired<std::string>("type", kind);
    std::istringstream names(kind);
    for (std::string name; names >> name;) {
        // Each kind once: the list is at most the four kinds, however long
        // the text a script gave.
        if (std::find(kinds.begin(), kinds.end(), name) != kinds.end()) continue;
        AmmoType ammo;
        if (name == "health" ? kinds.empty() && kind == "health" : AmmoTypeNamed(name, ammo))
            kinds.push_back(name);
        else
            Log(kLogError, "ERROR: resupply '%s': '%s' is no kind of supply (health, or bullets, shells, cells)\n",
                this->name.c_str(), name.c_str());
    }
    properties.Get<std::string>("modelname", modelName);
    hasAmount = properties.Get<float>("amount", amount);
    float mark = 1.0f;
    if (properties.Get<float>("below", mark)) below = ScriptAmountFromNumber(mark);
    for (int k = 0; k < 3; ++k)
        if (properties.Get<float>(std::string(AmmoTypeName(AmmoType(k))) + "_below", mark))
            otherBelow[k] = ScriptAmountFromNumber(mark);
    properties.Get<float>("delay", delaySeconds);
    if (!(delaySeconds >= 0.0f)) delaySeconds = 0.0f;
    // It lays boxes; nothing of its own is drawn or hit.
    DisableDraw();
}

unsigned int Resupply::Holding(const Player &player, const std::string &kind) {
    if (kind == "health") return player.GetHealth() > 0 ? unsigned(player.GetHealth()) : 0u;
    AmmoType ammo;
    if (!AmmoTypeNamed(kind, ammo)) return 0u;
    unsigned long long held = player.GetAmmoCountForType(ammo);
    for (const boost::shared_ptr<Weapon> &weapon : player.weapons) {
        if (!weapon || weapon->ammoType != ammo) continue;
        if (weapon->infiniteAmmo) return UINT_MAX;
        if (weapon->magazineCount > 0) held += unsigned(weapon->magazineCount);
    }
    return held > UINT_MAX ? UINT_MAX : unsigned(held);
}

unsigned int Resupply::MarkOf(const std::string &ammoKind) const {
    AmmoType ammo;
    if (AmmoTypeNamed(ammoKind, ammo) && otherBelow[ammo] > 0) return otherBelow[ammo];
    for (const std::string &own : kinds)
        if (own == ammoKind) return below;
    // Enough while it can fire at all.
    return 1u;
}

bool Resupply::Short(const Player &player) const {
    if (kinds.empty()) return false;
    if (kinds[0] == "health") return Holding(player, "health") < below;
    // Short only when no gun he holds has enough of what it fires.
    for (const boost::shared_ptr<Weapon> &weapon : player.weapons) {
        if (!weapon) continue;
        const char *fires = AmmoTypeName(weapon->ammoType);
        if (Holding(player, fires) >= MarkOf(fires)) return false;
    }
    return true;
}

std::string Resupply::KindFor(const Player &player) const {
    for (const std::string &what : kinds) {
        if (what == "health") return what;
        AmmoType ammo;
        if (!AmmoTypeNamed(what, ammo)) continue;
        for (const boost::shared_ptr<Weapon> &weapon : player.weapons)
            if (weapon && weapon->ammoType == ammo) return what;
    }
    return std::string();
}

bool Resupply::OwnBoxLies() const {
    const boost::shared_ptr<GameObject> lying = mBox.lock();
    return lying && lying->drawEnabled;
}

bool Resupply::LevelBoxLies() const {
    for (const std::string &what : kinds)
        if (PickupItem::ShownNear(what, transform.position, kSpotReach)) return true;
    return false;
}

bool Resupply::BoxLies() const { return OwnBoxLies() || LevelBoxLies(); }

void Resupply::OnFrameTick() {
    if (!Game() || kinds.empty()) return;
    const Player *player = dynamic_cast<const Player *>(Game()->GetPlayer().lock().get());
    // Short and with no box of its own in front of him: the wait starts, and
    // a box is laid when it is over if he is short still and the level has
    // left none at the spot.
    const std::string what = player && !player->dead && Short(*player) ? KindFor(*player) : std::string();
    if (what.empty() || OwnBoxLies()) {
        waiting = false;
        return;
    }
    if (!waiting) {
        waiting = true;
        wait.StartCountdownSec(delaySeconds);
    }
    if (!wait.IsExpired()) return;
    if (LevelBoxLies()) {
        wait.StartCountdownSec(kLookAgainSeconds);
        return;
    }
    const unsigned int tick = Game()->GetUnpausedTickCount();
    if (sLaid.game != Game() || sLaid.tick != tick) sLaid = LaidThisTick{Game(), tick, 0};
    if (sLaid.count >= kMostBoxesATick) return;
    ++sLaid.count;
    waiting = false;
    LayBox(what);
}

void Resupply::LayBox(const std::string &what) {
    // A name of its own each time: a name taken by another object refuses the spawn.
    box = name + "_box_" + std::to_string(++laid);
    Properties bag;
    bag.Set("classname", "PickupItem");
    bag.Set("name", box);
    if (!modelName.empty()) bag.Set("modelname", modelName);
    bag.Set("type", what);
    // A way out of a held fight, not a find.
    bag.Set<bool>(PickupItem::kUncountedKey, true);
    if (hasAmount) bag.Set<float>("amount", amount);
    bag.Set<float>("tx", transform.position.x);
    bag.Set<float>("ty", transform.position.y);
    bag.Set<float>("tz", transform.position.z);
    mBox = Game()->GetObjectManager().Instance(bag);
    // Said once: a world too full to take it stays full a while.
    if (mBox.expired() && !mSaidUnlaid) {
        mSaidUnlaid = true;
        Log(kLogError, "WARNING: resupply '%s': the box '%s' could not be laid\n", name.c_str(), box.c_str());
    }
}
