#include <gtest/gtest.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <memory>
#include <string>

#include "Engine/LuaVM.h"
#include "Engine/Properties.h"
#include "Game/ScriptUtil.h"

namespace {

// The bag of the script table "t" of vm.
void FillFromTable(LuaVM &vm, Properties &out) {
    ASSERT_EQ(vm.RunString("t = { name = 'x', n = 3, inner = { 1, 2 }, fn = function() end }"), 0);
    lua_State *L = vm.GetState();
    lua_getglobal(L, "t");
    luabind::object table(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    ScriptUtil::PropertiesFromTable(out, table);
}

bool HasScriptValue(const Properties &bag, const std::string &key) {
    luabind::object value;
    return bag.Get(key, value);
}

}  // namespace

TEST(ScriptValuesOutliveState, BagsDropTheValuesOfAClosingStateAndKeepTheRest) {
    std::unique_ptr<LuaVM> closing(new LuaVM);
    LuaVM staying;
    Properties bag;
    FillFromTable(*closing, bag);
    Properties nested;
    nested.Set("bag", bag);
    Properties copied(bag);
    Properties assigned;
    assigned = copied;
    Properties moved(std::move(copied));
    Properties other;
    FillFromTable(staying, other);
    ASSERT_TRUE(HasScriptValue(bag, "inner"));
    ASSERT_TRUE(HasScriptValue(assigned, "fn"));

    closing.reset();

    for (const Properties *p : {&bag, &assigned, &moved}) {
        EXPECT_FALSE(HasScriptValue(*p, "inner"));
        EXPECT_FALSE(HasScriptValue(*p, "fn"));
        std::string name;
        float n = 0;
        EXPECT_TRUE(p->Get("name", name));
        EXPECT_TRUE(p->Get("n", n));
        EXPECT_EQ(name, "x");
        EXPECT_EQ(n, 3.0f);
    }
    Properties inside;
    ASSERT_TRUE(nested.Get("bag", inside));
    EXPECT_FALSE(HasScriptValue(inside, "inner"));
    // The values of a state that still runs are kept and still usable.
    ASSERT_TRUE(HasScriptValue(other, "fn"));
    luabind::object inner;
    ASSERT_TRUE(other.Get("inner", inner));
    EXPECT_EQ(luabind::object_cast<int>(inner[2]), 2);
    // Every bag here is destroyed after the closed state; AddressSanitizer
    // reports any that would still reach into it.
}

namespace {

Properties *gKept = nullptr;
void Keep(const luabind::object &table) { ScriptUtil::PropertiesFromTable(*gKept, table); }

}  // namespace

// A table handed over from inside a coroutine names the coroutine as its
// state; the bag's values stay usable after the coroutine is collected.
TEST(ScriptValuesOutliveState, ValuesHandedOverFromACoroutineOutliveIt) {
    LuaVM vm;
    Properties bag;
    gKept = &bag;
    lua_State *L = vm.GetState();
    luabind::open(L);
    luabind::module(L)[luabind::def("Keep", &Keep)];
    ASSERT_EQ(vm.RunString("coroutine.wrap(function() Keep({ inner = { 1, 2 }, fn = function() return 7 end }) end)()\n"
                           "for i = 1, 100 do coroutine.create(function() end) end\n"
                           "collectgarbage() collectgarbage()"),
              0);
    gKept = nullptr;
    luabind::object inner, fn;
    ASSERT_TRUE(bag.Get("inner", inner));
    ASSERT_TRUE(bag.Get("fn", fn));
    EXPECT_EQ(luabind::object_cast<int>(inner[2]), 2);
    const int answer = luabind::call_function<int>(fn);
    EXPECT_EQ(answer, 7);
}
