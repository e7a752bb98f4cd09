/*
 * Answers each look-up by comparing a game pointer with the one last registered: a match reads a
 * slot of the stored owners, any other game is cast to the interface at run time.
 * RegisterGameHookOwners replaces pointer and owners together, so look-ups made before it take the
 * cast.
 */
#include "code/game/hooks/GameHooks.h"

#include "Engine/GameInterface.h"
#include "Game/GameObject.h"
#include "code/game/hooks/CheckpointHooks.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/hooks/LoadHooks.h"
#include "code/game/hooks/MenuHooks.h"
#include "code/game/hooks/PlayerDeathHooks.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/hooks/ScreenHooks.h"
#include "code/game/hooks/ScriptHooks.h"
#include "code/game/hooks/ShotHooks.h"
#include "code/game/hooks/WorldHooks.h"

namespace {

// Only compared by address here, never dereferenced.
const GameInterface *sRegistered = nullptr;
GameHookOwners sOwners;

// The owner the game registered, or the game itself as that interface.
template <class Hooks>
Hooks *OwnerOf(GameInterface *game, Hooks *GameHookOwners::*owner) {
    if (!game) return nullptr;
    // A slot the registered game left null is answered as null; the cast below is not tried.
    if (game == sRegistered) return sOwners.*owner;
    return dynamic_cast<Hooks *>(game);
}

}  // namespace

void RegisterGameHookOwners(const GameInterface *game, const GameHookOwners &owners) {
    sRegistered = game;
    // A null game empties every slot, whatever owners holds, so no old pointer stays behind.
    sOwners = game ? owners : GameHookOwners();
}

GameStateHooks *CurrentGameStateHooks() { return OwnerOf(gGame, &GameHookOwners::state); }
ShotHooks *CurrentShotHooks() { return OwnerOf(gGame, &GameHookOwners::shots); }
PlayerDeathHooks *CurrentPlayerDeathHooks() { return OwnerOf(gGame, &GameHookOwners::death); }
CheckpointHooks *CurrentCheckpointHooks() { return OwnerOf(gGame, &GameHookOwners::checkpoints); }
MenuHooks *CurrentMenuHooks() { return OwnerOf(gGame, &GameHookOwners::menus); }
ScreenHooks *CurrentScreenHooks() { return OwnerOf(gGame, &GameHookOwners::screen); }
ScriptHooks *CurrentScriptHooks() { return OwnerOf(gGame, &GameHookOwners::script); }
WorldHooks *CurrentWorldHooks() { return OwnerOf(gGame, &GameHookOwners::world); }
ProgressHooks *CurrentProgressHooks() { return OwnerOf(gGame, &GameHookOwners::progress); }
LoadHooks *CurrentLoadHooks() { return OwnerOf(gGame, &GameHookOwners::loads); }
// Asks with the object's own game, so one built for an unregistered game gets that game's cast,
// not the registered world.
WorldHooks *WorldOf(const GameObject &object) { return OwnerOf(object.Game(), &GameHookOwners::world); }
