/*
 * Brings the game application up for a test and takes it down again through the global
 * gApplication. StartGameApplication cleans nothing up when a step fails, so a null return still
 * calls for StopGameApplication.
 */
#include "kit/GameStart.h"

#include "Engine/Application.h"
#include "code/game/TolvaneGame.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/shell/TolvaneApplication.h"

namespace testkit {

TolvaneGame *StartGameApplication(std::string &failure) {
    if (!TolvaneApplication::Create() || !gApplication->Initialize()) {
        failure = "the game did not start";
        return nullptr;
    }
    TolvaneGame *game = dynamic_cast<TolvaneGame *>(gApplication->GetActiveModule());
    if (!game) failure = "the application's module is not the game";
    return game;
}

void StopGameApplication() {
    if (!gApplication) return;
    SetCheckpointFileId(0);
    gApplication->Shutdown();
    gApplication.reset();
}

}  // namespace testkit
