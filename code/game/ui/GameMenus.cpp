#include "code/game/ui/GameMenus.h"

#include "code/game/ui/LetterBox.h"

std::array<MenuHandler *, 12> GameMenus::LevelHandlers() {
    return {&playerUIHandler,       &mainMenuHandler, &aboutMenuHandler, &debugMenuHandler,
            &difficultyMenuHandler, &loadMenuHandler, &pauseMenuHandler, &statsMenuHandler,
            &mapsMenuHandler,       &letterBox,       &challengeMenuHandler, &challengeDetailsHandler};
}
