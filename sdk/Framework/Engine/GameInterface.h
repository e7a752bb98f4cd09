#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

#include "Engine/Event.h"
#include "Engine/Properties.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"

class Camera;
class GameObject;
class GameObjectManager;
struct XAnimData;

// What became of a call into the level script: made (it may have failed; the
// script reports that), or refused unrun for the tick's spent budget.
enum class ScriptCallResult { kDone, kRefused };

// What the engine needs of the game module. The game module implements it
// and sets gGame; the engine never sees the game's own classes. As an event
// host it carries the game events ("FrameTick", sent once per unpaused tick,
// among them).
class GameInterface : public EventHost<Properties> {
public:
    explicit GameInterface(const std::string &hostName) : EventHost<Properties>(hostName) {}
    ~GameInterface() override {}

    // The game clock in milliseconds: advances once per unpaused tick,
    // stands still while paused.
    virtual double GetGameTimeMs() const = 0;
    // Unpaused ticks since start.
    virtual unsigned int GetUnpausedTickCount() const = 0;
    // The player object; empty or expired while there is none.
    virtual boost::weak_ptr<GameObject> GetPlayer() const = 0;
    // The camera the world is drawn with; null while there is none.
    virtual const Camera *GetViewCamera() const { return nullptr; }
    // The store of the world's live objects, alive for the whole run.
    virtual GameObjectManager &GetObjectManager() = 0;
    // Set while a level is torn down and at shutdown: objects destroyed
    // meanwhile raise no "Destruct".
    virtual bool IsTearingDownLevel() const = 0;
    // The current level's transform animation of that name; null without a
    // level (silently) or for a name the level lacks (the level reports it).
    virtual const XAnimData *GetLevelXanim(const std::string &name) = 0;
    // The crosshair's eased position on the 480 x 320 screen; the centre
    // (no sway) while there is no client.
    virtual Vector2 GetAimPoint() const { return Vector2(240.0f, 160.0f); }
    // True while a challenge is being played.
    virtual bool IsChallengeActive() const { return false; }
    // Set while a level loads, until its script has skipped to where play
    // begins: weapons taken up meanwhile come up at once and silently.
    virtual bool IsLevelLoading() const { return false; }
    // Calls the level script's global function of that name with no
    // arguments; the script reports its own errors. Nothing without a level.
    // kRefused: the tick's script budget was spent before the call began and
    // nothing of it ran; what waited on it calls it again at a later tick.
    virtual ScriptCallResult CallScriptFunction(const std::string &name) { return ScriptCallResult::kDone; }
    // One switch, not a count: while set (a relay waits for "Tap") play time
    // stands still.
    virtual void SetWantsTap(bool wants) {}
    // True once the running cinematic has been shown long enough to be
    // skipped; never while the game has no letterbox.
    virtual bool CanSkipCinematic() const { return false; }
    // A new emitter playing the cached particle effect of that name at a
    // point; empty (the game says why) for an unknown name or without a level.
    virtual boost::shared_ptr<GameObject> SpawnParticleEmitter(const std::string &definition, const Vector3 &at) {
        return boost::shared_ptr<GameObject>();
    }
    // One more secret in the current level's statistics.
    virtual void AddSecretToLevelTotal() {}
    // From the end of the level in play (its results shown) until the next
    // load: nothing in the level may hurt the player or count toward its
    // statistics any more.
    virtual bool IsLevelOver() const { return false; }
    // The current level scene's fog end; false while there is no level.
    virtual bool GetLevelFogEnd(float &distance) const { return false; }
};

// The one game module; set by the game module itself, read by the engine.
// World objects read it as they die, so the game module lets go of its
// objects before it stops answering (and before it clears gGame).
extern GameInterface *gGame;
