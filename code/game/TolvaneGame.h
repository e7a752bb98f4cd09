#pragma once
#include <boost/weak_ptr.hpp>
#include <string>

#include "Engine/ApplicationModule.h"
#include "Engine/Event.h"
#include "Engine/GameInterface.h"
#include "Engine/InputEventHandler.h"
#include "Engine/SystemEvents.h"
#include "code/game/FrontEnd.h"
#include "code/game/LevelLoader.h"
#include "code/game/Progress.h"
#include "code/game/World.h"

// The game module: lives for the whole run across levels. It composes the
// world in play, the front end over it, the run's progress and the loader
// that brings levels into the world; hosts the game's events and answers the
// engine for them; ticks and draws them in a fixed order and pauses on the
// application's focus changes. The game's folders reach its parts through
// hooks/GameHooks.h.
class TolvaneGame : public ApplicationModule,
                    public GameInterface,
                    public EventClient<SystemEventData>,
                    public InputEventHandler {
public:
    // The game's events, in the order they are added.
    static const char *const kGameEvents[13];

    TolvaneGame();
    ~TolvaneGame() override;

    World &GetWorld() { return world; }
    FrontEnd &GetFrontEnd() { return frontEnd; }
    Progress &GetProgress() { return progress; }
    LevelLoader &GetLoader() { return loader; }

    bool OnInitialize() override;
    void OnShutdown() override;
    void OnTick() override;
    void OnDraw() override;
    void OnFrameBegin() override;
    void OnFrameEnd() override;
    // Paused, or the front end at rest under its backdrop, with nothing
    // fading, loading or moving by itself.
    bool IsStill() const override;

    void OnClickStart(const EV_ClickStart &) override {}
    void OnClickUpdate(const EV_ClickUpdate &event) override;
    void OnClickEnd(const EV_ClickEnd &event) override;

    // Neither pause, nor a cinematic, nor a relay waiting for a tap holds
    // play time.
    bool ShouldAdvanceGameTime() const;

    // GameInterface: what the engine asks, answered by the part that knows.
    double GetGameTimeMs() const override;
    unsigned int GetUnpausedTickCount() const override;
    boost::weak_ptr<GameObject> GetPlayer() const override;
    const Camera *GetViewCamera() const override;
    GameObjectManager &GetObjectManager() override;
    bool IsTearingDownLevel() const override;
    const XAnimData *GetLevelXanim(const std::string &name) override;
    Vector2 GetAimPoint() const override;
    bool IsChallengeActive() const override;
    bool IsLevelLoading() const override;
    ScriptCallResult CallScriptFunction(const std::string &name) override;
    void SetWantsTap(bool wants) override;
    bool CanSkipCinematic() const override;
    boost::shared_ptr<GameObject> SpawnParticleEmitter(const std::string &name, const Vector3 &position) override;
    void AddSecretToLevelTotal() override;
    bool IsLevelOver() const override;
    bool GetLevelFogEnd(float &distance) const override;

    void OnSkipCinematic(SystemEventData &);
    void OnStartFastMode(SystemEventData &);
    void OnStopFastMode(SystemEventData &);

private:
    // The end of the player's death: the reload it asks for, behind a pause.
    void TickDeath();

    // The front end's menus first, then the world's client, then the front
    // end's letterbox (FrontEnd::BuildLetterBox): see FrontEnd.
    FrontEnd frontEnd;
    World world;
    Progress progress;
    LevelLoader loader;
    // The memory ceiling was passed with nothing to go back to: the game is
    // ending, said once.
    bool endedOverCeiling = false;
};
