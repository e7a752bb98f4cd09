#pragma once
#include <boost/weak_ptr.hpp>
#include <map>

#include "Engine/Event.h"
#include "Engine/SystemEvents.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;

// The front end's main menu in the level "mainmenu": six buttons, each
// opening one sub-view at a time or resuming the saved checkpoint. There is
// no navigation stack: a second press of a sub-view's button closes it, and
// a sub-view's Back sends that button's event again. Which sub-view is open
// lives only in the windows' visible flags.
class MainMenuHandler : public EventClient<SystemEventData>, public MenuHandler {
public:
    enum SubviewIndex {
        SubviewDifficulty = 0,
        SubviewLoadGame = 1,
        SubviewAbout = 2,
        SubviewMaps = 3,
        SubviewChallenges = 4,
        SubviewNone = 5,
    };

    // The six click events, in the order they are added and subscribed.
    static const char *const kEvents[6];
    // The window widget of each sub-view, by index.
    static const char *const kSubviewWindows[5];
    // The buttons dimmed once a load has been requested, in dimming order.
    static const char *const kButtons[6];
    static const char *const kResumeButton;

    MainMenuHandler();
    ~MainMenuHandler() override;
    MainMenuHandler(const MainMenuHandler &) = delete;
    MainMenuHandler &operator=(const MainMenuHandler &) = delete;

    // Looks the level's widgets up; missing ones stay empty.
    void Initialize() override;
    // Toggles the sub-view, hides every other; whether it is shown now.
    bool OnSelectedSubview(SubviewIndex index);
    // Back to the root: resume dimmed without a checkpoint, no sub-view
    // open, unless the player left from the challenge list.
    void Reset();
    // Reset, then dims the six buttons: a load has been requested.
    void DisableButtons();

    void OnNewGame(SystemEventData &);
    void OnResumeGame(SystemEventData &);
    void OnLoadGame(SystemEventData &);
    void OnAbout(SystemEventData &);
    void OnChallenge(SystemEventData &);
    void OnMaps(SystemEventData &);

    std::map<SubviewIndex, boost::weak_ptr<UIElement> > subviews;
    boost::weak_ptr<UIElement> mainMenuText;
    boost::weak_ptr<UIElement> logo;
    SubviewIndex lastSubview = SubviewNone;
};
