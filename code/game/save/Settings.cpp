/*
 * Reads and changes the player's settings directly in the user-defaults store, writing each change
 * out at once. Overbright is the one setting that also lives elsewhere: MaterialDOT3 holds the
 * working flag, which InitSaveGameHelpers fills from the store and SetIsOverbright changes
 * together with it.
 */
#include "code/game/save/Settings.h"

#include "code/game/materials/MaterialDOT3.h"
#include "code/game/save/ProgressStore.h"

namespace {

const char *const CONTROL_SWAP_ENABLED = "controlswapenabled";
const char *const LOOK_INVERT_ENABLED = "lookinvertenabled";
const char *const HELP_TEXT_DISABLED = "helptextdisabled";
const char *const OVERBRIGHT_ENABLED = "overbrightenabled";
const char *const SENSITIVITY_KEY = "sensitivity";

}  // namespace

bool IsControlToggleEnabled() { return ProgressStore().GetBool(CONTROL_SWAP_ENABLED, false); }
void SetControlToggle(bool enabled) {
    ProgressStore().SetBool(CONTROL_SWAP_ENABLED, enabled);
    WriteProgressOut();
}

bool IsLookInverted() { return ProgressStore().GetBool(LOOK_INVERT_ENABLED, false); }
void SetLookInverted(bool inverted) {
    ProgressStore().SetBool(LOOK_INVERT_ENABLED, inverted);
    WriteProgressOut();
}

// Stored as a "disabled" flag, so a store without the key shows the help text.
bool IsHelpTextEnabled() { return !ProgressStore().GetBool(HELP_TEXT_DISABLED, false); }
void SetHelpTextEnabled(bool enabled) {
    ProgressStore().SetBool(HELP_TEXT_DISABLED, !enabled);
    WriteProgressOut();
}

void InitSaveGameHelpers() { MaterialDOT3::SetOverbrightEnabled(ProgressStore().GetBool(OVERBRIGHT_ENABLED, false)); }
void SetIsOverbright(bool enabled) {
    MaterialDOT3::SetOverbrightEnabled(enabled);
    ProgressStore().SetBool(OVERBRIGHT_ENABLED, enabled);
    WriteProgressOut();
}

// A missing key gives 0, which is kSensitivityLow; the cast does no range check, so callers may
// see a number outside the three enumerators.
SensitivityLevel GetSensitivity() { return SensitivityLevel(ProgressStore().GetInteger(SENSITIVITY_KEY, 0)); }
void SetSensitivity(SensitivityLevel level) {
    ProgressStore().SetNumber(SENSITIVITY_KEY, int(level));
    WriteProgressOut();
}
