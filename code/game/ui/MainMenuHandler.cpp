/*
 * Drives the main menu's buttons and sub-view windows. Each click handler except resume goes
 * through OnSelectedSubview, which toggles one window, hides the others and reports whether it is
 * now open; some handlers then refresh the view just opened. Reset restores the root state, and
 * resuming dims the buttons before it asks for the checkpoint load. lastSubview carries the
 * challenge list across a Reset.
 */
#include "code/game/ui/MainMenuHandler.h"

#include <boost/shared_ptr.hpp>

#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleSound.h"
#include "code/game/hooks/LoadHooks.h"
#include "code/game/level/LevelList.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/ui/AboutMenuHandler.h"
#include "code/game/ui/ChallengeDetailsHandler.h"
#include "code/game/ui/ChallengeMenuHandler.h"
#include "code/game/ui/DifficultyMenuHandler.h"
#include "code/game/ui/GameMenus.h"
#include "code/game/ui/MenuHandler.h"

const char *const MainMenuHandler::kEvents[6] = {
    "OnClickMainMenu_NewGame", "OnClickMainMenu_Resume",    "OnClickMainMenu_LoadGame",
    "OnClickMainMenu_About",   "OnClickMainMenu_Challenge", "OnClickMainMenu_Maps"};

// Indexed by SubviewIndex: a new sub-view needs its window at the matching place, before
// SubviewNone.
const char *const MainMenuHandler::kSubviewWindows[5] = {"MainMenu_difficulty_bg_01", "LoadGameMenu", "AboutMenu",
                                                         "MapsGameMenu", "ChallengesMenu"};

const char *const MainMenuHandler::kButtons[6] = {
    "MainMenu_button_new_game_01", "MainMenu_button_free_play_01", "MainMenu_button_resume_game_01",
    "MainMenu_button_about_01",    "MainMenu_button_maps_01",      "MainMenu_button_challenge_01"};

const char *const MainMenuHandler::kResumeButton = "MainMenu_button_resume_game_01";

MainMenuHandler::MainMenuHandler() {
    static const MenuEvent<MainMenuHandler> events[] = {
        {kEvents[0], &MainMenuHandler::OnNewGame}, {kEvents[1], &MainMenuHandler::OnResumeGame},
        {kEvents[2], &MainMenuHandler::OnLoadGame}, {kEvents[3], &MainMenuHandler::OnAbout},
        {kEvents[4], &MainMenuHandler::OnChallenge}, {kEvents[5], &MainMenuHandler::OnMaps}};
    AddMenuEvents(*this, events);
}

MainMenuHandler::~MainMenuHandler() {
    logo.reset();
    mainMenuText.reset();
    subviews.clear();
}

void MainMenuHandler::Initialize() {
    mainMenuText = FindMenuWidget("TextMainMenu");
    logo = FindMenuWidget("MainMenu_Logo");
    // SubviewNone serves as the end of the range. A window that is not found is stored as an empty
    // pointer, which OnSelectedSubview treats as not shown.
    for (int i = SubviewDifficulty; i < SubviewNone; ++i)
        subviews[SubviewIndex(i)] = FindMenuWidget(kSubviewWindows[i]);
}

// The result is true only when this call opened the window; a closing press or a missing window
// gives false, and callers then skip their refresh.
bool MainMenuHandler::OnSelectedSubview(SubviewIndex index) {
    boost::shared_ptr<UIElement> selected = subviews[index].lock();
    bool shown = false;
    if (selected) {
        selected->SetVisible(!selected->visible);
        shown = selected->visible;
    }
    for (const auto &entry : subviews) {
        // Two absent widgets count as the same, and hiding nothing is harmless.
        if (entry.second.lock() != selected) SetElementVisible(entry.second, false);
    }
    // The logo and the welcome text give way to an open sub-view and return when it closes.
    SetElementVisible(logo, !shown);
    SetElementVisible(mainMenuText, !shown);
    // Closing the list still counts: the player comes back to it.
    lastSubview = index == SubviewChallenges ? SubviewChallenges : SubviewNone;
    // The details belong to the list, so they go on any switch, whether a window opened or closed.
    if (menus) menus->GetChallengeDetails().Hide();
    return shown;
}

void MainMenuHandler::Reset() {
    // Asked afresh on each Reset, so a checkpoint saved or removed since the last one is noticed.
    if (boost::shared_ptr<UIElement> resume = FindMenuWidget(kResumeButton).lock()) resume->Dim(!IsCheckpointPresent());
    // The menu comes up whatever the level list holds, and says so when it
    // holds no campaign: what cannot start is dimmed.
    const bool campaign = CampaignLevelCount() > 0;
    SetElementDim("MainMenu_button_new_game_01", !campaign);
    SetElementDim("MainMenu_button_free_play_01", !campaign);
    SetElementDim("MainMenu_button_maps_01", BonusLevelCount() == 0);
    SetElementText("TextMainMenu", campaign ? "MM_WELCOME" : "MM_NO_LEVELS");
    // Everything must be hidden before the list is reopened below: OnSelectedSubview toggles, so a
    // list still visible would be closed instead.
    for (const auto &entry : subviews) SetElementVisible(entry.second, false);
    SetElementVisible(mainMenuText, true);
    SetElementVisible(logo, true);
    if (lastSubview == SubviewChallenges) {
        // The call below sets this to SubviewChallenges again, so later Resets reopen the list
        // too, until another sub-view is chosen or a game is resumed.
        lastSubview = SubviewNone;
        // Reopens the list the player left for a challenge, refreshed.
        if (OnSelectedSubview(SubviewChallenges))
            if (menus) menus->GetChallengeMenu().Reset();
    }
}

void MainMenuHandler::DisableButtons() {
    // Reset comes first because it sets the dimming of several of these buttons itself and could
    // light them again after the loop.
    Reset();
    for (const char *button : kButtons) SetElementDim(button, true);
}

void MainMenuHandler::OnNewGame(SystemEventData &) {
    // A second press has just closed the window, so the difficulty view is left untouched.
    if (!OnSelectedSubview(SubviewDifficulty)) return;
    if (menus) {
        menus->GetDifficultyMenu().Reset();
        menus->GetDifficultyMenu().SetIsFromMainMenu();
    }
}

void MainMenuHandler::OnResumeGame(SystemEventData &) {
    if (!IsCheckpointPresent()) return;
    // Must precede DisableButtons: its Reset would otherwise reopen the challenge list while the
    // load is pending.
    lastSubview = SubviewNone;
    DisableButtons();
    if (gSound) gSound->StopBackgroundTrack(false);
    if (LoadHooks *loads = CurrentLoadHooks()) loads->DeferLoad(LevelRequest::Checkpoint(false));
}

// Serves the free-play view's Back as well, which sends the same event to close the window.
void MainMenuHandler::OnLoadGame(SystemEventData &) { OnSelectedSubview(SubviewLoadGame); }

void MainMenuHandler::OnAbout(SystemEventData &) {
    if (!OnSelectedSubview(SubviewAbout)) return;
    if (menus) menus->GetAboutMenu().Reset();
}

void MainMenuHandler::OnChallenge(SystemEventData &) {
    // The list is refreshed only on opening; Reset does the same when it brings the list back.
    if (!OnSelectedSubview(SubviewChallenges)) return;
    if (menus) menus->GetChallengeMenu().Reset();
}

// Only toggles the window; no handler is asked to refresh it.
void MainMenuHandler::OnMaps(SystemEventData &) { OnSelectedSubview(SubviewMaps); }
