#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

#include "Engine/ApplicationModule.h"
#include "Engine/Event.h"
#include "Engine/GameInterface.h"
#include "Engine/InputEventHandler.h"
#include "Engine/Properties.h"
#include "Engine/SystemEvents.h"
#include "Engine/Timer.h"
#include "Engine/WidgetHost.h"
#include "Game/GameObjectManager.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "code/game/LevelLoader.h"
#include "code/game/TolvaneGameObjectManager.h"
#include "code/game/challenge/ChallengeHost.h"
#include "code/game/challenge/ChallengeManager.h"
#include "code/game/hooks/CameraHooks.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/hooks/MenuHost.h"
#include "code/game/hooks/PlayerDeathHooks.h"
#include "code/game/hooks/ScriptHost.h"
#include "code/game/hooks/ShotHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/level/ScreenFader.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/objects/ParticleEmitterRegistry.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/PlayerInventory.h"
#include "code/game/save/Settings.h"
#include "code/game/save/StatsTracker.h"
#include "code/game/ui/GameMenus.h"
#include "code/game/ui/HudKeys.h"
#include "code/game/ui/LetterBox.h"
#include "code/game/ui/LoadScreen.h"

class SkyboxScene;
class TolvaneGameLevel;
class TolvaneGameScript;
class TolvaneScene;
class UIElement;

// The game module: lives for the whole run across levels, owns the level,
// the script state, the client and the world objects, hosts the game's
// events, ticks and draws in a fixed order and pauses on the application's
// focus changes.
class TolvaneGame : public ApplicationModule,
                    public GameInterface,
                    public EventClient<SystemEventData>,
                    public InputEventHandler,
                    public GameStateHooks,
                    public ShotHooks,
                    public CheckpointHooks,
                    public PlayerDeathHooks,
                    public LoadScreenHost,
                    public MenuHost,
                    public ScriptHost,
                    public ChallengeHost,
                    public WorldHooks,
                    public WidgetHost,
                    public CameraHooks {
public:
    // The game's events, in the order they are added.
    static const char *const kGameEvents[13];
    // One game-clock step in milliseconds: 33.333336 as a float.
    static const double kGameClockStepMs;

    TolvaneGame();
    ~TolvaneGame() override;

    bool OnInitialize() override;
    void OnShutdown() override;
    void OnTick() override;
    void OnDraw() override;
    void OnFrameBegin() override;
    void OnFrameEnd() override;
    void OnCreateResource() override;
    // Paused, or the front end at rest under its backdrop, with nothing
    // fading, loading or moving by itself.
    bool IsStill() const override;
    virtual void DrawObjects();

    void OnClickStart(const EV_ClickStart &) override {}
    void OnClickUpdate(const EV_ClickUpdate &event) override;
    void OnClickEnd(const EV_ClickEnd &event) override;

    void TickPaused();
    void TickUnpaused();
    bool ShouldAdvanceGameTime() const { return !paused && !state.cinematicRunning && !waitingForTap; }
    void Pause(bool pause) override;
    bool PrepareToPause() override;

    // Accessors.
    // False without a level; otherwise scene = the level's world scene.
    bool GetScene(TolvaneScene *&scene) override;
    // False without a level; otherwise sky = the level's sky scene.
    bool GetSkybox(SkyboxScene *&sky) override;
    bool IsChallengeActive() const override { return challengeManager && challengeManager->IsActive(); }
    Challenge::Manager *GetChallengeManager() const override { return challengeManager.get(); }
    // More than the letterbox's waiting ticks have passed since it came on.
    bool CanSkipCinematic() const override { return letterBox.SkipAllowed(); }
    bool IsLevelLoaded() const;
    // The selected challenge, for the level's script.
    bool IsActiveChallengeWonAtEndOfLevel() override;
    float GetChallengeCheckpointEnd() const override;
    void CompleteActiveChallenge() override;
    void ActiveChallengeEnterLevel(LuaVM &levelScript) override;
    bool IsDebugMenuEnabled() const override { return menus.GetDebugMenu().IsVisible(); }
    // The in-game tool tips and tutorials show unless the player turned them off.
    bool ShouldDisplayInGameHelpText() const override { return IsHelpTextEnabled(); }

    // The menus, the HUD and the loading screen.
    GameMenus &GetMenus() { return menus; }
    LoadScreen &GetLoadScreen() { return loadScreen; }
    // The screen's fade and the cinematic bars.
    ScreenFader &GetFader() override { return fader; }
    LetterBox &GetLetterBox() { return letterBox; }
    void LetterBoxMoveIn(float rate, bool dim, bool showControls) override {
        letterBox.StartMoveIn(rate, dim, showControls);
    }
    void LetterBoxMoveOut(float rate) override { letterBox.StartMoveOut(rate); }
    void EnableLetterBox(bool on) override { letterBox.Enable(on); }

    // The level, where it was entered and how hard it plays.
    const boost::shared_ptr<TolvaneGameLevel> &GetLevel() const { return level; }
    const std::string &GetSkyName() const { return state.skyName; }
    float GetLevelCheckpoint() const { return state.levelCheckpoint; }
    void SetLevelCheckpoint(float checkpoint) override { state.levelCheckpoint = checkpoint; }
    const std::string &GetDifficulty() const override { return state.difficulty; }
    void SetDifficulty(const std::string &name) { state.difficulty = name; }
    PlayerInventory &GetCarriedInventory() { return state.carriedInventory; }
    ResourceManager &GetGameResources() override { return resources; }

    // Play state.
    bool IsCinematicRunning() const override { return state.cinematicRunning; }
    void SetCinematicRunning(bool running) override { state.cinematicRunning = running; }
    bool IsWaitingForTap() const { return waitingForTap; }
    bool HasPlayerDied() const { return playerDied; }
    bool IsWorldVisible() const { return state.worldVisible; }
    void SetWorldVisible(bool visible) override { state.worldVisible = visible; }
    bool IsLevelSetupInProgress() const { return state.levelSetupInProgress; }
    // The play time a checkpoint keeps.
    Timer &GetGameClock() { return gameClock; }

    // The module's own widgets: the dialogue tree and the centre print are
    // found in the store by name ("DialogueRoot", "CenterPrintElements",
    // "CenterPrint") on every level load; no level brings a frame-rate label.
    void FindLevelWidgets();
    void SetFrameRateLabel(const boost::weak_ptr<UIElement> &label) { frameRateLabel = label; }

    // Level loading, load requests and checkpoints: the loader's.
    LevelLoader &GetLoader() { return loader; }
    void LoadLevel(const std::string &name, const std::string &sky, float checkpoint) {
        loader.LoadLevel(name, sky, checkpoint);
    }
    void StartLevel() override { loader.StartLevel(); }
    void DeferLevelLoad(const Properties &props) override { loader.DeferLevelLoad(props); }
    void DeferLoadCheckpoint(bool fast) override { loader.DeferLoadCheckpoint(fast); }
    void DeferLevelLoadChallenge(const Challenge::Challenge *challenge) override {
        loader.DeferLevelLoadChallenge(challenge);
    }

    // Death, checkpoints and the end of a level.
    void OnPlayerDied() override;
    // Waits for the dead player's fall and cry, then reloads behind a fade.
    void TickDeath();
    void TickChallenge();
    void AutoRestartChallengeDueToFailure();
    void RestartChallengeEarly() override { AutoRestartChallengeDueToFailure(); }
    void SaveCheckpoint(CheckpointSaveData &data) override { loader.SaveCheckpoint(data); }
    void LoadCheckpoint(CheckpointSaveData &data) override { loader.LoadCheckpoint(data); }
    void PostSkipChunks() override { loader.PostSkipChunks(); }
    void UpdateStatsScreen(Properties &bag) override { loader.UpdateStatsScreen(bag); }
    // Releases every world object of the level.
    void ReleaseWorldObjects();

    // Particle effects, tracing, the centre print and the kill-all cheat.
    ParticleEmitterRegistry &GetEmitters() { return emitters; }
    void CacheParticleEmitterDefinition(Properties &props) override { emitters.CacheParticleEmitterDefinition(props); }
    boost::shared_ptr<GameObject> SpawnParticleEmitter(const std::string &name, const Vector3 &position) override {
        return emitters.SpawnParticleEmitter(name, position);
    }
    boost::shared_ptr<GameObject> SpawnParticleEmitterWithVelocity(const std::string &name, const Vector3 &position,
                                                                   const Vector3 &velocity) override {
        return emitters.SpawnParticleEmitterWithVelocity(name, position, velocity);
    }
    bool DoTraceLineFromScreenPoint(const Vector2 &point, GameObjectManager::GetFirstObjectTouchingLineInfo &info,
                                    Vector3 *direction = nullptr) override {
        return client.TraceFromScreenPoint(objectManager, point, info, direction);
    }
    StatsTracker &GetStats() override { return stats; }
    void CenterPrint(const std::string &text);
    void KillEnemiesCheat() override;
    void CachePlayerPointer() override;

    // LoadScreenHost
    ResourceManager &GetLoadScreenResources() override { return resources; }
    EventHost<Properties> &GetGameEvents() override { return *this; }

    // GameStateHooks
    void OnLock() override;
    void OnUnlock() override;
    bool IsPaused() const override { return paused; }
    bool IsLetterBoxed() const override { return letterBox.IsEnabled(); }
    std::string GetLevelName() const override { return state.levelName; }
    void OnKey(DesktopKey key, bool down) override;
    float LookReach() const override { return client.TiltLimit(); }

    // GameInterface; GetPlayer and GetAimPoint answer the rail camera too.
    double GetGameTimeMs() const override { return gameClock.totalMsec; }
    unsigned int GetUnpausedTickCount() const override { return unpausedTickCount; }
    boost::weak_ptr<GameObject> GetPlayer() const override { return player; }
    const Camera *GetViewCamera() const override { return client.GetCamera(); }
    GameObjectManager &GetObjectManager() override { return objectManager; }
    bool IsTearingDownLevel() const override { return state.levelSetupInProgress; }
    const XAnimData *GetLevelXanim(const std::string &name) override;
    Vector2 GetAimPoint() const override { return client.aimPoint; }
    bool IsLevelLoading() const override { return state.levelSetupInProgress; }
    void AddSecretToLevelTotal() override { ++stats.secretsTotal; }
    bool IsLevelOver() const override { return state.levelOver; }
    bool GetLevelFogEnd(float &distance) const override;
    void CallScriptFunction(const std::string &name) override;
    // A script relay waiting for "Tap" stops play time until the tap.
    void SetWantsTap(bool wants) override { waitingForTap = wants; }

    // WidgetHost: a text that revealed itself is a tap; a waiting caption
    // lets the level script go on.
    void OnTextRevealed() override;
    void OnCaptionReleased() override { CallScriptFunction("ResumeMainThread"); }

    void OnSkipCinematic(SystemEventData &);
    void OnStartFastMode(SystemEventData &);
    void OnStopFastMode(SystemEventData &);

    // WorldHooks
    TolvaneClient *GetClient() override { return &client; }
    TolvaneGameScript *GetGameScript() override { return script.get(); }
    const TolvaneScene *GetWorldScene() const override;

private:
    // Opens the pause window over play under the main HUD and pauses.
    void PauseUnderWindow();
    bool CanPauseUnderWindow() const;
    // No fade out toward a cut runs or covers the screen, and no load waits.
    bool OffersPause() const;
    void DrawTutorialCrosshair();

    boost::shared_ptr<TolvaneGameLevel> level;
    LevelState state;
    // Built before the client and the letterbox: the handler made last hears
    // a touch first, so the letterbox, the client, the debug menu, the pause
    // menu and the HUD answer in that order.
    GameMenus menus{letterBox};
    LoadScreen loadScreen;
    boost::weak_ptr<UIElement> dialogueRoot;
    boost::weak_ptr<UIElement> centerPrintElements;
    boost::weak_ptr<UIElement> centerPrint;
    bool paused = false;
    // Let go at every pause and level load.
    HudKeys hudKeys;
    // Where the keys press now.
    HudKeyScene KeyScene() const;
    bool waitingForTap = false;
    bool playerDied = false;
    // Milliseconds of the platform clock, which counts from boot: a float
    // would lose whole milliseconds after a few hours.
    double lastFrameTime = 0.0;
    boost::weak_ptr<UIElement> frameRateLabel;
    boost::weak_ptr<GameObject> player;
    std::unique_ptr<Challenge::Manager> challengeManager;
    Timer gameClock;
    boost::shared_ptr<TolvaneGameScript> script;
    TolvaneClient client;
    TolvaneGameObjectManager objectManager;
    ParticleEmitterRegistry emitters{objectManager};
    unsigned int unpausedTickCount = 0;
    ScreenFader fader;
    // After the client: the bars hear a touch before it.
    LetterBox letterBox;
    StatsTracker stats;
    LevelLoader loader{*this, state, LevelLoader::Held{level, script, hudKeys, centerPrint}};
};
