/*
 * Sets up a game from in-memory files and lets a test drive it by hand. The constructor fills the
 * files, Start launches the application on them, Ticks and Tap advance it, and Stop ends it, from
 * the destructor if not before. The game pointer is set only between a successful Start and Stop,
 * and Ticks uses it unchecked.
 */
#include "kit/RealGame.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Application.h"
#include "Engine/InputEvent.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/LevelList.h"
#include "formats/MapWriter.h"
#include "formats/XanWriter.h"
#include "kit/GameStart.h"
#include "kit/ShippedLevels.h"

namespace testkit {

RealGame::RealGame() {
    files.SetBasePath(docs.Path() + "/");
    files.Add("Startup.lua", "StartModule = \"TolvaneGame\"\n");
    files.Add("TolvaneGame.lua", "StartLevel = \"\"\n");
    files.Add("Levels.lua", ShippedLevelsText());
    AddLevelFilesOf(files, ShippedLevelsText());
}

RealGame::~RealGame() { Stop(); }

void RealGame::AddEmptyLevels(std::initializer_list<const char *> levels) {
    for (const char *level : levels) {
        files.Add(std::string(level) + ".map", formats::MapFile({{0, 0, 0, 0, 0, 0, 1}}, {}, {}, {{}}));
        files.Add(std::string(level) + ".xan", formats::XanFile({}));
    }
}

void RealGame::ListEmptyLevels(std::initializer_list<const char *> levels) {
    AddEmptyLevels(levels);
    // The text starts from the shipped table each time, so rows from an earlier call are not
    // carried over; name all the levels in one call.
    std::string rows = ShippedLevelsText();
    for (const char *level : levels) {
        if (!files.Has(std::string(level) + ".lua")) files.Add(std::string(level) + ".lua", kStandInLevelScript);
        rows += std::string("Levels[#Levels + 1] = { name = '") + level + "', title = '" + level +
                "', sky = '', picture = 'thumbnail_lvl_01', bonus = true }\n";
    }
    files.Add("Levels.lua", rows);
    LevelList::Load();
}

TolvaneGame *RealGame::Start() {
    std::string failure;
    game = StartGameApplication(failure);
    // ADD_FAILURE does not end the test, so the caller must check for null before ticking.
    if (!game) ADD_FAILURE() << failure;
    return game;
}

void RealGame::Stop() {
    StopGameApplication();
    // A table of the test's own leaves the list as the next test expects it.
    if (game) LoadShippedLevels();
    // With this cleared, a second Stop, such as the destructor's, skips reloading the levels.
    game = nullptr;
}

void RealGame::Ticks(int n) {
    for (int i = 0; i < n; ++i) game->Tick();
}

void RealGame::Tap() {
    EV_ClickEnd end;
    end.clicks.push_back(ClickData(Vector2(10, 10), kTouchPhaseEnded));
    gApplication->OSEvent(end);
}

}  // namespace testkit
