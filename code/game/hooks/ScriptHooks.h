#pragma once
#include <boost/weak_ptr.hpp>

#include "Engine/Properties.h"
#include "code/game/hooks/GameHooks.h"

class GameObject;
class GameObjectManager;
class ResourceManager;

// A fog a level's script sets: the colour's components as read (the rest as
// they were given), and each limit only where it was read.
struct FogSettings {
    float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // All four components were read: only then does the world's fog change
    // colour (the sky takes whatever was read).
    bool wholeColour = false;
    bool hasStart = false, hasEnd = false;
    float start = 0.0f, end = 0.0f;
};

// What the script commands act on in the world: the module's store and the
// world's objects, the player, particle effects, the cinematic and the
// world's visibility, the level's fog and sky and its checkpoint number (the
// rail camera is WorldHooks', the screen ScreenHooks', load requests
// LoadHooks', the challenge ProgressHooks'). The game module's world
// implements it; the commands find it through gGame.
class ScriptHooks {
public:
    virtual ~ScriptHooks() {}
    // The store the scripts' resources are made in, found and freed: its
    // ceiling and its factories are the point, so it is handed out whole.
    virtual ResourceManager &GetGameResources() = 0;
    // The world's objects, which scripts spawn, find by name and release:
    // the engine's manager, handed out whole for the same reason.
    virtual GameObjectManager &GetObjectManager() = 0;
    virtual unsigned int GetUnpausedTickCount() const = 0;
    virtual boost::weak_ptr<GameObject> GetPlayer() const = 0;
    virtual void CachePlayerPointer() = 0;
    virtual void CacheParticleEmitterDefinition(Properties &props) = 0;

    virtual bool IsCinematicRunning() const = 0;
    virtual void SetCinematicRunning(bool running) = 0;
    virtual void SetWorldVisible(bool visible) = 0;
    // Nothing without a level.
    virtual void SetFog(const FogSettings &fog) = 0;
    virtual void HideSky(bool hide) = 0;
    virtual void SetLevelCheckpoint(float checkpoint) = 0;
    virtual float GetLevelCheckpoint() const = 0;
};
