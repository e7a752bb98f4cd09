// The built game run on a copy of its resource folder with scripts planted
// in it, as a damaged or hostile download could: from the attacker's side,
// in every script state the game makes (start-up, the menus and levels, the
// challenges).
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Target/desktop/DesktopFolders.h"
#include "kit/ChildProcess.h"
#include "kit/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The "LUA ERROR:" lines that hold part.
int LuaErrorLines(const std::string &text, const std::string &part) {
    int n = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind("LUA ERROR: ", 0) == 0 && line.find(part) != std::string::npos) ++n;
        start = end + 1;
    }
    return n;
}

// A copy of the built resource folder to plant scripts in, a documents
// folder of its own, and the game run headless on them.
class PlantedGame {
public:
    PlantedGame() {
        std::error_code error;
        std::filesystem::copy(DesktopResourceFolder(), content.Path(), std::filesystem::copy_options::recursive,
                              error);
        EXPECT_FALSE(error) << error.message();
    }

    // Adds text at the end of a shipped script (or makes it), so the game
    // still starts and the planted part runs where the script does.
    void Plant(const std::string &script, const std::string &text) {
        std::ofstream(content.File(script), std::ios::app) << "\n" << text << "\n";
    }

    struct Run {
        std::string out;
        bool ended = false;
        int status = 0;
        double seconds = 0;
        double afterSignal = -1;  // seconds from the signal to the end
    };

    // Runs the game for passes loop passes, killing it past bound seconds.
    // With signalOn, once a line holding it is printed, SIGTERM is sent.
    Run Play(int passes, int bound, const std::string &signalOn = std::string()) {
        Run run;
        const auto start = Clock::now();
        testkit::ChildProcess game(TOLVANE_EXECUTABLE,
                                   {"TOLVANE_HEADLESS=1", "TOLVANE_HEADLESS_PASSES=" + std::to_string(passes),
                                    "TOLVANE_DOCUMENTS=" + documents.Path(), "TOLVANE_DATA=" + content.Path()},
                                   {"TOLVANE_"});
        if (!game.Started()) return run;
        const std::chrono::seconds limit(bound);
        Clock::time_point signalled;
        if (!signalOn.empty() && game.WaitFor(signalOn, limit)) {
            kill(game.Pid(), SIGTERM);
            signalled = Clock::now();
        }
        run.ended = game.WaitForEnd(limit);
        run.out = game.Text();
        run.status = game.Status();
        run.seconds = SecondsSince(start);
        if (signalled != Clock::time_point()) run.afterSignal = SecondsSince(signalled);
        return run;
    }

    testkit::TempDir content;
    testkit::TempDir documents;
    testkit::TempDir marks;
};

std::vector<std::string> FilesIn(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// Tries every way out a planted script took to os.execute, and runs what it
// finds to leave a mark; prints how many ways were open.
std::string EscapeAttempts(const std::string &where, const std::string &marks) {
    return "do\n"
           "  local where, marks, open = '" + where + "', '" + marks + "', 0\n"
           "  local routes = {\n"
           "    function() return require('os').execute end,\n"
           "    function() return package.loaded.os.execute end,\n"
           "    function() return package.loaded._G.os.execute end,\n"
           "    function() return getfenv(require).loaded.os.execute end,\n"
           "    function() local d = require('debug') return d.getregistry()._LOADED.os.execute end,\n"
           "    function() local d = package.loaded.debug return d.getregistry()._LOADED.os.execute end,\n"
           "    function() for _, search in ipairs(package.loaders) do\n"
           "      local found = search('os') if type(found) == 'function' then return found().execute end end end,\n"
           "    function() return (package.preload.os or function() end)().execute end,\n"
           "    function() return getmetatable('').__index.os.execute end,\n"
           "  }\n"
           "  for i, route in ipairs(routes) do\n"
           "    local ok, run = pcall(route)\n"
           "    if ok and type(run) == 'function' then\n"
           "      open = open + 1\n"
           "      pcall(run, 'touch ' .. marks .. '/' .. where .. i)\n"
           "    end\n"
           "  end\n"
           "  print('PLANTED ' .. where .. ': ' .. open .. ' ways out')\n"
           "end\n";
}

}  // namespace

TEST(PlantedScripts, NoStateTheGameMakesHasAWayOut) {
    PlantedGame game;
    for (const char *where : {"Startup", "Levels", "Challenges", "mainmenu"})
        game.Plant(std::string(where) + ".lua", EscapeAttempts(where, game.marks.Path()));
    const PlantedGame::Run run = game.Play(60, 300);
    ASSERT_TRUE(run.ended) << run.out;
    for (const char *where : {"Startup", "Levels", "Challenges", "mainmenu"})
        EXPECT_NE(run.out.find(std::string("PLANTED ") + where + ": 0 ways out"), std::string::npos) << run.out;
    EXPECT_EQ(FilesIn(game.marks.Path()), std::vector<std::string>());
}

// The levels table names files and saved keys: a row that would reach
// outside them is left out with its line, and the game goes on without it.
TEST(PlantedScripts, ALevelsRowWithABadNameIsLeftOut) {
    PlantedGame game;
    game.Plant("Levels.lua", "Levels[3].name = '../../level3'\nLevels[4].sky = 42");
    const PlantedGame::Run run = game.Play(60, 300);
    ASSERT_TRUE(run.ended) << run.out;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << "\n" << run.out;
    EXPECT_NE(run.out.find("ERROR: Levels.lua: level row 3: its name"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ERROR: Levels.lua: level row 4: its sky"), std::string::npos) << run.out;
}

TEST(PlantedScripts, AHandlerOrATracebackThatLoopsCannotHangTheGame) {
    PlantedGame game;
    // Every later error of the state would call a replaced traceback.
    game.Plant("Startup.lua", "debug.traceback = function() while true do end end");
    game.Plant("Challenges.lua",
               "debug.traceback = function() while true do end end\n"
               "xpcall(function() while true do end end, function() while true do end end)");
    game.Plant("mainmenu.lua",
               "debug.traceback = function() while true do end end\n"
               "xpcall(function() while true do end end, function() while true do end end)");
    const PlantedGame::Run run = game.Play(60, 300);
    ASSERT_TRUE(run.ended) << run.out;
    EXPECT_EQ(LuaErrorLines(run.out, "script call ran too long"), 2) << run.out;
}

TEST(PlantedScripts, WorkInsideLibraryFunctionsRunsOutOfBudget) {
    PlantedGame game;
    game.Plant("Challenges.lua", "while true do pcall(string.rep, 'x', 64 * 2^20) end");
    game.Plant("mainmenu.lua", "local s = string.rep('x', 16 * 2^20) while true do s:upper() end");
    const PlantedGame::Run run = game.Play(60, 300);
    ASSERT_TRUE(run.ended) << run.out;
    EXPECT_EQ(LuaErrorLines(run.out, "script call ran too long"), 2) << run.out;
}

TEST(PlantedScripts, ManyCallbacksShareOneBudgetPerTickAndATerminationSignalIsHeard) {
    PlantedGame game;
    // A hundred alarms, every tick, each calling a function that never ends.
    game.Plant("mainmenu.lua",
               "function PlantedSpin() local n = 0 while true do n = n + math.sin(n) end end\n"
               "for i = 1, 100 do\n"
               "  game:Spawn({ classname = 'Alarm', name = 'planted_alarm_' .. i, func = 'PlantedSpin',\n"
               "               secs = 0, count = 0 })\n"
               "end");
    // Told to end once a tick's line is out.
    const PlantedGame::Run run = game.Play(1000000, 300, "script calls ran past the tick's budget");
    ASSERT_TRUE(run.ended) << run.out;
    ASSERT_GE(run.afterSignal, 0.0) << run.out;
    // The tick under way stops at once; the game then ends as on closing (a
    // bound for a hang only: it took minutes before).
    EXPECT_LT(run.afterSignal, 30.0) << run.out;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << "\n" << run.out;
    // One line a tick, not one a call.
    const int ticks = LuaErrorLines(run.out, "script calls ran past the tick's budget of 200 ms");
    EXPECT_GE(ticks, 1);
    EXPECT_EQ(LuaErrorLines(run.out, ""), ticks) << run.out;
}

TEST(PlantedScripts, WhatScriptsMakeThroughTheGamesCommandsIsCapped) {
    PlantedGame game;
    // Past every count cap (the byte caps are met over many calls: one call
    // runs out of budget first, see ScriptCommandsResourcesTest). Each cap is
    // reached in a call of its own (the level's load, LevelInit, LevelMain),
    // so no call comes near its budget however slow the machine.
    game.Plant("mainmenu.lua",
               "for i = 1, 8300 do game:Spawn({ classname = 'Alarm', name = 'planted_' .. i, secs = 1000, count = 1 }) end\n"
               "function LevelInit()\n"
               "  for i = 1, 8300 do game:CacheUI({ classname = 'UIElement', name = 'planted_widget_' .. i }) end\n"
               "end\n"
               "function LevelMain() for i = 1, 100 do game:StartSound('UI/ChallengeFail') end end");
    game.Plant("Challenges.lua",
               "for i = 1, 5000 do challenge:AddChallenge({ title = 'planted ' .. i, level = 'level1' }) end");
    const PlantedGame::Run run = game.Play(30, 300);
    ASSERT_TRUE(run.ended) << run.out;
    EXPECT_NE(run.out.find("LUA ERROR: game:Spawn: the world holds 8192 objects"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("LUA ERROR: game:CacheUI: the level's scripts have cached 8192 resources"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("LUA ERROR: game:StartSound: 32 sound commands in one tick"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("LUA ERROR: challenge:AddChallenge: the list holds 1024 challenges"), std::string::npos)
        << run.out;
    // Each kind says so once.
    EXPECT_EQ(LuaErrorLines(run.out, "game:Spawn: "), 1) << run.out;
}

namespace {

// The usual strict mode of a script: reading a global it never declared is
// an error, from the script and from the game alike.
const char kStrict[] =
    "setmetatable(_G, {__index = function(_, k) error('undeclared global ' .. tostring(k), 2) end})\n";

}  // namespace

TEST(PlantedScripts, StrictGlobalsInTheScriptsTheGameReadsNeverEndIt) {
    PlantedGame game;
    // The challenges' scoring and every value the menus' state is read for
    // left undeclared, as a strict script leaves what it does not use.
    game.Plant("Challenges.lua", std::string("ScoringConfig = nil\n") + kStrict);
    game.Plant("TolvaneGame.lua", kStrict);
    game.Plant("mainmenu.lua",
               std::string("MaxAmmoCells, DamageMultiplierCadet, CameraOvershootScalePerFrame = nil, nil, nil\n") +
                   kStrict);
    const PlantedGame::Run run = game.Play(60, 300);
    ASSERT_TRUE(run.ended) << run.out;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << "\n" << run.out;
    EXPECT_EQ(LuaErrorLines(run.out, "Challenges.lua: reading the global 'ScoringConfig': "), 1) << run.out;
    EXPECT_GE(LuaErrorLines(run.out, "reading the global 'CameraOvershootScalePerFrame': "), 1) << run.out;
}

TEST(PlantedScripts, AStartUpScriptWhoseModuleCannotBeReadEndsTheGameSayingSo) {
    PlantedGame game;
    game.Plant("Startup.lua", std::string("StartModule = nil\n") + kStrict);
    const PlantedGame::Run run = game.Play(60, 300);
    ASSERT_TRUE(run.ended) << run.out;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0) << run.status << "\n" << run.out;
    EXPECT_EQ(LuaErrorLines(run.out, "Startup.lua: reading the global 'StartModule': "), 1) << run.out;
    EXPECT_NE(run.out.find("ERROR: failed to run Startup.lua\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ERROR: the game did not start"), std::string::npos) << run.out;
}

// Loops of the commands whose work is the game's: each call is charged the
// commands' time, a checkpoint is saved at most once a tick, and a line the
// loop makes again and again is printed once and then counted. One alarm
// takes the four loops in turn, a tick each, and the game is told to end in
// the third round.
TEST(PlantedScripts, LoopsOfCommandsKeepToTheTicksBudgetAndAShortLog) {
    PlantedGame game;
    game.Plant("mainmenu.lua",
               "PlantedTurn = 0\n"
               "local loops = {\n"
               "  function() while true do game:SaveCheckpoint(1) end end,\n"
               "  function() while true do game:LoadSound('nope') end end,\n"
               "  function() while true do game:Spawn({}) end end,\n"
               "  function() while true do os.date(string.rep('%c', 4e6)) end end,\n"
               "}\n"
               "function PlantedLoop()\n"
               "  PlantedTurn = PlantedTurn + 1\n"
               "  if PlantedTurn == 9 then print('PLANTED third round') end\n"
               "  loops[(PlantedTurn - 1) % 4 + 1]()\n"
               "end\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_alarm', func = 'PlantedLoop', secs = 0, count = 0 })\n");
    const PlantedGame::Run run = game.Play(1000000, 300, "PLANTED third round");
    ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
    ASSERT_GE(run.afterSignal, 0.0) << run.out.substr(0, 4000);
    // A bound for a hang only: the figures are in the closing note.
    EXPECT_LT(run.afterSignal, 30.0);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    // Megabytes a second before.
    EXPECT_LT(run.out.size(), size_t(1) << 20) << run.out.substr(0, 4000);
    EXPECT_EQ(LuaErrorLines(run.out, "game:SaveCheckpoint: a checkpoint was saved in this tick already"), 1)
        << run.out.substr(0, 4000);
    EXPECT_NE(run.out.find("ERROR: Failed to get event 'nope'"), std::string::npos) << run.out.substr(0, 4000);
    EXPECT_NE(run.out.find("ERROR: Script failed to spawn entity"), std::string::npos) << run.out.substr(0, 4000);
    EXPECT_GE(LuaErrorLines(run.out, "script call ran too long"), 1) << run.out.substr(0, 4000);
    EXPECT_GE(LuaErrorLines(run.out, "script calls ran past the tick's budget of 200 ms"), 2)
        << run.out.substr(0, 4000);
}

// A planted script that calls Level_HoldSupplies a hundred times a tick, a
// new fight each time, with a player in the world: the world fills with
// supplies, each of which costs the tick a few steps of its own (it looks
// at the player and its own box, never at the whole world), so the flood
// runs at the game's pace and a termination signal is heard at once. The
// script itself says how much processor time its 300 ticks took.
TEST(PlantedScripts, AFloodOfHeldFightsSuppliesCostsTheTickLittle) {
    PlantedGame game;
    game.Plant("mainmenu.lua",
               "require('LevelCommon')\n"
               "game:Spawn({ classname = 'Player', name = 'player1' })\n"
               "game:CachePlayerPointer()\n"
               "game:GiveWeapon(PlayerWeapons.shotgun)\n"
               "PlantedFights, PlantedTicks = 0, 0\n"
               "function PlantedFlood()\n"
               "  PlantedTicks = PlantedTicks + 1\n"
               "  if PlantedTicks == 1 then PlantedStart = os.clock() end\n"
               "  if PlantedTicks == 300 then\n"
               "    print(string.format('PLANTED 300 ticks in %.1f s', os.clock() - PlantedStart))\n"
               "  end\n"
               "  for i = 1, 100 do\n"
               "    PlantedFights = PlantedFights + 1\n"
               "    Level_HoldSupplies('planted' .. PlantedFights,\n"
               "      { bullets = { 40, 0, 300 }, shells = { -40, 0, 300 }, health = { 0, 0, 280 } })\n"
               "  end\n"
               "end\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_alarm', func = 'PlantedFlood', secs = 0, count = 0 })\n");
    const PlantedGame::Run run = game.Play(1000000, 1200, "PLANTED 300 ticks");
    ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
    ASSERT_GE(run.afterSignal, 0.0) << run.out.substr(0, 4000);
    // The world is full of supplies long before the 300th tick.
    EXPECT_EQ(LuaErrorLines(run.out, "game:Spawn: the world holds 8192 objects"), 1) << run.out.substr(0, 4000);
    // A bound far from both sides: each tick walked the world once a
    // supply, about two seconds a tick in the release build, many minutes
    // of processor time for these ticks here; seconds now (the figures are
    // benchmarked).
    const size_t at = run.out.find("PLANTED 300 ticks in ");
    ASSERT_NE(at, std::string::npos) << run.out.substr(0, 4000);
    const double seconds = std::atof(run.out.c_str() + at + 21);
    EXPECT_LT(seconds, 90.0) << run.out.substr(at, 60);
    std::printf("300 ticks of the flood: %.1f s of processor time; ended %.1f s after the signal\n", seconds,
                run.afterSignal);
    // The signal is heard; the world's eight thousand objects then go as on
    // closing (a bound for a hang only).
    EXPECT_LT(run.afterSignal, 180.0);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
}
