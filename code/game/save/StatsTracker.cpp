#include "code/game/save/StatsTracker.h"

#include <algorithm>

#include "System/SystemModulePlatform.h"

namespace {

uint64_t ClockNow() { return gPlatform ? gPlatform->GetSystemClockTicks() : 0; }

}  // namespace

void StatsTracker::OnLevelStart() { lastTick = ClockNow(); }

void StatsTracker::Tick(bool counting) {
    lastTick = ClockNow();
    if (counting && gPlatform) elapsedTicks += gPlatform->MillisecondsToSystemClockTicks(kTickMs);
}

float StatsTracker::GetElapsedTime() const {
    if (!gPlatform) return 0.0f;
    const double ms = gPlatform->SystemClockTicksToMilliseconds(elapsedTicks);
    return float(ms * 0.001);
}

void StatsTracker::OnCheckpointLoaded(const StatsTracker &saved) {
    // The level's start builds its pickups and crates again and counts them
    // a second time; the saved totals hold them, and what lay behind the
    // checkpoint, already.
    itemsTotal = saved.itemsTotal;
    secretsTotal = saved.secretsTotal;
    resumedTotalsPending = true;
    resumedItemsTotal = saved.itemsTotal;
    resumedSecretsTotal = saved.secretsTotal;
    shotsFired = saved.shotsFired;
    shotsHit = saved.shotsHit;
    headshots = saved.headshots;
    damageDelivered = 0.0f;
    itemsTaken = saved.itemsTaken;
    secretsTaken = saved.secretsTaken;
    pickupsTaken = saved.pickupsTaken;
    elapsedTicks = saved.elapsedTicks;
    lastTick = ClockNow();
}

void StatsTracker::OnLevelBuilt() {
    if (!resumedTotalsPending) return;
    resumedTotalsPending = false;
    itemsTotal = resumedItemsTotal;
    secretsTotal = resumedSecretsTotal;
}

void StatsTracker::OnPickupTaken(uint64_t name, bool secret) {
    if (name != 0) {
        if (std::find(pickupsTaken.begin(), pickupsTaken.end(), name) != pickupsTaken.end()) return;
        pickupsTaken.push_back(name);
    }
    ++(secret ? secretsTaken : itemsTaken);
    // A level resumed from a checkpoint keeps the totals saved in it; what is
    // taken after never counts past them (a save must pass a read's checks).
    if (itemsTaken > itemsTotal) itemsTotal = itemsTaken;
    if (secretsTaken > secretsTotal) secretsTotal = secretsTaken;
}
