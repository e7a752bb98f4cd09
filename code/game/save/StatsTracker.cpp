#include "code/game/save/StatsTracker.h"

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
    shotsFired = saved.shotsFired;
    shotsHit = saved.shotsHit;
    headshots = saved.headshots;
    damageDelivered = 0.0f;
    itemsTaken = saved.itemsTaken;
    secretsTaken = saved.secretsTaken;
    elapsedTicks = saved.elapsedTicks;
    lastTick = ClockNow();
}
