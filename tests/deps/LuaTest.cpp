/*
 * Runs short chunks, each in a Lua state of its own, and compares the returned string to show that
 * numbers are floats and the standard libraries are open.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

namespace {

std::string RunAndReturnString(const char *chunk) {
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    std::string result;
    // A failed load skips the call; either failure leaves its message on top of the stack for the
    // else branch.
    if (luaL_loadstring(L, chunk) == 0 && lua_pcall(L, 0, 1, 0) == 0) {
        const char *s = lua_tostring(L, -1);
        // Copied because lua_close frees the string; a nil return leaves result empty.
        if (s) result = s;
    } else {
        result = std::string("error: ") + lua_tostring(L, -1);
    }
    lua_close(L);
    return result;
}

}  // namespace

TEST(LuaDependency, NumbersAreSinglePrecision) {
    EXPECT_EQ(sizeof(lua_Number), sizeof(float));
    EXPECT_EQ(RunAndReturnString("return tostring(1/3)"), "0.3333333");
    EXPECT_EQ(RunAndReturnString("return tostring(16777217)"), "1.677722e+07");
    // 2^24 + 1 is not representable in single precision.
    EXPECT_EQ(RunAndReturnString("return tostring(16777217 == 16777216)"), "true");
    EXPECT_EQ(RunAndReturnString("return tostring(tonumber('0.1') * 10)"), "1");
}

TEST(LuaDependency, StandardLibrariesAreOpen) {
    EXPECT_EQ(RunAndReturnString("return string.format('%d-%s', math.floor(2.5), table.concat({'a','b'}))"), "2-ab");
    // The table goes by this name in Lua 5.1; 5.2 renamed it to searchers.
    EXPECT_EQ(RunAndReturnString("return type(package.loaders)"), "table");
}
