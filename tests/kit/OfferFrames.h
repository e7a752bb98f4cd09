// An offer to dodge on screen must be one the player can take, judged on
// drawn pixels and through the real input path, cheaply enough for every
// bot ride:
// - while the dodge prompt's words show at full strength, the dodge button
//   shows lit (its ink against its ink undimmed);
// - a press of the dodge key the rider makes while the words show the
//   dodge prompt at full strength steps the view aside within a few passes
//   (the eye against its rail point, across the view);
// - a fireball the press was timed for (a few ticks away as the key went
//   down, no dodge running yet) does not land.
// The words and the button are looked at on every pass the words show;
// what a press did, on the passes after it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/ShownFrames.h"

class TolvaneGame;

namespace testkit {

struct OfferChecks {
    // The button's share of its ink undimmed while the words showed at full
    // strength; the step aside after a press (world units, across the
    // view); each timed fireball: 1 it missed, 0 it landed.
    FrameWorst buttonLit, keyAnswers, timedMiss;
};

struct OfferFramesReport {
    OfferChecks all;
    std::map<std::string, OfferChecks> byLevel;
    // One line for each check: judged, failed and the worst.
    std::string Summary() const;
};

// The words show at full strength from this share of their ink; the button
// is lit from this share of its ink undimmed (dimmed it draws at half).
const float kOfferWordsFull = 0.9f;
const float kOfferButtonLit = 0.75f;
// A press steps the view at least this far aside within kOfferAnswerPasses.
const float kOfferStepAside = 12.0f;
const int kOfferAnswerPasses = 8;
// A press is timed for a fireball this many ticks away, or nearer but not
// so near that it lands before a dodge can start.
const float kOfferTimedTicks = 7.0f, kOfferTimedLeast = 5.0f;
// The view stands on its rail point, nothing but the walk's bob and a
// quake's shake moving it aside, within this.
const float kOfferStill = 4.0f;

class OfferFrames {
public:
    // On the game's thread after each pass (kit/EndToEnd.h's Recording::onGameThread).
    void Look(TolvaneGame &game, int pass);
    // The rider's dodge key went down at pass (after that pass's look); the
    // nearest fireball aimed at the player and the ticks it had to fly (-1: none).
    void Pressed(int pass, const std::string &fireball, float ticks);
    const OfferFramesReport &Report() const { return mReport; }
    // Fails the running test for each check that failed, naming the worst.
    void ExpectFair() const;

private:
    void Note(FrameWorst OfferChecks::*check, float measure, bool failed, const std::string &what, int pass);
    void LookAtPresses(TolvaneGame &game, int pass, bool playing);
    void OnBlow(const std::string &attacker);

    struct Press {
        int pass;
        float aside = 0.0f;
        std::string fireball, state;
        bool timed = false;
        bool landed = false;
        bool judged = false;
    };
    OfferFramesReport mReport;
    std::string mLevel;
    // The last look saw the dodge prompt's words at full strength.
    bool mDodgeWordsFull = false;
    // How far aside the view stood at the last look.
    float mAsideNow = 0.0f;
    std::vector<Press> mPresses;
    std::vector<std::string> mBlows;
    const void *mEventsOf = nullptr;
    struct Events;
    std::shared_ptr<Events> mEvents;
};

}  // namespace testkit
