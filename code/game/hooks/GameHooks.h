#pragma once

// How the game's folders find the part of the game module that serves them:
// each look-up gives the owner the module registered for that interface
// (its world, its front end, its progress or its loader), or, for a module
// that registered none, gGame itself as that interface; null without a game
// module (or one that does not implement it). Each interface's header
// includes this one.
class CheckpointHooks;
class GameInterface;
class GameObject;
class GameStateHooks;
class LoadHooks;
class MenuHooks;
class PlayerDeathHooks;
class ProgressHooks;
class ScreenHooks;
class ScriptHooks;
class ShotHooks;
class WorldHooks;

// The owners a game module answers through, one per interface.
struct GameHookOwners {
    GameStateHooks *state = nullptr;
    ShotHooks *shots = nullptr;
    PlayerDeathHooks *death = nullptr;
    CheckpointHooks *checkpoints = nullptr;
    MenuHooks *menus = nullptr;
    ScreenHooks *screen = nullptr;
    ScriptHooks *script = nullptr;
    WorldHooks *world = nullptr;
    ProgressHooks *progress = nullptr;
    LoadHooks *loads = nullptr;
};
// Set by the game module for as long as it lives; cleared with a null game.
void RegisterGameHookOwners(const GameInterface *game, const GameHookOwners &owners);

GameStateHooks *CurrentGameStateHooks();
ShotHooks *CurrentShotHooks();
PlayerDeathHooks *CurrentPlayerDeathHooks();
CheckpointHooks *CurrentCheckpointHooks();
MenuHooks *CurrentMenuHooks();
ScreenHooks *CurrentScreenHooks();
// What the script commands act on (commands then do nothing without one).
ScriptHooks *CurrentScriptHooks();
// The world in play.
WorldHooks *CurrentWorldHooks();
ProgressHooks *CurrentProgressHooks();
LoadHooks *CurrentLoadHooks();
// The world of the game module an object was built for, while it runs.
WorldHooks *WorldOf(const GameObject &object);
