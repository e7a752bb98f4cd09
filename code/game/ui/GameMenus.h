#pragma once
#include <array>
#include <functional>

#include "code/game/ui/AboutMenuHandler.h"
#include "code/game/ui/ChallengeDetailsHandler.h"
#include "code/game/ui/ChallengeMenuHandler.h"
#include "code/game/ui/DebugMenuHandler.h"
#include "code/game/ui/DifficultyMenuHandler.h"
#include "code/game/ui/LoadMenuHandler.h"
#include "code/game/ui/MainMenuHandler.h"
#include "code/game/ui/MapsMenuHandler.h"
#include "code/game/ui/MenuHandler.h"
#include "code/game/ui/PauseMenuHandler.h"
#include "code/game/ui/PlayerUIHandler.h"
#include "code/game/ui/StatsMenuHandler.h"

class LetterBox;

// The game module's menus and HUD, each answering its widgets' events for
// the whole run. The handler made last hears a touch first: of these the
// debug menu, then the pause menu, then the HUD. The module builds them
// before its client and the letterbox after it, so a touch reaches the
// letterbox, the client, the debug menu, the pause menu and the HUD in that
// order; the letterbox stays the module's and is only named here for the
// level loads.
class GameMenus {
public:
    // lockFrontEnd: handed to the difficulty menu, which runs it as it hands
    // a load over (the front end dims the main menu's buttons).
    explicit GameMenus(std::function<void()> lockFrontEnd);

    PlayerUIHandler &GetPlayerUI() { return playerUIHandler; }
    const PlayerUIHandler &GetPlayerUI() const { return playerUIHandler; }
    LoadMenuHandler &GetLoadMenu() { return loadMenuHandler; }
    PauseMenuHandler &GetPauseMenu() { return pauseMenuHandler; }
    const PauseMenuHandler &GetPauseMenu() const { return pauseMenuHandler; }
    StatsMenuHandler &GetStatsMenu() { return statsMenuHandler; }
    MapsMenuHandler &GetMapsMenu() { return mapsMenuHandler; }
    DebugMenuHandler &GetDebugMenu() { return debugMenuHandler; }
    const DebugMenuHandler &GetDebugMenu() const { return debugMenuHandler; }
    DifficultyMenuHandler &GetDifficultyMenu() { return difficultyMenuHandler; }
    MainMenuHandler &GetMainMenu() { return mainMenuHandler; }
    AboutMenuHandler &GetAboutMenu() { return aboutMenuHandler; }
    ChallengeMenuHandler &GetChallengeMenu() { return challengeMenuHandler; }
    ChallengeDetailsHandler &GetChallengeDetails() { return challengeDetailsHandler; }

    // The handlers a level load shuts down and then initialises, in this
    // order, with the front end's letterbox among them; the HUD comes first
    // and has nothing to let go of.
    std::array<MenuHandler *, 12> LevelHandlers(LetterBox &letterBox);

private:
    // In this order: it decides which of them hears a touch first and in
    // which order their events join the bus.
    PlayerUIHandler playerUIHandler;
    LoadMenuHandler loadMenuHandler;
    PauseMenuHandler pauseMenuHandler;
    StatsMenuHandler statsMenuHandler;
    MapsMenuHandler mapsMenuHandler;
    DebugMenuHandler debugMenuHandler;
    DifficultyMenuHandler difficultyMenuHandler;
    MainMenuHandler mainMenuHandler;
    AboutMenuHandler aboutMenuHandler;
    ChallengeMenuHandler challengeMenuHandler;
    ChallengeDetailsHandler challengeDetailsHandler;
};
