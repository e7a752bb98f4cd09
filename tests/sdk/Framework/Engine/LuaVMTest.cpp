/*
 * Checks a LuaVM from the host's side: which files RunFile and require ask for, what an error
 * prints and where, which libraries a script sees, and when the call budget and the memory caps
 * cut in. Scripts are added to the in-memory files under a name ending in .lua and run by their
 * bare name, or handed as text to RunString. RunFile leaves the Lua stack empty, while RunString
 * leaves its results or its error message there, so a test reads the top and then clears it. Other
 * effects are read back from globals and from the captured output, which is emptied first where an
 * exact match is wanted. Each test makes its own LuaVM, so no global carries over from one to the
 * next.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <lua.hpp>
#include <string>
#include <vector>

#include "Engine/LuaVM.h"
#include "LuaVMKit.h"
#include "kit/TempDir.h"

namespace {

// Adds to the shared fixture a way to fill a state's memory from C++, where no script call's
// budget is charged for it.
class LuaVMTest : public luavmtest::LuaVMFixture {
protected:
    // Puts count strings of size bytes each in the global table "kept".
    static void HoldFromOutside(LuaVM &vm, int count, size_t size) {
        // No protected call surrounds these steps, so a refused allocation would end in Lua's
        // panic function and not in an error to read: count times size has to stay under the
        // allocator's cap.
        lua_State *L = vm.GetState();
        lua_newtable(L);
        for (int i = 0; i < count; ++i) {
            // Each piece has a letter of its own because Lua interns strings: five equal ones
            // would be a single object referred to five times, and the memory held would be a
            // fifth of what was asked.
            const std::string piece(size, char('a' + i));
            lua_pushlstring(L, piece.data(), piece.size());
            // The table is at -2 while the piece is on top; the call pops the piece, and i + 1
            // makes the array start at 1 as Lua's do.
            lua_rawseti(L, -2, i + 1);
        }
        // Pops the table, so the stack is left as it was found.
        lua_setglobal(L, "kept");
    }
};

}  // namespace

TEST_F(LuaVMTest, RunsTheNamedFileAsAChunkOfThatName) {
    // The chunk records its own source, which shows the name it was compiled under: the bare
    // "Startup", with neither the extension nor a leading '@' or '='. That is why error messages
    // quote it as [string "Startup"].
    files.Add("Startup.lua", "StartModule = 'TolvaneGame'\nsource = debug.getinfo(1, 'S').source\n");
    LuaVM vm;
    EXPECT_EQ(vm.GetFileName(), "");
    EXPECT_TRUE(vm.RunFile("Startup"));
    EXPECT_EQ(vm.GetFileName(), "Startup.lua");
    // The extension is added on the way to the file module, and the file is asked for just once.
    EXPECT_EQ(files.Loads(), (std::vector<std::string>{"Startup.lua"}));
    EXPECT_EQ(Global(vm, "StartModule"), "TolvaneGame");
    EXPECT_EQ(Global(vm, "source"), "Startup");
    EXPECT_EQ(capture.Prints(), "\n\t\tLuaVM: Loading 'Startup' and running GC cycle\n\n");
    // A run must leave nothing behind, or a state that runs many files would slowly fill its
    // stack.
    EXPECT_EQ(lua_gettop(vm.GetState()), 0);
}

TEST_F(LuaVMTest, MissingScriptRunsAsAnEmptyOne) {
    LuaVM vm;
    EXPECT_TRUE(vm.RunFile("Startup"));
    EXPECT_EQ(Global(vm, "StartModule"), "nil");
    // The null answer for a missing file still goes back through the file module's free, once.
    EXPECT_EQ(files.NullFrees(), 1);
    // So does an empty file.
    files.Add("Empty.lua", "");
    EXPECT_TRUE(vm.RunFile("Empty"));
    EXPECT_EQ(lua_gettop(vm.GetState()), 0);
}

// Runs each failing script in a fresh state and compares both outputs: stdout in full, the debug
// output by its start.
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
        // A value that is not a text is named by its type and where it was
        // thrown; its own __tostring is never run.
        {"table as error", "before = 1\nerror(setmetatable({}, {__tostring = function() while true do end end}))",
         "LUA ERROR: [string \"Level\"]:2: (error object is a table value)\n",
         "ERROR: [string \"Level\"]:2: (error object is a table value)\nstack traceback:", nullptr},
        {"nil as error", "before = 1\nerror(nil)", "LUA ERROR: [string \"Level\"]:2: (error object is a nil value)\n",
         "ERROR: [string \"Level\"]:2: (error object is a nil value)\nstack traceback:", nullptr},
    };
    const std::string loading = "\n\t\tLuaVM: Loading 'Level' and running GC cycle\n\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.Add("Level.lua", c.script);
        LuaVM vm;
        // Drops whatever making the state printed, so that the comparisons below see the run
        // alone.
        capture.Clear();
        capture.TakeOut();
        EXPECT_FALSE(vm.RunFile("Level"));
        EXPECT_EQ(capture.TakeOut(), c.stdoutText);
        // An ASSERT, because substr on the next line throws if the output is shorter than the
        // loading line.
        ASSERT_EQ(capture.Prints().compare(0, loading.size(), loading), 0);
        std::string debug = capture.Prints().substr(loading.size());
        EXPECT_EQ(debug.compare(0, strlen(c.debugPrefix), c.debugPrefix), 0) << debug;
        if (c.debugAlso) {
            EXPECT_NE(debug.find(c.debugAlso), std::string::npos) << debug;
        }
        // Script errors go to the ordinary debug prints; the separate error channel must stay
        // empty.
        EXPECT_EQ(capture.Errors(), "");
        // The state stays usable, with what ran before the error.
        EXPECT_EQ(lua_gettop(vm.GetState()), 0);
        // The syntax-error script has no such assignment, as none of it runs.
        if (strstr(c.script, "before")) {
            EXPECT_EQ(Global(vm, "before"), "1");
        }
        EXPECT_EQ(Global(vm, "after"), "nil");
        EXPECT_EQ(vm.RunString("ok = 2"), 0);
        EXPECT_EQ(Global(vm, "ok"), "2");
    }
}

// Nothing a script writes reads as a line of the game's own: the line
// breaks and control bytes (a NUL too) of what it prints, of its errors'
// messages and of the names a traceback quotes (a chunk's, a function's)
// print as escapes, while the game's own lines (a traceback's) stay as they
// are. print takes any number of values.
TEST_F(LuaVMTest, AScriptsTextNeverStartsALineOfItsOwn) {
    // The literal is raw, so Lua decodes the escapes, not C++. In the loadstring line the doubled
    // backslash is decoded once by the outer string and once more when the chunk compiles, so both
    // lines name the same global, with a real line break in it. The '=' makes Lua show the chunk
    // name as given, without [string "..."] around it.
    files.Add("Level.lua", R"(print('x\nERROR: forged by print', 'tab\there')
print('nul\0cut')
print(1, nil, true)
local t = {} for i = 1, 3000 do t[i] = i end print(unpack(t))
_G['f\nERROR: forged name'] = function() error('y\nERROR: forged error') end
local chunk = loadstring('_G["f\\nERROR: forged name"]()', '=c\nERROR: forged chunk')
chunk()
)");
    LuaVM vm;
    capture.Clear();
    capture.TakeOut();
    EXPECT_FALSE(vm.RunFile("Level"));
    const std::string out = capture.TakeOut(), debug = capture.Prints();
    // The tab that print puts between two values stays a tab, while the one inside a value becomes
    // \x09.
    EXPECT_NE(out.find("x\\x0AERROR: forged by print\ttab\\x09here\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nnul\\x00cut\n1\tnil\ttrue\n1\t2\t3\t"), std::string::npos) << out;
    EXPECT_NE(out.find("LUA ERROR: [string \"Level\"]:5: y\\x0AERROR: forged error\n"), std::string::npos) << out;
    EXPECT_NE(debug.find("ERROR: [string \"Level\"]:5: y\\x0AERROR: forged error\nstack traceback:\n"),
              std::string::npos)
        << debug;
    EXPECT_NE(debug.find("\n\t[string \"Level\"]:5: in function 'f\\x0AERROR: forged name'\n"), std::string::npos)
        << debug;
    EXPECT_NE(debug.find("\n\tc\\x0AERROR: forged chunk:1: in function 'chunk'\n"), std::string::npos) << debug;
    // The checks above look for the escaped text where it is expected; this one looks for a forged
    // line start anywhere in either output, including the tab-indented form of a traceback line.
    for (const std::string &text : {out, debug})
        for (const char *forged : {"\nERROR: forged", "\nLUA ERROR: forged", "\n\tERROR: forged"})
            EXPECT_EQ(text.find(forged), std::string::npos) << forged << "\n" << text;
}

// Stock Lua 5.1 has four searchers, two of them for C libraries. Here the list must hold two, the
// second being MyLoader.
TEST_F(LuaVMTest, RequireSearchesOnlyThePreloadTableAndTheModuleLoader) {
    LuaVM vm;
    lua_State *L = vm.GetState();
    ASSERT_EQ(vm.RunString("return #package.loaders"), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 2);
    lua_pop(L, 1);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 2);
    EXPECT_EQ(lua_tocfunction(L, -1), &MyLoader);
    // Takes off the function, the loaders table and the package table.
    lua_pop(L, 3);
    // A preloaded module is found before the file module is asked.
    ASSERT_EQ(vm.RunString("package.preload.tools = function() return 'kit' end\n"
                           "return require 'tools'"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "kit");
    lua_pop(L, 1);
    // Had the preload table not answered first, tools.lua would be listed here.
    EXPECT_TRUE(files.Loads().empty());
}

// The module counts its own runs in loads. The second require answers the stored table, so w ==
// again holds and the count stays at 1.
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

// A module whose file is missing or broken fails as not found, with the
// loader's note; an empty file is a module that does nothing (it is there).
TEST_F(LuaVMTest, RequireOfAMissingOrBrokenModuleFailsAndOfAnEmptyOneRunsNothing) {
    files.Add("empty.lua", "");
    files.Add("broken.lua", "return = 1");
    LuaVM vm;
    lua_State *L = vm.GetState();
    ASSERT_EQ(vm.RunString("return require 'empty'"), 0);
    // A module that returns nothing is recorded as true, and require answers that.
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_settop(L, 0);
    struct Case {
        const char *module;
        const char *note;
    };
    // A loader that answers a string has it added to require's "not found" message. The broken
    // module's compile error arrives the same way, so both cases fail with the same opening and
    // differ in the note.
    const Case cases[] = {
        {"missing", "\n\tError - Lua loader MyLoader could not find missing.lua."},
        {"broken", "[string \"broken.lua\"]:1:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        std::string chunk = std::string("require '") + c.module + "'";
        // The counter runs on across the cases, so the missing module is judged by the difference.
        int nullFreesBefore = files.NullFrees();
        ASSERT_NE(vm.RunString(chunk.c_str()), 0);
        // Copied before the pop, since Lua's pointer is good only while the string stays on the
        // stack.
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        EXPECT_NE(message.find(std::string("module '") + c.module + "' not found"), std::string::npos) << message;
        EXPECT_NE(message.find(c.note), std::string::npos) << message;
        if (std::string(c.module) == "missing") {
            EXPECT_EQ(files.NullFrees(), nullFreesBefore + 1);
        }
    }
}

// Plants files on the real disk as well as in the file module. From inside sub, a loader that read
// the disk would find x.lua for 'x' and evil.lua for '../evil'; each would set evil, which must
// still be nil at the end.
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
    // The working directory belongs to the whole process, so it is put back before cwd goes. The
    // checks since the chdir are EXPECTs for that reason: an ASSERT would return early and leave
    // later tests in sub.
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
    // A failed chunk leaves its message on the stack too, so it is cleared before the next count.
    lua_settop(L, 0);
    EXPECT_EQ(vm.RunString("error('e')"), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L), 1);
    // Unlike RunFile, RunString prints nothing about a failure; the caller has the status and the
    // message.
    EXPECT_EQ(capture.TakeOut(), "");
    // Numbers are single precision.
    lua_settop(L, 0);
    vm.RunString("return tostring(1/3)");
    // A third in single precision is about 0.33333334, which seven significant digits show as
    // 0.3333333. A build with doubles would print 0.33333333333333.
    EXPECT_STREQ(lua_tostring(L, -1), "0.3333333");
}

TEST_F(LuaVMTest, ScriptsGetTheLibrariesALevelNeedsAndNothingThatReachesOutside) {
    LuaVM vm;
    lua_State *L = vm.GetState();
    struct Case {
        const char *expression;
        const char *type;
    };
    // type() answers "nil" for an absent field, so one form of chunk checks both presence and
    // absence. A library that is gone altogether, as io is, has to be named by itself: indexing it
    // would raise an error.
    const Case cases[] = {
        {"string.format", "function"}, {"table.insert", "function"},  {"math.floor", "function"},
        {"coroutine.wrap", "function"}, {"os.clock", "function"},     {"os.date", "function"},
        {"os.time", "function"},        {"os.difftime", "function"},  {"require", "function"},
        {"dofile", "function"},         {"loadfile", "function"},     {"loadstring", "function"},
        {"load", "function"},           {"debug.traceback", "function"},
        {"io", "nil"},                  {"os.execute", "nil"},        {"os.remove", "nil"},
        {"os.rename", "nil"},           {"os.exit", "nil"},           {"os.getenv", "nil"},
        {"os.tmpname", "nil"},          {"os.setlocale", "nil"},      {"package.loadlib", "nil"},
        {"debug.sethook", "nil"},       {"debug.getregistry", "nil"}, {"debug.setmetatable", "nil"},
        {"debug.setupvalue", "nil"},    {"newproxy", "nil"},
        // Its work is counted nowhere, and its chunks are never loaded.
        {"string.dump", "nil"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expression);
        const std::string chunk = std::string("return type(") + c.expression + ")";
        ASSERT_EQ(vm.RunString(chunk.c_str()), 0) << lua_tostring(L, -1);
        EXPECT_STREQ(lua_tostring(L, -1), c.type);
        lua_settop(L, 0);
    }
    // string.rep answers an empty result at once, whatever the count.
    ASSERT_EQ(vm.RunString("return #string.rep('', 2^50) .. string.rep('ab', 3) .. #string.rep('x', -1)"), 0);
    // '#' binds tighter than '..', so the answer joins 0, "ababab" and 0, the last because a
    // negative count gives an empty string.
    EXPECT_STREQ(lua_tostring(L, -1), "0ababab0");
}

TEST_F(LuaVMTest, ScriptFilesAreReadThroughTheFileModuleAsSourceOnly) {
    files.Add("parts/a.lua", "partA = (partA or 0) + 1\nreturn 'a', 2");
    files.Add("../up.lua", "escaped = 'yes'");
    files.Add("/etc/passwd", "escaped = 'yes'");
    LuaVM vm;
    lua_State *L = vm.GetState();
    // The octal \033 here and the decimal \027 in the scripts below are the same byte, the one
    // that opens Lua's precompiled chunks.
    std::string dumped = "\033Lua";
    // The length is passed because the bytes include zeros, at which a plain C string would end.
    dumped += std::string("\x51\0\x01\x04\x08\x04\x08\x00", 8);
    files.Add("compiled.lua", dumped);
    struct Case {
        const char *chunk;
        const char *answer;  // what the chunk answers, as text
    };
    // The cases share one state and depend on their order. The first runs a.lua once and joins
    // 'a', 2 and partA = 1 into "a21"; the second runs it again and finds 2. loadfile answers nil
    // and a message, hence select(2, ...), while dofile raises and needs the pcall. The reader's
    // pieces join to "return 40 + 2", splitting a number between two of them.
    const Case cases[] = {
        {"local a, b = dofile('parts/a.lua') return a .. b .. partA", "a21"},
        {"local f = loadfile('parts/a.lua') f() return partA", "2"},
        {"return select(2, loadfile('missing.lua'))", "cannot read 'missing.lua': not in the game's content"},
        {"return select(2, loadfile('../up.lua'))", "cannot read '../up.lua': outside the game's content"},
        {"return select(2, pcall(dofile, '/etc/passwd'))", "cannot read '/etc/passwd': outside the game's content"},
        {"return select(2, loadfile('compiled.lua'))", "@compiled.lua: precompiled chunks are not loaded"},
        {"return select(2, loadstring('\\027Lua\\081', 'dumped'))", "dumped: precompiled chunks are not loaded"},
        {"local parts = { 'return ', '4', '0 + 2' } local i = 0\n"
         "return load(function() i = i + 1 return parts[i] end)()",
         "42"},
        {"local sent = false\n"
         "return select(2, load(function() if sent then return nil end sent = true return '\\027Lua\\081' end))",
         "=(load): precompiled chunks are not loaded"},
        {"return select(2, pcall(load, function() return {} end))", "reader function must return a string"},
        {"return loadstring('return 1 + 1')()", "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chunk);
        ASSERT_EQ(vm.RunString(c.chunk), 0) << lua_tostring(L, -1);
        const char *answer = lua_tostring(L, -1);
        EXPECT_STREQ(answer ? answer : "(nil)", c.answer);
        lua_settop(L, 0);
    }
    EXPECT_EQ(Global(vm, "escaped"), "nil");
    // Refused paths must be turned away before the file module is asked, not merely fail to load.
    for (const std::string &name : files.Loads()) {
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
        EXPECT_NE(name[0], '/') << name;
    }
    // Nor is a precompiled script run or required.
    EXPECT_FALSE(vm.RunFile("compiled"));
    ASSERT_NE(vm.RunString("require 'compiled'"), 0);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("precompiled chunks are not loaded"), std::string::npos);
}

TEST_F(LuaVMTest, ACallThatRunsPastItsBudgetIsStoppedAndTheStateGoesOn) {
    struct Case {
        const char *what;
        const char *script;
    };
    // Each case is a way a loop might outlast the limit: catching the error with pcall and going
    // on, running inside a coroutine, spreading the work over many short coroutines that each do
    // little, or spinning in the reader while load waits for it.
    const Case cases[] = {
        {"a plain loop", "before = 1\nwhile true do end"},
        {"a loop in a function", "before = 1\nlocal function spin(n) while n > 0 do n = n + 1 end end\nspin(1)"},
        {"a loop the script protects itself",
         "before = 1\nwhile true do pcall(function() while true do end end) end"},
        {"a loop in a coroutine", "before = 1\ncoroutine.wrap(function() while true do end end)()"},
        {"a loop of coroutines",
         "before = 1\nwhile true do for i = 1, 2000 do end coroutine.wrap(function() end)() end"},
        {"a loop through a reader", "before = 1\nload(function() while true do end end)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.Add("Loop.lua", c.script);
        LuaVM vm;
        // The empty place accepts any line number, since the scripts stop on different lines.
        ExpectLoopRunsOutOfTheBudget(vm, "");
        // The next call has a budget of its own.
        EXPECT_EQ(vm.RunString("local n = 0 for i = 1, 100000 do n = n + i end after = 2"), 0);
        EXPECT_EQ(Global(vm, "after"), "2");
    }
}

TEST_F(LuaVMTest, CallsThatStayUnderTheBudgetAddNothingUp) {
    // Each call alone uses well over half of the budget.
    files.Add("Work.lua", "function Work() local n = 0 for i = 1, 15000000 do n = n + 1 end return n end");
    LuaVM vm;
    ASSERT_TRUE(vm.RunFile("Work"));
    lua_State *L = vm.GetState();
    // If steps added up from call to call, the second would already be past the budget. The calls
    // go straight through lua_pcall, so a call made without RunFile must also start with a fresh
    // budget.
    for (int i = 0; i < 3; ++i) {
        lua_getglobal(L, "Work");
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
        // The comparison can be exact because single precision holds each whole number up to 2^24
        // = 16777216. A larger count would stop growing there, as n + 1 rounds back to n.
        EXPECT_EQ(lua_tonumber(L, -1), 15000000.0f);
        lua_pop(L, 1);
    }
}

TEST_F(LuaVMTest, AStateThatEatsMemoryFailsWithAnErrorAndTheStateGoesOn) {
    // What a call makes counts toward its budget (a byte a step), so memory
    // piles up to the caps over several calls, each run as Step.lua.
    struct Case {
        const char *what;
        const char *script;
        const char *message;
    };
    // The three cases meet different limits. Tables kept in a global pass the soft cap after some
    // calls; 80 MB held plus a 60 MB string is refused by the allocator, with an error that names
    // the script but no line; and 2 * 2^40 bytes are refused by string.rep before any are made.
    const Case cases[] = {
        {"many small pieces",
         "pieces = {}\nfunction Grow() for i = 1, 150000 do pieces[#pieces + 1] = {1, 2, 3, 4, 5, 6, 7, 8} end end",
         "LUA ERROR: [string \"Eat\"]:2: script memory over its cap of 96 MB\n"},
        // With 80 MB held (put there from outside, as a call could not make
        // that much), one more piece passes the allocator's cap.
        {"one piece past the allocator's cap", "function Grow() local big = string.rep('b', 60 * 2^20) end",
         "LUA ERROR: Step: not enough memory\n"},
        {"a string no memory could hold", "function Grow() local s = string.rep('ab', 2^40) end",
         "LUA ERROR: [string \"Eat\"]:1: string.rep: result too large\n"},
    };
    files.Add("Step.lua", "Grow()");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        files.Add("Eat.lua", c.script);
        LuaVM vm;
        ASSERT_TRUE(vm.RunFile("Eat"));
        // The label is more than a trace text: the word "allocator" in it picks the case that
        // needs 5 * 16 MB = 80 MB held beforehand.
        if (strstr(c.what, "allocator")) HoldFromOutside(vm, 5, size_t(16) << 20);
        capture.TakeOut();
        int calls = 0;
        while (calls < 20 && vm.RunFile("Step")) ++calls;
        // The loop ends at the first failed step; 20 only bounds it if none fails.
        EXPECT_LT(calls, 20);
        // An exact match, so the steps that succeeded must have printed nothing to stdout.
        EXPECT_EQ(capture.TakeOut(), c.message);
        // Dropping what was held brings the state back under its caps.
        EXPECT_EQ(vm.RunString("pieces, kept = nil, nil"), 0);
        // Setting the globals to nil only makes their contents garbage; a full collection has to
        // run before the figure in use falls.
        vm.GarbageCollectFull();
        EXPECT_LT(vm.MemoryInUse(), LuaVM::kMemorySoftCap);
        EXPECT_EQ(vm.RunString("t = {} for i = 1, 1000 do t[i] = tostring(i) end after = #t"), 0);
        EXPECT_EQ(Global(vm, "after"), "1000");
    }
}

TEST_F(LuaVMTest, WhatOneCallMakesCountsTowardItsBudget) {
    // 64 MB in one call is more than its budget's worth of work.
    files.Add("Eat.lua", "local s = 'x'\nwhile true do s = s .. s end");
    LuaVM vm;
    capture.TakeOut();
    // Each round doubles s, so 26 rounds make 2^26 bytes, or 64 MB, in very few instructions.
    // Counting instructions alone would hardly notice; the bytes made have to be charged as well.
    EXPECT_FALSE(vm.RunFile("Eat"));
    // The message must be the budget's, not a memory cap's: the charge for the bytes ends the call
    // first.
    EXPECT_EQ(capture.TakeOut(), "LUA ERROR: [string \"Eat\"]:2: script call ran too long\n");
    EXPECT_LT(vm.MemoryInUse(), LuaVM::kMemorySoftCap);
}
