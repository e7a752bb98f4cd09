// Scripts as untrusted input, from the attacker's side: what a script can
// reach, and whether any script can keep a call, a tick or the game going
// past its budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <lua.hpp>
#include <string>
#include <vector>

#include "Engine/LuaVM.h"
#include "LuaVMKit.h"
#include "kit/ChildProcess.h"
#include "kit/DebugCapture.h"
#include "kit/LuaReach.h"
#include "kit/MemoryFiles.h"
#include "kit/TextCount.h"

namespace {

using testkit::CountOf;

using Clock = std::chrono::steady_clock;

using testkit::ReportWithin;

// Runs the named global in a protected call with the engine's handler, as
// the game calls a script; the error message, or "" when it succeeded.
std::string CallGlobal(LuaVM &vm, const char *name) {
    lua_State *L = vm.GetState();
    lua_pushcfunction(L, pcall_callback);
    lua_getglobal(L, name);
    const int status = lua_pcall(L, 0, 0, -2);
    std::string message;
    if (status != 0) message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<error>";
    lua_settop(L, 0);
    return message;
}


class LuaVMUntrustedTest : public luavmtest::LuaVMFixture {
protected:
    // The planted script loaded into a fresh state and its Run called as the
    // game calls a script, in a fork that may take at most two minutes: the
    // error message, or what after makes of the state and it.
    std::string RunPlanted(const char *script,
                           const std::function<std::string(LuaVM &, const std::string &)> &after = nullptr) {
        return ReportWithin(120, [&] {
            files.Add("Planted.lua", script);
            LuaVM vm;
            if (!vm.RunFile("Planted")) return std::string("<did not load>");
            const std::string message = CallGlobal(vm, "Run");
            return after ? after(vm, message) : message;
        });
    }
};

}  // namespace

TEST_F(LuaVMUntrustedTest, RequireAndPackageTablesGiveOnlyTheTrimmedLibraries) {
    LuaVM vm;
    lua_State *L = vm.GetState();
    // Each route a planted script took to os.execute or the debug library.
    const char *const routes[] = {
        "return require('os').execute",
        "return require('os').remove or require('os').rename or require('os').getenv or require('os').exit",
        "return package.loaded.os.execute",
        "return package.loaded['os'].tmpname",
        "return require('debug').sethook",
        "return require('debug').getregistry",
        "return require('debug').getupvalue",
        "return package.loaded.debug.sethook or package.loaded.debug.setmetatable",
        "return package.loaded._G.os.execute",
        "return getfenv(require).loaded.os.execute",
        "return getfenv(require).loaded.debug.getregistry",
        "return package.preload.os or package.preload.debug or package.preload.io",
        "for _, search in ipairs(package.loaders) do\n"
        "  local found = search('os')\n"
        "  if type(found) == 'function' then local ok, m = pcall(found) if ok and type(m) == 'table' then return m.execute end end\n"
        "end",
        "return getmetatable('').__index.os",
        "return io or package.loaded.io or require('io')",
    };
    for (const char *route : routes) {
        SCOPED_TRACE(route);
        lua_settop(L, 0);
        const int status = vm.RunString(route);
        // An error (require finds no such module) closes the route too.
        if (status != 0) continue;
        EXPECT_TRUE(lua_isnil(L, -1)) << lua_typename(L, lua_type(L, -1));
    }
    lua_settop(L, 0);
    // What the game still uses is there, by either route.
    ASSERT_EQ(vm.RunString("return require('os').clock == os.clock and package.loaded.debug.traceback == "
                           "debug.traceback and type(os.date) == 'function'"),
              0);
    EXPECT_TRUE(lua_toboolean(L, -1));
}

TEST_F(LuaVMUntrustedTest, NothingAStateHoldsReachesOutsideTheGame) {
    // Sanity: a full state reaches them all.
    lua_State *full = luaL_newstate();
    luaL_openlibs(full);
    EXPECT_GT(testkit::ReachableOutsideFunctions(full).size(), 20u);
    lua_close(full);

    LuaVM vm;
    for (const std::string &name : testkit::ReachableOutsideFunctions(vm.GetState())) ADD_FAILURE() << name;
    // Nor after a script has run and collected.
    ASSERT_EQ(vm.RunString("collectgarbage() local t = {} for k, v in pairs(package.loaded) do t[k] = v end"), 0);
    for (const std::string &name : testkit::ReachableOutsideFunctions(vm.GetState())) ADD_FAILURE() << name;
}

TEST_F(LuaVMUntrustedTest, AScriptsHandlerNeverRunsForABudgetErrorAndTheEnginesTracebackStaysItsOwn) {
    struct Case {
        const char *what;
        const char *script;
    };
    const Case cases[] = {
        {"a handler that loops, for a call that ran too long",
         "function Run() xpcall(function() while true do end end, function(m) while true do end end) end"},
        {"a handler that loops, for a memory error",
         "function Run() xpcall(function() local t = {} while true do t[#t + 1] = {1, 2, 3, 4} end end,\n"
         "                      function(m) while true do end end) end"},
        {"a handler that loops, for an ordinary error",
         "function Run() xpcall(function() error('x') end, function(m) while true do end end) end"},
        {"a traceback replaced with a loop",
         "function Run() debug.traceback = function() while true do end end while true do end end"},
        {"a traceback replaced with a loop, then an ordinary error",
         "function Run() debug.traceback = function() while true do end end error('boom') end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Before, these hung for good: the bound only catches that.
        const std::string report = RunPlanted(c.script, [this](LuaVM &vm, const std::string &message) {
            // The state goes on.
            const std::string after = vm.RunString("x = 1") == 0 ? "goes on" : "broken";
            return message + "|" + after + "|" + capture.Out();
        });
        EXPECT_NE(report.find("|goes on|"), std::string::npos) << report;
        EXPECT_EQ(report.find("<did not"), std::string::npos) << report;
        // The engine's handler printed the error once, with its own traceback.
        EXPECT_EQ(CountOf(report, "LUA ERROR: "), 1) << report;
    }
}

// A script decides how long its error message is: 4 MB of it (printed twice
// before, with and without the traceback) is cut to what a log line shows.
TEST_F(LuaVMUntrustedTest, AScriptsLongErrorMessageIsCutWhereTheLogShowsIt) {
    files.Add("Planted.lua", "function Run() error(string.rep('x', 4 * 1024 * 1024)) end");
    LuaVM vm;
    ASSERT_TRUE(vm.RunFile("Planted"));
    const std::string message = CallGlobal(vm, "Run");
    EXPECT_GT(message.size(), size_t(4) << 20);  // the script's own error is whole
    const std::string out = capture.Out();
    EXPECT_EQ(CountOf(out, "LUA ERROR: "), 1) << out.substr(0, 300);
    EXPECT_LT(out.size(), kShownScriptMessage + 400) << out.substr(0, 300);
    // Cut where the log cuts any line, saying so.
    EXPECT_NE(out.find(std::string(64, 'x') + "... ("), std::string::npos)
        << out.substr(out.size() > 300 ? out.size() - 300 : 0);
    // A short message is shown as it is.
    EXPECT_EQ(ShownScriptMessage("short"), "short");
    EXPECT_EQ(ShownScriptMessage(std::string(kShownScriptMessage, 'y').c_str()), std::string(kShownScriptMessage, 'y'));
}

TEST_F(LuaVMUntrustedTest, WorkDoneInsideLibraryFunctionsIsChargedToTheCallsBudget) {
    struct Case {
        const char *what;
        const char *script;
    };
    // Each round is a few instructions but megabytes of work.
    const Case cases[] = {
        {"upper of 4 MB", "function Run() local s = string.rep('x', 2^22) while true do s:upper() end end"},
        {"lower of 4 MB", "function Run() local s = string.rep('X', 2^22) while true do s:lower() end end"},
        {"reverse of 4 MB", "function Run() local s = string.rep('x', 2^22) while true do s:reverse() end end"},
        {"a protected rep of 16 MB", "function Run() while true do pcall(string.rep, 'x', 2^24) end end"},
        {"format of 4 MB",
         "function Run() local s = string.rep('x', 2^22) while true do string.format('%s', s) end end"},
        {"concatenation of 4 MB",
         "function Run() local s = string.rep('x', 2^22) while true do local t = s .. 'y' end end"},
        {"table.concat of 1 MB",
         "function Run() local t = {} for i = 1, 2^16 do t[i] = 'xxxxxxxxxxxxxxxx' end\n"
         "while true do table.concat(t) end end"},
        {"tonumber of 4 MB", "function Run() local s = string.rep('1', 2^22) while true do tonumber(s) end end"},
        {"insert and remove at the front",
         "function Run() local t = {} for i = 1, 2^18 do t[i] = i end\n"
         "while true do table.insert(t, 1, 0) table.remove(t, 1) end end"},
        {"sort", "function Run() local t = {} for i = 1, 2^17 do t[i] = -i end while true do table.sort(t) end end"},
        {"maxn", "function Run() local t = {} for i = 1, 2^18 do t[i] = i end while true do table.maxn(t) end end"},
        {"full collections",
         "function Run() local t = {} for i = 1, 2^18 do t[i] = {} end while true do collectgarbage() end end"},
        {"compiling",
         "function Run() local s = 'return ' .. string.rep('1+', 2^20) .. '1' while true do loadstring(s) end end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // About the budget's worth of work, where it was weeks of it: the
        // bound only catches the latter.
        const std::string report = RunPlanted(c.script);
        EXPECT_NE(report.find("script call ran too long"), std::string::npos) << report;
    }
}

// A script file is read whole (an archive's entry inflated whole) and then
// compiled, work in proportion to its length: the read is charged before
// anything is read, so a call that cannot pay for a file reads none of it,
// and a call whose charge for the compile fails compiles nothing. Each file
// ends in a syntax error that a compile would report.
TEST_F(LuaVMUntrustedTest, AScriptFileTheCallCannotPayForIsNeitherReadNorCompiled) {
    files.Add("planted_big.lua", std::string(size_t(60) << 20, ' ') + "@@");
    files.Add("planted_mid.lua", std::string(size_t(30) << 20, ' ') + "@@");
    const struct {
        const char *script;
        const char *file;
        int reads;
    } cases[] = {
        {"function Run() dofile('planted_big.lua') end", "planted_big.lua", 0},
        {"function Run() require('planted_big') end", "planted_big.lua", 0},
        {"function Run() local f, e = loadfile('planted_big.lua') made = 1 end", "planted_big.lua", 0},
        {"function Run() dofile('planted_mid.lua') end", "planted_mid.lua", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        const std::string report = RunPlanted(c.script, [&](LuaVM &vm, const std::string &message) {
            return message + "\nreads: " + std::to_string(files.Reads(c.file)) + "\nmade: " + Global(vm, "made");
        });
        EXPECT_NE(report.find("script call ran too long"), std::string::npos) << report;
        EXPECT_EQ(report.find("unexpected symbol"), std::string::npos) << report;
        EXPECT_NE(report.find("\nreads: " + std::to_string(c.reads) + "\nmade: nil"), std::string::npos) << report;
    }
}

// strftime goes over the whole format inside one library call: 4 million
// conversions took 6 s, past every budget before anything could look. The
// format is charged first, so such a call fails before it starts.
TEST_F(LuaVMUntrustedTest, ADateOfAHugeFormatFailsBeforeItIsMade) {
    const std::string report =
        RunPlanted("function Run() made = 0 local f = string.rep('%c', 4e6) os.date(f) made = 1 end\n"
                   "function Small() return #os.date('%Y-%m-%d') end",
                   [](LuaVM &vm, const std::string &message) {
                       lua_State *L = vm.GetState();
                       lua_getglobal(L, "made");
                       std::string out = message + "\nmade: " + std::to_string(lua_tointeger(L, -1));
                       lua_settop(L, 0);
                       // A date of a usual format is made as before.
                       lua_getglobal(L, "Small");
                       lua_pcall(L, 0, 1, 0);
                       out += "\nsmall: " + std::to_string(lua_tointeger(L, -1));
                       lua_settop(L, 0);
                       return out;
                   });
    EXPECT_NE(report.find("script call ran too long"), std::string::npos) << report;
    EXPECT_NE(report.find("\nmade: 0\nsmall: 10"), std::string::npos) << report;
}

TEST_F(LuaVMUntrustedTest, ScriptCallsOfOneTickShareOneBudgetOfTheClock) {
    const std::string report = ReportWithin(120, [this] {
        // Spin is slow per instruction (a library call each round), so its
        // own call's budget lasts well past the tick's.
        files.Add("Relays.lua", "function Spin() local n = 0 while true do n = n + math.sin(n) end end\n"
                                "function Quick() quick = (quick or 0) + 1 end");
        LuaVM level, other;
        if (!level.RunFile("Relays") || !other.RunFile("Relays")) return std::string("<did not load>");
        capture.TakeOut();
        std::string out;
        for (int tick = 0; tick < 3; ++tick) {
            LuaVM::BeginTick();
            int failed = 0;
            // A hundred relays, in two states, each of which would run to the call's budget.
            for (int i = 0; i < 100; ++i)
                if (!CallGlobal(i % 2 ? level : other, "Spin").empty()) ++failed;
            LuaVM::EndTick();
            out += "tick " + std::to_string(tick) + ": " + std::to_string(failed) + " failed\n";
        }
        const std::string printed = capture.TakeOut();
        out += "lines: " + std::to_string(CountOf(printed, "LUA ERROR: ")) + "\n";
        out += "tick lines: " +
               std::to_string(CountOf(printed, "script calls ran past the tick's budget of 200 ms")) + "\n";
        // A new tick takes calls again.
        LuaVM::BeginTick();
        out += "next tick: " + std::string(CallGlobal(level, "Quick").empty() ? "runs" : "refused") + "\n";
        LuaVM::EndTick();
        // Outside a tick there is only the call's budget.
        out += "outside: " + std::string(CallGlobal(level, "Quick").empty() ? "runs" : "refused") + "\n";
        return out;
    });
    // Each call running to its own budget would take minutes; the bound catches that.
    EXPECT_EQ(report,
              "tick 0: 100 failed\ntick 1: 100 failed\ntick 2: 100 failed\n"
              "lines: 3\ntick lines: 3\nnext tick: runs\noutside: runs\n");
}

namespace {

Clock::time_point gStopAt;
bool StopNow() { return Clock::now() >= gStopAt; }

}  // namespace

TEST_F(LuaVMUntrustedTest, AStopEndsTheRunningCallAtOnceAndRefusesTheRestSilently) {
    const std::string report = ReportWithin(60, [this] {
        files.Add("Spin.lua", "function Spin() while true do pcall(function() while true do end end) end end\n"
                              "function Quick() end");
        LuaVM vm;
        if (!vm.RunFile("Spin")) return std::string("<did not load>");
        capture.TakeOut();
        // The stop holds once the game's ticks have begun.
        LuaVM::BeginTick();
        gStopAt = Clock::now() + std::chrono::milliseconds(20);
        LuaVM::SetStopCheck(&StopNow);
        // Without the stop this runs to the call's budget and then some: the
        // script catches every error it can.
        const std::string first = CallGlobal(vm, "Spin");
        const std::string second = CallGlobal(vm, "Quick");
        LuaVM::EndTick();
        LuaVM::SetStopCheck(nullptr);
        const std::string third = CallGlobal(vm, "Quick");
        return first + "\n" + second + "\n[" + third + "]\n[" + capture.TakeOut() + "]\n";
    });
    EXPECT_NE(report.find("script call stopped: the game is ending\n"), std::string::npos) << report;
    EXPECT_NE(report.find("script call stopped: the game is ending\n[]\n[]\n"), std::string::npos) << report;
}

namespace {

// A stop that comes up at the kStopLook-th look at it, noting how far the
// script had counted then.
constexpr int kStopLook = 1000;
lua_State *gCounted = nullptr;
int gLooks = 0;
double gCountAtStop = -1;

double Counted() {
    lua_getglobal(gCounted, "n");
    const double n = lua_tonumber(gCounted, -1);
    lua_pop(gCounted, 1);
    return n;
}

bool StopAtLook() {
    if (++gLooks < kStopLook) return false;
    if (gLooks == kStopLook) gCountAtStop = Counted();
    return true;
}

}  // namespace

// How soon a stop is heard, counted rather than timed: the stop is looked at
// every hundred steps of a running call (a pass of the loop below is four),
// the call ends at the look that sees it, and each later call (8,150 alarms'
// of the same tick) is refused before its first step.
TEST_F(LuaVMUntrustedTest, AStopIsHeardAtTheNextHundredStepsAndLaterCallsTakeNone) {
    const std::string report = ReportWithin(60, [this] {
        files.Add("Count.lua", "n = 0\nfunction Spin() while true do n = n + 1 end end\nfunction Bump() n = n + 1 end");
        LuaVM vm;
        if (!vm.RunFile("Count")) return std::string("<did not load>");
        capture.TakeOut();
        gCounted = vm.GetState();
        gLooks = 0;
        LuaVM::BeginTick();
        LuaVM::SetStopCheck(&StopAtLook);
        const std::string first = CallGlobal(vm, "Spin");
        int refused = 0;
        for (int i = 0; i < 8150; ++i) refused += CallGlobal(vm, "Bump").empty() ? 0 : 1;
        LuaVM::EndTick();
        LuaVM::SetStopCheck(nullptr);
        const double end = Counted();
        return first + "\nrefused: " + std::to_string(refused) +
               "\npasses after the stop: " + std::to_string(long(end - gCountAtStop)) +
               "\nbefore it, at most a look's worth more than a look each 100 steps: " +
               (gCountAtStop > 0 && gCountAtStop <= (kStopLook * 100) / 4 + 25 ? "yes" : "no") + "\n[" +
               capture.TakeOut() + "]\n";
    });
    EXPECT_NE(report.find("script call stopped: the game is ending\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nrefused: 8150\npasses after the stop: 0\n"
                          "before it, at most a look's worth more than a look each 100 steps: yes\n[]\n"),
              std::string::npos)
        << report;
}

namespace {

double ThreadMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Holds the thread on the processor for the milliseconds asked, between two
// looks at the clock, with the kernel doing the work (reading zeros, as it
// clears the pages of a fault): to the budget, the machine stalling the
// thread mid-call.
int Stall(lua_State *L) {
    const double until = ThreadMs() + luaL_checknumber(L, 1);
    static char buffer[1 << 20];
    const int zeros = open("/dev/zero", O_RDONLY);
    while (ThreadMs() < until)
        if (zeros < 0 || read(zeros, buffer, sizeof buffer) <= 0) break;
    if (zeros >= 0) close(zeros);
    return 0;
}

// The same time spent in the program itself: a step of a library function
// that no count sees, as the sort and the comparisons of long strings were.
int LongStep(lua_State *L) {
    const double until = ThreadMs() + luaL_checknumber(L, 1);
    // The clock is read seldom: reading a thread's clock is a call into the
    // kernel, and this time is to be the program's own.
    volatile unsigned spin = 0;
    while (ThreadMs() < until)
        for (int i = 0; i < 1000000; ++i) spin = spin + 1;
    return 0;
}

}  // namespace

TEST_F(LuaVMUntrustedTest, OneStallOfTheMachineATickIsNotChargedButALoopOfCostlyCommandsStillStops) {
    const std::string report = ReportWithin(120, [this] {
        files.Add("Stalls.lua", "function Step() steps = (steps or 0) + 1 end\n"
                                "function Once() Step() Stall(300) Step() end\n"
                                "function Twice() Step() Stall(300) Step() Stall(300) Step() end\n"
                                "function Costly() for i = 1, 100 do Stall(60) Step() end end\n");
        LuaVM vm;
        if (!vm.RunFile("Stalls")) return std::string("<did not load>");
        lua_register(vm.GetState(), "Stall", Stall);
        capture.TakeOut();
        std::string out;
        const auto tick = [&](const char *name, int calls) {
            LuaVM::BeginTick();
            out += name;
            for (int i = 0; i < calls; ++i) out += CallGlobal(vm, i == 0 ? name : "Step").empty() ? " runs" : " fails";
            LuaVM::EndTick();
            out += "\n";
        };
        // A stall far past the tick's budget, once: the call and the tick's
        // later calls go on.
        tick("Once", 3);
        // Two in one tick: the second counts.
        tick("Twice", 2);
        // Commands that each cost more than a stall is pardoned: the loop
        // stops a command or so past the budget, not a hundred.
        lua_pushnumber(vm.GetState(), 0);
        lua_setglobal(vm.GetState(), "steps");
        tick("Costly", 1);
        lua_getglobal(vm.GetState(), "steps");
        const int costly = int(lua_tonumber(vm.GetState(), -1));
        lua_pop(vm.GetState(), 1);
        out += costly < 10 ? "costly stopped in time\n" : "costly ran " + std::to_string(costly) + " commands\n";
        out += "tick lines: " +
               std::to_string(CountOf(capture.TakeOut(), "script calls ran past the tick's budget of 200 ms")) + "\n";
        return out;
    });
    EXPECT_EQ(report,
              "Once runs runs runs\nTwice fails fails\nCostly fails\ncostly stopped in time\ntick lines: 2\n");
}

// A step that runs long in the program itself is no stall of the machine:
// one past the tick's budget fails its call at the next look, with the
// tick's line, the first of a tick as any other.
TEST_F(LuaVMUntrustedTest, AStepThatRunsLongInTheProgramIsChargedInFull) {
    const std::string report = ReportWithin(120, [this] {
        files.Add("Long.lua", "function Step() end\n"
                              "function Once() LongStep(300) Step() after = true end\n");
        LuaVM vm;
        if (!vm.RunFile("Long")) return std::string("<did not load>");
        lua_register(vm.GetState(), "LongStep", LongStep);
        capture.TakeOut();
        std::string out = "Once";
        LuaVM::BeginTick();
        out += CallGlobal(vm, "Once").empty() ? " runs" : " fails";
        out += CallGlobal(vm, "Step").empty() ? " runs" : " fails";
        LuaVM::EndTick();
        out += "\nafter: " + Global(vm, "after");
        out += "\ntick lines: " +
               std::to_string(CountOf(capture.TakeOut(), "script calls ran past the tick's budget of 200 ms")) + "\n";
        return out;
    });
    EXPECT_EQ(report, "Once fails fails\nafter: nil\ntick lines: 1\n");
}

// Calls made one right after another are each charged their own processor
// time, however close together they start, and not much more: the tick's
// budget is spent once the calls have taken about its 200 ms (what a call
// does after its last look at the clock, returning, is not seen: each is
// allowed what an empty call takes, measured here, as the machine's load
// makes it).
TEST_F(LuaVMUntrustedTest, CallsStartedCloseTogetherAreEachChargedTheirOwnTime) {
    const std::string report = ReportWithin(120, [this] {
        files.Add("Close.lua", "function Step() end\n"
                               "function Work() LongStep(2) Step() end\n");
        LuaVM vm;
        if (!vm.RunFile("Close")) return std::string("<did not load>");
        lua_register(vm.GetState(), "LongStep", LongStep);
        capture.TakeOut();
        // What a call costs around what it does: the most of a few empty ones.
        double emptyMs = 0;
        LuaVM::BeginTick();
        for (int i = 0; i < 20; ++i) {
            const double start = ThreadMs();
            CallGlobal(vm, "Step");
            emptyMs = std::max(emptyMs, ThreadMs() - start);
        }
        LuaVM::EndTick();
        double ranMs = 0, failedMs = 0;
        int ran = 0, failed = 0;
        LuaVM::BeginTick();
        for (int i = 0; i < 400 && failed == 0; ++i) {
            const double start = ThreadMs();
            const bool ok = CallGlobal(vm, "Work").empty();
            (ok ? ranMs : failedMs) += ThreadMs() - start;
            ++(ok ? ran : failed);
        }
        LuaVM::EndTick();
        const int lines = CountOf(capture.TakeOut(), "script calls ran past the tick's budget of 200 ms");
        return "failed: " + std::to_string(failed) + "\ntick lines: " + std::to_string(lines) +
               "\nthe calls that ran took at most the budget: " + (ranMs <= 205.0 + ran * emptyMs ? "yes" : "no") +
               "\nwith the one that failed, nearly all of it: " + (ranMs + failedMs >= 190.0 ? "yes" : "no") +
               "\n(" + std::to_string(ran) + " ran in " + std::to_string(ranMs) + " ms)\n";
    });
    EXPECT_NE(report.find("failed: 1\ntick lines: 1\nthe calls that ran took at most the budget: yes\n"
                          "with the one that failed, nearly all of it: yes\n"),
              std::string::npos)
        << report;
}

// The tick's line names the script whose call spent the budget, wherever
// it ran out: in the script, or in a library function it called, through
// pcall too (which has no place of its own).
TEST_F(LuaVMUntrustedTest, TheTicksLineNamesTheScriptWhateverLibraryFunctionSpendsIt) {
    const std::string report = ReportWithin(120, [this] {
        // Steps of matching a set of classes: the tick's budget runs out
        // long before the call's steps.
        files.Add("Find.lua", "local s, p = string.rep('a', 200000), string.rep('[%c%d%p%s%x%u%l%a]-', 3) .. 'b'\n"
                              "function Direct() while true do string.find(s, p) end end\n"
                              "function Through()\n"
                              "  while true do pcall(string.find, s, p) end\n"
                              "end\n");
        LuaVM vm;
        if (!vm.RunFile("Find")) return std::string("<did not load>");
        capture.TakeOut();
        for (const char *name : {"Direct", "Through"}) {
            LuaVM::BeginTick();
            CallGlobal(vm, name);
            LuaVM::EndTick();
        }
        return capture.TakeOut();
    });
    EXPECT_EQ(CountOf(report, "LUA ERROR: [string \"Find\"]:2: script calls ran past the tick's budget of 200 ms"), 1)
        << report;
    EXPECT_EQ(CountOf(report, "LUA ERROR: [string \"Find\"]:4: script calls ran past the tick's budget of 200 ms"), 1)
        << report;
}
