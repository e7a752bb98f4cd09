#pragma once
#include "code/game/hooks/GameHooks.h"

class ScreenFader;

// What the script commands do to the screen: the fader, the cinematic bars,
// pause, and the loading screen's turn before each resource they make. The
// game module's front end implements it; the commands find it through gGame.
class ScreenHooks {
public:
    virtual ~ScreenHooks() {}
    virtual ScreenFader &GetFader() = 0;
    virtual void LetterBoxMoveIn(float rate, bool dim, bool showControls) = 0;
    virtual void LetterBoxMoveOut(float rate) = 0;
    virtual void EnableLetterBox(bool on) = 0;
    virtual void Pause(bool pause) = 0;
    // Ticks and perhaps draws the loading screen.
    virtual void OnCreateResource() = 0;
};
