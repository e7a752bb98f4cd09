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
#include "Target/desktop/PvrTexture.h"
#include "formats/FontWriter.h"
#include "kit/ChildProcess.h"
#include "kit/BigFont.h"
#include "kit/PlantedCases.h"
#include "kit/ShippedLevels.h"
#include "kit/PvrWriter.h"
#include "kit/TempDir.h"
#include "sdk/Framework/xo/ZipMaker.h"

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
        long peakKb = 0;          // the game's peak resident memory
    };

    // Runs the game for passes loop passes, killing it past bound seconds.
    // With signalOn, once a line holding it is printed, SIGTERM is sent.
    Run Play(int passes, int bound, const std::string &signalOn = std::string()) {
        Run run;
        const auto start = Clock::now();
        // Memory freed is handed back at once, so the peak is what was held.
        const char *sanitizer = getenv("ASAN_OPTIONS");
        const std::string asan = std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":quarantine_size_mb=0";
        testkit::ChildProcess game(TOLVANE_EXECUTABLE,
                                   {"TOLVANE_HEADLESS=1", "TOLVANE_HEADLESS_PASSES=" + std::to_string(passes),
                                    "TOLVANE_DOCUMENTS=" + documents.Path(), "TOLVANE_DATA=" + content.Path(), asan},
                                   {"TOLVANE_", "ASAN_OPTIONS"});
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
        run.peakKb = game.PeakKb();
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

// The game's peak resident memory over passes, run on its content as built:
// what planted routes are measured against.
long UnplantedPeakKb(int passes) {
    PlantedGame game;
    const PlantedGame::Run run = game.Play(passes, 300);
    EXPECT_TRUE(run.ended) << run.out;
    return run.ended ? run.peakKb : 0;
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

// The scripts get the list the game checked, never the file's rows: a
// number row, a row whose reads never end, thousands of rows, a sky that is
// none, an error at the end or nothing at all still bring up the menu (with
// what is valid) and keep the challenges.
TEST(PlantedScripts, ALevelsTableOfAnyKindStillBringsUpTheMenuAndTheChallenges) {
    const char *const kMenuBuilt =
        "local plantedInit = LevelInit\n"
        "function LevelInit() plantedInit() print('PLANTED menu built with ' .. #Levels .. ' levels') end";
    // The attack leaves out the first shipped row (its sky made one that is
    // none) and every row it adds; the others stay.
    const std::string keptOfShipped = std::to_string(testkit::ShippedLevelNames().size() - 1);
    const struct {
        const char *what;
        const char *table;
        std::string built;
    } cases[] = {
        {"every attack at once",
         "Levels[#Levels + 1] = 42\n"
         "Levels[1].sky = 'skydome_moon'\n"
         "setmetatable(Levels[2], { __index = function() while true do end end })\n"
         "for i = 1, 4200 do\n"
         "  Levels[#Levels + 1] = { name = 'level3', title = 'level3', sky = '', picture = 'planted_' .. i }\n"
         "end\n"
         "error('planted failure')",
         "PLANTED menu built with " + keptOfShipped + " levels"},
        {"an empty file", nullptr, "PLANTED menu built with 0 levels"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PlantedGame game;
        if (c.table)
            game.Plant("Levels.lua", c.table);
        else
            std::ofstream(game.content.File("Levels.lua"), std::ios::trunc);
        game.Plant("mainmenu.lua", kMenuBuilt);
        game.Plant("Challenges.lua", "print('PLANTED challenges read')");
        const PlantedGame::Run run = game.Play(60, 300);
        ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        EXPECT_NE(run.out.find(c.built), std::string::npos) << run.out.substr(0, 4000);
        EXPECT_NE(run.out.find("PLANTED challenges read"), std::string::npos) << run.out.substr(0, 4000);
        EXPECT_EQ(LuaErrorLines(run.out, "mainmenu"), 0) << run.out.substr(0, 4000);
        EXPECT_EQ(LuaErrorLines(run.out, "Challenges"), 0) << run.out.substr(0, 4000);
        // A line a row, never one for each of the thousands.
        EXPECT_LT(run.out.size(), size_t(16384)) << run.out.substr(0, 4000);
    }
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

// A call the spent tick refuses is not lost: relays due in the tick that a
// planted call spends are called at a later one (a level's way on hangs on
// such a relay). Relays ring before and after the spinning alarm, whatever
// the order the game ticks them in.
TEST(PlantedScripts, RelaysRefusedInASpentTickAreCalledAtALaterOne) {
    PlantedGame game;
    game.Plant("mainmenu.lua",
               "PlantedCalled, PlantedSpun = 0, false\n"
               "function PlantedSpin()\n"
               "  if PlantedSpun then return end\n"
               "  PlantedSpun = true\n"
               "  local n = 0 while true do n = n + math.sin(n) end\n"
               "end\n"
               "function PlantedRelay()\n"
               "  PlantedCalled = PlantedCalled + 1\n"
               "  if PlantedCalled == 6 then print('PLANTED every relay called') end\n"
               "end\n"
               "local function Relays(names) for _, n in ipairs(names) do\n"
               "  game:Spawn({ classname = 'ScriptRelayTimed', name = 'planted_relay_' .. n, func = 'PlantedRelay',\n"
               "               count = 0, time = 0.5 })\n"
               "end end\n"
               "Relays({ 'a', 'b', 'c' })\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_m', func = 'PlantedSpin', secs = 0.5, count = 1 })\n"
               "Relays({ 'x', 'y', 'z' })\n");
    const PlantedGame::Run run = game.Play(300, 300, "PLANTED every relay called");
    ASSERT_TRUE(run.ended) << run.out;
    EXPECT_GE(run.afterSignal, 0.0) << run.out;
    EXPECT_EQ(LuaErrorLines(run.out, "script calls ran past the tick's budget of 200 ms"), 1) << run.out;
}

TEST(PlantedScripts, WhatScriptsMakeThroughTheGamesCommandsIsCapped) {
    PlantedGame game;
    // Past every cap (8,300 objects and 8,300 widgets pass the ledger's: each
    // counts at least 8 KB). Each cap is reached in a call of its own (the
    // level's load, LevelInit, LevelMain), so no call comes near its budget
    // however slow the machine.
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
    // Objects and widgets are held in one ledger: one line for the level.
    EXPECT_NE(run.out.find("LUA ERROR: game:Spawn: the game would hold more than 64 MB for the scripts"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(LuaErrorLines(run.out, "the game would hold more than 64 MB"), 1) << run.out;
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

namespace {

// A planted loop told to end: the game ends as on closing, soon, with a
// log of under a megabyte.
void ExpectEndedOnTheSignalWithAShortLog(const PlantedGame::Run &run) {
    ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
    ASSERT_GE(run.afterSignal, 0.0) << run.out.substr(0, 4000);
    // A bound for a hang only: how soon the game ends is a benchmark's
    // (PlantedScriptsBench).
    EXPECT_LT(run.afterSignal, 30.0);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    // Megabytes a second before.
    EXPECT_LT(run.out.size(), size_t(1) << 20) << run.out.substr(0, 4000);
}

}  // namespace

// The results screen writes the next level's checkpoint: a loop of it is
// a loop of writes to the disk, each flushed, and is held to the tick's
// budget like any other command.
TEST(PlantedScripts, ALoopOfResultsScreensKeepsToTheTicksBudget) {
    PlantedGame game;
    game.Plant("mainmenu.lua",
               "PlantedTurn = 0\n"
               "function PlantedLoop()\n"
               "  PlantedTurn = PlantedTurn + 1\n"
               "  if PlantedTurn == 3 then print('PLANTED third pass') end\n"
               "  while true do game:UpdateResultsScreen({ mapname = 'level1' }) end\n"
               "end\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_alarm', func = 'PlantedLoop', secs = 0, count = 0 })\n");
    const PlantedGame::Run run = game.Play(1000000, 300, "PLANTED third pass");
    ASSERT_NO_FATAL_FAILURE(ExpectEndedOnTheSignalWithAShortLog(run));
    EXPECT_GE(LuaErrorLines(run.out, "script calls ran past the tick's budget of 200 ms"), 2)
        << run.out.substr(0, 4000);
}

// Loops of the commands whose work is the game's: each call is charged the
// commands' time, a checkpoint is saved at most once a tick, and a line the
// loop makes again and again is printed a few times and then counted. One
// alarm takes the four loops in turn, a tick each, and the game is told to
// end in the third pass over them. The date's format is made once, as the
// script is read: made in the loop's own call, its making alone may take the tick's
// budget on a slow or loaded machine, and the call then ends on the tick's
// budget before the date's work is charged.
TEST(PlantedScripts, LoopsOfCommandsKeepToTheTicksBudgetAndAShortLog) {
    PlantedGame game;
    game.Plant("mainmenu.lua",
               "PlantedTurn = 0\n"
               "local format = string.rep('%c', 4e6)\n"
               "local loops = {\n"
               "  function() while true do game:SaveCheckpoint(1) end end,\n"
               "  function() while true do game:LoadSound('nope') end end,\n"
               "  function() while true do game:Spawn({}) end end,\n"
               "  function() while true do os.date(format) end end,\n"
               "}\n"
               "function PlantedLoop()\n"
               "  PlantedTurn = PlantedTurn + 1\n"
               "  if PlantedTurn == 9 then print('PLANTED third pass over the loops') end\n"
               "  loops[(PlantedTurn - 1) % 4 + 1]()\n"
               "end\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_alarm', func = 'PlantedLoop', secs = 0, count = 0 })\n");
    const PlantedGame::Run run = game.Play(1000000, 300, "PLANTED third pass over the loops");
    ASSERT_NO_FATAL_FAILURE(ExpectEndedOnTheSignalWithAShortLog(run));
    EXPECT_EQ(LuaErrorLines(run.out, "game:SaveCheckpoint: a checkpoint was saved in this tick already"), 1)
        << run.out.substr(0, 4000);
    EXPECT_NE(run.out.find("ERROR: Failed to get event 'nope'"), std::string::npos) << run.out.substr(0, 4000);
    EXPECT_NE(run.out.find("ERROR: Script failed to spawn entity"), std::string::npos) << run.out.substr(0, 4000);
    // The date's format is charged before it is worked through: both passes'
    // dates fail on the call's budget at their first call.
    EXPECT_EQ(LuaErrorLines(run.out, "script call ran too long"), 2) << run.out.substr(0, 4000);
    EXPECT_GE(LuaErrorLines(run.out, "script calls ran past the tick's budget of 200 ms"), 2)
        << run.out.substr(0, 4000);
}

// What the game holds on the scripts' behalf is held in one ledger of bytes
// with one cap, by the routes that made gigabytes of a small script:
// 8,100 hidden text boxes big enough for any text, 400 of them a tick given
// 65,000 bytes; and 8,000 endless emitters of 16,384 particles, 100 a tick.
// Each is refused past the cap with one line, and the game's peak memory
// stays under the cap over what it takes without them.
TEST(PlantedScripts, WhatTheGameHoldsForScriptsStaysUnderOneCap) {
    const int passes = 120;
    const long baseKb = UnplantedPeakKb(passes);
    ASSERT_GT(baseKb, 0);
    const char *const routes[] = {testkit::kPlantedTextBoxes, testkit::kPlantedEmitters};
    for (const char *route : routes) {
        PlantedGame game;
        game.Plant("mainmenu.lua", route);
        const PlantedGame::Run run = game.Play(passes, 300);
        ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        EXPECT_EQ(LuaErrorLines(run.out, "the game would hold more than 64 MB for the scripts"), 1)
            << run.out.substr(0, 4000);
        // The cap, and half as much again for the sanitizer's shadow of it and
        // for how the peak without the planted part varies.
        EXPECT_LT(run.peakKb, baseKb + 96 * 1024) << "without: " << baseKb << " KB\n" << run.out.substr(0, 4000);
    }
}

// Loops of commands that fail naming something new each time (and one that
// asks for a fresh copy of a monster kind's row each time): a fault is
// counted by where it comes from, not by its text, so each loop prints a few
// lines a second and a count, and the whole run's log stays under a megabyte
// (a line for each fault is megabytes a second). One alarm takes the loops
// in turn, a tick each, three passes over them.
TEST(PlantedScripts, FloodsOfFaultsNamingSomethingNewKeepTheLogShort) {
    PlantedGame game;
    game.Plant("mainmenu.lua",
               "PlantedTurn = 0\n"
               "local n = 0\n"
               "local function new() n = n + 1 return 'planted' .. n end\n"
               "local loops = {\n"
               "  function() local p = game:Get('player1') while true do p:Message(new()) end end,\n"
               "  function() while true do game:UnloadSound(new()) end end,\n"
               "  function() while true do game:Release(new()) end end,\n"
               "  function() while true do game:SetCoverNode(new()) end end,\n"
               "  function() while true do game:LoadSound(new()) end end,\n"
               "  function() while true do local name = new()\n"
               "    game:Spawn({ classname = 'Planted', name = name }) game:Release(name) end end,\n"
               "  function() while true do print('planted ' .. new()) end end,\n"
               "  function() while true do game:MonsterKind(new()) end end,\n"
               "  function() while true do game:MonsterKind('Zodev').planted = new() end end,\n"
               "}\n"
               "function PlantedLoop()\n"
               "  PlantedTurn = PlantedTurn + 1\n"
               "  if PlantedTurn == 3 * #loops then print('PLANTED third pass over the loops') end\n"
               "  loops[(PlantedTurn - 1) % #loops + 1]()\n"
               "end\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_alarm', func = 'PlantedLoop', secs = 0, count = 0 })\n");
    const PlantedGame::Run run = game.Play(1000000, 300, "PLANTED third pass over the loops");
    ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_LT(run.out.size(), size_t(1) << 20) << run.out.substr(0, 4000);
    for (const char *line : {"ERROR: MessageClient::RecvMessage: Unknown message planted",
                             "ERROR: Tried to release unknown object 'planted",
                             "ERROR: SetCoverNode: no node named 'planted", "ERROR: Failed to get event 'planted",
                             "ERROR: game:MonsterKind: 'planted", "\nplanted planted"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out.substr(0, 4000);
    EXPECT_NE(run.out.find(" more like it\n"), std::string::npos) << run.out.substr(0, 4000);
}

// Small faults of planted content, each said plainly: a table thrown as an
// error names its script and line; a relay's name of raw bytes prints as
// escapes; an empty script is a module that does nothing; a damaged texture
// names its file; a string table of junk says a few lines and a count.
TEST(PlantedScripts, SmallFaultsAreSaidPlainly) {
    PlantedGame game;
    std::ofstream(game.content.File("PlantedEmpty.lua"), std::ios::trunc);
    game.Plant("mainmenu.lua",
               "require('PlantedEmpty')\n"
               "require('Planted')\n"
               "function PlantedThrow() error({ 'a table' }) end\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_throw', func = 'PlantedThrow', secs = 0, count = 1 })\n"
               "game:Spawn({ classname = 'ScriptRelay', name = 'planted_relay', func = 'PlantedThrow', count = 1,\n"
               "             object1 = 'planted\\27[31m\\200\\255', event1 = 'Died' })\n");
    // A texture whose header gives it no size, in place of a shipped one.
    const std::string texture = "particle_dot.pvr";
    {
        std::string header(52, '\0');
        header[0] = 52;                                       // header size
        memcpy(&header[44], "PVR!", 4);                       // the tag
        std::ofstream(game.content.File(texture), std::ios::binary | std::ios::trunc) << header;
    }
    game.Plant("Planted.lua", "game:CacheTexture('" + texture + "')");
    const PlantedGame::Run run = game.Play(60, 300);
    ASSERT_TRUE(run.ended) << run.out;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status << "\n" << run.out;
    EXPECT_EQ(LuaErrorLines(run.out, "LUA ERROR: [string \"mainmenu.lua\"]:"), 1) << run.out;
    EXPECT_EQ(LuaErrorLines(run.out, ": (error object is a table value)"), 1) << run.out;
    EXPECT_NE(run.out.find("ERROR: ScriptRelay failed to find object 'planted\\x1B[31m\\xC8\\xFF'"), std::string::npos)
        << run.out;
    int raw = 0;
    for (char c : run.out) raw += (c < 32 && c != '\n' && c != '\t') || c >= 127 || c < 0;
    EXPECT_EQ(raw, 0) << run.out;
    EXPECT_EQ(run.out.find("PlantedEmpty.lua"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ERROR: PVR: " + texture + ": bad size 0 x 0"), std::string::npos) << run.out;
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
    // The ledger is full of supplies long before the 300th tick.
    EXPECT_EQ(LuaErrorLines(run.out, "game:Spawn: the game would hold more than 64 MB for the scripts"), 1)
        << run.out.substr(0, 4000);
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

// Routes past the ledger that each took the game's memory to hundreds of
// megabytes or gigabytes from a small script: one model with 1,200
// animation keys; supplies whose kind is a text of thousands of words. Each
// is now bounded on its own (the ledger counts the animations one by one, a
// supply keeps each kind once), the game's peak stays under the ledger's cap
// over what it takes without them, and the log stays short.
TEST(PlantedScripts, RoutesPastTheLedgerAreBoundedOnTheirOwn) {
    const int passes = 120;
    const long baseKb = UnplantedPeakKb(passes);
    ASSERT_GT(baseKb, 0);
    const char *const routes[] = {
        // One model, 1,200 animations of a real file.
        "require('Zombie')\n"
        "Monsters_Cache()\n"
        "local anims = {}\n"
        "for i = 1, 1200 do anims['planted' .. i] = 'zombie_walk.anm' end\n"
        "game:CacheModel({ classname = 'ModelMdl', name = 'planted_model', filename = 'zombie.mdl',\n"
        "                  material = 'zombie', anims = anims })\n"
        "print('PLANTED model cached')\n",
        // Supplies whose kind is 7,000 words, until the ledger is full.
        "local kinds = string.rep('bullets ', 7000)\n"
        "PlantedMade = 0\n"
        "function PlantedSupplies()\n"
        "  for k = 1, 50 do\n"
        "    PlantedMade = PlantedMade + 1\n"
        "    game:Spawn({ classname = 'Resupply', name = 'planted_supply' .. PlantedMade, type = kinds })\n"
        "  end\n"
        "end\n"
        "game:Spawn({ classname = 'Alarm', name = 'planted_alarm', func = 'PlantedSupplies', secs = 0, count = 0 })\n",
    };
    for (const char *route : routes) {
        PlantedGame game;
        game.Plant("mainmenu.lua", route);
        const PlantedGame::Run run = game.Play(passes, 600);
        ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        EXPECT_LT(run.out.size(), size_t(1) << 20) << run.out.substr(0, 4000);
        EXPECT_LT(run.peakKb, baseKb + 96 * 1024) << "without: " << baseKb << " KB\n" << run.out.substr(0, 4000);
        std::printf("route peak %ld KB (without: %ld KB), log %zu bytes\n", run.peakKb, baseKb, run.out.size());
    }
}

// A monster's message list, filled as fast as a script can send: a zombie
// told 20,000 waypoints a tick keeps to its bound (the refusals share one
// counted line), so the game's memory and its log stay as they were.
TEST(PlantedScripts, AMonstersMessageListsKeepToTheirBounds) {
    const int passes = 120;
    const long baseKb = UnplantedPeakKb(passes);
    ASSERT_GT(baseKb, 0);
    PlantedGame game;
    game.Plant("mainmenu.lua",
               "require('LevelCommon')\n"
               "require('Zombie')\n"
               "Monsters_Cache()\n"
               "local z = Monsters_Zombie('planted_zombie', 0, 0, 0)\n"
               "Monsters_Zombie('planted_far', 4000, 0, 4000)\n"
               "function PlantedWaypoints()\n"
               "  for i = 1, 20000 do z:Message('AddWaypoint', { name = 'planted_far' }) end\n"
               "  print('PLANTED sent')\n"
               "end\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_alarm', func = 'PlantedWaypoints', secs = 0,"
               " count = 0 })\n");
    const PlantedGame::Run run = game.Play(passes, 600);
    ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_NE(run.out.find("PLANTED sent"), std::string::npos) << run.out.substr(0, 4000);
    EXPECT_NE(run.out.find("AddWaypoint: its list holds 256 waypoints; refused"), std::string::npos)
        << run.out.substr(0, 4000);
    EXPECT_LT(run.out.size(), size_t(1) << 20) << run.out.substr(0, 4000);
    // 2.4 million waypoints unbounded would hold well over 24 MB.
    EXPECT_LT(run.peakKb, baseKb + 24 * 1024) << "without: " << baseKb << " KB\n" << run.out.substr(0, 4000);
    std::printf("waypoints: peak %ld KB (without: %ld KB), log %zu bytes\n", run.peakKb, baseKb, run.out.size());
}

// Steps that walk far more than a step: comparisons of long strings (a
// string of zero bytes compared a byte at a time, each zero starting the
// comparison afresh), a sort of them, and a store into a table whose keys a
// script made to share one chain (a rehash walked the chain once for each
// key). Each is charged what it walks, or walks no more than any other:
// the loop of comparisons ends on its call's budget within a few, the sort
// stops part way, a sort of one string held many times is over at once, and
// a table of those keys takes its stores at the pace of any other, within
// every tick's budget.
TEST(PlantedScripts, AStepIsChargedForWhatItWalks) {
    PlantedGame game;
    game.Plant("mainmenu.lua",
               "local zeros = string.rep('\\0', 200000)\n"
               "local a, b\n"
               "PlantedTurn, PlantedCompares, PlantedStrings = 0, 0, {}\n"
               "function PlantedStep()\n"
               "  PlantedTurn = PlantedTurn + 1\n"
               "  local turn = PlantedTurn\n"
               "  if turn == 1 then a = string.rep('\\0', 8 * 2^20)\n"
               "  elseif turn == 2 then b = a .. '\\1'\n"
               "  elseif turn == 3 then while true do local x = a < b PlantedCompares = PlantedCompares + 1 end\n"
               "  elseif turn == 4 then print('PLANTED compares ' .. PlantedCompares) a, b = nil, nil\n"
               "  elseif turn <= 14 then\n"
               "    for i = 1, 20 do local n = #PlantedStrings + 1 PlantedStrings[n] = zeros .. string.char(255 - n) end\n"
               "  elseif turn == 15 then table.sort(PlantedStrings)\n"
               "  elseif turn == 16 then\n"
               "    local sorted = true\n"
               "    for i = 2, #PlantedStrings do\n"
               "      if PlantedStrings[i - 1]:byte(-1) > PlantedStrings[i]:byte(-1) then sorted = false end\n"
               "    end\n"
               "    print('PLANTED sorted ' .. tostring(sorted))\n"
               "    PlantedStrings = {}\n"
               "    local same = string.rep('\\0', 4 * 2^20)\n"
               "    for i = 1, 2000 do PlantedStrings[i] = same end\n"
               "  elseif turn == 17 then table.sort(PlantedStrings) print('PLANTED one string sorted')\n"
               "    PlantedStrings = nil\n"
               "  end\n"
               "end\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_step', func = 'PlantedStep', secs = 0, count = 0 })\n"
               // Positive floats whose bits are all alike modulo 32,767, the
               // slots of a table of 32,768 nodes: made from their exponent and
               // mantissa, as a number cannot hold the bits themselves.
               "local pool, e, m = {}, 1, 0\n"
               "while e < 255 do\n"
               "  pool[#pool + 1] = (8388608 + m) * 2 ^ (e - 150)\n"
               "  m = m + 32767\n"
               "  while m >= 8388608 do m = m - 8388608 e = e + 1 end\n"
               "end\n"
               "local keys, stored, churns = {}, 0, 0\n"
               "function PlantedChurn()\n"
               "  for i = 1, 3000 do\n"
               "    stored = stored + 1\n"
               "    keys[pool[(stored - 1) % #pool + 1]] = true\n"
               "    if stored > 30000 then keys[pool[(stored - 30001) % #pool + 1]] = nil end\n"
               "  end\n"
               "  churns = churns + 1\n"
               "  if churns == 40 then print('PLANTED churned ' .. stored .. ' keys of ' .. #pool) end\n"
               "end\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_churn', func = 'PlantedChurn', secs = 0,"
               " count = 0 })\n");
    const PlantedGame::Run run = game.Play(90, 300);
    ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    // 8 MB a comparison: the call's 50 million steps hold six.
    const size_t at = run.out.find("PLANTED compares ");
    ASSERT_NE(at, std::string::npos) << run.out.substr(0, 4000);
    EXPECT_LE(std::atoi(run.out.c_str() + at + 17), 7) << run.out.substr(0, 4000);
    EXPECT_NE(run.out.find("PLANTED sorted false\n"), std::string::npos) << run.out.substr(0, 4000);
    EXPECT_EQ(LuaErrorLines(run.out, "script call ran too long"), 2) << run.out.substr(0, 4000);
    EXPECT_NE(run.out.find("PLANTED one string sorted\n"), std::string::npos) << run.out.substr(0, 4000);
    // Stores into the colliding keys keep pace: all of them are made within
    // the play (a rehash walking the chain took seconds a store).
    EXPECT_NE(run.out.find("PLANTED churned 120000 keys of 65026\n"), std::string::npos) << run.out.substr(0, 4000);
}

// Nothing a script writes reads as a line of the game's own: the line
// breaks and other control bytes of what it prints (a NUL too, which used to
// cut the line and glue the next one on), of its errors and of the names the
// game's lines quote (a texture, a sound event) print as escapes. The tick's
// line names the script whose call spent the budget, wherever it ran out: in
// a pattern matched through pcall too.
TEST(PlantedScripts, AScriptsTextNeverReadsAsTheGamesOwnLine) {
    PlantedGame game;
    game.Plant("mainmenu.lua",
               "print('x\\nERROR: forged by print')\n"
               "print('nul\\0cut')\n"
               "print('the next line')\n"
               "game:CacheTexture('t\\nERROR: forged texture')\n"
               "game:StartSound('e\\nERROR: forged event')\n"
               "PlantedTurn = 0\n"
               // Steps of matching a set of classes: the tick's budget runs
               // out long before the call's steps.
               "local s, set = string.rep('a', 200000), '[%c%d%p%s%x%u%l%a]-'\n"
               "function PlantedFault()\n"
               "  PlantedTurn = PlantedTurn + 1\n"
               "  if PlantedTurn == 1 then error('y\\nLUA ERROR: forged error') end\n"
               "  if PlantedTurn == 2 then while true do pcall(string.find, s, set .. set .. set .. 'b') end end\n"
               "end\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_fault', func = 'PlantedFault', secs = 0, count = 3 })\n");
    const PlantedGame::Run run = game.Play(30, 300);
    ASSERT_TRUE(run.ended) << run.out;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    for (const char *forged : {"\nERROR: forged", "\nLUA ERROR: forged"})
        EXPECT_EQ(run.out.find(forged), std::string::npos) << forged << "\n" << run.out;
    for (const char *line : {"\nx\\x0AERROR: forged by print\n", "\nnul\\x00cut\nthe next line\n",
                             "??? MISSING TEXTURE FILE 't\\x0AERROR: forged texture'\n",
                             "ERROR: Failed to get event 'e\\x0AERROR: forged event' with code",
                             "LUA ERROR: [string \"mainmenu.lua\"]:",
                             ": y\\x0ALUA ERROR: forged error\n"})
        EXPECT_NE(("\n" + run.out).find(line), std::string::npos) << line << "\n" << run.out;
    EXPECT_EQ(LuaErrorLines(run.out, "[string \"mainmenu.lua\"]:"), 2) << run.out;
    EXPECT_EQ(LuaErrorLines(run.out, "script calls ran past the tick's budget of 200 ms"), 1) << run.out;
    const size_t tick = run.out.find("script calls ran past the tick's budget");
    ASSERT_NE(tick, std::string::npos);
    const size_t start = run.out.rfind('\n', tick) + 1;
    EXPECT_EQ(run.out.compare(start, 35, "LUA ERROR: [string \"mainmenu.lua\"]:"), 0) << run.out.substr(start, 200);
}

namespace {

// The big font (kit/BigFont.h) as a file of the planted content.
void PlantBigFont(PlantedGame &game, const std::string &name) {
    const formats::Bytes bytes = formats::FontFile(testkit::BigFontImage());
    std::ofstream(game.content.File(name), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// An alarm caching a font of that file under a new name every tick.
std::string FontUnderNewNames(const std::string &file) {
    return "PlantedFonts = 0\n"
           "function PlantedFont()\n"
           "  PlantedFonts = PlantedFonts + 1\n"
           "  game:CacheFont({ classname = 'UIFont', name = 'planted_font' .. PlantedFonts, filename = '" +
           file +
           "' })\n"
           "end\n"
           "game:Spawn({ classname = 'Alarm', name = 'planted_fonts', func = 'PlantedFont', secs = 0, count = 0 })\n";
}

// A texture of 2048 x 2048 texels: 2 MB as stored (compressed), 16 MB as
// the driver holds it.
std::string BigTexture() {
    const testkit::Bytes file = testkit::PvrFile(kPvrTypePvrtc4, 2048, 2048, {testkit::Bytes(size_t(2) << 20, 0)});
    return std::string(file.begin(), file.end());
}

}  // namespace

// The main menu's own scripts pass the memory ceiling (a 16 MB font cached
// under a new name each tick): there is no menu to go back to, so the game
// says so once and ends with a non-zero status, well before its passes are
// over, instead of a menu that stays drawn and answers nothing.
TEST(PlantedScripts, TheMenusOwnScriptsPassingTheCeilingEndTheGame) {
    PlantedGame game;
    PlantBigFont(game, "planted.tvfnt");
    game.Plant("mainmenu.lua", FontUnderNewNames("planted.tvfnt"));
    const PlantedGame::Run run = game.Play(1000000, 600);
    ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) != 0) << run.status << "\n" << run.out.substr(0, 4000);
    size_t said = 0;
    for (size_t at = run.out.find("ERROR: the game's memory passed its ceiling of 384 MB ("); at != std::string::npos;
         at = run.out.find("ERROR: the game's memory passed its ceiling of 384 MB (", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << run.out.substr(0, 4000);
    EXPECT_NE(run.out.find("MB taken) in the main menu, which has nothing to go back to; the game ends\n"),
              std::string::npos)
        << run.out.substr(0, 4000);
    EXPECT_EQ(run.out.find("left for the main menu"), std::string::npos) << run.out.substr(0, 4000);
    std::printf("the menu's fonts: peak %ld KB, ended after %.1f s\n", run.peakKb, run.seconds);
}

// One file under many spellings of its name is one file, and what the
// graphics driver holds for a texture counts: a 16 MB texture cached under
// 40 spellings, loose ("./", ".//" ...) and as an archive's entry (any
// letter case), is one texture, where it was 40 copies in the driver that
// nothing counted. The game's peak stays within the texture and a margin
// over what it takes without them, and nothing is said of the ceiling.
TEST(PlantedScripts, ATextureUnderManySpellingsOfItsNameIsOneTexture) {
    const int passes = 120;
    const long baseKb = UnplantedPeakKb(passes);
    ASSERT_GT(baseKb, 0);
    const char *const kSpellings =
        "PlantedSpelled = 0\n"
        "function PlantedSpell()\n"
        "  for k = 1, 5 do\n"
        "    if PlantedSpelled < 40 then\n"
        "      PlantedSpelled = PlantedSpelled + 1\n"
        "      game:CacheTexture(PlantedSpelling(PlantedSpelled))\n"
        "      if PlantedSpelled == 40 then print('PLANTED 40 spellings') end\n"
        "    end\n"
        "  end\n"
        "end\n"
        "game:Spawn({ classname = 'Alarm', name = 'planted_spell', func = 'PlantedSpell', secs = 0, count = 0 })\n";
    const struct {
        const char *what;
        bool archived;
        const char *spelling;
    } routes[] = {
        {"loose", false, "function PlantedSpelling(i) return '.' .. string.rep('/', i) .. 'planted.pvr' end\n"},
        {"archived", true,
         "function PlantedSpelling(i)\n"
         "  local name, out = 'planted.pvr', {}\n"
         "  for c = 1, #name do\n"
         "    local ch = name:sub(c, c)\n"
         "    if ch:match('%a') then\n"
         "      if i % 2 == 1 then ch = ch:upper() end\n"
         "      i = math.floor(i / 2)\n"
         "    end\n"
         "    out[#out + 1] = ch\n"
         "  end\n"
         "  return table.concat(out)\n"
         "end\n"},
    };
    const std::string texture = BigTexture();
    for (const auto &route : routes) {
        SCOPED_TRACE(route.what);
        PlantedGame game;
        if (route.archived)
            ASSERT_TRUE(zipmaker::Write(game.content.File("planted.pkz"), {{"planted.pvr", texture}}));
        else
            std::ofstream(game.content.File("planted.pvr"), std::ios::binary | std::ios::trunc) << texture;
        game.Plant("mainmenu.lua", std::string(route.spelling) + kSpellings);
        const PlantedGame::Run run = game.Play(passes, 600);
        ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
        EXPECT_NE(run.out.find("PLANTED 40 spellings"), std::string::npos) << run.out.substr(0, 4000);
        EXPECT_EQ(run.out.find("ceiling"), std::string::npos) << run.out.substr(0, 4000);
        EXPECT_EQ(run.out.find("MISSING TEXTURE"), std::string::npos) << run.out.substr(0, 4000);
        // One texture of 16 MB (and its decoding's 16 MB), the sanitizer's
        // shadow of it, and how the peak without it varies.
        EXPECT_LT(run.peakKb, baseKb + 96 * 1024) << "without: " << baseKb << " KB\n" << run.out.substr(0, 4000);
        std::printf("%s spellings: peak %ld KB (without: %ld KB)\n", route.what, run.peakKb, baseKb);
    }
}

// A script file no call can pay for (200 MB, an archive's entry of a few
// hundred kilobytes) is refused before it is read: the game never inflates
// it, and a loop of reads costs it nothing.
TEST(PlantedScripts, AScriptFileNoCallCanPayForIsNeverRead) {
    const int passes = 120;
    const long baseKb = UnplantedPeakKb(passes);
    ASSERT_GT(baseKb, 0);
    PlantedGame game;
    {
        // Written a megabyte at a time: the game's peak counts what this
        // process held as it started the game.
        zipFile zip = zipOpen(game.content.File("planted.pkz").c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(zip, nullptr);
        zip_fileinfo info = {};
        ASSERT_EQ(zipOpenNewFileInZip(zip, "planted_big.lua", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9),
                  ZIP_OK);
        const std::string spaces(size_t(1) << 20, ' ');
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(zipWriteInFileInZip(zip, spaces.data(), unsigned(spaces.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    }
    game.Plant("mainmenu.lua",
               "PlantedReads = 0\n"
               "function PlantedRead()\n"
               "  PlantedReads = PlantedReads + 1\n"
               "  if PlantedReads == 10 then print('PLANTED ten reads') end\n"
               "  dofile('planted_big.lua')\n"
               "end\n"
               "game:Spawn({ classname = 'Alarm', name = 'planted_reads', func = 'PlantedRead', secs = 0, count = 0 })\n");
    const PlantedGame::Run run = game.Play(passes, 600);
    ASSERT_TRUE(run.ended) << run.out.substr(0, 4000);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_NE(run.out.find("PLANTED ten reads"), std::string::npos) << run.out.substr(0, 4000);
    EXPECT_GE(LuaErrorLines(run.out, "script call ran too long"), 1) << run.out.substr(0, 4000);
    EXPECT_LT(run.out.size(), size_t(1) << 20) << run.out.substr(0, 4000);
    EXPECT_LT(run.peakKb, baseKb + 96 * 1024) << "without: " << baseKb << " KB\n" << run.out.substr(0, 4000);
    std::printf("reads of 200 MB: peak %ld KB (without: %ld KB)\n", run.peakKb, baseKb);
}
