/*
 * Drives the pause window from bus events and raw touches. Touches go through HitTestWindow to the
 * window's widgets, whose click events come back over the bus to the handlers here. Resume, a
 * successful calibration and the toggle event meet in ToggleMenuAndPause, which changes the window
 * and the game's paused flag together. The setting handlers read the new state from a mark through
 * ToggleCheck, then store it and pass it on where something must react. Initialize has to run
 * after a level's widgets exist, since it finds them and shows the stored settings on them.
 */
#include "code/game/ui/PauseMenuHandler.h"

#include <boost/shared_ptr.hpp>
#include <string>

#include "Engine/Properties.h"
#include "Engine/UICheckBox.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModulePlatform.h"
#include "System/SystemModuleSound.h"
#include "code/game/hooks/LoadHooks.h"
#include "code/game/hooks/MenuHooks.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/level/LevelList.h"
#include "code/game/materials/MaterialDOT3.h"
#include "code/game/save/Settings.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/ui/MenuHandler.h"

// The constructor's table spells these names out again in the same order, so a renamed or added
// event must be changed in both places.
const char *const PauseMenuHandler::kEvents[10] = {
    "TogglePauseMenu",          "OnClickPause_Resume",           "OnClickPause_Calibrate",
    "OnClickPause_InvertLookCheckBox", "OnClickPause_ToggleControlSwap", "OnClickPause_HelpTextCheckBox",
    "OnClickPause_SaveAndQuit", "OnClickPause_BrightnessToggle", "OnClickPause_SPEED",
    "OnClickPause_ReChallenge"};

PauseMenuHandler::PauseMenuHandler() {
    static const MenuEvent<PauseMenuHandler> events[] = {
        {"TogglePauseMenu", &PauseMenuHandler::OnTogglePauseMenu},
        {"OnClickPause_Resume", &PauseMenuHandler::OnClickPause_Resume},
        {"OnClickPause_Calibrate", &PauseMenuHandler::OnClickPause_Calibrate},
        {"OnClickPause_InvertLookCheckBox", &PauseMenuHandler::OnClickPause_InvertLookCheckBox},
        {"OnClickPause_ToggleControlSwap", &PauseMenuHandler::OnClickPause_ToggleControlSwap},
        {"OnClickPause_HelpTextCheckBox", &PauseMenuHandler::OnClickPause_HelpTextCheckBox},
        {"OnClickPause_SaveAndQuit", &PauseMenuHandler::OnClickPause_SaveAndQuit},
        {"OnClickPause_BrightnessToggle", &PauseMenuHandler::OnClickPause_BrightnessToggle},
        {"OnClickPause_SPEED", &PauseMenuHandler::OnClickPause_SensitivityAdjust},
        {"OnClickPause_ReChallenge", &PauseMenuHandler::OnClickPause_RestartChallenge}};
    AddMenuEvents(*this, events);
}

PauseMenuHandler::~PauseMenuHandler() {
    pauseMenu.reset();
    invertLookCheck.reset();
    controlSwapCheck.reset();
    buttonsConfigStandard.reset();
    buttonsConfigSwapped.reset();
    helpTextCheck.reset();
    calibrateBar.reset();
    brightnessCheck.reset();
    cursorSpeedText.reset();
}

void PauseMenuHandler::Initialize() {
    pauseMenu = FindMenuWidget("PauseMenu");
    invertLookCheck = FindMenuWidget("InvertLook_x_01");
    controlSwapCheck = FindMenuWidget("ControlSwap_x_01");
    helpTextCheck = FindMenuWidget("HelpText_x_01");
    brightnessCheck = FindMenuWidget("Brightness_x_01");
    cursorSpeedText = FindMenuWidget("TextCursorSpeed");
    buttonsConfigStandard = FindMenuWidget("pui_buttons_config_01");
    buttonsConfigSwapped = FindMenuWidget("pui_buttons_config_02");

    const bool swapped = IsControlToggleEnabled();
    const bool helpText = IsHelpTextEnabled();
    const bool inverted = IsLookInverted();
    // Every level load hands the stored invert-look choice to the tilt filter.
    AccelSetInvertLook(inverted);
    UpdateSensitivityText();
    calibrateBar = FindMenuWidget("PauseMenu_pframe_bar_02");

    // Hides the window directly, not through SetPauseMenuVisible, so the challenge widgets are
    // left as they are. The marks below need pauseMenu to be set already, because SetMark searches
    // the window for their boxes.
    SetElementVisible(pauseMenu, false);
    SetMark(invertLookCheck, inverted);
    SetMark(controlSwapCheck, swapped);
    SetMark(helpTextCheck, helpText);
    SetMark(brightnessCheck, MaterialDOT3::IsOverbrightEnabled());
    SetElementVisible(buttonsConfigStandard, !swapped);
    SetElementVisible(buttonsConfigSwapped, swapped);
}

// Once pauseMenu is empty, HitTestWindow and ToggleMenuAndPause return early until the next
// Initialize finds a window.
void PauseMenuHandler::Shutdown() {
    pauseMenu.reset();
    invertLookCheck.reset();
    controlSwapCheck.reset();
    helpTextCheck.reset();
    buttonsConfigStandard.reset();
    buttonsConfigSwapped.reset();
}

void PauseMenuHandler::Tick() {
    if (!IsPauseMenuVisible()) return;
    // Asked again on each tick while the window is open, so the bar follows a change in whether
    // the tilt can be calibrated.
    SetElementDim(calibrateBar, !AccelCanCalibrate());
}

void PauseMenuHandler::Draw() {
    // This test also guards the pointer below, which is used without a null check: an expired
    // window has to count as not visible.
    if (!IsPauseMenuVisible()) return;
    boost::shared_ptr<UIElement> shown = pauseMenu.lock();
    shown->Draw();
    shown->DrawDebug();
}

bool PauseMenuHandler::IsPauseMenuVisible() const { return IsElementVisible(pauseMenu); }

void PauseMenuHandler::SetPauseMenuVisible(bool visible) {
    SetElementVisible(pauseMenu, visible);
    // The re-challenge bar shows only while a challenge runs, open or not.
    ProgressHooks *progress = CurrentProgressHooks();
    // With a challenge running, opening gives bar on and targets off, and closing gives bar on and
    // targets on. Without one both are hidden.
    const bool challenge = progress && progress->IsChallengeActive();
    SetElementVisible(FindMenuWidget("PauseMenu_pframe_bar_09"), challenge);
    // The challenge's targets would show through the open window and across
    // its frame: they step aside while it is open and come back with play.
    SetElementVisible(FindMenuWidget("ChallengeInfo"), challenge && !visible);
}

void PauseMenuHandler::TogglePauseMenu() { SetPauseMenuVisible(!IsPauseMenuVisible()); }

void PauseMenuHandler::ToggleMenuAndPause() {
    // A level without the window would pause with nothing to resume from.
    if (!pauseMenu.lock()) return;
    MenuHooks *game = CurrentMenuHooks();
    // Opening over play: only where the game offers a pause.
    if (game && !IsPauseMenuVisible() && !game->IsPaused() && !game->PrepareToPause()) return;
    TogglePauseMenu();
    // Window and flag are each inverted from their own state, so they have to be in step before
    // the call: closed and running becomes open and paused, and the next call reverses both.
    if (game) game->Pause(!game->IsPaused());
}

// The marks follow the localized label, so the medium step adds " > >". Call this after a change
// of sensitivity, as the text does not follow the setting by itself.
void PauseMenuHandler::UpdateSensitivityText() {
    std::string label = GetLocalizedStringForKey("Cursor Speed");
    switch (GetSensitivity()) {
        case kSensitivityLow: label += " >"; break;
        case kSensitivityMedium: label += " > >"; break;
        case kSensitivityHigh: label += " > > >"; break;
        default: break;  // a stored value outside the three steps shows no marks
    }
    Properties payload;
    payload.Set("text", label);
    SetElementRecvMessage(cursorSpeedText, "SetText", payload);
}

void PauseMenuHandler::HitTestWindow(const std::vector<ClickData> &clicks) {
    MenuHooks *game = CurrentMenuHooks();
    if (game && game->IsDebugMenuEnabled()) return;
    boost::shared_ptr<UIElement> window = pauseMenu.lock();
    if (!window) return;
    // A copy of the points: what the window marks as handled stays here.
    UIClickData points(clicks);
    // The locked pointer keeps the window alive until HitTest returns, whatever a click handler
    // does to the other references meanwhile.
    window->HitTest(points);
}

void PauseMenuHandler::OnClickStart(const EV_ClickStart &event) { HitTestWindow(event.clicks); }
void PauseMenuHandler::OnClickUpdate(const EV_ClickUpdate &event) { HitTestWindow(event.clicks); }
void PauseMenuHandler::OnClickEnd(const EV_ClickEnd &event) { HitTestWindow(event.clicks); }

void PauseMenuHandler::OnTogglePauseMenu(SystemEventData &) { ToggleMenuAndPause(); }
void PauseMenuHandler::OnClickPause_Resume(SystemEventData &) { ToggleMenuAndPause(); }

void PauseMenuHandler::OnClickPause_Calibrate(SystemEventData &) {
    // When calibration is refused, the window stays open and the game stays paused.
    if (AccelCalibrate()) ToggleMenuAndPause();
}

namespace {

// The check box of the window whose mark (its first child) this is, or null.
UICheckBox *BoxOfMark(UIElement &tree, const UIElement *mark) {
    // Searches depth first, testing a child before going into it. The root itself is not tested,
    // and a mark that is not its box's first child is not matched.
    for (const boost::shared_ptr<UIElement> &child : tree.children) {
        if (!child) continue;
        UICheckBox *box = dynamic_cast<UICheckBox *>(child.get());
        if (box && !box->children.empty() && box->children.front().get() == mark) return box;
        if (UICheckBox *found = BoxOfMark(*child, mark)) return found;
    }
    return nullptr;
}

}  // namespace

// The result is a plain pointer into the window's tree, with no ownership, so use it at once and
// do not keep it across a level change.
UICheckBox *PauseMenuHandler::CheckBoxOf(const boost::weak_ptr<UIElement> &check) const {
    boost::shared_ptr<UIElement> window = pauseMenu.lock();
    boost::shared_ptr<UIElement> mark = check.lock();
    return window && mark ? BoxOfMark(*window, mark.get()) : nullptr;
}

void PauseMenuHandler::SetMark(const boost::weak_ptr<UIElement> &check, bool on) {
    SetElementVisible(check, on);
    // The box holds its own ticked flag beside the mark's visibility; both are set so that they
    // agree at the next press.
    if (UICheckBox *box = CheckBoxOf(check)) box->ticked = on;
}

// Say a setting is on and its mark is shown. With a check box, the release has already hidden the
// mark, so now reads false as it stands; flipping again would undo the click. Without a box, the
// mark is still shown, so it is hidden here and now is false as well. When the result is false,
// now has not been written.
bool PauseMenuHandler::ToggleCheck(const boost::weak_ptr<UIElement> &check, bool &now) {
    boost::shared_ptr<UIElement> mark = check.lock();
    if (!mark) return false;
    // A check box has flipped its mark on the release that sent the event.
    if (CheckBoxOf(check)) {
        now = mark->visible;
        return true;
    }
    now = !IsElementVisible(check);
    SetElementVisible(check, now);
    return true;
}

void PauseMenuHandler::OnClickPause_InvertLookCheckBox(SystemEventData &) {
    bool inverted;
    // The local has no value until ToggleCheck returns true, so the early return must stay ahead
    // of its first use.
    if (!ToggleCheck(invertLookCheck, inverted)) return;
    SetLookInverted(inverted);
    // Storing the choice does not reach the tilt filter by itself; this makes it take effect now
    // instead of at the next level load.
    AccelSetInvertLook(inverted);
}

void PauseMenuHandler::OnClickPause_ToggleControlSwap(SystemEventData &) {
    // Both layout pictures are required before the setting may change.
    if (buttonsConfigStandard.expired() || buttonsConfigSwapped.expired()) {
        // The setting stays, and so does the mark a check box has just flipped.
        if (CheckBoxOf(controlSwapCheck)) SetMark(controlSwapCheck, IsControlToggleEnabled());
        return;
    }
    bool swapped;
    if (!ToggleCheck(controlSwapCheck, swapped)) return;
    SetControlToggle(swapped);
    SetElementVisible(buttonsConfigStandard, !swapped);
    SetElementVisible(buttonsConfigSwapped, swapped);
    // The call carries no value, so the new setting is stored before it.
    if (WorldHooks *world = CurrentWorldHooks()) world->ApplyControlSwap();
}

void PauseMenuHandler::OnClickPause_HelpTextCheckBox(SystemEventData &) {
    bool shown;
    if (ToggleCheck(helpTextCheck, shown)) SetHelpTextEnabled(shown);
}

void PauseMenuHandler::OnClickPause_BrightnessToggle(SystemEventData &) {
    bool overbright;
    // Also switches the DOT3 materials at once.
    if (ToggleCheck(brightnessCheck, overbright)) SetIsOverbright(overbright);
}

void PauseMenuHandler::OnClickPause_SensitivityAdjust(SystemEventData &) {
    const SensitivityLevel now = GetSensitivity();
    SensitivityLevel next = now;
    // Steps low, medium, high and back to low. A stored value outside these leaves next equal to
    // now, so nothing is written and the label shows no marks.
    switch (now) {
        case kSensitivityLow: next = kSensitivityMedium; break;
        case kSensitivityMedium: next = kSensitivityHigh; break;
        case kSensitivityHigh: next = kSensitivityLow; break;
        default: break;
    }
    if (next != now) SetSensitivity(next);
    if (WorldHooks *world = CurrentWorldHooks()) world->UpdateLookSensitivity(GetSensitivity());
    UpdateSensitivityText();
}

// Asks for the front end through a deferred load, since the click comes from a widget of the level
// being left. The window and the paused flag are not touched here.
void PauseMenuHandler::OnClickPause_SaveAndQuit(SystemEventData &) {
    if (LoadHooks *loads = CurrentLoadHooks()) loads->DeferLoad(LevelRequest::Level(kFrontEndName));
    if (gSound) gSound->StopBackgroundTrack(false);
}

void PauseMenuHandler::OnClickPause_RestartChallenge(SystemEventData &) {
    // Without a running challenge the bar does nothing: hiding the menu
    // would leave the game paused with no way back to it.
    MenuHooks *game = CurrentMenuHooks();
    ProgressHooks *progress = CurrentProgressHooks();
    if (!game || !progress || !progress->IsChallengeActive()) return;
    // Hidden while the challenge still counts as running, so SetPauseMenuVisible brings the
    // targets back. After the restart call, the result would depend on what IsChallengeActive says
    // by then.
    SetPauseMenuVisible(false);
    progress->RestartChallengeEarly();
    // Sets the flag outright instead of inverting it, so play resumes whatever the flag was.
    game->Pause(false);
}
