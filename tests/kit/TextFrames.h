// Text never over a button, the gun or other text: on the frames of a ride,
// every caption, message and prompt shown (the dialogue layer's texts, the
// centre print, the checkpoint notice, the letterbox's tap prompt), however
// faint in its fade, is drawn alone and its pixels are met with those of
// what is drawn beside it: the HUD's buttons and the held gun while they are
// drawn (not under a cinematic's bars), and every other such text, which
// must keep a gap of kTextGap points. Judged on drawn pixels
// (kit/DrawnAlone.h), every kTextLookEvery passes, only while some text
// shows.
//
// Look is called on the game's thread between two passes (kit/EndToEnd.h's
// Recording::onGameThread): it draws into the game's frame buffer, which the
// next drawn pass clears, and changes nothing in the game.
#pragma once

#include <map>
#include <string>

class TolvaneGame;

namespace testkit {

const int kTextLookEvery = 3;
// Points of a text over something else beyond which a frame fails.
const int kTextOverPoints = 4;
// The gap two texts keep, in points.
const int kTextGap = 2;

struct TextWorst {
    int judged = 0, failed = 0;
    int worst = -1;  // the most points of a text over something (0: none)
    std::string where;
};

struct TextFramesReport {
    TextWorst all;
    std::map<std::string, TextWorst> byLevel;
    // "TEXT" lines: all, then each level's worst frame.
    std::string Summary() const;
};

class TextFrames {
public:
    void Look(TolvaneGame &game, int pass);
    const TextFramesReport &Report() const { return mReport; }
    // Fails the running test when a text was over something on some frame,
    // naming the worst; with TOLVANE_FRAME_SHOTS set it was written there.
    void ExpectApart() const;

private:
    TextFramesReport mReport;
};

}  // namespace testkit
