#include "code/game/ui/LoadMenuHandler.h"

#include <boost/shared_ptr.hpp>

#include "Engine/Properties.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "code/game/hooks/MenuHost.h"
#include "code/game/save/LevelList.h"
#include "code/game/save/SaveGameHelpers.h"
#include "code/game/ui/DifficultyMenuHandler.h"
#include "code/game/ui/GameMenus.h"
#include "code/game/ui/MenuHandler.h"

const char *const LoadMenuHandler::kEvents[4] = {"OnClickLoadMenu_LoadGame", "OnClickLoadMenu_NextLevel",
                                                 "OnClickLoadMenu_PrevLevel", "FBack"};

std::string GetLocalizedStringForDifficultyTag(const std::string &tag) {
    if (tag == "cadet") return "DIFF_EASY";
    if (tag == "trooper") return "DIFF_MED";
    if (tag == "veteran") return "DIFF_HARD";
    if (tag == "elite") return "DIFF_ELITE";
    return tag;
}

void LevelRecordWidgets::Find(const std::string &score, const std::string &parTime, const std::string &difficulty,
                              const std::string &secrets, const std::string &rank) {
    scoreText = FindMenuWidget(score);
    parTimeText = FindMenuWidget(parTime);
    difficultyText = FindMenuWidget(difficulty);
    secretsText = FindMenuWidget(secrets);
    rankText = FindMenuWidget(rank);
}

void LevelRecordWidgets::Show(const std::string &level) const {
    const Properties stats = GetLevelStats(level);
    unsigned int score = 0;
    std::string parTime, secrets, difficulty, rank;
    stats.Get("score", score);
    stats.Get("partime", parTime);
    stats.Get("secrets", secrets);
    stats.Get("difficulty", difficulty);
    stats.Get("rank", rank);
    SetTextOnUIElement(scoreText, std::to_string(score));
    SetTextOnUIElement(parTimeText, parTime);
    SetTextOnUIElement(difficultyText, GetLocalizedStringForDifficultyTag(difficulty));
    SetTextOnUIElement(secretsText, secrets);
    SetTextOnUIElement(rankText, rank);
}

std::string LoadMenuHandler::GetScriptLevelNameForIndex(int index) {
    return index >= 0 && index < kLevelCount ? CampaignLevel(index).name : "";
}

std::string LoadMenuHandler::GetScriptSkyboxNameForIndex(int index) {
    return index >= 0 && index < kLevelCount ? CampaignLevel(index).sky : "";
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
    Shutdown();
    for (boost::weak_ptr<UIElement> &thumbnail : thumbnails) thumbnail.reset();
}

void LoadMenuHandler::Initialize() {
    for (int i = 0; i < kLevelCount; ++i) thumbnails[i] = FindMenuWidget(CampaignLevel(i).picture);
    lockOverlay = FindMenuWidget("thumbnail_lvl_lock");
    titleText = FindMenuWidget("TextLevelTitle");
    record.Find("TextScoreNR", "TextParCR", "TextDifficultyNR", "TextSecretsCR", "TextRankStatsR");
    UpdateScreen();
}

void LoadMenuHandler::Shutdown() {
    titleText.reset();
    record = LevelRecordWidgets();
    lockOverlay.reset();
}

void LoadMenuHandler::UpdateScreen() {
    for (int i = 0; i < kLevelCount; ++i) {
        boost::shared_ptr<UIElement> thumbnail = thumbnails[i].lock();
        if (!thumbnail) continue;
        thumbnail->SetVisible(false);
        thumbnail->Dim(!IsFreeplayLevelUnlocked(GetScriptLevelNameForIndex(i)));
    }
    SetElementVisible(thumbnails[currentLevel], true);
    const std::string level = GetScriptLevelNameForIndex(currentLevel);
    const bool unlocked = IsFreeplayLevelUnlocked(level);
    SetTextOnUIElement(titleText, unlocked ? CampaignLevel(currentLevel).title : "LOCKED");
    SetElementVisible(lockOverlay, !unlocked);
    record.Show(level);
}

void LoadMenuHandler::OnClickLoadMenu_LoadGame(SystemEventData &) {
    const std::string level = GetScriptLevelNameForIndex(currentLevel);
    if (!IsFreeplayLevelUnlocked(level)) return;
    if (menus)
        menus->GetDifficultyMenu().SetStartingMapFromFreeplay(level, GetScriptSkyboxNameForIndex(currentLevel));
}

void LoadMenuHandler::OnClickLoadMenu_NextMap(SystemEventData &) {
    currentLevel = currentLevel + 1 >= kLevelCount ? 0 : currentLevel + 1;
    UpdateScreen();
}

void LoadMenuHandler::OnClickLoadMenu_PrevMap(SystemEventData &) {
    currentLevel = currentLevel - 1 < 0 ? kLevelCount - 1 : currentLevel - 1;
    UpdateScreen();
}

void LoadMenuHandler::OnClickLoadMenu_Back(SystemEventData &) { SendMenuEvent("OnClickMainMenu_LoadGame"); }
