#include "kit/RealGame.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Application.h"
#include "code/game/TolvaneGame.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/shell/TolvaneApplication.h"
#include "formats/MapWriter.h"
#include "formats/XanWriter.h"

namespace testkit {

RealGame::RealGame() {
    files.SetBasePath(docs.Path() + "/");
    files.Add("Startup.lua", "StartModule = \"TolvaneGame\"\n");
    files.Add("TolvaneGame.lua", "StartLevel = \"\"\n");
}

RealGame::~RealGame() { Stop(); }

void RealGame::AddEmptyLevels(std::initializer_list<const char *> levels) {
    for (const char *level : levels) {
        files.Add(std::string(level) + ".map", formats::MapFile({{0, 0, 0, 0, 0, 0, 1}}, {}, {}, {{}}));
        files.Add(std::string(level) + ".xan", formats::XanFile({}));
    }
}

TolvaneGame *RealGame::Start() {
    game = nullptr;
    if (!TolvaneApplication::Create() || !gApplication->Initialize()) {
        ADD_FAILURE() << "the game did not start";
        return nullptr;
    }
    game = dynamic_cast<TolvaneGame *>(gApplication->GetActiveModule());
    if (!game) ADD_FAILURE() << "the application's module is not the game";
    return game;
}

void RealGame::Stop() {
    if (!gApplication) return;
    SetCheckpointFileId(0);
    gApplication->Shutdown();
    gApplication.reset();
    game = nullptr;
}

}  // namespace testkit
