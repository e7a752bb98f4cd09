#include "code/game/ui/GameMenus.h"

#include "code/game/ui/LetterBox.h"

GameMenus::GameMenus(LetterBox &letterBox)
    : difficultyMenuHandler([this] { mainMenuHandler.DisableButtons(); }), letterBox(letterBox) {
    // The letterbox is the module's and is built after the menus.
    for (MenuHandler *handler : std::initializer_list<MenuHandler *>{
             &playerUIHandler, &loadMenuHandler, &pauseMenuHandler, &statsMenuHandler, &mapsMenuHandler,
             &debugMenuHandler, &difficultyMenuHandler, &mainMenuHandler, &aboutMenuHandler, &challengeMenuHandler,
             &challengeDetailsHandler})
        handler->menus = this;
}

std::array<MenuHandler *, 12> GameMenus::LevelHandlers() {
    return {&playerUIHandler,       &mainMenuHandler, &aboutMenuHandler, &debugMenuHandler,
            &difficultyMenuHandler, &loadMenuHandler, &pauseMenuHandler, &statsMenuHandler,
            &mapsMenuHandler,       &letterBox,       &challengeMenuHandler, &challengeDetailsHandler};
}
