// The whole game on the sample content, driven headless by a recording:
// clicks and held presses at fixed passes, a slow tilt sway, frames
// captured at chosen passes. Shared by the end-to-end tests.
#pragma once

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Target/desktop/ShellHeadless.h"

namespace testkit {

struct Press {
    int pass;     // the finger goes down at this pass
    float x, y;   // screen point (landscape, 480 x 320)
    int hold = 2; // passes until it lifts
};

const int kStartLevelTapPass = 40;

struct Recording {
    std::vector<Press> presses;
    std::vector<int> shots;   // passes whose frames are captured
    int passes = 0;
    bool sway = true;         // the device sways slowly once the level runs
    // Without sway: the device held still at the sway's first tilt, so the
    // aim rests at the screen's centre once the level has calibrated.
    bool holdStill = false;
    // Where the documents folder is; empty: a fresh one per play.
    std::string documents;
    // A level the game starts in straight away, without the front end: its
    // loading screen is tapped away at kStartLevelTapPass, so the level runs
    // from a few passes later. Empty: the main menu as a player sees it.
    std::string startLevel;
    // Besides the captured passes, every drawEvery-th pass is drawn, so the
    // drawing is still exercised along the whole ride; the passes between
    // run their simulation undrawn. 1 draws every pass.
    int drawEvery = 30;
    // As in the window: one landscape side, whatever is saved or tilted.
    bool window = false;
    // Records more (keys, mouse aim, looks at the game) on the shell before the run.
    std::function<void(ShellHeadless &)> more;
    // Looks at the game on its own thread before each pass (numbered from 0),
    // after the last pass's tick and draw and before the shell's look at that
    // pass: there the game's GL context is current, for a look that draws.
    std::function<void(int pass)> onGameThread;
};

// Draws only the captured passes, as a recording's drawEvery.
const int kOnlyCaptures = INT_MAX;

// A recording that many passes long of the device held still (no sway), from
// the start of the level (empty: the main menu), drawn every drawEvery-th pass.
Recording StillRecording(const std::string &level, int passes, int drawEvery = 30);

// One finger at a screen point in the given phase (0 down, 3 up).
ShellTouchEvent Touch(float x, float y, int phase);
// A finger down on the point at pass, lifted two passes later.
void Tap(ShellHeadless &shell, int pass, float x, float y);

// Plays the recording once with a fresh game; the captured frames at quarter
// size. The documents folder is left as the game wrote it when one is given.
// What the play made is kept for the content check (kit/PlayRecord.h).
std::vector<HeadlessFrame> PlayRecording(const Recording &recording);

// Plays the recording (its own more first) with a look at the game before
// each pass, on the game thread while the game waits; a look may end the play
// early with RequestShellTermination(true).
std::vector<HeadlessFrame> PlayLooking(Recording recording, const std::function<void(ShellHeadless &, int pass)> &look);

// Quarter-size image: the mean of each 4 x 4 block.
HeadlessFrame Shrink(const HeadlessFrame &frame);
bool ReadPng(const std::string &path, HeadlessFrame &out);
// Share of pixels whose channels differ by more than the tolerance.
double DifferentShare(const HeadlessFrame &a, const HeadlessFrame &b, int tolerance);

// Compares a frame with tests/data/e2e/<name>.png, or writes it there when
// TOLVANE_UPDATE_REFERENCES=1 (a picture changed on purpose).
void ExpectLikeReference(const HeadlessFrame &frame, const std::string &name);

}  // namespace testkit
