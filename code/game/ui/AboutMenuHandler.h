#pragma once
#include <boost/weak_ptr.hpp>

#include "Engine/Event.h"
#include "Engine/SystemEvents.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;

// The main menu's about view: a panel of buttons and the windows that take
// its place (legal text, credits pages, help pages, and the question before
// leaving the game for an outside web page). It also counts taps on the
// front end's build-version label; the threshold tap unlocks everything and
// says so beside the label until the view is opened again.
class AboutMenuHandler : public EventClient<SystemEventData>, public MenuHandler {
public:
    // The sixteen click events, in the order they are added and subscribed.
    static const char *const kEvents[16];
    static const char *const kHelpPages[5];
    static const char *const kCreditsPages[3];
    // The two outside pages, by pending page.
    static const char *const kOtherGamesUrl;
    static const char *const kSupportUrl;
    // The version-label tap that unlocks every level and difficulty.
    static const int kUnlockTaps;

    enum PendingPage { OtherGamesPage = 0, SupportPage = 1 };

    AboutMenuHandler();
    ~AboutMenuHandler() override;
    AboutMenuHandler(const AboutMenuHandler &) = delete;
    AboutMenuHandler &operator=(const AboutMenuHandler &) = delete;

    // Looks the level's widgets up, then Reset.
    void Initialize() override;
    // Only the button panel shown, first pages selected, no taps counted.
    void Reset();
    // Wraps the index and shows that page alone; needs every page.
    void SetHelpSubWindowByIndex(int index);
    void SetCreditsSubWindowByIndex(int index);

    void OnClickAboutMenu_VersionNumber(SystemEventData &);
    void OnClickAboutMenu_OtherGames(SystemEventData &);
    void OnClickAboutMenu_Support(SystemEventData &);
    void OnClickAboutMenu_LaunchURL_Confirm(SystemEventData &);
    void OnClickAboutMenu_LaunchURL_Deny(SystemEventData &);
    void OnClickAboutMenu_Legal(SystemEventData &);
    void OnClickAboutMenu_Legal_Back(SystemEventData &);
    void OnClickAboutMenu_Credits(SystemEventData &);
    void OnClickAboutMenu_Credits_Back(SystemEventData &);
    void OnClickAboutMenu_Credits_SwitchPageForward(SystemEventData &);
    void OnClickAboutMenu_Credits_SwitchPageBackward(SystemEventData &);
    void OnClickAboutMenu_Help(SystemEventData &);
    void OnClickAboutMenu_Help_Back(SystemEventData &);
    void OnClickAboutMenu_Help_SwitchPageForward(SystemEventData &);
    void OnClickAboutMenu_Help_SwitchPageBackward(SystemEventData &);
    void OnClickAboutMenu_Back(SystemEventData &);

    boost::weak_ptr<UIElement> buttons;
    boost::weak_ptr<UIElement> legalWindow;
    boost::weak_ptr<UIElement> helpWindow;
    boost::weak_ptr<UIElement> helpPages[5];
    boost::weak_ptr<UIElement> creditsWindow;
    boost::weak_ptr<UIElement> creditsPages[3];
    boost::weak_ptr<UIElement> otherGamesWindow;
    int helpPage = 0;
    int creditsPage = 0;
    int pendingPage = OtherGamesPage;
    int versionTaps = 0;

private:
    // Both visibilities change only when both widgets exist.
    void Swap(const boost::weak_ptr<UIElement> &first, bool firstVisible, const boost::weak_ptr<UIElement> &second,
              bool secondVisible);
    void AskToLeave(int page);
};
