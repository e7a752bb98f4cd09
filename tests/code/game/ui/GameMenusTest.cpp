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

// The interface the menus reach the module by hands out the module's own.
TEST_F(GameMenusTest, TheMenusFindTheModulesOwnHandlers) {
    GameMenus &menus = game->GetMenus();
    EXPECT_EQ(&game->GetMainMenu(), &menus.GetMainMenu());
    EXPECT_EQ(&game->GetDifficultyMenu(), &menus.GetDifficultyMenu());
    EXPECT_EQ(&game->GetAboutMenu(), &menus.GetAboutMenu());
    EXPECT_EQ(&game->GetChallengeMenu(), &menus.GetChallengeMenu());
    EXPECT_EQ(&game->GetChallengeDetails(), &menus.GetChallengeDetails());
    EXPECT_EQ(MenuGame(), static_cast<MenuHost *>(game));
}

}  // namespace
