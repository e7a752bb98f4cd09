#pragma once
#include <string>

#include "Target/desktop/ShellPlatform.h"

#include "code/game/hooks/GameHooks.h"

// What the application shell and the player's input need of the game module
// beyond the engine's interface: the lock hooks for resigning and regaining
// focus, the state that decides whether the display may turn or a touch
// reaches the player, the desktop's keys, and the look's reach a desktop
// shell keeps its aim within. The game module's front end implements it;
// the others find it through gGame.
class GameStateHooks {
public:
    virtual ~GameStateHooks() {}
    virtual void OnLock() = 0;
    virtual void OnUnlock() = 0;
    virtual bool IsPaused() const = 0;
    // The cinematic bars are up: the player takes no touches meanwhile.
    virtual bool IsLetterBoxed() const { return false; }
    virtual std::string GetLevelName() const = 0;
    // A desktop key went down or up; a held key is not
    // repeated. The game gives it its meaning (HudKeys).
    virtual void OnKey(DesktopKey key, bool down) {}
    // The look angle away from the neutral pose that takes the aim to the
    // screen's edge (radians).
    virtual float LookReach() const { return 0.3490659f; }
};
