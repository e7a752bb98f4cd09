#include "code/game/hooks/GameHooks.h"

#include "Engine/GameInterface.h"
#include "Game/GameObject.h"
#include "code/game/hooks/CheckpointHooks.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/hooks/MenuHost.h"
#include "code/game/hooks/PlayerDeathHooks.h"
#include "code/game/hooks/ScriptHost.h"
#include "code/game/hooks/ShotHooks.h"
#include "code/game/hooks/WorldHooks.h"

namespace {

template <class Hooks>
Hooks *GameAs() {
    return dynamic_cast<Hooks *>(gGame);
}

}  // namespace

GameStateHooks *CurrentGameStateHooks() { return GameAs<GameStateHooks>(); }
ShotHooks *CurrentShotHooks() { return GameAs<ShotHooks>(); }
PlayerDeathHooks *CurrentPlayerDeathHooks() { return GameAs<PlayerDeathHooks>(); }
CheckpointHooks *CurrentCheckpointHooks() { return GameAs<CheckpointHooks>(); }
MenuHost *MenuGame() { return GameAs<MenuHost>(); }
ScriptHost *CommandGame() { return GameAs<ScriptHost>(); }
WorldHooks *CurrentWorldHooks() { return GameAs<WorldHooks>(); }
WorldHooks *WorldOf(const GameObject &object) { return dynamic_cast<WorldHooks *>(object.Game()); }
