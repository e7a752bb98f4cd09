#include <gtest/gtest.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <string>

#include "code/game/script/TolvaneGameScript.h"
#include "kit/LogCapture.h"
#include "kit/MemoryFiles.h"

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
    EXPECT_FALSE(script.CallFunction("Throws"));
    EXPECT_EQ(log.out, "");
    EXPECT_EQ(log.errors, "ERROR: <unknown runtime error>\n");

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
    EXPECT_NE(log.prints.find("LuaVM::LuaPanic!"), std::string::npos);
    EXPECT_FALSE(script.CallFunction("Unset"));
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
}

TEST_F(GameScriptTest, ScriptBudgetsHoldInTheGameStateToo) {
    TolvaneGameScript script;
    // Classes made in scripts would bring finalisers that run outside the budget.
    ASSERT_TRUE(Run(script, "noClasses = class == nil"));
    EXPECT_TRUE(luabind::object_cast<bool>(script.GetGlobal("noClasses")));

    files.Add("LevelMain.lua", "function Spin() while true do end end\n"
                               "function Huge() local s = 'x' while true do s = s .. s end end\n"
                               "function Fine() fine = true end\n");
    ASSERT_TRUE(script.LoadModule("LevelMain"));
    struct Case {
        const char *function;
        const char *line;
    };
    const Case cases[] = {
        {"Spin", "LUA ERROR: [string \"LevelMain\"]:1: script call ran too long\n"},
        // The allocator's refusal skips the handler; it is still reported.
        {"Huge", "LUA ERROR: Huge: not enough memory\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.function);
        log.Clear();
        EXPECT_FALSE(script.CallFunction(c.function));
        EXPECT_EQ(Count(log.out, "LUA ERROR"), 1) << log.out;
        EXPECT_NE(log.out.find(c.line), std::string::npos) << log.out;
        EXPECT_TRUE(script.CallFunction("Fine"));
    }
    EXPECT_EQ(lua_gettop(script.GetState()), 0);
}
