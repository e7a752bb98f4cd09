#pragma once

// How the game's folders find the game module: gGame as each interface the
// module implements for them, or null without a game module (or one that
// does not implement it). Each interface's header includes this one.
class CheckpointHooks;
class GameStateHooks;
class MenuHost;
class PlayerDeathHooks;
class ScriptHost;
class ShotHooks;

GameStateHooks *CurrentGameStateHooks();
ShotHooks *CurrentShotHooks();
PlayerDeathHooks *CurrentPlayerDeathHooks();
CheckpointHooks *CurrentCheckpointHooks();
// The game module the menus belong to.
MenuHost *MenuGame();
// The game module the script commands act on (commands then do nothing without one).
ScriptHost *CommandGame();
