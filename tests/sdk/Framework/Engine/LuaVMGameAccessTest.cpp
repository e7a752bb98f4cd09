// The game's own reads, writes and calls of script values, from the
// attacker's side: a planted script sets metamethods on its globals or on a
// table the game handed it, or gives the game a function that fails or never
// ends. None of it may end the program: one line says what failed, the value
// counts as missing and the state goes on.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "Engine/LuaVM.h"
#include "LuaVMKit.h"
#include "kit/ChildProcess.h"
#include "kit/TextCount.h"

namespace {

using testkit::CountOf;

using testkit::ReportWithin;


// What the game does with a value: reads the global "Missing", writes the
// global "Written", reads entry 2 or writes "score" of the global table
// "info" (the game's own, handed to the script), or calls the global "Run".
enum Access { kReadGlobal, kWriteGlobal, kReadEntry, kWriteField, kCall };

// Does it on the state outside any call, as the game does between ticks:
// "ok" or "failed", then "; nil" when what was read or called gave nil.
std::string Access(LuaVM &vm, enum Access access) {
    lua_State *L = vm.GetState();
    const int top = lua_gettop(L);
    bool done = false;
    switch (access) {
        case kReadGlobal:
            done = LuaVM::GetField(L, LUA_GLOBALSINDEX, "Missing");
            break;
        case kWriteGlobal:
            lua_pushnumber(L, 5);
            done = LuaVM::SetField(L, LUA_GLOBALSINDEX, "Written");
            break;
        case kReadEntry:
            lua_getfield(L, LUA_GLOBALSINDEX, "info");
            done = LuaVM::GetIndex(L, -1, 2, "the info table");
            lua_remove(L, -2);
            break;
        case kWriteField:
            lua_getfield(L, LUA_GLOBALSINDEX, "info");
            lua_pushnumber(L, 7);
            done = LuaVM::SetField(L, -2, "score", "the info table");
            break;
        case kCall:
            lua_getfield(L, LUA_GLOBALSINDEX, "Run");
            done = LuaVM::Call(L, 0, 1, "Run");
            break;
    }
    std::string out = done ? "ok" : "failed";
    if ((access == kReadGlobal || access == kReadEntry || access == kCall) && lua_isnil(L, -1)) out += "; nil";
    lua_settop(L, top);
    return out;
}

class LuaVMGameAccessTest : public luavmtest::LuaVMFixture {};

}  // namespace

TEST_F(LuaVMGameAccessTest, AScriptsMetamethodsAndFunctionsFailTheValueNeverTheProgram) {
    struct Case {
        const char *what;
        const char *script;
        enum Access access;
        const char *result;
        const char *line;  // in the one "LUA ERROR" line
    };
    const char *const strict =
        "setmetatable(_G, {__index = function(_, k) error('undeclared global ' .. tostring(k), 2) end,\n"
        "                  __newindex = function(_, k) error('assignment to undeclared global ' .. k, 2) end})\n";
    const Case cases[] = {
        {"strict globals, read", strict, kReadGlobal, "failed; nil",
         "LUA ERROR: Planted.lua: reading the global 'Missing': undeclared global Missing"},
        {"strict globals, write", strict, kWriteGlobal, "failed",
         "LUA ERROR: Planted.lua: setting the global 'Written': assignment to undeclared global Written"},
        {"a read that never ends", "setmetatable(_G, {__index = function() while true do end end})", kReadGlobal,
         "failed; nil", "reading the global 'Missing': [string \"Planted\"]:1: script call ran too long"},
        {"a read that eats memory",
         "setmetatable(_G, {__index = function() local t = {} while true do t[#t + 1] = {} end end})", kReadGlobal,
         "failed; nil", "reading the global 'Missing': "},
        {"an entry behind an erroring index",
         "info = setmetatable({}, {__index = function(_, i) error('no entry ' .. i) end})", kReadEntry,
         "failed; nil", "reading entry 2 of the info table: [string \"Planted\"]:1: no entry 2"},
        {"the game's own table taken over",
         "info = {} rawset(info, 'score', nil) setmetatable(info, {__newindex = function() error('mine') end})",
         kWriteField, "failed", "setting 'score' of the info table: [string \"Planted\"]:1: mine"},
        {"a function that fails", "function Run() error('boom') end", kCall, "failed; nil",
         "LUA ERROR: [string \"Planted\"]:1: boom"},
        {"a function that never ends", "function Run() while true do end end", kCall, "failed; nil",
         "script call ran too long"},
        {"a plain read", "Missing = 3 info = {1, 2}", kReadGlobal, "ok", nullptr},
        {"a plain entry", "info = {1, 2}", kReadEntry, "ok", nullptr},
        {"a plain write", "info = {}", kWriteField, "ok", nullptr},
        {"a missing global", "", kReadGlobal, "ok; nil", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fork with a bound: before, the first of these ended the program
        // and a loop would have hung it.
        const std::string report = ReportWithin(120, [&] {
            files.Add("Planted.lua", c.script);
            LuaVM vm;
            if (!vm.RunFile("Planted")) return std::string("<did not load>");
            capture.TakeOut();
            std::string out = Access(vm, c.access) + "\n";
            const std::string printed = capture.TakeOut();
            out += "lines: " + std::to_string(CountOf(printed, "LUA ERROR")) + "\n" + printed;
            // The state goes on: a plain call runs after it.
            out += "after: " + std::string(vm.RunString("return 1 + 1") == 0 ? "runs" : "fails") + "\n";
            out += "stack: " + std::to_string(lua_gettop(vm.GetState()) - 1) + "\n";
            return out;
        });
        EXPECT_EQ(report.rfind(std::string(c.result) + "\n", 0), 0u) << report;
        EXPECT_NE(report.find(c.line ? "lines: 1\n" : "lines: 0\n"), std::string::npos) << report;
        if (c.line) {
            EXPECT_NE(report.find(c.line), std::string::npos) << report;
        }
        EXPECT_NE(report.find("after: runs\nstack: 0\n"), std::string::npos) << report;
    }
}

namespace {

// A command of the game's that reads the global named by its argument
// inside the running call, as a command does: answers what it read.
int ReadInsideACall(lua_State *L) {
    LuaVM::GetField(L, LUA_GLOBALSINDEX, luaL_checkstring(L, 1));
    return 1;
}

}  // namespace

// Inside a running call the read shares the call's budget: a metamethod's
// error is the read's alone and the call goes on, while a read that runs out
// of budget takes the call with it and is said once, by the call.
TEST_F(LuaVMGameAccessTest, AReadInsideARunningCallSharesItsBudget) {
    const std::string report = ReportWithin(120, [this] {
        files.Add("Planted.lua",
                  "setmetatable(_G, {__index = function(_, k)\n"
                  "  if k == 'Spin' then while true do end end\n"
                  "  error('undeclared ' .. k, 2)\n"
                  "end})\n"
                  "function Both() got = tostring(read('Missing')) .. ' then ' .. tostring(read('Spin')) end\n");
        LuaVM vm;
        lua_register(vm.GetState(), "read", &ReadInsideACall);
        if (!vm.RunFile("Planted")) return std::string("<did not load>");
        capture.TakeOut();
        lua_State *L = vm.GetState();
        lua_getfield(L, LUA_GLOBALSINDEX, "Both");
        const bool called = LuaVM::Call(L, 0, 0, "Both");
        const std::string printed = capture.TakeOut();
        return std::string(called ? "called" : "failed") + "\nundeclared: " +
               std::to_string(CountOf(printed, "undeclared Missing")) +
               "\ntoo long: " + std::to_string(CountOf(printed, "script call ran too long")) +
               "\nlines: " + std::to_string(CountOf(printed, "LUA ERROR")) + "\n";
    });
    EXPECT_EQ(report, "failed\nundeclared: 1\ntoo long: 1\nlines: 2\n");
}

namespace {

// A block of the size asked, as the state's next entry of held: 1 held, 2
// the slot, 3 the size.
int AddBlock(lua_State *L) {
    lua_newuserdata(L, size_t(lua_tointeger(L, 3)));
    lua_rawseti(L, 1, int(lua_tointeger(L, 2)));
    return 0;
}

constexpr int kSlots = 256;

// Adds blocks ever smaller until the allocator refuses even the smallest.
// held has its slots already, so keeping a block costs nothing more.
int FillTowardTheCap(lua_State *L) {
    lua_settop(L, 0);  // the protected call's own argument
    lua_getglobal(L, "held");
    lua_pushcfunction(L, &AddBlock);
    int slot = int(lua_objlen(L, 1));
    for (size_t size = size_t(1) << 22; size > 0 && slot < kSlots;) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 1);
        lua_pushinteger(L, slot + 1);
        lua_pushinteger(L, lua_Integer(size));
        if (lua_pcall(L, 3, 0, 0) == 0) {
            ++slot;
        } else {
            lua_pop(L, 1);
            size /= 2;
        }
    }
    return 0;
}

}  // namespace

// The game's own bookkeeping for a read (the key it pushes, the function it
// calls) is never refused, even when the state is at its memory cap: such a
// refusal outside a protected call would end the program.
TEST_F(LuaVMGameAccessTest, AStateAtItsMemoryCapStillTakesTheGamesReads) {
    const std::string report = ReportWithin(120, [this] {
        LuaVM vm;
        lua_State *L = vm.GetState();
        lua_createtable(L, kSlots, 0);
        lua_setglobal(L, "held");
        // Each call may grow the state by its budget's worth only.
        for (int call = 0; call < 8; ++call) lua_cpcall(L, &FillTowardTheCap, nullptr);
        std::string out = vm.MemoryInUse() + 64 > LuaVM::kMemoryCap ? "full\n" : "not full\n";
        capture.TakeOut();
        // A key the state has never held, so it must be made.
        LuaVM::GetField(L, LUA_GLOBALSINDEX, "a key the state has never seen before now");
        out += lua_isnil(L, -1) ? "nil\n" : "value\n";
        lua_pop(L, 1);
        return out;
    });
    EXPECT_EQ(report, "full\nnil\n");
}
