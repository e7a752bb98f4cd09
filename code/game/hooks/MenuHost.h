#pragma once
#include <boost/weak_ptr.hpp>

#include "Engine/Event.h"
#include "Engine/Properties.h"
#include "code/game/hooks/GameHooks.h"

namespace Challenge {
class Challenge;
class Manager;
}  // namespace Challenge
class GameObject;
class ResourceManager;
class StatsTracker;
class TolvaneClient;
class TolvaneGameScript;

// What the menus and the HUD need of the game module: its load requests,
// pause, challenge state and statistics. The game module implements it; the menus find it through gGame.
class MenuHost {
public:
    virtual ~MenuHost() {}
    // Requests that run once a black fade covers the screen.
    virtual void DeferLevelLoad(const Properties &props) = 0;
    virtual void DeferLoadCheckpoint(bool fast) = 0;
    virtual void DeferLevelLoadChallenge(const Challenge::Challenge *challenge) = 0;

    virtual void Pause(bool pause) = 0;
    virtual bool IsPaused() const = 0;
    // Whether the pause window may open now: not while the screen fades out
    // toward a cut (the results, another level, a checkpoint) or a load
    // waits, where it would stand dimmed under the fade. When it may, a fade
    // coming in ends at once, so the window opens over the whole picture.
    virtual bool PrepareToPause() = 0;
    virtual bool IsDebugMenuEnabled() const = 0;
    virtual bool ShouldDisplayInGameHelpText() const = 0;
    virtual Challenge::Manager *GetChallengeManager() const = 0;
    virtual bool IsChallengeActive() const = 0;
    virtual void RestartChallengeEarly() = 0;
    virtual StatsTracker &GetStats() = 0;
    virtual boost::weak_ptr<GameObject> GetPlayer() const = 0;
    virtual TolvaneClient *GetClient() = 0;
    virtual TolvaneGameScript *GetGameScript() = 0;
    // The module's store, where the menus' widgets live.
    virtual ResourceManager &GetGameResources() = 0;
    // The host of the game's events ("Tap", "FinishedCalibrationTutorial").
    virtual EventHost<Properties> &GetGameEvents() = 0;
};
