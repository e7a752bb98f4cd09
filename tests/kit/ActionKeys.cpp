/*
 * Resolves an action name to a key through the binding table, then queues that key's press or
 * release on the headless shell.
 */
#include "kit/ActionKeys.h"

#include <gtest/gtest.h>

#include <vector>

#include "Target/desktop/ShellHeadless.h"
#include "code/game/ui/KeyBindings.h"

namespace testkit {

const char *const kFireAction = "OnClickPlayerMain_FireStart";
const char *const kReloadAction = "OnClickPlayerMain_Reload";
const char *const kChangeWeaponAction = "OnClickPlayerMain_ChangeWeapon";
const char *const kEvadeAction = "Evade";
const char *const kPauseAction = "OnClickPlayerMain_Pause";

DesktopKey KeyFor(const std::string &action) {
    // Looked up afresh on each call, so rebinding between a press and its release can release a
    // different key.
    const std::vector<DesktopKey> keys = KeyBindings::InUse().KeysFor(action);
    if (keys.empty()) {
        // ADD_FAILURE marks the test failed without leaving the function, so a key must still be
        // returned.
        ADD_FAILURE() << "no key is bound to " << action;
        return kDesktopKeyCount;
    }
    return keys.front();
}

void ActionKey(ShellHeadless &shell, int pass, const std::string &action, bool down) {
    shell.AddKey(pass, KeyFor(action), down);
}

}  // namespace testkit
