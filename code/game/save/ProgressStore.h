#pragma once
#include "Target/desktop/UserDefaults.h"

// Where the player's settings, unlocks and level records live: the
// user-defaults store, read anew on every call.
inline UserDefaults &ProgressStore() { return UserDefaults::Standard(); }

// The desktop store only reaches its file when asked; each change of
// progress or settings is written out at once so a crash loses none of it.
inline void WriteProgressOut() { ProgressStore().Synchronize(); }
