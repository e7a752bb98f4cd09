/*
 * Drives the about view by showing and hiding widgets looked up by name. The constructor ties the
 * event names to the click handlers, and Initialize has to find the widgets before a tap can
 * change a window. Opening or closing a window trades it with the button panel, while the help and
 * credits arrows go through one shared paging helper. Leaving for a web page takes two events: the
 * first stores which page was asked for, and the confirmation reads it back.
 */
#include "code/game/ui/AboutMenuHandler.h"

#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleSound.h"
#include "Target/desktop/DesktopUrl.h"
#include "code/game/save/Cheats.h"
#include "code/game/ui/MenuHandler.h"

// The constructor pairs these with handlers by index, so a name inserted or moved here shifts
// others onto the wrong handler: index 5, ALegal, has to stay with OnClickAboutMenu_Legal.
const char *const AboutMenuHandler::kEvents[16] = {"OnTapBuildVersion",
                                                    "AOthergames",
                                                    "ASupport",
                                                    "ExitOtherYes",
                                                    "ExitOtherNo",
                                                    "ALegal",
                                                    "LegalWindowBack",
                                                    "ACredits",
                                                    "CreditsWindowBack",
                                                    "CreditsWindowSwitchForward",
                                                    "CreditsWindowSwitchBackward",
                                                    "AHelp",
                                                    "HelpWindowBack",
                                                    "HelpWindowSwitchForward",
                                                    "HelpWindowSwitchBackward",
                                                    "ABack"};

// The order here is the paging order: Initialize stores the widget of entry i in helpPages[i], and
// the forward arrow goes from i to i + 1.
const char *const AboutMenuHandler::kHelpPages[5] = {"HelpWindowTilt", "HelpWindowCalibrate", "HelpWindowHud",
                                                      "HelpWindowHud2", "HelpWindowFreePlay"};

const char *const AboutMenuHandler::kCreditsPages[3] = {"TextCreditsInfo", "TextCreditsInfo2", "TextCreditsInfo3"};

const char *const AboutMenuHandler::kOtherGamesUrl = "https://tolvane.example.org/games";
const char *const AboutMenuHandler::kSupportUrl = "https://tolvane.example.org/support";
const int AboutMenuHandler::kUnlockTaps = 7;

namespace {

// N is deduced from the array, so the five help pages and the three credits pages share this code.
template <size_t N>
bool AllExist(const boost::weak_ptr<UIElement> (&pages)[N]) {
    for (const auto &page : pages)
        if (page.expired()) return false;
    return true;
}

// Wraps past either end and shows the page at the index alone.
template <size_t N>
bool ShowPage(boost::weak_ptr<UIElement> (&pages)[N], int &current, int index) {
    // One missing page refuses the whole change before the index or a widget is touched, so the
    // stored index keeps matching what is shown.
    if (!AllExist(pages)) return false;
    // With three credits pages, forward from page 2 asks for 3 and lands on 0, and backward from
    // page 0 asks for -1 and lands on 2. This is no modulo: an index further out also goes to the
    // nearest rule's end, so 7 gives 0.
    if (index > int(N) - 1) index = 0;
    if (index < 0) index = int(N) - 1;
    current = index;
    for (int i = 0; i < int(N); ++i) SetElementVisible(pages[i], i == index);
    return true;
}

}  // namespace

AboutMenuHandler::AboutMenuHandler() {
    // Static, so the table is built once and shared by every handler; its member pointers are tied
    // to an object only by the *this passed below.
    static const MenuEvent<AboutMenuHandler> events[] = {
        {kEvents[0], &AboutMenuHandler::OnClickAboutMenu_VersionNumber},
        {kEvents[1], &AboutMenuHandler::OnClickAboutMenu_OtherGames},
        {kEvents[2], &AboutMenuHandler::OnClickAboutMenu_Support},
        {kEvents[3], &AboutMenuHandler::OnClickAboutMenu_LaunchURL_Confirm},
        {kEvents[4], &AboutMenuHandler::OnClickAboutMenu_LaunchURL_Deny},
        {kEvents[5], &AboutMenuHandler::OnClickAboutMenu_Legal},
        {kEvents[6], &AboutMenuHandler::OnClickAboutMenu_Legal_Back},
        {kEvents[7], &AboutMenuHandler::OnClickAboutMenu_Credits},
        {kEvents[8], &AboutMenuHandler::OnClickAboutMenu_Credits_Back},
        {kEvents[9], &AboutMenuHandler::OnClickAboutMenu_Credits_SwitchPageForward},
        {kEvents[10], &AboutMenuHandler::OnClickAboutMenu_Credits_SwitchPageBackward},
        {kEvents[11], &AboutMenuHandler::OnClickAboutMenu_Help},
        {kEvents[12], &AboutMenuHandler::OnClickAboutMenu_Help_Back},
        {kEvents[13], &AboutMenuHandler::OnClickAboutMenu_Help_SwitchPageForward},
        {kEvents[14], &AboutMenuHandler::OnClickAboutMenu_Help_SwitchPageBackward},
        {kEvents[15], &AboutMenuHandler::OnClickAboutMenu_Back}};
    AddMenuEvents(*this, events);
}

// The pointers are weak, so this drops references and destroys no widget.
AboutMenuHandler::~AboutMenuHandler() {
    buttons.reset();
    legalWindow.reset();
    helpWindow.reset();
    for (auto &page : helpPages) page.reset();
    creditsWindow.reset();
    for (auto &page : creditsPages) page.reset();
    otherGamesWindow.reset();
}

void AboutMenuHandler::Initialize() {
    buttons = FindMenuWidget("AboutMenuButtons");
    legalWindow = FindMenuWidget("LegalWindow");
    helpWindow = FindMenuWidget("HelpWindow");
    for (int i = 0; i < 5; ++i) helpPages[i] = FindMenuWidget(kHelpPages[i]);
    creditsWindow = FindMenuWidget("CreditsWindow");
    for (int i = 0; i < 3; ++i) creditsPages[i] = FindMenuWidget(kCreditsPages[i]);
    otherGamesWindow = FindMenuWidget("OtherGamesWindow");
    // Has to come last, since it acts on the pointers found above.
    Reset();
}

void AboutMenuHandler::Reset() {
    SetElementVisible(buttons, true);
    SetElementVisible(legalWindow, false);
    SetElementVisible(creditsWindow, false);
    SetElementVisible(helpWindow, false);
    SetElementVisible(otherGamesWindow, false);
    // Zeroed here as well as through the calls below, because those leave the index alone when a
    // page is missing.
    helpPage = 0;
    creditsPage = 0;
    SetHelpSubWindowByIndex(0);
    SetCreditsSubWindowByIndex(0);
    // The pending page is set before the question can show.
    versionTaps = 0;
}

void AboutMenuHandler::SetHelpSubWindowByIndex(int index) { ShowPage(helpPages, helpPage, index); }

void AboutMenuHandler::SetCreditsSubWindowByIndex(int index) { ShowPage(creditsPages, creditsPage, index); }

void AboutMenuHandler::Swap(const boost::weak_ptr<UIElement> &first, bool firstVisible,
                            const boost::weak_ptr<UIElement> &second, bool secondVisible) {
    // Without both widgets nothing moves; hiding the panel for a window that is gone would leave
    // the player with no button to press.
    if (first.expired() || second.expired()) return;
    SetElementVisible(first, firstVisible);
    SetElementVisible(second, secondVisible);
}

void AboutMenuHandler::OnClickAboutMenu_VersionNumber(SystemEventData &) {
    // Only the threshold tap itself unlocks: once between two resets. The
    // unlock is a hidden one: its sound is all that tells of it.
    if (++versionTaps != kUnlockTaps) return;
    YouAreADirtyCheater();
    // The unlock is already done by now, so a missing sound module costs only the cue.
    if (gSound) gSound->PlaySound("UI/SelectElite");
}

void AboutMenuHandler::AskToLeave(int page) {
    // Returning here also keeps the earlier pendingPage, as no new question was shown.
    if (otherGamesWindow.expired() || buttons.expired()) return;
    SetElementVisible(otherGamesWindow, true);
    SetElementVisible(buttons, false);
    // The confirm event does not say which page was meant, so it is remembered here: a support tap
    // stores 1, and confirming then opens kSupportUrl.
    pendingPage = page;
}

void AboutMenuHandler::OnClickAboutMenu_OtherGames(SystemEventData &) { AskToLeave(OtherGamesPage); }

void AboutMenuHandler::OnClickAboutMenu_Support(SystemEventData &) { AskToLeave(SupportPage); }

// The question stays up: the player comes back to it from the browser.
void AboutMenuHandler::OnClickAboutMenu_LaunchURL_Confirm(SystemEventData &) {
    // A value that is neither page opens nothing.
    if (pendingPage == OtherGamesPage)
        LaunchUrl(kOtherGamesUrl);
    else if (pendingPage == SupportPage)
        LaunchUrl(kSupportUrl);
}

void AboutMenuHandler::OnClickAboutMenu_LaunchURL_Deny(SystemEventData &) {
    // pendingPage is left as it is; the next AskToLeave that shows the question overwrites it.
    Swap(otherGamesWindow, false, buttons, true);
}

void AboutMenuHandler::OnClickAboutMenu_Legal(SystemEventData &) { Swap(buttons, false, legalWindow, true); }

void AboutMenuHandler::OnClickAboutMenu_Legal_Back(SystemEventData &) { Swap(buttons, true, legalWindow, false); }

// Only the window is toggled, not its page: credits closed on page 2 reopen on page 2 unless Reset
// ran in between.
void AboutMenuHandler::OnClickAboutMenu_Credits(SystemEventData &) { Swap(buttons, false, creditsWindow, true); }

void AboutMenuHandler::OnClickAboutMenu_Credits_Back(SystemEventData &) {
    Swap(buttons, true, creditsWindow, false);
}

void AboutMenuHandler::OnClickAboutMenu_Credits_SwitchPageForward(SystemEventData &) {
    // May pass 3, one beyond the last page; ShowPage does the wrapping, so no check is needed
    // here.
    SetCreditsSubWindowByIndex(creditsPage + 1);
}

void AboutMenuHandler::OnClickAboutMenu_Credits_SwitchPageBackward(SystemEventData &) {
    SetCreditsSubWindowByIndex(creditsPage - 1);
}

// As with the credits, helpPage survives closing and reopening the window.
void AboutMenuHandler::OnClickAboutMenu_Help(SystemEventData &) { Swap(buttons, false, helpWindow, true); }

void AboutMenuHandler::OnClickAboutMenu_Help_Back(SystemEventData &) { Swap(buttons, true, helpWindow, false); }

void AboutMenuHandler::OnClickAboutMenu_Help_SwitchPageForward(SystemEventData &) {
    SetHelpSubWindowByIndex(helpPage + 1);
}

void AboutMenuHandler::OnClickAboutMenu_Help_SwitchPageBackward(SystemEventData &) {
    // From the first page this passes -1, which ShowPage turns into 4, the last help page.
    SetHelpSubWindowByIndex(helpPage - 1);
}

// The main menu's toggle closes the view; nothing is hidden here.
void AboutMenuHandler::OnClickAboutMenu_Back(SystemEventData &) { SendMenuEvent("OnClickMainMenu_About"); }
