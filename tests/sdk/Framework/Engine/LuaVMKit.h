#pragma once
// What the script-state tests share: a state's globals read back, the
// printed lines caught and the game's files held in memory.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "Engine/LuaVM.h"
#include "kit/DebugCapture.h"
#include "kit/MemoryFiles.h"

namespace luavmtest {

class LuaVMFixture : public ::testing::Test {
protected:
    // The global as a string: "nil" for none, "?" for a value without one.
    static std::string Global(LuaVM &vm, const char *name) {
        lua_State *L = vm.GetState();
        lua_getglobal(L, name);
        std::string value = lua_isnil(L, -1) ? "nil" : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_pop(L, 1);
        return value;
    }

    // The file "Loop" (the script added to the files under that name), run in
    // the state, fails on its call's budget: the first line printed is the
    // error at the place named, the budget's message follows, and what the
    // script set before its loop ("before = 1") stands.
    void ExpectLoopRunsOutOfTheBudget(LuaVM &vm, const std::string &errorAt) {
        capture.TakeOut();
        EXPECT_FALSE(vm.RunFile("Loop"));
        const std::string out = capture.TakeOut();
        EXPECT_EQ(out.rfind("LUA ERROR: [string \"Loop\"]:" + errorAt, 0), 0u) << out;
        EXPECT_NE(out.find("script call ran too long\n"), std::string::npos) << out;
        EXPECT_EQ(Global(vm, "before"), "1");
    }

    testkit::DebugCapture capture;
    testkit::MemoryFiles files;
};

}  // namespace luavmtest
