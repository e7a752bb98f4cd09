// What a ride's frames must show of the monsters that fight up close,
// judged on drawn pixels (kit/ScreenShare.h), with the HUD and the gun in
// the player's hands both as cover (he sees neither through):
// - BLOW: when a monster's blow lands (a swing, a bite, a squeeze), its
//   torso's centre shows on the screen, neither HUD nor gun over it, and
//   they cover less than half of what of it shows in front of the world;
// - REACH: a monster standing within its reach of the player shows so
//   within two seconds (it steps to where he sees it, or away).
// Look is called on the game's thread between two passes; it draws into the
// game's frame buffer, which the next drawn pass clears, and changes nothing
// in the game. A blow is looked at on the frame it landed, a monster at reach
// every few passes.
#pragma once

#include <map>
#include <memory>
#include <string>

class TolvaneGame;

namespace testkit {

struct MeleeWorst {
    int judged = 0, failed = 0;
    // The worst measure and where: for a blow the share left uncovered (1:
    // none judged), for a reach the longest wait unseen in seconds (0: none).
    float worst = 0.0f;
    std::string where;
    std::map<std::string, float> byLevel;
};

struct MeleeFramesReport {
    MeleeWorst blows, reaches;
    // A line for each of the first few failures.
    std::string failures;
    // TOLVANE_FRAME_REPORT's lines: the worst frame of each check by level.
    std::string Summary(const std::string &way) const;
};

// A blow's monster shows at least this share of itself clear of the HUD
// and the gun; a monster at reach (within its melee range, and this much
// more for rounding) shows so within this many passes.
const float kBlowShowsClear = 0.5f;
const int kReachShowsWithinPasses = 60;
const float kReachSlack = 1.0f;
const int kReachLookEvery = 3;

class MeleeFrames {
public:
    MeleeFrames();
    ~MeleeFrames();
    void Look(TolvaneGame &game, int pass);
    const MeleeFramesReport &Report() const;
    // Fails the running test for each blow judged unfair, naming them; the
    // monsters at reach unseen too long are printed, not yet held to.
    void ExpectFair() const;

private:
    struct Watch;
    std::unique_ptr<Watch> mWatch;
};

}  // namespace testkit
