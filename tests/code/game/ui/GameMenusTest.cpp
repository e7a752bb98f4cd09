#include "code/game/ui/GameMenus.h"

#include <array>

#include "FrontEndKit.h"

namespace {

using frontend::FrontEndTest;

class GameMenusTest : public FrontEndTest {};

// The HUD first; the letterbox, the module's own, between the maps and the
// challenge menus.
TEST_F(GameMenusTest, ALevelLoadGoesThroughTheHandlersInTheirOrder) {
    GameMenus &menus = game->GetFrontEnd().GetMenus();
    const std::array<MenuHandler *, 12> expected = {
        &menus.GetPlayerUI(),       &menus.GetMainMenu(),     &menus.GetAboutMenu(),     &menus.GetDebugMenu(),
        &menus.GetDifficultyMenu(), &menus.GetLoadMenu(),     &menus.GetPauseMenu(),     &menus.GetStatsMenu(),
        &menus.GetMapsMenu(),       &game->GetFrontEnd().GetLetterBox(),    &menus.GetChallengeMenu(), &menus.GetChallengeDetails()};
    EXPECT_EQ(game->GetFrontEnd().LevelHandlers(), expected);
}

// Each menu of the module reaches its siblings through the module's own
// menus; the letterbox is the module's and belongs to none.
TEST_F(GameMenusTest, EveryMenuKnowsTheMenusItBelongsTo) {
    GameMenus &menus = game->GetFrontEnd().GetMenus();
    for (MenuHandler *handler : game->GetFrontEnd().LevelHandlers())
        EXPECT_EQ(handler->menus, handler == &game->GetFrontEnd().GetLetterBox() ? nullptr : &menus);
    EXPECT_EQ(CurrentMenuHooks(), static_cast<MenuHooks *>(&game->GetFrontEnd()));
}

// A handler made on its own opens no sibling.
TEST(GameMenusAlone, AHandlerMadeAloneHasNoSiblings) {
    MainMenuHandler alone;
    EXPECT_EQ(alone.menus, nullptr);
}

}  // namespace
