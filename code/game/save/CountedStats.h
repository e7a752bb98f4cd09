#pragma once
#include <cstdint>

#include "code/game/hooks/ProgressHooks.h"
#include "code/game/save/StatsTracker.h"

// The run's statistics, counted as the shots, the pickups and the player's
// take tell them.
class CountedStats : public ProgressHooks {
public:
    void CountShotFired() override { ++stats.shotsFired; }
    void CountShotLanded(bool hit, float damage) override { stats.OnShotLanded(hit, damage); }
    void CountHeadshots(uint32_t heads) override { stats.headshots += heads; }
    void CountItemPlaced() override { ++stats.itemsTotal; }
    void CountPickupTaken(uint64_t name, bool secret) override { stats.OnPickupTaken(name, secret); }
    StatsTracker GetStatsNow() const override { return stats; }

    StatsTracker stats;
};
