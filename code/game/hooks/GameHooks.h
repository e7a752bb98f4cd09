#pragma once

// How the game's folders find the game module: gGame as each interface the
// module implements for them, or null without a game module (or one that
// does not implement it). Each interface's header includes this one.
class CheckpointHooks;
class GameObject;
class GameStateHooks;
class MenuHost;
class PlayerDeathHooks;
class ScriptHost;
class ShotHooks;
class WorldHooks;

GameStateHooks *CurrentGameStateHooks();
ShotHooks *CurrentShotHooks();
PlayerDeathHooks *CurrentPlayerDeathHooks();
CheckpointHooks *CurrentCheckpointHooks();
// The game module the menus belong to.
MenuHost *MenuGame();
// The game module the script commands act on (commands then do nothing without one).
ScriptHost *CommandGame();
// The game module that runs the world now.
WorldHooks *CurrentWorldHooks();
// The game module an object was built for, while it runs.
WorldHooks *WorldOf(const GameObject &object);
