#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "Engine/LuaPattern.h"
#include "Engine/LuaVM.h"
#include "LuaVMKit.h"
#include "kit/DebugCapture.h"
#include "kit/MemoryFiles.h"

namespace {

bool Unlimited(lua_State *, long) { return true; }
const PatternBudget kUnlimited = {&Unlimited};

// Runs each case once with the library's own pattern functions and once
// with the bounded ones, in one plain state, and answers both as text.
class PatternAnswers {
public:
    PatternAnswers() : L(luaL_newstate()) {
        luaL_openlibs(L);
        const char *harness =
            "local names = { 'find', 'match', 'gmatch', 'gfind', 'gsub' }\n"
            "local function Take() local set = {} for _, n in ipairs(names) do set[n] = string[n] end return set end\n"
            "stock = Take()\n"
            "function TakeBounded() bounded = Take() end\n"
            "local function Show(ok, ...)\n"
            "  local parts = { ok and 'ok' or 'error' }\n"
            "  for i = 1, select('#', ...) do local v = select(i, ...) parts[#parts + 1] = type(v) .. ':' .. tostring(v) end\n"
            "  return table.concat(parts, '|')\n"
            "end\n"
            "function Collect(it)\n"
            "  local out = {}\n"
            "  for a, b, c in it do out[#out + 1] = tostring(a) .. ',' .. tostring(b) .. ',' .. tostring(c) end\n"
            "  return table.concat(out, ';')\n"
            "end\n"
            "function RunWith(set, code)\n"
            "  for n, f in pairs(set) do string[n] = f end\n"
            "  local chunk = assert(loadstring('return ' .. code, 'case'))\n"
            "  return Show(pcall(chunk))\n"
            "end\n";
        if (luaL_dostring(L, harness) != 0) ADD_FAILURE() << lua_tostring(L, -1);
        OpenBoundedPatterns(L, &kUnlimited);
        lua_getglobal(L, "TakeBounded");
        lua_call(L, 0, 0);
    }
    ~PatternAnswers() { lua_close(L); }

    std::string Run(const char *set, const char *code) {
        lua_getglobal(L, "RunWith");
        lua_getglobal(L, set);
        lua_pushstring(L, code);
        if (lua_pcall(L, 2, 1, 0) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "harness: " + error;
        }
        std::string answer = lua_tostring(L, -1);
        lua_pop(L, 1);
        return answer;
    }

    lua_State *L;
};

}  // namespace

TEST(LuaPatternTest, AnswersAsTheLibraryDoesForEveryKindOfPattern) {
    PatternAnswers answers;
    // The harness really swaps the functions.
    EXPECT_EQ(answers.Run("stock", "string.find ~= bounded.find and ('').gsub == stock.gsub"), "ok|boolean:true");
    EXPECT_EQ(answers.Run("bounded", "('').gsub == bounded.gsub and string.gfind == bounded.gmatch"),
              "ok|boolean:true");

    const char *const cases[] = {
        // find: plain text, init positions, the plain flag
        "string.find('hello world', 'o w')",
        "string.find('hello world', 'o', 6)",
        "string.find('hello world', 'l', -3)",
        "string.find('hello', 'l', -100)",
        "string.find('hello', 'l', 100)",
        "string.find('hello', '', 10)",
        "string.find('hello', '', 6)",
        "string.find('hello', '', 0)",
        "string.find('', '')",
        "string.find('a.b', '.', 1, true)",
        "string.find('a+b', '+', 1, true)",
        "string.find('a+b', 'b', -1, true)",
        "string.find('abc', 'abcd', 1, true)",
        "string.find(12345, 34)",
        // captures and position captures
        "string.find('hello world', '(o)(r)')",
        "string.find('hello', '()ll()')",
        "string.find('  key = value  ', '^%s*(%w+)%s*=%s*(%w+)%s*$')",
        "string.match('2024-01-15', '(%d+)-(%d+)-(%d+)')",
        "string.match('  trim me  ', '^%s*(.-)%s*$')",
        "string.match('key=', '(%w+)=(%w*)')",
        "string.match('hello', '(h)(e)(l)(l)(o)')",
        "string.match('hello', '()')",
        "string.match('hello', '()', 3)",
        "string.match('hello', '()', -2)",
        "string.match('abcabc', '(a)(b)(c)%1%2%3')",
        "string.match('aXa aYb', '(a).%1')",
        "string.match('x = 10', '(%a+)%s*=%s*(%d+)')",
        "string.match('outer(inner(x))', '((%a+)%((.*)%))')",
        // anchors
        "string.find('abc', '^b')",
        "string.find('abc', '^a')",
        "string.find('abc', '^a', 2)",
        "string.find('abc', 'c$')",
        "string.find('a$c', '$c')",
        "string.find('abc', '^abc$')",
        "string.match('abc', '^(.-)$')",
        // quantifiers
        "string.match('hello', '.-l')",
        "string.match('hello', '.*l')",
        "string.match('hello', 'l+')",
        "string.match('hello', 'x?h')",
        "string.match('hello', 'h?e')",
        "string.match('hello', 'z*')",
        "string.match('a.b.c', '^(.-)%.')",
        "string.match('a.b.c', '^(.*)%.')",
        "string.match(string.rep('a', 100), '^(a-)(a*)$')",
        "string.find(string.rep('ab', 1000) .. 'c', 'b(c)')",
        // balance and frontier
        "string.find('f(a(b)c)d', '%b()')",
        "string.find('((a)', '%b()')",
        "string.match('[[nested]] x', '%[(%b[])%]')",
        "string.find('THE (quick) fox', '%f[%a]%a+', 5)",
        "string.find('abc', '%f[%z]')",
        "string.find('THE END', '%f[%l]')",
        // classes and sets
        "string.find('ab\\0cd', '%z')",
        "string.match('Hello, World! 42\\t\\n', '%a+')",
        "string.match('Hello, World! 42', '%A+')",
        "string.match('a\\1b', '%c')",
        "string.match('ab42cd', '%d+')",
        "string.match('ab42cd', '%D+')",
        "string.match('ABcdEF', '%l+')",
        "string.match('ABcdEF', '%u+$')",
        "string.match('a, b; c', '%p')",
        "string.match('a  \\t b', '%s+')",
        "string.match('  word  ', '%S+')",
        "string.match('_ab12_', '%w+')",
        "string.match('0x1Fg', '%x+', 3)",
        "string.match('a%b', '%%')",
        "string.match('hello', '[^aeiou]+')",
        "string.match('x1b2c3', '[a-c%d]+')",
        "string.match('a]b', '[%]]')",
        "string.match('a]b', '[]]')",
        "string.match('a-z', '[a-]+')",
        "string.match('-a', '[-a]+')",
        "string.match('a-z', '[a%-z]+')",
        "string.match('q a b', '[^%s]+', 2)",
        "string.match('\\255\\128x', '[\\128-\\255]+')",
        "string.match('ABC', '[%a-z]+')",
        // gsub: string, table and function replacements, the count
        "string.gsub('hello world', 'o', '0')",
        "('hello world'):gsub('o', '0', 1)",
        "string.gsub('hello', '', '-')",
        "string.gsub('hello world', '(%w+)', '<%1>')",
        "string.gsub('abc', '%w', '%0%0')",
        "string.gsub('abc', '%w', '%1')",
        "string.gsub('abc', 'b', '%%')",
        "string.gsub('one two', '(%w+) (%w+)', '%2 %1')",
        "string.gsub('x', 'x', 'y%')",
        "string.gsub('abc', '', '')",
        "string.gsub('hello', 'l*', 'L')",
        "string.gsub('hello world', '%w+', { hello = 'HI', world = false })",
        "string.gsub('hello world', '%w+', function(w) return w:upper() end)",
        "string.gsub('a b c', '%a', function(w) if w == 'b' then return nil end return 1 end)",
        "string.gsub('abc', '()b()', function(a, b) return a .. ':' .. b end)",
        "string.gsub('abc', 'b', 5)",
        "string.gsub(12321, 2, 9)",
        "string.gsub('abc', '^a', 'x')",
        "string.gsub('aaa', '^a', 'x')",
        "string.gsub('abc', '$', '!')",
        "string.gsub('abc', '.', '%0', 0)",
        "string.gsub('abc', '.', 'x', -1)",
        "string.gsub('abc', '.', 'x', 2.7)",
        "string.gsub('abc', '%f[%w]%w', string.upper)",
        "('x'):rep(3):gsub('x', 'y')",
        // gmatch (and its old name)
        "Collect(string.gmatch('one two  three', '%a+'))",
        "Collect(('k1=v1, k2=v2'):gmatch('(%w+)=(%w+)'))",
        "Collect(string.gmatch('abc', ''))",
        "Collect(string.gmatch('hello', '()l'))",
        "Collect(string.gmatch('a,b,,c', '([^,]*)'))",
        "Collect(string.gmatch('abc', '^a'))",
        "Collect(string.gmatch('^abc', '^a'))",
        "Collect(string.gmatch('THE (quick) fox', '%f[%a]%a+'))",
        "Collect(string.gfind('a b', '%a'))",
        // errors
        "string.find('a', '%')",
        "string.find('a', '[a')",
        "string.find('a', '[^')",
        "string.find('a', 'a%b')",
        "string.find('a', '%ba')",
        "string.find('a', '(a')",
        "string.find('a', 'a)')",
        "string.find('aa', '(a)%2')",
        "string.find('aa', '%1')",
        "string.find('a', '%fa')",
        "string.match('a', string.rep('(', 33) .. 'a' .. string.rep(')', 33))",
        "string.gsub('abc', 'b', '%2')",
        "string.gsub('abc', '(b)', '%2')",
        "string.gsub('abc', 'b', function() return {} end)",
        "string.gsub('abc', 'b', true)",
        "string.gsub('abc', 'b')",
        "string.find(nil, 'a')",
        "string.find('a', {})",
        "string.match('a')",
        "string.gmatch('a', nil)",
        "('abc'):find('b', 'x')",
    };
    for (const char *code : cases) {
        SCOPED_TRACE(code);
        const std::string stock = answers.Run("stock", code);
        EXPECT_EQ(answers.Run("bounded", code), stock);
        EXPECT_EQ(stock.find("harness:"), std::string::npos) << stock;
    }
}

TEST(LuaPatternTest, AMatcherNestedDeeperThanItsBoundFailsWithAnErrorNotACrash) {
    PatternAnswers answers;
    struct Case {
        const char *code;
        const char *answer;
    };
    const Case cases[] = {
        {"string.find(string.rep('a', 150), string.rep('a?', 150) .. '$')", "ok|number:1|number:150"},
        {"string.find(string.rep('a', 300), string.rep('a?', 300))", "error|string:[string \"case\"]:1: pattern too complex"},
        // Deep enough to overflow the stack of any matcher without a bound.
        {"string.find(string.rep('a', 1000000), string.rep('a?', 1000000))", "error|string:[string \"case\"]:1: pattern too complex"},
        {"select(2, pcall(string.gsub, 'a', string.rep('()', 20) .. string.rep('x*', 300), ''))",
         "ok|string:pattern too complex"},
        {"select(2, pcall(string.gmatch('ab', string.rep('.-', 300))))", "ok|string:pattern too complex"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(answers.Run("bounded", c.code), c.answer);
    }
    // The state is whole after.
    EXPECT_EQ(answers.Run("bounded", "string.match('after', 'a(ft)')"), "ok|string:ft");
}

namespace {

class LuaPatternBudgetTest : public luavmtest::LuaVMFixture {};

}  // namespace

TEST_F(LuaPatternBudgetTest, PatternsThatBacktrackWithoutEndRunOutOfTheCallsBudget) {
    struct Case {
        const char *what;
        const char *script;  // the long call is on line 2
    };
    const Case cases[] = {
        {"a* chain", "before = 1\nstring.find(string.rep('a', 5000), string.rep('a*', 30) .. 'b')"},
        {".- chain", "before = 1\nstring.match(string.rep('a', 5000), string.rep('.-', 30) .. 'b')"},
        {"%w* chain as a method", "before = 1\n(('x'):rep(5000)):gsub(string.rep('%w*', 30) .. '!', '')"},
        {"gmatch", "before = 1\nfor w in string.gmatch(string.rep('a', 5000), string.rep('a-', 20) .. 'b') do end"},
        {"a long set", "before = 1\nstring.find(string.rep('a', 5000), '[' .. string.rep('b', 100000) .. 'a]*c')"},
        {"balance", "before = 1\nstring.find(string.rep('(', 200000), '%b()x')"},
        {"a long literal", "before = 1\nstring.find(string.rep('a', 500000), string.rep('a', 100000) .. '+b')"},
        {"a plain search", "before = 1\nstring.find(string.rep('a', 1000000), string.rep('a', 500000) .. 'b', 1, true)"},
        {"calls the script protects",
         "before = 1\nwhile true do pcall(string.find, string.rep('a', 5000), string.rep('a*', 30) .. 'b') end"},
        {"in a coroutine",
         "before = 1\ncoroutine.wrap(function() string.find(string.rep('a', 5000), string.rep('a*', 30) .. 'b') end)()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.Add("Loop.lua", c.script);
        LuaVM vm;
        ExpectLoopRunsOutOfTheBudget(vm, "2: ");
        // The next call has a budget of its own, and patterns work again.
        ASSERT_EQ(vm.RunString("after = string.gsub('a-b', '(%a)%-(%a)', '%2%1')"), 0)
            << lua_tostring(vm.GetState(), -1);
        EXPECT_EQ(Global(vm, "after"), "ba");
    }
}

TEST_F(LuaPatternBudgetTest, PatternStepsAndInstructionsShareOneBudget) {
    // Alone, each half stays under the budget (about 30 million instructions
    // and 30 million matcher steps); together they pass it.
    files.Add("Work.lua",
              "function Loop() local n = 0 for i = 1, 15000000 do n = n + 1 end return n end\n"
              "function Scan() return string.find(string.rep('a', 4500), '.-b') end\n"
              "function Both() Loop() return Scan() end\n");
    LuaVM vm;
    ASSERT_TRUE(vm.RunFile("Work"));
    lua_State *L = vm.GetState();
    for (const char *name : {"Loop", "Scan", "Loop", "Scan"}) {
        SCOPED_TRACE(name);
        lua_getglobal(L, name);
        EXPECT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_getglobal(L, "Both");
    ASSERT_NE(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("script call ran too long"), std::string::npos)
        << lua_tostring(L, -1);
    lua_pop(L, 1);
}
