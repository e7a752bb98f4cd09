/*
 * Fills one window of named widgets from a challenge and turns its two buttons into either a
 * return to the list or a level load. Show keeps the index it is given and OnPlay later selects
 * the challenge by that index, so Show has to come before a Play click. The window is found in
 * Initialize and held weakly.
 */
#include "code/game/ui/ChallengeDetailsHandler.h"

#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "code/game/challenge/ChallengeManager.h"
#include "code/game/hooks/LoadHooks.h"
#include "code/game/hooks/ProgressHooks.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/UnlockRules.h"
#include "code/game/ui/ChallengeMenuHandler.h"
#include "code/game/ui/GameMenus.h"
#include "code/game/ui/MenuHandler.h"

ChallengeDetailsHandler::ChallengeDetailsHandler() {
    static const MenuEvent<ChallengeDetailsHandler> events[] = {
        {"OnChallengeDetailsBack", &ChallengeDetailsHandler::OnBack},
        {"OnChallengeDetailsPlay", &ChallengeDetailsHandler::OnPlay}};
    AddMenuEvents(*this, events);
}

ChallengeDetailsHandler::~ChallengeDetailsHandler() { detailsWindow.reset(); }

void ChallengeDetailsHandler::Initialize() { detailsWindow = FindMenuWidget("ChallengeDetailsMenu"); }

void ChallengeDetailsHandler::Show(int index, const Challenge::Challenge *challenge) {
    // A null challenge leaves the window and the stored index as they were.
    if (!challenge) return;
    challengeIndex = index;
    SetElementVisible(detailsWindow, true);
    SetElementMaterial("thumb_Challengelvl_01", challenge->GetThumbnailMaterial());
    SetElementText("TextChDetails_01", challenge->GetDescription());
    SetElementVisible("chD_icon_pass_01", challenge->IsComplete());
    SetElementVisible("chD_icon_open_01", !challenge->IsComplete());
    SetElementText("TextChallengeTitle_01", challenge->GetTitle());
    // The lock belongs to the challenge's level and is separate from whether the challenge was
    // passed.
    const bool locked = !IsFreeplayLevelUnlocked(challenge->GetLevel());
    SetElementDim("thumb_Challengelvl_01", locked);
    SetElementDim("CDplay", locked);
}

void ChallengeDetailsHandler::Hide() { SetElementVisible(detailsWindow, false); }

void ChallengeDetailsHandler::OnBack(SystemEventData &) {
    Hide();
    if (menus) menus->GetChallengeMenu().Show();
}

void ChallengeDetailsHandler::OnPlay(SystemEventData &) {
    // The bonus maps use file 1 too; the campaign's checkpoint is in file 0.
    SetCheckpointFileId(1);
    Hide();
    ProgressHooks *progress = CurrentProgressHooks();
    LoadHooks *loads = CurrentLoadHooks();
    if (!progress || !loads) return;
    // SelectChallenge turns the stored list index into the value the load request is built from.
    loads->DeferLoad(LevelRequest::ForChallenge(progress->SelectChallenge(challengeIndex)));
}
