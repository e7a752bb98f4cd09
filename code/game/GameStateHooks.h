#pragma once
#include <string>

// What the application shell needs of the game module beyond the engine's
// interface: the lock hooks for resigning and regaining focus, and the state
// that decides whether the display may turn. The game module implements it;
// the shell finds it through gGame.
class GameStateHooks {
public:
    virtual ~GameStateHooks() {}
    virtual void OnLock() = 0;
    virtual void OnUnlock() = 0;
    virtual bool IsPaused() const = 0;
    virtual std::string GetLevelName() const = 0;
};

// gGame's hooks, or null without a game module (or one that has none).
GameStateHooks *CurrentGameStateHooks();
