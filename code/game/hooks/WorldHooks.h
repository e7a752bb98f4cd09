#pragma once
#include <boost/weak_ptr.hpp>
#include <string>

#include "Math/Vector3.h"
#include "code/game/hooks/GameHooks.h"

class GameObject;
class Properties;
class TolvaneCamera;

// What the world's objects and the menus need of the world in play beyond
// the engine's interface: the rail camera the player rides, the view's
// look-at targets and sensitivity, the level script's numbers, the player,
// and the level's world for what stands in the way. The game module's world
// implements it; an object finds it through the game it was built for
// (WorldOf), a menu through CurrentWorldHooks.
class WorldHooks {
public:
    virtual ~WorldHooks() {}
    // The rail camera is the player's view: its effects (cover, dodge, a
    // blow's kick, a quake, death) are its own verbs, driven by the player,
    // the monsters and the level's script. Null while there is none.
    virtual TolvaneCamera *GetRailCamera() { return nullptr; }
    // The view eases toward a look-at target (the payload names it and its
    // weight), or toward none again.
    virtual void AddLookAtObject(const Properties &payload) {}
    virtual void ClearLookAtObject() {}
    // The look's sensitivity setting changed.
    virtual void UpdateLookSensitivity(int sensitivity) {}
    // Whether the level's script state is there.
    virtual bool HasLevelScript() const { return false; }
    // True when the level script's global holds a number; otherwise it is
    // reported and out keeps its value. False without a script.
    virtual bool ReadLevelNumber(const std::string &name, float &out) { return false; }
    // The swap of the HUD's buttons changed: the level's script, where it
    // can, moves them.
    virtual void ApplyControlSwap() {}
    // Empty or expired while there is none.
    virtual boost::weak_ptr<GameObject> GetPlayer() const { return boost::weak_ptr<GameObject>(); }
    // Whether the level's world is there, and whether its faces stand
    // between two points (never without it).
    virtual bool HasWorldGeometry() const { return false; }
    virtual bool WorldBlocks(const Vector3 &from, const Vector3 &to) const { return false; }
    // God mode coming on puts down every monster in the world.
    virtual void KillEnemiesCheat() {}
    // The player in play fails the challenge, which kills it; false without
    // a player.
    virtual bool FailPlayerChallenge() { return false; }
    enum class PlayerDeath { kNoPlayer, kPlaying, kOver };
    // How far the player's death has played out (kPlaying while it lives).
    virtual PlayerDeath GetPlayerDeath() const { return PlayerDeath::kNoPlayer; }
};
