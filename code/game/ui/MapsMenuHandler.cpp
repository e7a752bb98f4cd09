/*
 * Runs a two-row pager over the bonus level list. The constructor ties click events to members;
 * Initialize finds the widgets of both rows and the arrows, then fills them through UpdateScreen.
 * The page number is the one piece of state behind the view: the arrows' dimming and both map
 * indices are worked out from it, so a handler that changes it must call UpdateScreen afterwards.
 * Selecting a row passes that map's name and sky to the difficulty menu.
 */
#include "code/game/ui/MapsMenuHandler.h"

#include <string>

#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "code/game/hooks/MenuHooks.h"
#include "code/game/level/LevelList.h"
#include "code/game/ui/DifficultyMenuHandler.h"
#include "code/game/ui/GameMenus.h"
#include "code/game/ui/MenuHandler.h"

const char *const MapsMenuHandler::kEvents[5] = {"MBack", "OnClickMaps_PageDown", "OnClickMaps_PageUp",
                                                 "OnClickMaps_SelectMap1", "OnClickMaps_SelectMap2"};

namespace {

// The suffix picks the row: "_01" looks up "thumb_Bonuslvl_01", "TextBLevelTitle_01" and so on, so
// the level's widget names must keep this pattern.
void FindRow(MapsMenuHandler::MapInfoWidgets &row, const std::string &suffix) {
    row.thumbnail = FindMenuWidget("thumb_Bonuslvl" + suffix);
    row.titleText = FindMenuWidget("TextBLevelTitle" + suffix);
    row.record.Find("TextScoreBMS" + suffix, "TextParBMC" + suffix, "TextDifficultyBMD" + suffix,
                    "TextSecretsBMS" + suffix, "TextRankStatsBM" + suffix);
}

void ReleaseRow(MapsMenuHandler::MapInfoWidgets &row) { row = MapsMenuHandler::MapInfoWidgets(); }

}  // namespace

int MapsMenuHandler::GetMapCount() { return BonusLevelCount(); }

MapsMenuHandler::MapsMenuHandler() {
    // Entries pick their names by index, so reordering kEvents without this table would tie clicks
    // to the wrong members.
    static const MenuEvent<MapsMenuHandler> events[] = {{kEvents[0], &MapsMenuHandler::OnMapsMenu_Back},
                                                        {kEvents[1], &MapsMenuHandler::OnMapsMenu_PageDown},
                                                        {kEvents[2], &MapsMenuHandler::OnMapsMenu_PageUp},
                                                        {kEvents[3], &MapsMenuHandler::OnMapsMenu_SelectMap1},
                                                        {kEvents[4], &MapsMenuHandler::OnMapsMenu_SelectMap2}};
    AddMenuEvents(*this, events);
}

MapsMenuHandler::~MapsMenuHandler() {
    ReleaseRow(map1Widgets);
    ReleaseRow(map2Widgets);
    upArrow.reset();
    downArrow.reset();
}

void MapsMenuHandler::Initialize() {
    FindRow(map1Widgets, "_01");
    FindRow(map2Widgets, "_02");
    downArrow = FindMenuWidget("maps_down_arrow");
    upArrow = FindMenuWidget("maps_up_arrow");
    UpdateScreen();
}

void MapsMenuHandler::UpdateScreen() {
    SetElementDim(downArrow, !CanPageDown());
    SetElementDim(upArrow, !CanPageUp());
    // Row 1 goes first because filling it also shows row 2's window; the second call then has the
    // last word. With 5 maps, page 2 asks for indices 4 and 5: map 4 fills row 1, and 5 is past
    // the end, so row 2 is hidden.
    UpdateMapWidgets(map1Widgets, GetMap1Index());
    UpdateMapWidgets(map2Widgets, GetMap2Index());
}

void MapsMenuHandler::UpdateMapWidgets(const MapInfoWidgets &widgets, int mapIndex) {
    if (mapIndex < 0 || mapIndex >= GetMapCount()) {
        SetElementVisible("MapsMenuRow1", true);
        SetElementVisible("MapsMenuRow2", false);
        return;
    }
    const LevelListRow &map = BonusLevel(mapIndex);
    SetElementVisible("MapsMenuRow1", true);
    SetElementVisible("MapsMenuRow2", true);
    SetTextOnUIElement(widgets.titleText, map.title);
    SetElementDim(widgets.thumbnail, false);
    SetElementMaterial(widgets.thumbnail, std::string("mmui_") + map.picture);
    widgets.record.Show(map.name);
}

void MapsMenuHandler::OnMapsMenu_Back(SystemEventData &) { SendMenuEvent("OnClickMainMenu_Maps"); }

void MapsMenuHandler::OnMapsMenu_PageDown(SystemEventData &) {
    // With 5 maps there are (5 + 1) / 2 = 3 pages, so page 2 is the last: 2 + 1 < 3 is false and
    // the click is ignored.
    if (!CanPageDown()) return;
    ++page;
    UpdateScreen();
}

void MapsMenuHandler::OnMapsMenu_PageUp(SystemEventData &) {
    if (!CanPageUp()) return;
    --page;
    UpdateScreen();
}

void MapsMenuHandler::OnMapsMenu_SelectMap1(SystemEventData &) { SelectMap(GetMap1Index()); }

void MapsMenuHandler::OnMapsMenu_SelectMap2(SystemEventData &) { SelectMap(GetMap2Index()); }

void MapsMenuHandler::SelectMap(int mapIndex) {
    // A row without a map (the second one on a last, odd page) chooses nothing.
    if (mapIndex < 0 || mapIndex >= GetMapCount()) return;
    if (menus)
        menus->GetDifficultyMenu().SetStartingMapFromMaps(BonusLevel(mapIndex).name, BonusLevel(mapIndex).sky);
}
