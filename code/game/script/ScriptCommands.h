#pragma once
#include <luabind/luabind.hpp>

#include "code/game/hooks/LoadHooks.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/hooks/ScreenHooks.h"
#include "code/game/hooks/ScriptHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/script/TolvaneGameScript.h"

// The script interface's methods come in groups, each registered by its own
// source file onto the one "__GameScript" class.
typedef luabind::class_<TolvaneGameScript> GameScriptClass;
// Spawning, lookup and resource caching.
void RegisterResourceCommands(GameScriptClass &commands);
// State, fades, cinematics, camera, sound, challenges, and the commands
// that take tables (fog, widget text, captions, checkpoints, results).
void RegisterStateCommands(GameScriptClass &commands);
