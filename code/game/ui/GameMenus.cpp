/*
 * Holds the menu handlers together and gives each a pointer back to this object, through which the
 * challenge list and the challenge details reach each other. LevelHandlers lists the same handlers
 * with the caller's letterbox among them.
 */
#include "code/game/ui/GameMenus.h"

#include <utility>

#include "code/game/ui/LetterBox.h"

GameMenus::GameMenus(std::function<void()> lockFrontEnd) : difficultyMenuHandler(std::move(lockFrontEnd)) {
    // The letterbox is the front end's and belongs to no menus.
    for (MenuHandler *handler : std::initializer_list<MenuHandler *>{
             &playerUIHandler, &loadMenuHandler, &pauseMenuHandler, &statsMenuHandler, &mapsMenuHandler,
             &debugMenuHandler, &difficultyMenuHandler, &mainMenuHandler, &aboutMenuHandler, &challengeMenuHandler,
             &challengeDetailsHandler})
        handler->menus = this;
}

// The pointers are borrowed: eleven point to members and live as long as this object, and the
// letterbox stays its owner's.
std::array<MenuHandler *, 12> GameMenus::LevelHandlers(LetterBox &letterBox) {
    return {&playerUIHandler,       &mainMenuHandler, &aboutMenuHandler, &debugMenuHandler,
            &difficultyMenuHandler, &loadMenuHandler, &pauseMenuHandler, &statsMenuHandler,
            &mapsMenuHandler,       &letterBox,       &challengeMenuHandler, &challengeDetailsHandler};
}
