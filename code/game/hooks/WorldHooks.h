#pragma once
#include <boost/weak_ptr.hpp>

#include "code/game/hooks/GameHooks.h"

class GameObject;
class TolvaneClient;
class TolvaneGameScript;
class TolvaneScene;

// What the world's objects and the menus need of the world in play beyond
// the engine's interface: its client (the rail camera, the aim point, the
// look-at targets), its script state, its player and the level's world. The
// game module's world implements it; an object finds it through the game it
// was built for (WorldOf), a menu through CurrentWorldHooks.
class WorldHooks {
public:
    virtual ~WorldHooks() {}
    // Null while there is none.
    virtual TolvaneClient *GetClient() { return nullptr; }
    virtual TolvaneGameScript *GetGameScript() { return nullptr; }
    // Empty or expired while there is none.
    virtual boost::weak_ptr<GameObject> GetPlayer() const { return boost::weak_ptr<GameObject>(); }
    // The level's world (its faces, for what stands in the way); null
    // without a level.
    virtual const TolvaneScene *GetWorldScene() const { return nullptr; }
    // God mode coming on puts down every monster in the world.
    virtual void KillEnemiesCheat() {}
    // The player in play fails the challenge, which kills it; false without
    // a player.
    virtual bool FailPlayerChallenge() { return false; }
    enum class PlayerDeath { kNoPlayer, kPlaying, kOver };
    // How far the player's death has played out (kPlaying while it lives).
    virtual PlayerDeath GetPlayerDeath() const { return PlayerDeath::kNoPlayer; }
};
