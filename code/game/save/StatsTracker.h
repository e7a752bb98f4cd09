#pragma once
#include <cstdint>
#include <vector>

// The statistics of the level in play. The weapons, pickups, player and
// breakable objects add to the counters directly; the end-of-level score,
// the challenge play data and the checkpoint read them. Copied by value.
//
// Play time is the ticks the game module marks as play (not paused, no
// cinematic, no script waiting for a tap), a game tick's length each, kept
// in platform clock ticks. What the wall clock did meanwhile (a slow
// machine's dropped ticks, a stall, a hidden window) does not count: the
// level's time is the time the level was played.
class StatsTracker {
public:
    StatsTracker() {}

    void Reset() { *this = StatsTracker(); }
    // The level has started: play time is measured from now.
    void OnLevelStart();
    // The length of one game tick (30 a second), in milliseconds.
    static constexpr double kTickMs = double(33.333336f);

    // Once per game tick, paused or not: a counting tick adds one tick's
    // length to the play time. Every tick moves the clock mark.
    void Tick(bool counting);
    // Play time in seconds.
    float GetElapsedTime() const;

    // Takes over a checkpoint's saved statistics after its level reloaded;
    // the damage dealt is not kept in checkpoints. The level's totals are
    // the saved ones once its start has built it again (OnLevelBuilt).
    void OnCheckpointLoaded(const StatsTracker &saved);
    // The level's start has run. Resumed from a checkpoint, what the start
    // built again was counted in the saved totals already: they stand, and
    // only what the ride brings from here on adds to them.
    void OnLevelBuilt();
    // Brings a saved copy's play time up to the live tracker's.
    void OnUpdateTotalTime(const StatsTracker &live) { elapsedTicks = live.elapsedTicks; }
    // The player took a pickup, known by the hash of its name (0: unnamed).
    // A named pickup counts once among the items or the secrets taken,
    // however often a checkpoint brings it back.
    void OnPickupTaken(uint64_t name, bool secret);
    // A shot's outcome: whether it hit anything and the damage it dealt.
    void OnShotLanded(bool hit, float damage) {
        if (hit) ++shotsHit;
        damageDelivered += damage;
    }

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
    // The pickups counted as taken, by name hash. The checkpoint file keeps
    // as many as the room its expired names leave (up to 255); the game
    // module also carries them over a checkpoint reload.
    std::vector<uint64_t> pickupsTaken;

private:
    // A checkpoint's totals, kept until the level's start has run.
    bool resumedTotalsPending = false;
    uint32_t resumedItemsTotal = 0, resumedSecretsTotal = 0;
};
