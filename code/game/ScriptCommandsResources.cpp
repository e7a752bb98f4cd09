// Script commands: spawning, lookup and resource caching.
#include "ScriptCommands.h"

#include "TolvaneGame.h"

TolvaneGame *CommandGame() { return dynamic_cast<TolvaneGame *>(gGame); }

void RegisterResourceCommands(GameScriptClass &) {}
