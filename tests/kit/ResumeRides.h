// A ride resumed from a checkpoint meets what the unbroken ride meets after
// it. A level is ridden from its start to its results by a player who cannot
// die (a grab shaken off, a tap asked for given at once), keeping each
// checkpoint record it saves; then each record is resumed, as the main
// menu's Resume does, and ridden to the results again. What a ride meets
// after a point, looked at before each pass:
// - the monsters, by kind: those standing in the fight at the point (alive,
//   shown, not stood down) and each that appears after it;
// - the captions and notices of the story, in order: each text that shows
//   on a caption or the centre print (the player's own notices, such as
//   pickups and the checkpoint's, are his, not the level's);
// - the holds: each time the ride comes to stand still on its rail while he
//   plays, and each tap it comes to wait for (one under way at the point
//   goes on as it was and is not counted).
// The unbroken ride's record after each checkpoint must equal the resumed
// ride's. Monsters are put down by a way of playing (below), the same in
// both rides.
#pragma once

#include <map>
#include <string>
#include <vector>

class TolvaneGame;

namespace testkit {

// How the rides fight: every monster put down as soon as the ride is held
// (a player who fights only what stops him), or each one two seconds after
// it first shows (a quick shot), or so but the level's first monster left
// standing until the ride is held (a player who lets one pass him).
enum class ResumeFight { kWhenHeld, kQuick, kSparesTheFirst };

// What a ride met from some point on.
struct RideMet {
    std::map<std::string, int> monsters;  // by kind
    std::vector<std::string> captions;
    int holds = 0, taps = 0;
    std::string Describe() const;
};

struct ResumeComparison {
    int checkpoint = 0;
    bool resumedToResults = false;
    RideMet unbroken, resumed;
    bool Same() const;
};

struct ResumeRideReport {
    std::string level;
    bool unbrokenToResults = false;
    std::vector<ResumeComparison> checkpoints;
    // One line a checkpoint: the level, the checkpoint and what differed (or "same").
    std::string Summary() const;
};

ResumeRideReport RideResumingEveryCheckpoint(const std::string &level, ResumeFight fight);

// The unbroken ride reached the results, saved a checkpoint on the way, and
// every resumed ride reached them too, meeting what the unbroken one met.
void ExpectResumedRidesMeetTheSame(const ResumeRideReport &report);

}  // namespace testkit
