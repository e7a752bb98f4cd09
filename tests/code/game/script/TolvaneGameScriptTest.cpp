#include <gtest/gtest.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <algorithm>
#include <string>
#include <vector>

#include "code/game/script/ScriptCommandUse.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/ChildProcess.h"
#include "kit/LogCapture.h"
#include "kit/LuaReach.h"
#include "kit/MemoryFiles.h"
#include "kit/TextCount.h"

using testkit::LogCapture;

namespace {

int Count(const std::string &text, const std::string &part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class GameScriptTest : public ::testing::Test {
protected:
    // Runs text in the state; true when it ran.
    bool Run(TolvaneGameScript &script, const std::string &text) {
        lua_State *L = script.GetState();
        const bool ok = luaL_dostring(L, text.c_str()) == 0;
        if (!ok) lastError = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return ok;
    }
    testkit::MemoryFiles files;
    LogCapture log;
    std::string lastError;
};

}  // namespace

TEST_F(GameScriptTest, FreshStateHasGameWin32AndDebugPrint) {
    TolvaneGameScript script;
    luabind::object game = script.GetGlobal("game");
    ASSERT_EQ(luabind::type(game), LUA_TUSERDATA);
    EXPECT_EQ(luabind::object_cast<TolvaneGameScript *>(game), &script);
    luabind::object win32 = script.GetGlobal("win32");
    ASSERT_EQ(luabind::type(win32), LUA_TBOOLEAN);
    EXPECT_FALSE(luabind::object_cast<bool>(win32));

    // A script's line is ended as a line, whether or not the script ended it.
    ASSERT_TRUE(Run(script, "DebugPrint('hello %d') DebugPrint('two\\n')"));
    EXPECT_EQ(log.prints, " -lua- hello %d\n -lua- two\n");
    ASSERT_TRUE(Run(script, "ok = type(__ScriptObject) ~= 'nil' and type(game.Exists) == 'nil'"));
    EXPECT_TRUE(luabind::object_cast<bool>(script.GetGlobal("ok")));

    // No constructors: scripts get instances only from the game.
    EXPECT_FALSE(Run(script, "x = __GameScript()"));
    EXPECT_FALSE(Run(script, "x = __ScriptObject()"));
}

TEST_F(GameScriptTest, EveryLevelGetsAStateOfItsOwn) {
    TolvaneGameScript first;
    ASSERT_TRUE(Run(first, "kept = 1"));
    TolvaneGameScript second;
    EXPECT_EQ(luabind::type(second.GetGlobal("kept")), LUA_TNIL);
    EXPECT_EQ(luabind::object_cast<TolvaneGameScript *>(second.GetGlobal("game")), &second);
}

TEST_F(GameScriptTest, CallFunctionReportsErrorsAndTheStateGoesOn) {
    TolvaneGameScript script;
    files.Add("LevelMain.lua", "calls = 0\nfunction LevelInit() calls = calls + 1 end\n"
                               "function Fails() error('bad thing') end\nfunction Throws() error({}) end\n");
    ASSERT_TRUE(script.LoadModule("LevelMain"));
    EXPECT_TRUE(script.CallFunction("LevelInit"));

    log.Clear();
    EXPECT_FALSE(script.CallFunction("NotThere"));
    EXPECT_EQ(Count(log.out, "LUA ERROR"), 1) << log.out;
    EXPECT_NE(log.out.find("attempt to call a nil value"), std::string::npos) << log.out;
    EXPECT_EQ(log.errors.compare(0, 7, "ERROR: "), 0) << log.errors;
    EXPECT_NE(log.errors.find("stack traceback"), std::string::npos) << log.errors;

    log.Clear();
    EXPECT_FALSE(script.CallFunction("Fails"));
    EXPECT_NE(log.out.find("LUA ERROR: [string \"LevelMain\"]:3: bad thing\n"), std::string::npos) << log.out;

    log.Clear();
    // A thrown value that is not text is said with where it was thrown.
    EXPECT_FALSE(script.CallFunction("Throws"));
    EXPECT_EQ(log.out, "LUA ERROR: [string \"LevelMain\"]:4: (error object is a table value)\n");
    EXPECT_EQ(log.errors.compare(0, 7, "ERROR: "), 0) << log.errors;
    EXPECT_NE(log.errors.find("stack traceback"), std::string::npos) << log.errors;

    EXPECT_TRUE(script.CallFunction("LevelInit"));
    float calls = 0;
    EXPECT_TRUE(script.GetGlobal("calls", calls));
    EXPECT_EQ(calls, 2.0f);
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
}

TEST_F(GameScriptTest, GlobalsAreSetAndReadStrictly) {
    TolvaneGameScript script;
    script.SetGlobal("LEVELNAME", std::string("level3"));
    script.SetGlobal("LEVEL_CHECKPOINT", 2.0f);
    std::string name;
    float checkpoint = 0;
    EXPECT_TRUE(script.GetGlobal("LEVELNAME", name));
    EXPECT_EQ(name, "level3");
    EXPECT_TRUE(script.GetGlobal("LEVEL_CHECKPOINT", checkpoint));
    EXPECT_EQ(checkpoint, 2.0f);

    // Missing or of another type: reported, the output unchanged.
    ASSERT_TRUE(Run(script, "StartLevel = 5\nMaxAmmoShells = '12'"));
    struct Case {
        const char *name;
        bool asNumber;
    };
    for (const Case &c : {Case{"Missing", true}, Case{"Missing", false}, Case{"StartLevel", false},
                          Case{"MaxAmmoShells", true}, Case{"LEVELNAME", true}}) {
        SCOPED_TRACE(c.name);
        log.Clear();
        float number = -1.0f;
        std::string text = "unchanged";
        EXPECT_FALSE(c.asNumber ? script.GetGlobal(c.name, number) : script.GetGlobal(c.name, text));
        EXPECT_EQ(number, -1.0f);
        EXPECT_EQ(text, "unchanged");
        EXPECT_NE(log.out.find(std::string("'") + c.name + "'"), std::string::npos) << log.out;
    }

    // A script's failing metamethod on the globals is reported, not thrown.
    ASSERT_TRUE(Run(script, "setmetatable(_G, { __index = function() error('no') end,"
                            " __newindex = function() error('no') end })"));
    log.Clear();
    float number = -1.0f;
    EXPECT_NO_THROW(EXPECT_FALSE(script.GetGlobal("Unset", number)));
    EXPECT_NO_THROW(script.SetGlobal("Unset", 1.0f));
    EXPECT_EQ(number, -1.0f);
    // One line each, saying what the game did and what the script said; the
    // last resort (a panic) is never reached.
    for (const char *doing : {"reading", "setting"})
        EXPECT_NE(log.out.find(std::string("LUA ERROR: script: ") + doing + " the global 'Unset': [string "),
                  std::string::npos)
            << log.out;
    EXPECT_EQ(testkit::CountOf(log.out, "]:1: no\n"), 2) << log.out;
    EXPECT_EQ(log.out.find("is missing or not a number"), std::string::npos) << log.out;
    EXPECT_EQ(log.prints.find("LuaVM::LuaPanic!"), std::string::npos);
    EXPECT_FALSE(script.CallFunction("Unset"));
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
    // Infinity and NaN are no numbers for the game.
    for (const char *value : {"1/0", "-1/0", "0/0"}) {
        ASSERT_TRUE(Run(script, std::string("rawset(_G, 'Odd', ") + value + ")"));
        EXPECT_FALSE(script.GetGlobal("Odd", number)) << value;
        EXPECT_EQ(number, -1.0f);
    }
}

TEST_F(GameScriptTest, ScriptBudgetsHoldInTheGameStateToo) {
    TolvaneGameScript script;
    // Classes made in scripts would bring finalisers that run outside the budget.
    ASSERT_TRUE(Run(script, "noClasses = class == nil"));
    EXPECT_TRUE(luabind::object_cast<bool>(script.GetGlobal("noClasses")));

    files.Add("LevelMain.lua", "function Spin() while true do end end\n"
                               "function Double() local s = 'x' while true do s = s .. s end end\n"
                               "function Fine() fine = true end\n"
                               "function Huge() local s = string.rep('b', 60 * 2^20) end\n");
    ASSERT_TRUE(script.LoadModule("LevelMain"));
    struct Case {
        const char *function;
        const char *line;
    };
    const Case cases[] = {
        {"Spin", "LUA ERROR: [string \"LevelMain\"]:1: script call ran too long\n"},
        // What one call makes counts toward its budget.
        {"Double", "LUA ERROR: [string \"LevelMain\"]:2: script call ran too long\n"},
        // The allocator's refusal skips the handler; it is still reported.
        {"Huge", "LUA ERROR: Huge: not enough memory\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        // 80 MB held (put there from outside: a call could not make that
        // much), so the next large piece passes the allocator's cap.
        if (std::string(c.function) == "Huge") {
            lua_State *L = script.GetState();
            lua_newtable(L);
            for (int i = 0; i < 5; ++i) {
                const std::string piece(size_t(16) << 20, char('a' + i));
                lua_pushlstring(L, piece.data(), piece.size());
                lua_rawseti(L, -2, i + 1);
            }
            lua_setglobal(L, "kept");
        }
        log.Clear();
        EXPECT_FALSE(script.CallFunction(c.function));
        EXPECT_EQ(Count(log.out, "LUA ERROR"), 1) << log.out;
        EXPECT_NE(log.out.find(c.line), std::string::npos) << log.out;
        EXPECT_TRUE(script.CallFunction("Fine"));
    }
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
}

// The game's objects are finalised by the bindings, which look up
// "__finalize" on the instance: a function a script put there would run
// inside the collector, where no budget's hook is called.
TEST_F(GameScriptTest, AScriptsFinaliserNeverRunsForTheGamesObjects) {
    struct Case {
        const char *name;
        const char *script;
    };
    const Case cases[] = {
        {"on the objects' class", "__ScriptObject.__finalize = function() while true do end end\n"
                                  "local o = game:Get('nobody') o = nil collectgarbage()"},
        {"on one object", "local o = game:Get('nobody') o.__finalize = function() while true do end end\n"
                          "o = nil collectgarbage()"},
        // Finalised as the state closes, when a level ends.
        {"on the game itself", "game.__finalize = function() while true do end end"},
        {"one that only notes it ran", "__ScriptObject.__finalize = function() ran = true end\n"
                                       "game.__finalize = function() ran = true end\n"
                                       "local o = game:Get('nobody') o = nil collectgarbage()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = testkit::ReportWithin(20, [&] {
            std::string out;
            {
                TolvaneGameScript script;
                out = Run(script, c.script) ? "ran" : "failed: " + lastError;
                out += script.GetGlobal("ran").is_valid() && luabind::type(script.GetGlobal("ran")) != LUA_TNIL
                           ? ", finaliser ran"
                           : "";
                // The objects still work after a collection.
                out += Run(script, "assert(game:Get('nobody'):Exists() == false)") ? ", goes on" : ", broken";
            }
            return out + ", closed";
        });
        EXPECT_EQ(report, "ran, goes on, closed");
    }
}

// Every method of the interface notes its name when a script calls it, and
// otherwise behaves as before: results, errors and overloads pass through.
TEST_F(GameScriptTest, EveryCommandCalledIsNotedByName) {
    TolvaneGameScript script;
    ScriptCommandUse::ClearCalls();
    const std::vector<std::string> offered = ScriptCommandUse::Offered();
    EXPECT_EQ(67u, offered.size());
    for (const char *name : {"Spawn", "SetClearColor", "GetName", "Exists", "Message"})
        EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end()) << name;
    for (const std::string &name : offered) EXPECT_NE(name.compare(0, 2, "__"), 0) << name;
    EXPECT_TRUE(ScriptCommandUse::Called().empty());

    ASSERT_TRUE(Run(script, "h = game:Get('nobody') "
                            "ok = game:CinematicIsEnabled() == false and h:Exists() == false and h:GetName() == '' "
                            "and game:GetChallengeCheckpointEnd() == -1"));
    EXPECT_TRUE(luabind::object_cast<bool>(script.GetGlobal("ok")));
    // Either overload of Message; a wrong call is still the binding's error.
    ASSERT_TRUE(Run(script, "h:Message('Ping') h:Message('Ping', { a = 1 })"));
    EXPECT_FALSE(Run(script, "game:SetClearColor('red')"));
    EXPECT_NE(lastError.find("No matching overload"), std::string::npos) << lastError;
    const std::vector<std::string> called = ScriptCommandUse::Called();
    EXPECT_EQ(called, (std::vector<std::string>{"CinematicIsEnabled", "Exists", "Get", "GetChallengeCheckpointEnd",
                                                "GetName", "Message", "SetClearColor"}));

    // A new state notes into the same record; clearing forgets the calls.
    TolvaneGameScript second;
    ASSERT_TRUE(Run(second, "game:ToolTipsEnabled()"));
    EXPECT_EQ(ScriptCommandUse::Called().size(), called.size() + 1);
    EXPECT_EQ(ScriptCommandUse::Offered(), offered);
    ScriptCommandUse::ClearCalls();
    EXPECT_TRUE(ScriptCommandUse::Called().empty());
}

TEST_F(GameScriptTest, NothingTheGamesScriptStateHoldsReachesOutsideTheGame) {
    TolvaneGameScript script;
    for (const std::string &name : testkit::ReachableOutsideFunctions(script.GetState())) ADD_FAILURE() << name;
    // The routes a planted level script took, from inside the state.
    for (const char *route : {"return require('os').execute", "return package.loaded.os.execute",
                              "return require('debug').sethook", "return package.loaded.debug.getregistry"}) {
        SCOPED_TRACE(route);
        lua_State *L = script.GetState();
        ASSERT_EQ(luaL_dostring(L, route), 0) << lua_tostring(L, -1);
        EXPECT_TRUE(lua_isnil(L, -1));
        lua_settop(L, 0);
    }
}

TEST_F(GameScriptTest, TheEngineCallsAScriptFunctionOnlyByName) {
    // The function that calls a global is on a script's stack while it
    // runs; called with anything else it is an error, not a crash.
    TolvaneGameScript script;
    ASSERT_TRUE(Run(script, "function Grab() grabbed = debug.getinfo(2, 'f').func end"));
    ASSERT_TRUE(script.CallFunction("Grab"));
    EXPECT_FALSE(Run(script, "grabbed(nil)"));
    EXPECT_FALSE(Run(script, "grabbed({})"));
}
