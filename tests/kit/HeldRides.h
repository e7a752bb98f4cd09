// A ride held in a fight must always be able to go on. Looked at after each
// pass of play on the game's thread (where a look may draw), a held ride,
// one whose camera has stood still on its rail while the player plays (not
// grabbed, not in cover, not asked to tap, not fading out to the level's
// end):
// - with no live monster left that it could wait for (and short of the
//   rail's end, where the level's end takes over), moves again within
//   the longest time a level's script holds it after its fight (six
//   seconds) and a second for the camera's ease;
// - with monsters left, shows one of them on the drawn frame (at least a
//   quarter of it, in drawn pixels clear of the HUD and the gun) within
//   five seconds, and again within five seconds of every look that found
//   none: nothing the ride waits for stays out of the player's sight.
// Paused play counts toward neither.
#pragma once

#include <string>

class TolvaneGame;

namespace testkit {

const int kRideOnWithinPasses = 7 * 30;
const int kWaitedShowsWithinPasses = 5 * 30;
// A monster shows when at least this share of it does.
const float kWaitedShowsShare = 0.25f;

struct HeldRideReport {
    // Holds met, and those that broke a rule above (each counted once).
    int holds = 0, stuck = 0, unseen = 0;
    // The longest a held ride stood with nothing left, and with nothing of
    // what was left shown, in passes of play.
    int longestEmptyPasses = 0, longestUnseenPasses = 0;
    // A line for each broken rule: the level, the pass, where and what.
    std::string what;
};

class HeldRideWatch {
public:
    explicit HeldRideWatch(HeldRideReport &report) : mReport(report) {}
    // After a pass, on the game's thread.
    void Look(TolvaneGame &game, int pass);

private:
    void Reset();

    HeldRideReport &mReport;
    float mLastRail = -1.0f;
    int mStill = 0;
    int mPlay = 0;  // passes of play seen
    bool mHeld = false, mStuckSaid = false, mUnseenSaid = false;
    int mEmptyFor = 0, mLastShown = 0, mNextLook = 0;
    int mLines = 0;
};

// No held ride stood with nothing left, or with nothing it waited for in sight, past its time.
void ExpectHeldRidesGoOn(const HeldRideReport &report);

}  // namespace testkit
