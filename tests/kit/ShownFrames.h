// What a player must be able to see on every frame of a ride, judged on
// drawn pixels (not by asking the game's own rules), cheaply enough to run
// through every bot ride:
// - the warning sign is never bare: while the sign shows (at least a fifth
//   of its full ink), its words show at least half of theirs;
// - nothing of play over the ends: over the statistics screen and from the
//   moment a challenge is decided until the next level loads, the frame the
//   game draws shows no HUD, no weapon button or reticle and no play text
//   (captions, prompts, messages; the centre print that ends a challenge is
//   the end's own), and once such an end has gone black, play never shows
//   through again; and a failed challenge's end shows its word, "Challenge
//   Failed", on some frame;
// - the held gun stays at least a third in view (its pixels on the screen
//   against those of the same gun at its place of rest), except while it is
//   being changed or a cinematic's bars are in.
//
// Look is called on the game's thread between two passes (kit/EndToEnd.h's
// Recording::onGameThread): it draws into the game's frame buffer, which the
// next drawn pass clears, and changes nothing in the game. The sign is judged
// on every pass it shows, the ends on every pass, the gun every few passes.
#pragma once

#include <map>
#include <string>

class TolvaneGame;
class UIElement;

namespace testkit {

struct FrameWorst {
    int judged = 0, failed = 0;
    // The worst measure seen and where (level, pass, what); for the sign the
    // words' share of their ink, for the gun its share in view (1: nothing
    // worse than full), for the ends the pixels of play shown (0: none).
    float worst = -1.0f;
    std::string where;
};

struct FrameChecks {
    FrameWorst signWords, endsClear, gunInView;
    // Each failed challenge's end, judged as it closes: whether it said
    // "Challenge Failed" on some frame (the most pixels the word showed).
    FrameWorst failureSaid;
};

struct ShownFramesReport {
    FrameChecks all;
    std::map<std::string, FrameChecks> byLevel;
    // One line for each check: judged, failed and the worst frame.
    std::string Summary() const;
};

// The shares and counts the checks hold to.
const float kSignShows = 0.2f;
const float kWordsShow = 0.5f;
const int kEndPlayPixels = 40;
const float kGunInView = 1.0f / 3.0f;
const int kGunLookEvery = 6;

// The ink a widget draws over black as it stands now (the sign's measure).
double WidgetInk(UIElement &widget);

// The frame buffer as it stands, on the grid of screen points, as a PNG.
bool WriteFramePngOfScreen(const std::string &path);
// With TOLVANE_FRAME_SHOTS set, the frame the game draws now written there
// under the name (on the game's thread, between two passes).
bool WriteShownFrame(TolvaneGame &game, const std::string &name);

class ShownFrames {
public:
    void Look(TolvaneGame &game, int pass);
    const ShownFramesReport &Report() const { return mReport; }
    // Fails the running test for each check that failed on some frame,
    // naming the worst; with TOLVANE_FRAME_SHOTS set, the worst frames were
    // written there as PNG files.
    void ExpectFair() const;

private:
    void LookAtSign(TolvaneGame &game, int pass);
    void LookAtEnds(TolvaneGame &game, int pass);
    void LookAtGun(TolvaneGame &game, int pass);
    void Note(FrameWorst FrameChecks::*check, bool lowerIsWorse, float measure, bool failed, const std::string &level,
              const std::string &what, int pass);

    ShownFramesReport mReport;
    // Challenge ends: a level of the challenge ran; the end seen black.
    bool mLevelRan = false, mEndWentBlack = false, mInFailure = false;
    int mFailureWordPixels = 0;
    const void *mPassedChallenge = nullptr;
    std::map<std::string, int> mGunAtRest;
};

}  // namespace testkit
