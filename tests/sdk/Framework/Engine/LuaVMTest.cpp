#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <lua.hpp>
#include <string>
#include <vector>

#include "Engine/LuaVM.h"
#include "kit/DebugCapture.h"
#include "kit/MemoryFiles.h"
#include "kit/TempDir.h"

namespace {

class LuaVMTest : public ::testing::Test {
protected:
    std::string Global(LuaVM &vm, const char *name) {
        lua_State *L = vm.GetState();
        lua_getglobal(L, name);
        std::string value = lua_isnil(L, -1) ? "nil" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_pop(L, 1);
        return value;
    }

    testkit::DebugCapture capture;
    testkit::MemoryFiles files;
};

}  // namespace

TEST_F(LuaVMTest, RunsTheNamedFileAsAChunkOfThatName) {
    files.Add("Startup.lua", "StartModule = 'TolvaneGame'\nsource = debug.getinfo(1, 'S').source\n");
    LuaVM vm;
    EXPECT_EQ(vm.GetFileName(), "");
    EXPECT_TRUE(vm.RunFile("Startup"));
    EXPECT_EQ(vm.GetFileName(), "Startup.lua");
    EXPECT_EQ(files.Loads(), (std::vector<std::string>{"Startup.lua"}));
    EXPECT_EQ(Global(vm, "StartModule"), "TolvaneGame");
    EXPECT_EQ(Global(vm, "source"), "Startup");
    EXPECT_EQ(capture.Prints(), "\n\t\tLuaVM: Loading 'Startup' and running GC cycle\n\n");
    EXPECT_EQ(lua_gettop(vm.GetState()), 0);
}

TEST_F(LuaVMTest, MissingScriptRunsAsAnEmptyOne) {
    LuaVM vm;
    EXPECT_TRUE(vm.RunFile("Startup"));
    EXPECT_EQ(Global(vm, "StartModule"), "nil");
    EXPECT_EQ(files.NullFrees(), 1);
    // So does an empty file.
    files.Add("Empty.lua", "");
    EXPECT_TRUE(vm.RunFile("Empty"));
    EXPECT_EQ(lua_gettop(vm.GetState()), 0);
}

TEST_F(LuaVMTest, ErrorsAreReportedByKind) {
    struct Case {
        const char *what;
        const char *script;
        const char *stdoutText;   // exact
        const char *debugPrefix;  // what the debug output gets after the loading line
        const char *debugAlso;    // also somewhere in it, or null
    };
    const Case cases[] = {
        {"syntax error", "x = = 1", "", "ERROR: [string \"Level\"]:1: unexpected symbol near '='\n", nullptr},
        {"run-time error", "before = 1\nerror('boom')\nafter = 1", "LUA ERROR: [string \"Level\"]:2: boom\n",
         "ERROR: [string \"Level\"]:2: boom\nstack traceback:", "[string \"Level\"]:2: in main chunk"},
        {"run-time error in a function", "before = 1\nlocal function f() local t = nil; return t.x end\nf()",
         "LUA ERROR: [string \"Level\"]:2: attempt to index local 't' (a nil value)\n",
         "ERROR: [string \"Level\"]:2: attempt to index local 't' (a nil value)\nstack traceback:", "in function 'f'"},
        {"table as error", "before = 1\nerror({})", "", "ERROR: (error object is not a string)\n", nullptr},
        {"nil as error", "before = 1\nerror(nil)", "", "", nullptr},
    };
    const std::string loading = "\n\t\tLuaVM: Loading 'Level' and running GC cycle\n\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.Add("Level.lua", c.script);
        LuaVM vm;
        capture.Clear();
        capture.TakeOut();
        EXPECT_FALSE(vm.RunFile("Level"));
        EXPECT_EQ(capture.TakeOut(), c.stdoutText);
        ASSERT_EQ(capture.Prints().compare(0, loading.size(), loading), 0);
        std::string debug = capture.Prints().substr(loading.size());
        EXPECT_EQ(debug.compare(0, strlen(c.debugPrefix), c.debugPrefix), 0) << debug;
        if (c.debugAlso) {
            EXPECT_NE(debug.find(c.debugAlso), std::string::npos) << debug;
        }
        EXPECT_EQ(capture.Errors(), "");
        // The state stays usable, with what ran before the error.
        EXPECT_EQ(lua_gettop(vm.GetState()), 0);
        if (strstr(c.script, "before")) {
            EXPECT_EQ(Global(vm, "before"), "1");
        }
        EXPECT_EQ(Global(vm, "after"), "nil");
        EXPECT_EQ(vm.RunString("ok = 2"), 0);
        EXPECT_EQ(Global(vm, "ok"), "2");
    }
}

TEST_F(LuaVMTest, ModuleLoaderIsTheLastOfFiveSearchers) {
    LuaVM vm;
    lua_State *L = vm.GetState();
    ASSERT_EQ(vm.RunString("return #package.loaders"), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 5);
    lua_pop(L, 1);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 5);
    EXPECT_EQ(lua_tocfunction(L, -1), &MyLoader);
    lua_pop(L, 3);
}

TEST_F(LuaVMTest, RequireLoadsAModuleOnceThroughTheFileModule) {
    files.Add("weapons.lua", "loads = (loads or 0) + 1\nreturn { name = 'shotgun' }");
    files.Add("Level.lua", "local w = require 'weapons'\nlocal again = require 'weapons'\n"
                      "name = w.name\nsame = tostring(w == again)\n");
    LuaVM vm;
    EXPECT_TRUE(vm.RunFile("Level"));
    EXPECT_EQ(Global(vm, "name"), "shotgun");
    EXPECT_EQ(Global(vm, "same"), "true");
    EXPECT_EQ(Global(vm, "loads"), "1");
    // The name is used as given: dots stay dots.
    files.Add("ai.zombie.lua", "dotted = 'yes'");
    EXPECT_EQ(vm.RunString("require 'ai.zombie'"), 0);
    EXPECT_EQ(Global(vm, "dotted"), "yes");
}

TEST_F(LuaVMTest, RequireOfAMissingEmptyOrBrokenModuleFails) {
    files.Add("empty.lua", "");
    files.Add("broken.lua", "return = 1");
    LuaVM vm;
    lua_State *L = vm.GetState();
    struct Case {
        const char *module;
        const char *note;
    };
    const Case cases[] = {
        {"missing", "\n\tError - Lua loader MyLoader could not find missing.lua."},
        {"empty", "\n\tError - Lua loader MyLoader could not find empty.lua."},
        {"broken", "[string \"broken.lua\"]:1:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        std::string chunk = std::string("require '") + c.module + "'";
        int nullFreesBefore = files.NullFrees();
        ASSERT_NE(vm.RunString(chunk.c_str()), 0);
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        EXPECT_NE(message.find(std::string("module '") + c.module + "' not found"), std::string::npos) << message;
        EXPECT_NE(message.find(c.note), std::string::npos) << message;
        if (std::string(c.module) == "missing") {
            EXPECT_EQ(files.NullFrees(), nullFreesBefore + 1);
        }
    }
}

TEST_F(LuaVMTest, ModuleNamesCannotLeaveTheResourceFolder) {
    testkit::TempDir cwd;
    cwd.Write("evil.lua", "evil = 'yes'");
    cwd.Write("sub/x.lua", "evil = 'yes'");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir((cwd.Path() + "/sub").c_str()), 0);
    // Even a file module that would answer must not be asked for these.
    files.Add("../x.lua", "evil = 'yes'");
    files.Add("..\\x.lua", "evil = 'yes'");
    LuaVM vm;
    for (const char *chunk : {"require '../x'", "require '..\\\\x'", "require 'x'", "require '../evil'"}) {
        SCOPED_TRACE(chunk);
        EXPECT_NE(vm.RunString(chunk), 0);
        lua_settop(vm.GetState(), 0);
    }
    EXPECT_EQ(chdir(saved), 0);
    EXPECT_EQ(Global(vm, "evil"), "nil");
    for (const std::string &name : files.Loads()) EXPECT_EQ(name.find(".."), std::string::npos) << name;
}

TEST_F(LuaVMTest, RunStringAnswersTheStatusAndLeavesResults) {
    LuaVM vm;
    lua_State *L = vm.GetState();
    capture.TakeOut();
    EXPECT_EQ(vm.RunString("return 1, 2"), 0);
    EXPECT_EQ(lua_gettop(L), 2);
    lua_settop(L, 0);
    EXPECT_EQ(vm.RunString("x = = 1"), LUA_ERRSYNTAX);
    lua_settop(L, 0);
    EXPECT_EQ(vm.RunString("error('e')"), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(capture.TakeOut(), "");
    // Numbers are single precision.
    lua_settop(L, 0);
    vm.RunString("return tostring(1/3)");
    EXPECT_STREQ(lua_tostring(L, -1), "0.3333333");
}
