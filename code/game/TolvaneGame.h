#pragma once
#include <boost/weak_ptr.hpp>
#include <string>

#include "Engine/ApplicationModule.h"
#include "Engine/Event.h"
#include "Engine/InputEventHandler.h"
#include "Engine/Properties.h"
#include "Engine/SystemEvents.h"
#include "Engine/Timer.h"
#include "Game/GameInterface.h"
#include "Game/GameObjectManager.h"
#include "GameStateHooks.h"

class UIElement;

// The game module: lives for the whole run, hosts the game's events, ticks
// and draws in a fixed order and pauses on the application's focus changes.
// The level, the client, the script state and the menus, HUD, fader,
// letterbox, statistics and challenges join it as their parts are built;
// until then they are absent and the tick and draw skip them.
class TolvaneGame : public ApplicationModule,
                    public GameInterface,
                    public EventClient<SystemEventData>,
                    public InputEventHandler,
                    public GameStateHooks {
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
    virtual void DrawObjects();

    void OnClickStart(const EV_ClickStart &) override {}
    void OnClickUpdate(const EV_ClickUpdate &) override {}
    void OnClickEnd(const EV_ClickEnd &event) override;

    void TickPaused();
    void TickUnpaused();
    bool ShouldAdvanceGameTime() const { return !paused && !cinematicRunning && !waitingForTap; }
    void Pause(bool pause);

    // GameStateHooks
    void OnLock() override;
    void OnUnlock() override;
    bool IsPaused() const override { return paused; }
    std::string GetLevelName() const override { return levelName; }

    // GameInterface
    double GetGameTimeMs() const override { return gameClock.totalMsec; }
    unsigned int GetUnpausedTickCount() const override { return unpausedTickCount; }
    boost::weak_ptr<GameObject> GetPlayer() const override { return player; }
    GameObjectManager &GetObjectManager() override { return objectManager; }
    bool IsTearingDownLevel() const override { return levelSetupInProgress; }
    // No level is loaded yet: no animations to give.
    const XAnimData *GetLevelXanim(const std::string &) override { return nullptr; }
    // A script relay waiting for "Tap" stops play time until the tap.
    void SetWantsTap(bool wants) override { waitingForTap = wants; }

    void OnSkipCinematic(SystemEventData &);
    void OnStartFastMode(SystemEventData &);
    void OnStopFastMode(SystemEventData &);
    void DoCheatForMultiTouchCount(int) {}

    std::string levelName;
    std::string skyName;
    bool challengeLoadPending = false;
    bool levelLoadPending = false;
    std::string deferredMapName;
    std::string deferredSkyName;
    std::string difficulty;
    boost::weak_ptr<UIElement> dialogueRoot;
    boost::weak_ptr<UIElement> centerPrintElements;
    boost::weak_ptr<UIElement> centerPrint;
    bool paused = false;
    bool cinematicRunning = false;
    bool waitingForTap = false;
    bool playerDied = false;
    unsigned int emitterSpawnCount = 0;
    float levelCheckpoint = 1.0f;
    bool checkpointLoadPending = false;
    bool levelSetupInProgress = false;
    bool savingNextLevelCheckpoint = false;
    float lastFrameTime = 0.0f;
    boost::weak_ptr<UIElement> frameRateLabel;
    boost::weak_ptr<GameObject> player;
    bool worldVisible = true;
    bool challengeStartPending = false;
    Timer gameClock;
    GameObjectManager objectManager;
    unsigned int unpausedTickCount = 0;
};
