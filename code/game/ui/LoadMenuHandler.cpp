/*
 * Runs the free-play view. Initialize looks the widgets up, and UpdateScreen redraws the whole
 * view from currentLevel and the unlock rules. Next and previous only move currentLevel and
 * redraw; play hands the level's name and sky to the difficulty view. The widgets are held weakly,
 * so each use copes with one that has gone.
 */
#include "code/game/ui/LoadMenuHandler.h"

#include <boost/shared_ptr.hpp>
#include <algorithm>

#include "Engine/Properties.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "code/game/hooks/MenuHooks.h"
#include "code/game/level/LevelList.h"
#include "code/game/save/UnlockRules.h"
#include "code/game/ui/DifficultyMenuHandler.h"
#include "code/game/ui/GameMenus.h"
#include "code/game/ui/MenuHandler.h"

// The constructor pairs these with handlers by position, so a reordering here rewires the buttons.
const char *const LoadMenuHandler::kEvents[4] = {"OnClickLoadMenu_LoadGame", "OnClickLoadMenu_NextLevel",
                                                 "OnClickLoadMenu_PrevLevel", "FBack"};

std::string LoadMenuHandler::GetScriptLevelNameForIndex(int index) {
    return CampaignLevel(index).name;
}

std::string LoadMenuHandler::GetScriptSkyboxNameForIndex(int index) {
    return CampaignLevel(index).sky;
}

LoadMenuHandler::LoadMenuHandler() {
    static const MenuEvent<LoadMenuHandler> events[] = {
        {kEvents[0], &LoadMenuHandler::OnClickLoadMenu_LoadGame},
        {kEvents[1], &LoadMenuHandler::OnClickLoadMenu_NextMap},
        {kEvents[2], &LoadMenuHandler::OnClickLoadMenu_PrevMap},
        {kEvents[3], &LoadMenuHandler::OnClickLoadMenu_Back}};
    AddMenuEvents(*this, events);
}

LoadMenuHandler::~LoadMenuHandler() {
    // Shutdown leaves the thumbnails alone, so they are cleared separately.
    Shutdown();
    thumbnails.clear();
}

void LoadMenuHandler::Initialize() {
    thumbnails.clear();
    // A picture that is not found still takes a place, so that thumbnails[i] stays the picture of
    // campaign level i.
    for (int i = 0; i < CampaignLevelCount(); ++i) thumbnails.push_back(FindMenuWidget(CampaignLevel(i).picture));
    // The index outlives a visit to the menu, and the campaign may have become shorter since.
    if (currentLevel >= CampaignLevelCount()) currentLevel = 0;
    lockOverlay = FindMenuWidget("thumbnail_lvl_lock");
    playButton = FindMenuWidget("LoadGameMenu_play");
    titleText = FindMenuWidget("TextLevelTitle");
    record.Find("TextScoreNR", "TextParCR", "TextDifficultyNR", "TextSecretsCR", "TextRankStatsR");
    UpdateScreen();
}

void LoadMenuHandler::Shutdown() {
    titleText.reset();
    record = LevelRecordWidgets();
    lockOverlay.reset();
    playButton.reset();
}

void LoadMenuHandler::UpdateScreen() {
    for (size_t i = 0; i < thumbnails.size(); ++i) {
        boost::shared_ptr<UIElement> thumbnail = thumbnails[i].lock();
        if (!thumbnail) continue;
        // Every picture is hidden here, then the current one alone is shown after the loop.
        thumbnail->SetVisible(false);
        thumbnail->Dim(!IsFreeplayLevelUnlocked(GetScriptLevelNameForIndex(int(i))));
    }
    // The cast makes a negative index huge, so this one test covers both ends and an empty
    // campaign.
    if (size_t(currentLevel) < thumbnails.size()) SetElementVisible(thumbnails[size_t(currentLevel)], true);
    const std::string level = GetScriptLevelNameForIndex(currentLevel);
    // Without a campaign nothing is shown open.
    const bool unlocked = !level.empty() && IsFreeplayLevelUnlocked(level);
    // The title is read only for an unlocked level, so no title is asked for when the campaign is
    // empty.
    SetTextOnUIElement(titleText, unlocked ? CampaignLevel(currentLevel).title : "LOCKED");
    SetElementVisible(lockOverlay, !unlocked);
    // A locked level's Play cannot be used: dimmed, as Resume is without a save.
    if (boost::shared_ptr<UIElement> play = playButton.lock()) play->Dim(!unlocked);
    record.Show(level);
}

void LoadMenuHandler::OnClickLoadMenu_LoadGame(SystemEventData &) {
    const std::string level = GetScriptLevelNameForIndex(currentLevel);
    // The lock is tested again here, so starting a level does not depend on the button being
    // dimmed.
    if (level.empty() || !IsFreeplayLevelUnlocked(level)) return;
    if (menus)
        menus->GetDifficultyMenu().SetStartingMapFromFreeplay(level, GetScriptSkyboxNameForIndex(currentLevel));
}

void LoadMenuHandler::OnClickLoadMenu_NextMap(SystemEventData &) {
    // With 10 levels, index 9 wraps to 0; an empty campaign stays at 0.
    currentLevel = currentLevel + 1 >= CampaignLevelCount() ? 0 : currentLevel + 1;
    UpdateScreen();
}

void LoadMenuHandler::OnClickLoadMenu_PrevMap(SystemEventData &) {
    // With 10 levels, index 0 wraps to 9; max keeps an empty campaign at 0 instead of -1.
    currentLevel = currentLevel - 1 < 0 ? std::max(CampaignLevelCount() - 1, 0) : currentLevel - 1;
    UpdateScreen();
}

// The main menu answers this event by toggling the free-play window, which closes it while it is
// open.
void LoadMenuHandler::OnClickLoadMenu_Back(SystemEventData &) { SendMenuEvent("OnClickMainMenu_LoadGame"); }
