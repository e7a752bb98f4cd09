#include "kit/RealGame.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/MapWriter.h"
#include "formats/XanWriter.h"
#include "kit/GameStart.h"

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
    std::string failure;
    game = StartGameApplication(failure);
    if (!game) ADD_FAILURE() << failure;
    return game;
}

void RealGame::Stop() {
    StopGameApplication();
    game = nullptr;
}

}  // namespace testkit
