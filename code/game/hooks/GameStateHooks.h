#pragma once
#include <string>

#include "code/game/hooks/GameHooks.h"

// What the application shell and the player's input need of the game module
// beyond the engine's interface: the lock hooks for resigning and regaining
// focus, the state that decides whether the display may turn or a touch
// reaches the player, and what a desktop shell needs to press the HUD's
// buttons and keep its aim within the look's reach. The game module
// implements it; the others find it through gGame.
class GameStateHooks {
public:
    virtual ~GameStateHooks() {}
    virtual void OnLock() = 0;
    virtual void OnUnlock() = 0;
    virtual bool IsPaused() const = 0;
    // The cinematic bars are up: the player takes no touches meanwhile.
    virtual bool IsLetterBoxed() const { return false; }
    virtual std::string GetLevelName() const = 0;
    // Where a touch presses the HUD button (ShellHudButton) in screen
    // points, or false while none is shown or the player takes no touches.
    virtual bool HudButtonPoint(int button, float &x, float &y) const { return false; }
    // How many times the game has let go of every press on its HUD (each
    // pause and each level load): a desktop shell lifts its keys' fingers
    // when the count moves on.
    virtual unsigned int HudLetGoCount() const { return 0; }
    // The look angle away from the neutral pose that takes the aim to the
    // screen's edge (radians).
    virtual float LookReach() const { return 0.3490659f; }
};
