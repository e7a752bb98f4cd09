#pragma once
#include <boost/weak_ptr.hpp>

#include "Engine/Properties.h"
#include "code/game/hooks/GameHooks.h"

class GameObject;
class GameObjectManager;
class LuaVM;
class ResourceManager;
class ScreenFader;
class SkyboxScene;
class TolvaneClient;
class TolvaneScene;

// What the script commands act on in the game module: its store and
// objects, the fader and the cinematic bars, pause, the level's scenes,
// checkpoints and load requests, and the challenge. The game module
// implements it; the commands find it through gGame.
class ScriptHost {
public:
    virtual ~ScriptHost() {}
    // The module's store; runs before each resource the script makes.
    virtual ResourceManager &GetGameResources() = 0;
    virtual void OnCreateResource() = 0;
    virtual GameObjectManager &GetObjectManager() = 0;
    virtual unsigned int GetUnpausedTickCount() const = 0;
    virtual boost::weak_ptr<GameObject> GetPlayer() const = 0;
    virtual void CachePlayerPointer() = 0;
    virtual TolvaneClient *GetClient() = 0;
    virtual void CacheParticleEmitterDefinition(Properties &props) = 0;

    virtual ScreenFader &GetFader() = 0;
    // The cinematic bars.
    virtual void LetterBoxMoveIn(float rate, bool dim, bool showControls) = 0;
    virtual void LetterBoxMoveOut(float rate) = 0;
    virtual void EnableLetterBox(bool on) = 0;
    virtual void Pause(bool pause) = 0;
    virtual bool IsCinematicRunning() const = 0;
    virtual void SetCinematicRunning(bool running) = 0;
    virtual void SetWorldVisible(bool visible) = 0;
    // False without a level.
    virtual bool GetScene(TolvaneScene *&scene) = 0;
    virtual bool GetSkybox(SkyboxScene *&sky) = 0;

    virtual void SetLevelCheckpoint(float checkpoint) = 0;
    virtual void DeferLevelLoad(const Properties &props) = 0;
    virtual void DeferLoadCheckpoint(bool fast) = 0;
    virtual void PostSkipChunks() = 0;
    virtual void UpdateStatsScreen(Properties &bag) = 0;

    // The selected challenge, as a level's script sees it.
    virtual bool IsChallengeActive() const = 0;
    virtual bool IsActiveChallengeWonAtEndOfLevel() = 0;
    // The challenge's last checkpoint, or -1 without a selected challenge.
    virtual float GetChallengeCheckpointEnd() const = 0;
    // Records the challenge as won, saves the results and clears the selection.
    virtual void CompleteActiveChallenge() = 0;
    virtual void ActiveChallengeEnterLevel(LuaVM &levelScript) = 0;
    virtual void RestartChallengeEarly() = 0;
};
