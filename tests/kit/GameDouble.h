#pragma once
#include <boost/weak_ptr.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/GameInterface.h"
#include "Engine/WidgetHost.h"
#include "Engine/XAnimGroup.h"
#include "Game/GameObjectManager.h"
#include "code/game/hooks/CameraHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "kit/XanWriter.h"

class TolvaneClient;
class TolvaneGameScript;
class TolvaneScene;

namespace testkit {

// Stands in for the game module while it lives (gGame points at it): the
// "FrameTick" and "Tap" events, a game clock and tick count that move only while not
// paused, a player reference, an object manager, the teardown flag and a
// level's animations; script calls are recorded. As the game module does, it
// answers the rail camera it is handed to, and the widgets of a store it is
// made the widget host of: a revealed text raises "Tap", a waiting caption
// calls "ResumeMainThread".
class GameDouble : public GameInterface, public WorldHooks, public WidgetHost, public CameraHooks {
public:
    GameDouble();
    // Releases the objects as the game's shutdown does: without "Destruct".
    ~GameDouble() override;

    double GetGameTimeMs() const override { return clockMs; }
    unsigned int GetUnpausedTickCount() const override { return unpausedTicks; }
    boost::weak_ptr<GameObject> GetPlayer() const override { return player; }
    GameObjectManager &GetObjectManager() override { return objects; }
    bool IsTearingDownLevel() const override { return tearingDown; }
    const XAnimData *GetLevelXanim(const std::string &name) override;
    Vector2 GetAimPoint() const override { return aimPoint; }
    bool HasLevelScript() const override { return script != nullptr; }
    bool ReadLevelNumber(const std::string &name, float &out) override;
    // The rail camera of the client, the look-at targets and the
    // sensitivity go to it when one is set.
    TolvaneCamera *GetRailCamera() override;
    void AddLookAtObject(const Properties &payload) override;
    void ClearLookAtObject() override;
    // The level's faces, when set, stand in the way.
    bool HasWorldGeometry() const override { return scene != nullptr; }
    bool WorldBlocks(const Vector3 &from, const Vector3 &to) const override;
    // Records the call, then runs onScriptCall (the level's function) if set;
    // while refuseScriptCalls lasts, each call is refused unrun instead, as
    // when a tick's script budget is spent.
    ScriptCallResult CallScriptFunction(const std::string &name) override;
    void SetWantsTap(bool wants) override { wantsTap = wants; }
    void OnTextRevealed() override { SendEvent("Tap"); }
    void OnCaptionReleased() override { CallScriptFunction("ResumeMainThread"); }

    // One game tick: nothing while paused; else "FrameTick", then the clock
    // advances by one tick (1000 x (1/30) in single precision) and the count,
    // and play time too unless a relay waits for a tap.
    void Tick();
    void Tick(int ticks) {
        for (int i = 0; i < ticks; ++i) Tick();
    }
    // Builds the level's animation group from a file's bytes.
    void LoadLevelAnimations(const XanBytes &bytes);
    void UnloadLevel() { level.reset(); }

    bool paused = false;
    int refuseScriptCalls = 0;
    double clockMs = 0.0;
    unsigned int unpausedTicks = 0;
    bool tearingDown = false;
    boost::weak_ptr<GameObject> player;
    GameObjectManager objects;
    std::unique_ptr<XAnimGroup> level;
    Vector2 aimPoint{240.0f, 160.0f};
    TolvaneGameScript *script = nullptr;
    // The rail camera's owner, for the objects that shake it; none by default.
    TolvaneClient *client = nullptr;
    // The level's faces; none by default.
    const TolvaneScene *scene = nullptr;
    // Set and cleared by relays that wait for "Tap".
    bool wantsTap = false;
    double playTimeMs = 0.0;
    std::vector<std::string> scriptCalls;
    std::function<void(const std::string &)> onScriptCall;

private:
    GameInterface *mPrevious;
};

}  // namespace testkit
