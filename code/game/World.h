#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

#include "Engine/GameInterface.h"
#include "Engine/Timer.h"
#include "Game/GameObjectManager.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "code/game/TolvaneGameObjectManager.h"
#include "code/game/hooks/CameraHooks.h"
#include "code/game/hooks/ScriptHooks.h"
#include "code/game/hooks/ShotHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/objects/ParticleEmitterRegistry.h"

class Camera;
class GameInterface;
class TolvaneGameLevel;
class Player;
class ResourceManager;
class SkyboxScene;
class TolvaneGameScript;
struct XAnimData;

// What lasts the level in play: kept up by the loader and the level's script.
struct LevelInPlay {
    std::string levelName;
    std::string skyName;
    // The checkpoint the level was entered at or last saved.
    float levelCheckpoint = 1.0f;
    bool cinematicRunning = false;
    bool worldVisible = true;
    // From the start of a load (and at shutdown) until the level's script
    // has skipped to where play begins.
    bool levelSetupInProgress = false;
    // Set when the level's results show: the world behind the screen stands
    // still until the next load.
    bool levelOver = false;
};

// The world in play: the level's scenes and script, the world's objects, the
// rail view and the aim, the particle effects and the game clock. It answers
// the world's objects, the shots, the script commands and the rail camera,
// and what the engine asks of the game's world.
class World : public WorldHooks, public ShotHooks, public ScriptHooks, public CameraHooks {
public:
    // One game-clock step in milliseconds: 33.333336 as a float.
    static const double kGameClockStepMs;

    // game: what the world's objects see as their game; resources: the
    // module's store.
    World(GameInterface &game, ResourceManager &resources);
    ~World() override;

    // The game's own script state, until the first level replaces it.
    void Initialize();
    void Shutdown();
    // Releases every world object of the level.
    void ReleaseWorldObjects();
    // A level comes in: its names and checkpoint, play as at a start (no
    // results, no caption, the world shown), its setup under way, and the
    // level before cleared (its objects, effects and throw queue; its
    // sounds when another level follows). True when it is another level
    // than the one in play (the same one is built again).
    bool EnterLevel(const std::string &name, const std::string &sky, float checkpoint);
    // The level's script has skipped to where play begins.
    void EndLevelSetup() { state.levelSetupInProgress = false; }
    // The level is won: it waits behind its results until the next load.
    void EndLevelBehindResults() { state.levelOver = true; }

    LevelInPlay &InPlay() { return state; }
    const LevelInPlay &InPlay() const { return state; }
    const boost::shared_ptr<TolvaneGameLevel> &GetLevel() const { return level; }
    bool IsLevelLoaded() const;
    // For the next level: a fresh script state, and the level's scenes made
    // anew for its map and sky.
    TolvaneGameScript &ResetScript();
    TolvaneGameLevel &ResetLevel(const std::string &name, const std::string &sky);

    // The script's tick; then, unpaused, the level, the view and "FrameTick";
    // at the end of an unpaused tick the clock's step.
    void TickScript();
    void TickLevel();
    void AdvanceClock();
    // Neither a cinematic nor a relay waiting for a tap holds play time.
    bool RunsPlayTime() const { return !state.cinematicRunning && !waitingForTap; }
    void Draw();
    void FrameBegin();
    void FrameEnd();

    // The player object as a player; null without one.
    Player *CurrentPlayer() const;
    boost::shared_ptr<Player> SharedPlayer() const;
    ParticleEmitterRegistry &GetEmitters() { return emitters; }
    Timer &GetGameClock() { return gameClock; }
    TolvaneClient &Client() { return client; }
    const TolvaneClient &Client() const { return client; }

    // For the engine's interface.
    double GetGameTimeMs() const { return gameClock.totalMsec; }
    // A checkpoint's game time.
    void SetGameTime(float seconds) { gameClock.totalMsec = double(seconds) * 1000.0; }
    const Camera *GetViewCamera() const { return client.GetCamera(); }
    const XAnimData *GetLevelXanim(const std::string &name);
    // The rail camera asks for the aim and the player too.
    Vector2 GetAimPoint() const override { return client.aimPoint; }
    bool GetLevelFogEnd(float &distance) const;
    ScriptCallResult CallScriptFunction(const std::string &name);
    // A script relay waiting for "Tap" stops play time until the tap.
    void SetWantsTap(bool wants) { waitingForTap = wants; }
    bool IsWaitingForTap() const { return waitingForTap; }
    boost::shared_ptr<GameObject> SpawnParticleEmitter(const std::string &name, const Vector3 &position);

    // Null before the first level.
    TolvaneGameScript *GetGameScript() { return script.get(); }

    // WorldHooks
    TolvaneCamera *GetRailCamera() override { return &client.GetRailCamera(); }
    void AddLookAtObject(const Properties &payload) override { client.AddLookAtObject(payload); }
    void ClearLookAtObject() override { client.ClearLookAtObject(); }
    void UpdateLookSensitivity(int sensitivity) override { client.UpdateSensitivity(sensitivity); }
    bool HasLevelScript() const override { return script != nullptr; }
    bool ReadLevelNumber(const std::string &name, float &out) override;
    void ApplyControlSwap() override;
    boost::weak_ptr<GameObject> GetPlayer() const override { return player; }
    bool HasWorldGeometry() const override { return level != nullptr; }
    bool WorldBlocks(const Vector3 &from, const Vector3 &to) const override;
    void KillEnemiesCheat() override;
    bool FailPlayerChallenge() override;
    PlayerDeath GetPlayerDeath() const override;

    // ShotHooks
    bool DoTraceLineFromScreenPoint(const Vector2 &point, GameObjectManager::GetFirstObjectTouchingLineInfo &info,
                                    Vector3 *direction = nullptr) override;
    boost::shared_ptr<GameObject> SpawnParticleEmitterWithVelocity(const std::string &name, const Vector3 &position,
                                                                   const Vector3 &velocity) override;

    // ScriptHooks
    ResourceManager &GetGameResources() override { return resources; }
    GameObjectManager &GetObjectManager() override { return objectManager; }
    unsigned int GetUnpausedTickCount() const override { return unpausedTickCount; }
    void CachePlayerPointer() override;
    void CacheParticleEmitterDefinition(Properties &props) override;
    bool IsCinematicRunning() const override { return state.cinematicRunning; }
    void SetCinematicRunning(bool running) override { state.cinematicRunning = running; }
    void SetWorldVisible(bool visible) override { state.worldVisible = visible; }
    void SetFog(const FogSettings &fog) override;
    void HideSky(bool hide) override;
    void SetLevelCheckpoint(float checkpoint) override { state.levelCheckpoint = checkpoint; }
    float GetLevelCheckpoint() const override { return state.levelCheckpoint; }

private:
    void DrawObjects();

    GameInterface &game;
    ResourceManager &resources;
    boost::shared_ptr<TolvaneGameLevel> level;
    LevelInPlay state;
    boost::weak_ptr<GameObject> player;
    bool waitingForTap = false;
    Timer gameClock;
    boost::shared_ptr<TolvaneGameScript> script;
    TolvaneClient client;
    TolvaneGameObjectManager objectManager;
    ParticleEmitterRegistry emitters{objectManager};
    unsigned int unpausedTickCount = 0;
};
