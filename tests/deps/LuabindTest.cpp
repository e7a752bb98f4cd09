/*
 * Exercises luabind in both directions: scripts create and call a bound C++ class, and C++ walks a
 * script table, calls a script function and catches its error. Each test gets a fresh Lua state
 * from the fixture, and script globals carry values between the two sides.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/object.hpp>
#include <map>
#include <string>

namespace {

class Counter {
public:
    Counter() = default;
    explicit Counter(int start) : mValue(start) {}
    void Add(int n) { mValue += n; }
    int Get() const { return mValue; }

private:
    int mValue = 0;
};

class LuaState : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        // Has to come before any module or class_ registration in this state.
        luabind::open(L);
    }
    // Runs after the test body's locals are gone, so the luabind objects there release their
    // references while the state is still open.
    void TearDown() override { lua_close(L); }
    void Run(const char *chunk) {
        // A fatal failure here returns from Run only; the calling test carries on.
        ASSERT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1);
    }
    lua_State *L = nullptr;
};

}  // namespace

TEST_F(LuaState, BoundClassIsCreatedAndCalledFromScript) {
    luabind::module(L)[luabind::class_<Counter>("Counter")
                           .def(luabind::constructor<int>())
                           .def("Add", &Counter::Add)
                           .def("Get", &Counter::Get)];
    Run("c = Counter(5); c:Add(3); result = c:Get()");
    luabind::object result = luabind::globals(L)["result"];
    EXPECT_EQ(luabind::type(result), LUA_TNUMBER);
    EXPECT_EQ(luabind::object_cast<int>(result), 8);
    // The pointer refers to the Counter held by the Lua state, so it is good only while the
    // script's c keeps that object alive.
    Counter *c = luabind::object_cast<Counter *>(luabind::globals(L)["c"]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Get(), 8);
}

TEST_F(LuaState, ScriptTableIsIteratedFromCpp) {
    Run("t = { name = 'zombie', health = 50, nested = { 1, 2 } }");
    luabind::object t = luabind::globals(L)["t"];
    ASSERT_EQ(luabind::type(t), LUA_TTABLE);
    std::map<std::string, int> types;
    // A default-constructed iterator marks the end. Lua gives no fixed order for table keys, hence
    // the lookup by name afterwards.
    for (luabind::iterator it(t), end; it != end; ++it) {
        types[luabind::object_cast<std::string>(it.key())] = luabind::type(*it);
    }
    EXPECT_EQ(types.size(), 3u);
    EXPECT_EQ(types["name"], LUA_TSTRING);
    EXPECT_EQ(types["health"], LUA_TNUMBER);
    EXPECT_EQ(types["nested"], LUA_TTABLE);
    // Script numbers cross as float.
    EXPECT_FLOAT_EQ(luabind::object_cast<float>(t["health"]), 50.0f);
    EXPECT_EQ(luabind::object_cast<std::string>(t["name"]), "zombie");
}

TEST_F(LuaState, CallFunctionAndErrorsReachCpp) {
    Run("function twice(x) return x * 2 end");
    EXPECT_FLOAT_EQ(luabind::call_function<float>(L, "twice", 1.5f), 3.0f);
    Run("function boom() error('bad thing') end");
    EXPECT_THROW(luabind::call_function<void>(L, "boom"), luabind::error);
}
