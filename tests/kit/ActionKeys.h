#pragma once
// Tests press the game's actions, not keys: each goes through the key the
// binding table in use gives it, so the real key path runs and a rebound
// key moves no test.
#include <string>

#include "Target/desktop/ShellPlatform.h"

class ShellHeadless;

namespace testkit {

// The game's actions by the events their buttons send.
extern const char *const kFireAction;
extern const char *const kReloadAction;
extern const char *const kChangeWeaponAction;
extern const char *const kEvadeAction;
extern const char *const kPauseAction;

// The first key bound to action in the table in use; a test fails (and
// gets kDesktopKeyCount, which presses nothing) when none is.
DesktopKey KeyFor(const std::string &action);
// The action's key pressed (down) or let go at pass.
void ActionKey(ShellHeadless &shell, int pass, const std::string &action, bool down);

}  // namespace testkit
