/*
 * Sets up a throwaway documents folder, then brings the graphics, platform and file modules up in
 * turn and starts the game on them. A failed graphics setup or game start prints its reason and
 * aborts.
 */
#include "kit/ShippedGame.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "System/SystemModuleFile.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModulePlatform.h"
#include "Target/desktop/DesktopFolders.h"
#include "Util/Log.h"
#include "kit/GameStart.h"

namespace testkit {

ShippedGame::ShippedGame(int shownWidth, int shownHeight) {
    if (shownWidth > 0 && shownHeight > 0) surface.ShowAsWindow(shownWidth, shownHeight);
    env.Set("TOLVANE_DOCUMENTS", documents.Path().c_str());
    SetLogEnabled(false);
    SystemModuleGfx::Create();
    if (!gGfx->Initialize(&surface) || !gGfx->Initialize(&surface)) {
        fprintf(stderr, "ShippedGame: no off-screen graphics\n");
        abort();
    }
    gGfx->SetDisplayRotation(-90);
    SystemModulePlatform::Create();
    SystemModuleFile::Create();
    gFile->SetBasePath(DesktopResourceFolder() + "/");
    std::string failure;
    game = StartGameApplication(failure);
    if (!game) {
        fprintf(stderr, "ShippedGame: %s\n", failure.c_str());
        abort();
    }
}

// Members are destroyed after this body, so the surface whose address gGfx was given still exists
// while the game stops.
ShippedGame::~ShippedGame() {
    StopGameApplication();
    gGfx.reset();
}

}  // namespace testkit
