/*
 * Passes HUD and tutorial clicks on and keeps the tool tip tree running. Touches enter through the
 * click overrides and are hit-tested against the tree under toolTipRoot, while button events
 * arrive over the bus and leave as other bus events, a message to the player or a script event.
 * Tick and Draw depend on the help text setting, read afresh at each call. Initialize must find
 * the widgets first; until then the references are empty and the tips are skipped.
 */
#include "code/game/ui/PlayerUIHandler.h"

#include <boost/shared_ptr.hpp>

#include "Engine/Properties.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "Game/GameObject.h"
#include "code/game/hooks/MenuHooks.h"
#include "code/game/hooks/WorldHooks.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/ui/MenuHandler.h"

const char *const PlayerUIHandler::kEvents[7] = {
    "OnClickPlayerTutorial_Calibrate", "OnClickPlayerTutorial_Continue", "OnClickPlayerMain_Pause",
    "OnClickPlayerMain_Reload",        "OnClickPlayerMain_FireStart",    "OnClickPlayerMain_FireEnd",
    "OnClickPlayerMain_ChangeWeapon"};

namespace {

// Without menu hooks the answer is no, which stops Tick and Draw and makes IsTutorialShown false.
bool HelpTextShown() {
    MenuHooks *game = CurrentMenuHooks();
    return game && game->ShouldDisplayInGameHelpText();
}

}  // namespace

PlayerUIHandler::PlayerUIHandler() {
    // Names are taken from kEvents by index, so the order of both lists must change together.
    static const MenuEvent<PlayerUIHandler> events[] = {
        {kEvents[0], &PlayerUIHandler::OnClickPlayerTutorial_Calibrate},
        {kEvents[1], &PlayerUIHandler::OnClickPlayerTutorial_Continue},
        {kEvents[2], &PlayerUIHandler::OnClickPlayerMain_Pause},
        {kEvents[3], &PlayerUIHandler::OnClickPlayerMain_Reload},
        {kEvents[4], &PlayerUIHandler::OnClickPlayerMain_FireStart},
        {kEvents[5], &PlayerUIHandler::OnClickPlayerMain_FireEnd},
        {kEvents[6], &PlayerUIHandler::OnClickPlayerMain_ChangeWeapon}};
    AddMenuEvents(*this, events);
}

PlayerUIHandler::~PlayerUIHandler() {}

void PlayerUIHandler::Initialize() {
    toolTipRoot = FindMenuWidget("ToolTipRoot");
    tutorialCalibration = FindMenuWidget("TutorialCalibration");
    calibrateButton = FindMenuWidget("MainMenu_button_calibrate_01");
    calibrationWontWork = FindMenuWidget("calibration_wont_work");
    calibrationDone = FindMenuWidget("calibration_done");
    // Starts each level with the confirmation hidden, so it appears only after a successful
    // calibration.
    SetElementVisible(calibrationDone, false);
}

bool PlayerUIHandler::IsTutorialShown() const {
    if (!HelpTextShown()) return false;
    boost::shared_ptr<UIElement> tutorial = tutorialCalibration.lock();
    // Reads the panel's own visible flag; the state of its parents is not looked at.
    return tutorial && tutorial->visible;
}

void PlayerUIHandler::Tick() {
    if (!HelpTextShown()) return;
    if (boost::shared_ptr<UIElement> root = toolTipRoot.lock()) root->Tick();
    boost::shared_ptr<UIElement> tutorial = tutorialCalibration.lock();
    // The tips have ticked by now; what follows concerns just the calibration panel, so a level
    // without one stops here.
    if (!tutorial || !tutorial->visible) return;
    const bool canCalibrate = AccelCanCalibrate();
    // The notice and the button are opposites: when the tilt cannot be calibrated the notice shows
    // and the button is dimmed, and both turn back once it can.
    SetElementVisible(calibrationWontWork, !canCalibrate);
    SetElementDim(calibrateButton, !canCalibrate);
}

void PlayerUIHandler::Draw() {
    if (!HelpTextShown()) return;
    if (boost::shared_ptr<UIElement> root = toolTipRoot.lock()) root->Draw();
}

void PlayerUIHandler::HitTestToolTips(const std::vector<ClickData> &clicks) {
    boost::shared_ptr<UIElement> root = toolTipRoot.lock();
    if (!root) return;
    UIClickData points(clicks);
    // The local pointer holds the tree until the hit test ends, even if a click handler releases
    // it elsewhere.
    root->HitTest(points);
}

void PlayerUIHandler::OnClickStart(const EV_ClickStart &event) { HitTestToolTips(event.clicks); }
void PlayerUIHandler::OnClickUpdate(const EV_ClickUpdate &event) { HitTestToolTips(event.clicks); }
void PlayerUIHandler::OnClickEnd(const EV_ClickEnd &event) { HitTestToolTips(event.clicks); }

void PlayerUIHandler::OnClickPlayerTutorial_Calibrate(SystemEventData &) {
    // The crosshair comes back to the middle as the aim taken becomes it;
    // the panel says so as well.
    if (AccelCalibrate()) SetElementVisible(calibrationDone, true);
}

void PlayerUIHandler::OnClickPlayerTutorial_Continue(SystemEventData &) {
    // The level's script hears of this even if the panel's widgets are gone, and the panel closes
    // even without menu hooks.
    if (MenuHooks *game = CurrentMenuHooks()) game->SendGameEvent("FinishedCalibrationTutorial");
    SetElementVisible(tutorialCalibration, false);
    // The confirmation has its own reference and is hidden separately, so it does not depend on
    // the panel being its parent.
    SetElementVisible(calibrationDone, false);
}

// PauseMenuHandler adds this event and answers it with ToggleMenuAndPause, so the HUD button
// follows the same rules as the other ways to pause.
void PlayerUIHandler::OnClickPlayerMain_Pause(SystemEventData &) { SendMenuEvent("TogglePauseMenu"); }
void PlayerUIHandler::OnClickPlayerMain_Reload(SystemEventData &) { SendMenuEvent("ReloadWeapon"); }
// Press and release are separate events; a start sent without its end would leave the release
// unreported to whoever answers them.
void PlayerUIHandler::OnClickPlayerMain_FireStart(SystemEventData &) { SendMenuEvent("FireWeaponStart"); }
void PlayerUIHandler::OnClickPlayerMain_FireEnd(SystemEventData &) { SendMenuEvent("FireWeaponEnd"); }

void PlayerUIHandler::OnClickPlayerMain_ChangeWeapon(SystemEventData &) {
    WorldHooks *world = CurrentWorldHooks();
    if (!world) return;
    // Locking keeps the player alive during the message; with no player in the world the click
    // does nothing.
    if (boost::shared_ptr<GameObject> player = world->GetPlayer().lock()) player->RecvMessage("CycleWeapon");
}
