#pragma once
#include "code/game/hooks/GameHooks.h"

// What the script commands do to the screen: its fade, the cinematic bars,
// pause, and the loading screen's turn before each resource they make. The
// game module's front end implements it; the commands find it through gGame.
class ScreenHooks {
public:
    virtual ~ScreenHooks() {}
    // The fade's colour covers the screen at once.
    virtual void FadeSetBlack() = 0;
    // rate: the share of the way a tick goes.
    virtual void FadeIn(float rate) = 0;
    virtual void FadeOut(float rate) = 0;
    virtual void SetFadeColor(float r, float g, float b) = 0;
    // Shows or hides the fade where it stands.
    virtual void ShowFade(bool on) = 0;
    virtual void LetterBoxMoveIn(float rate, bool dim, bool showControls) = 0;
    virtual void LetterBoxMoveOut(float rate) = 0;
    virtual void EnableLetterBox(bool on) = 0;
    virtual void Pause(bool pause) = 0;
    // Ticks and perhaps draws the loading screen.
    virtual void OnCreateResource() = 0;
};
