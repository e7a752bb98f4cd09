#pragma once
#include <boost/weak_ptr.hpp>

#include "Engine/Properties.h"
#include "code/game/hooks/GameHooks.h"

class GameObject;
class GameObjectManager;
class ResourceManager;
class SkyboxScene;
class TolvaneClient;
class TolvaneScene;

// What the script commands act on in the world: the module's store and the
// world's objects, the player, the client, particle effects, the cinematic
// and the world's visibility, the level's scenes and its checkpoint number
// (the screen is ScreenHooks', load requests LoadHooks', the challenge
// ProgressHooks'). The game module's world implements it; the commands find
// it through gGame.
class ScriptHooks {
public:
    virtual ~ScriptHooks() {}
    virtual ResourceManager &GetGameResources() = 0;
    virtual GameObjectManager &GetObjectManager() = 0;
    virtual unsigned int GetUnpausedTickCount() const = 0;
    virtual boost::weak_ptr<GameObject> GetPlayer() const = 0;
    virtual void CachePlayerPointer() = 0;
    virtual TolvaneClient *GetClient() = 0;
    virtual void CacheParticleEmitterDefinition(Properties &props) = 0;

    virtual bool IsCinematicRunning() const = 0;
    virtual void SetCinematicRunning(bool running) = 0;
    virtual void SetWorldVisible(bool visible) = 0;
    // False without a level.
    virtual bool GetScene(TolvaneScene *&scene) = 0;
    virtual bool GetSkybox(SkyboxScene *&sky) = 0;
    virtual void SetLevelCheckpoint(float checkpoint) = 0;
    virtual float GetLevelCheckpoint() const = 0;
};
