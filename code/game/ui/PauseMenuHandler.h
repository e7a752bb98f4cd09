#pragma once
#include <boost/weak_ptr.hpp>
#include <vector>

#include "Engine/Event.h"
#include "Engine/InputEventHandler.h"
#include "Engine/SystemEvents.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;
class UICheckBox;

// The in-game pause window: resume, calibrate, the four settings, cursor
// speed, save and quit, and the restart of a running challenge. It draws
// and hit-tests its own window; the settings live in the saved settings and
// the paused flag in the game module, so nothing here outlives a level but
// the widgets' references.
class PauseMenuHandler : public EventClient<SystemEventData>, public InputEventHandler, public MenuHandler {
public:
    // The ten events in the order they are added to the bus.
    static const char *const kEvents[10];

    PauseMenuHandler();
    ~PauseMenuHandler() override;

    void Initialize() override;
    void Shutdown() override;
    void Tick();
    void Draw();

    bool IsPauseMenuVisible() const;
    void SetPauseMenuVisible(bool visible);
    void TogglePauseMenu();
    void UpdateSensitivityText();

    void OnClickStart(const EV_ClickStart &event) override;
    void OnClickUpdate(const EV_ClickUpdate &event) override;
    void OnClickEnd(const EV_ClickEnd &event) override;

    void OnTogglePauseMenu(SystemEventData &);
    void OnClickPause_Resume(SystemEventData &);
    void OnClickPause_Calibrate(SystemEventData &);
    void OnClickPause_InvertLookCheckBox(SystemEventData &);
    void OnClickPause_ToggleControlSwap(SystemEventData &);
    void OnClickPause_HelpTextCheckBox(SystemEventData &);
    void OnClickPause_SaveAndQuit(SystemEventData &);
    void OnClickPause_BrightnessToggle(SystemEventData &);
    void OnClickPause_SensitivityAdjust(SystemEventData &);
    void OnClickPause_RestartChallenge(SystemEventData &);

    boost::weak_ptr<UIElement> pauseMenu;
    boost::weak_ptr<UIElement> invertLookCheck;
    boost::weak_ptr<UIElement> controlSwapCheck;
    boost::weak_ptr<UIElement> buttonsConfigStandard;
    boost::weak_ptr<UIElement> buttonsConfigSwapped;
    boost::weak_ptr<UIElement> helpTextCheck;
    boost::weak_ptr<UIElement> calibrateBar;
    boost::weak_ptr<UIElement> brightnessCheck;
    boost::weak_ptr<UIElement> cursorSpeedText;

private:
    // Toggles the window and inverts the game's paused flag.
    void ToggleMenuAndPause();
    // The setting's new state from its mark: a check box has flipped the mark
    // on its release, a mark without one is flipped here. False when the mark
    // is gone.
    bool ToggleCheck(const boost::weak_ptr<UIElement> &check, bool &now);
    // The window's check box that holds the mark, or null.
    UICheckBox *CheckBoxOf(const boost::weak_ptr<UIElement> &check) const;
    // Shows a stored setting on its mark and its box.
    void SetMark(const boost::weak_ptr<UIElement> &check, bool on);
    void HitTestWindow(const std::vector<ClickData> &clicks);
};
