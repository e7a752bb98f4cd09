#pragma once
#include <cstdint>

// The statistics of the level in play. The weapons, pickups, player and
// breakable objects add to the counters directly; the end-of-level score,
// the challenge play data and the checkpoint read them. Copied by value.
//
// Play time runs on the platform's monotonic clock, not the game clock, and
// only across ticks the game module marks as play (not paused, no
// cinematic, no script waiting for a tap).
class StatsTracker {
public:
    StatsTracker() {}

    void Reset() { *this = StatsTracker(); }
    // The level has started: play time is measured from now.
    void OnLevelStart();
    // Once per game tick, paused or not. Every tick moves the clock mark, so
    // time spent while not counting never reaches the play time.
    void Tick(bool counting);
    // Play time in seconds.
    float GetElapsedTime() const;

    // Takes over a checkpoint's saved statistics after its level reloaded.
    // The totals stay as the reloaded level counted them; the damage dealt
    // is not kept in checkpoints.
    void OnCheckpointLoaded(const StatsTracker &saved);
    // Brings a saved copy's play time up to the live tracker's.
    void OnUpdateTotalTime(const StatsTracker &live) { elapsedTicks = live.elapsedTicks; }

    uint32_t shotsFired = 0;
    uint32_t shotsHit = 0;
    uint32_t headshots = 0;
    float damageDelivered = 0.0f;
    uint32_t itemsTotal = 0;
    uint32_t itemsTaken = 0;
    uint32_t secretsTotal = 0;
    uint32_t secretsTaken = 0;
    // Platform clock at the level start or the last tick.
    uint64_t lastTick = 0;
    // Play time in platform clock ticks.
    uint64_t elapsedTicks = 0;
};
