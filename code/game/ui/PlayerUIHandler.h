#pragma once
#include <boost/weak_ptr.hpp>

#include "Engine/Event.h"
#include "Engine/InputEventHandler.h"
#include "Engine/SystemEvents.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;

// Turns the in-game HUD's button events into the game's own commands: fire,
// reload and pause go on as further bus events, weapon change goes to the
// player as "CycleWeapon", and the calibration tutorial's two buttons
// recalibrate the tilt (saying so) or let the level's script go on. Keeps the in-game
// tool tips ticking, drawing and touchable while help texts are on. Holds no
// game state; its widgets are the current level's, found anew at each load.
class PlayerUIHandler : public EventClient<SystemEventData>, public InputEventHandler, public MenuHandler {
public:
    // The seven events, in the order they are added to the bus.
    static const char *const kEvents[7];

    PlayerUIHandler();
    ~PlayerUIHandler() override;

    // Looks the widgets up among the level's; an absent one stays empty.
    void Initialize() override;
    void Tick();
    void Draw();
    // The calibration tutorial is up (and help texts are on): it asks for an
    // aim, so the aim follows the keys and the mouse and the crosshair shows
    // over it while the game is held.
    bool IsTutorialShown() const;

    // Touches reach the tool tips on a copy of their own, so whatever the
    // tips use up stays available to every other handler.
    void OnClickStart(const EV_ClickStart &event) override;
    void OnClickUpdate(const EV_ClickUpdate &event) override;
    void OnClickEnd(const EV_ClickEnd &event) override;

    void OnClickPlayerTutorial_Calibrate(SystemEventData &);
    void OnClickPlayerTutorial_Continue(SystemEventData &);
    void OnClickPlayerMain_Pause(SystemEventData &);
    void OnClickPlayerMain_Reload(SystemEventData &);
    void OnClickPlayerMain_FireStart(SystemEventData &);
    void OnClickPlayerMain_FireEnd(SystemEventData &);
    void OnClickPlayerMain_ChangeWeapon(SystemEventData &);

    boost::weak_ptr<UIElement> toolTipRoot;
    boost::weak_ptr<UIElement> tutorialCalibration;
    boost::weak_ptr<UIElement> calibrateButton;
    boost::weak_ptr<UIElement> calibrationWontWork;
    // Shown once Calibrate has taken the aim, until the tutorial goes.
    boost::weak_ptr<UIElement> calibrationDone;

private:
    void HitTestToolTips(const std::vector<ClickData> &clicks);
};
