/*
 * Turns a click on a difficulty into a load request for startingMap, with a question in between
 * when the selected checkpoint file already holds a checkpoint. An opener first sets the
 * checkpoint file, the source and the map; the source then decides which lock rule CanSelect
 * applies and where OnBack goes. A permitted choice passes through ChooseDifficulty to
 * DoConfirmNewGame, which either defers the load or stores it in pendingRequest for
 * OnConfirmNewGameYes.
 */
#include "code/game/ui/DifficultyMenuHandler.h"

#include <utility>

#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleSound.h"
#include "code/game/hooks/LoadHooks.h"
#include "code/game/level/LevelList.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/UnlockRules.h"
#include "code/game/ui/MenuHandler.h"

// The constructor pairs these names with handlers by position, so a change of order here has to be
// made there too.
const char *const DifficultyMenuHandler::kEvents[7] = {"DifficultyElite",
                                                        "DifficultyVeteran",
                                                        "DifficultyTrooper",
                                                        "DifficultyCadet",
                                                        "Dback",
                                                        "OnClickMainMenu_ConfirmNewGameYes",
                                                        "OnClickMainMenu_ConfirmNewGameNo"};

namespace {

// New games and the level select share file 0; bonus maps use file 1, as challenges do, so the
// question about an existing checkpoint is asked separately for the two groups.
const CheckpointFileId kCampaignFile = 0;
const CheckpointFileId kBonusFile = 1;

bool CanSelectDifficultyForNewGame(const std::string &difficulty) { return IsNewGameDifficultyUnlocked(difficulty); }

bool CanSelectDifficultyForLevel(const std::string &level, const std::string &difficulty) {
    return IsFreeplayLevelDifficultyUnlocked(level, difficulty);
}

}  // namespace

// The parameter hides the member of the same name, so the move takes from the parameter.
DifficultyMenuHandler::DifficultyMenuHandler(std::function<void()> lockFrontEnd)
    : lockFrontEnd(std::move(lockFrontEnd)) {
    static const MenuEvent<DifficultyMenuHandler> events[] = {
        {kEvents[0], &DifficultyMenuHandler::OnDifficultyElite},
        {kEvents[1], &DifficultyMenuHandler::OnDifficultyVeteran},
        {kEvents[2], &DifficultyMenuHandler::OnDifficultyTrooper},
        {kEvents[3], &DifficultyMenuHandler::OnDifficultyCadet},
        {kEvents[4], &DifficultyMenuHandler::OnBack},
        {kEvents[5], &DifficultyMenuHandler::OnConfirmNewGameYes},
        {kEvents[6], &DifficultyMenuHandler::OnConfirmNewGameNo}};
    AddMenuEvents(*this, events);
}

DifficultyMenuHandler::~DifficultyMenuHandler() {
    startingSky.clear();
    startingMap.clear();
    pendingRequest.reset();
    confirmWindow.reset();
    selectionButtons.reset();
    eliteBar.reset();
    veteranBar.reset();
    trooperBar.reset();
}

void DifficultyMenuHandler::Initialize() {
    trooperBar = FindMenuWidget("DTrooper_bar_01");
    veteranBar = FindMenuWidget("DVeteran_bar_01");
    eliteBar = FindMenuWidget("DElite_bar_01");
    confirmWindow = FindMenuWidget("ConfirmNewGame");
    selectionButtons = FindMenuWidget("MainMenu_difficulty_selection_buttons");
    // Until a view chooses, a game starts at the campaign's first level.
    if (startingMap.empty()) startingMap = CampaignLevel(0).name;
    Reset();
}

void DifficultyMenuHandler::Reset() { ShowConfirmation(false); }

void DifficultyMenuHandler::SetIsFromMainMenu() {
    SetCheckpointFileId(kCampaignFile);
    // The source has to be set before the bars are dimmed, since CanSelect reads it.
    startingMapSource = FromMainMenu;
    // Every new game begins at the campaign's first level.
    startingMap = CampaignLevel(0).name;
    startingSky = CampaignLevel(0).sky;
    DimLockedBars();
}

void DifficultyMenuHandler::SetStartingMapFromFreeplay(const std::string &map, const std::string &sky) {
    // The main menu opens this view in place of the caller and sets the new
    // game's values, which the lines below then override.
    SendMenuEvent("OnClickMainMenu_NewGame");
    SetCheckpointFileId(kCampaignFile);
    startingMapSource = FromFreeplay;
    SetStartingMap(map, sky);
}

void DifficultyMenuHandler::SetStartingMapFromMaps(const std::string &map, const std::string &sky) {
    // Sent first for the same reason as in SetStartingMapFromFreeplay: the main menu's answer
    // selects file 0 and the new-game source, and coming later it would undo the lines below.
    SendMenuEvent("OnClickMainMenu_NewGame");
    SetCheckpointFileId(kBonusFile);
    startingMapSource = FromMaps;
    SetStartingMap(map, sky);
}

void DifficultyMenuHandler::SetStartingMap(const std::string &map, const std::string &sky) {
    startingMap = map;
    startingSky = sky;
    DimLockedBars();
}

// A new game is judged by the difficulty alone, a single level by its map as well, so the same tag
// can be open for one and locked for the other.
bool DifficultyMenuHandler::CanSelect(const std::string &tag) const {
    if (startingMapSource == FromMainMenu) return CanSelectDifficultyForNewGame(tag);
    return CanSelectDifficultyForLevel(startingMap, tag);
}

// Cadet has no bar here because it is never locked.
void DifficultyMenuHandler::DimLockedBars() {
    SetElementDim(trooperBar, !CanSelect("trooper"));
    SetElementDim(veteranBar, !CanSelect("veteran"));
    SetElementDim(eliteBar, !CanSelect("elite"));
}

void DifficultyMenuHandler::ChooseDifficulty(const char *tag) {
    // No level to start (a levels table without a campaign): nothing happens.
    if (startingMap.empty()) return;
    DoConfirmNewGame(LevelRequest::Level(startingMap, startingSky).At(tag));
}

void DifficultyMenuHandler::OnDifficultyElite(SystemEventData &) {
    // The lock is tested on the click as well, so a click that reaches a dimmed bar starts nothing
    // and plays no sound.
    if (!CanSelect("elite")) return;
    if (gSound) gSound->PlaySound("UI/SelectElite");
    ChooseDifficulty("elite");
}

void DifficultyMenuHandler::OnDifficultyVeteran(SystemEventData &) {
    if (CanSelect("veteran")) ChooseDifficulty("veteran");
}

void DifficultyMenuHandler::OnDifficultyTrooper(SystemEventData &) {
    if (CanSelect("trooper")) ChooseDifficulty("trooper");
}

// Cadet can always be chosen.
void DifficultyMenuHandler::OnDifficultyCadet(SystemEventData &) { ChooseDifficulty("cadet"); }

bool DifficultyMenuHandler::HasConfirmWidgets() const {
    return !confirmWindow.expired() && !selectionButtons.expired();
}

void DifficultyMenuHandler::ShowConfirmation(bool confirming) {
    SetElementVisible(confirmWindow, confirming);
    SetElementVisible(selectionButtons, !confirming);
}

// The checkpoint test concerns the selected file, so the opener's SetCheckpointFileId has to run
// earlier. For example, a bonus map chosen at "veteran" with a checkpoint in file 1 is stored and
// asked about; without one in file 1 it is deferred at once, whatever file 0 holds.
void DifficultyMenuHandler::DoConfirmNewGame(const LevelRequest &request) {
    if (!HasConfirmWidgets()) return;
    LoadHooks *loads = CurrentLoadHooks();
    if (!IsCheckpointPresent()) {
        // Without load hooks nothing is touched: the music plays on and the front end is not
        // locked.
        if (!loads) return;
        // The music fades out with the screen, as after the question's yes.
        if (gSound) gSound->StopBackgroundTrack(false);
        // Calling an empty std::function throws, so it is tested first.
        if (lockFrontEnd) lockFrontEnd();
        loads->DeferLoad(request);
        return;
    }
    pendingRequest = request;
    ShowConfirmation(true);
}

void DifficultyMenuHandler::OnConfirmNewGameYes(SystemEventData &) {
    if (!HasConfirmWidgets()) return;
    ShowConfirmation(false);
    // Kept after use; a yes without a request only closes the question.
    if (!pendingRequest) return;
    if (gSound) gSound->StopBackgroundTrack(false);
    if (LoadHooks *loads = CurrentLoadHooks()) {
        if (lockFrontEnd) lockFrontEnd();
        loads->DeferLoad(*pendingRequest);
    }
}

void DifficultyMenuHandler::OnConfirmNewGameNo(SystemEventData &payload) {
    if (!HasConfirmWidgets()) return;
    ShowConfirmation(false);
    // No returns to the opener instead of leaving the player at the difficulty buttons; the stored
    // request stays until another replaces it.
    OnBack(payload);
}

void DifficultyMenuHandler::OnBack(SystemEventData &) {
    switch (startingMapSource) {
        case FromFreeplay:
            SendMenuEvent("OnClickMainMenu_LoadGame");
            break;
        case FromMaps:
            SendMenuEvent("OnClickMainMenu_Maps");
            break;
        default:
            // For a new game the event sent here is the same one that opens the view.
            SendMenuEvent("OnClickMainMenu_NewGame");
            break;
    }
}
