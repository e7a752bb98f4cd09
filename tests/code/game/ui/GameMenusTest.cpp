#include "code/game/ui/GameMenus.h"

#include <array>

#include "FrontEndKit.h"

namespace {

using frontend::FrontEndTest;

class GameMenusTest : public FrontEndTest {};

// The HUD first; the letterbox, the module's own, between the maps and the
// challenge menus.
TEST_F(GameMenusTest, ALevelLoadGoesThroughTheHandlersInTheirOrder) {
    GameMenus &menus = game->GetMenus();
    const std::array<MenuHandler *, 12> expected = {
        &menus.GetPlayerUI(),       &menus.GetMainMenu(),     &menus.GetAboutMenu(),     &menus.GetDebugMenu(),
        &menus.GetDifficultyMenu(), &menus.GetLoadMenu(),     &menus.GetPauseMenu(),     &menus.GetStatsMenu(),
        &menus.GetMapsMenu(),       &game->GetLetterBox(),    &menus.GetChallengeMenu(), &menus.GetChallengeDetails()};
    EXPECT_EQ(menus.LevelHandlers(), expected);
}

// Each menu of the module reaches its siblings through the module's own
// menus; the letterbox is the module's and belongs to none.
TEST_F(GameMenusTest, EveryMenuKnowsTheMenusItBelongsTo) {
    GameMenus &menus = game->GetMenus();
    for (MenuHandler *handler : menus.LevelHandlers())
        EXPECT_EQ(handler->menus, handler == &game->GetLetterBox() ? nullptr : &menus);
    EXPECT_EQ(MenuGame(), static_cast<MenuHost *>(game));
}

// A handler made on its own opens no sibling.
TEST(GameMenusAlone, AHandlerMadeAloneHasNoSiblings) {
    MainMenuHandler alone;
    EXPECT_EQ(alone.menus, nullptr);
}

}  // namespace
