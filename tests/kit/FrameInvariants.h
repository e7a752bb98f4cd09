// What must hold on every frame of a ride, judged on drawn pixels
// (kit/ScreenShare.h), not by the game's own rule:
// - when the player's health falls, each monster whose blow fell shows its
//   torso's centre on the screen clear of every HUD element, and the HUD
//   hides less than half of what of it lies on the screen in front of the
//   world (as an attack's start is judged);
// - while the ride is held in a fight and no gun the player holds can fire,
//   once a box of a held gun's ammunition has shown (or the box's three
//   seconds have passed), such a box shows at least three quarters of
//   itself, monsters, the HUD and the gun counting as cover.
// A blow is looked at on the frame it fell, a box every few frames; a
// frame taken up by a dodge or a grab swings the view and is not judged.
#pragma once

#include <map>
#include <memory>
#include <string>

class TolvaneGame;

namespace testkit {

// The worst frame found for one invariant: the smallest share measured
// (1 when none was judged), where, and how many frames failed.
struct WorstFrame {
    int judged = 0, failed = 0;
    float share = 1.0f;
    std::string what;
    std::map<std::string, float> byLevel;
    void Judge(const std::string &level, float share, const std::string &what, bool fails);
};

struct FrameInvariantReport {
    WorstFrame blows, boxes;
    // A line for each of the first few failures.
    std::string failures;
};

// A box shows at least this share of itself.
const float kBoxShowsWhole = 0.75f;

class FrameInvariants {
public:
    explicit FrameInvariants(FrameInvariantReport &report);
    ~FrameInvariants();
    // On the game's thread after each pass (kit/EndToEnd.h's
    // Recording::onGameThread).
    void Look(TolvaneGame &game, int pass);

private:
    struct Watch;
    std::unique_ptr<Watch> mWatch;
};

// Every blow judged fair (a gtest expectation), the worst named; the boxes'
// failures are printed, not yet expected.
void ExpectFairFrames(const FrameInvariantReport &report);
// Per level, the worst frame of each invariant, for the bot table.
std::string FrameRows(const FrameInvariantReport &report, const std::string &way);

}  // namespace testkit
