// Script commands: state, fades, cinematics, camera, sound, challenges, and
// the commands that take tables.
#include "ScriptCommands.h"

void RegisterStateCommands(GameScriptClass &) {}
