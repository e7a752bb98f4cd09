#pragma once
#include <cstddef>
#include <string>

struct lua_State;
struct lua_Debug;

// One Lua interpreter state with the libraries a level needs (base, string,
// table, math, coroutine, and of os only the clock and the date) and the
// program's module loader as require's searcher. Scripts are files named
// after the script with ".lua", read through the file module; nothing in the
// state reaches files, programs or libraries outside the game.
//
// Every call from the program into the state has a budget: past
// kCallInstructions virtual-machine instructions (nested calls, coroutines and
// the steps of string pattern matching included) the call fails with a "ran too long" error, and past
// kMemorySoftCap bytes held by the state with a memory error; the allocator
// refuses outright past kMemoryCap.
class LuaVM {
public:
    static constexpr long kCallInstructions = 50000000;
    static constexpr size_t kMemorySoftCap = size_t(96) << 20;
    static constexpr size_t kMemoryCap = size_t(128) << 20;

    LuaVM();
    ~LuaVM();
    LuaVM(const LuaVM &) = delete;
    LuaVM &operator=(const LuaVM &) = delete;

    // Runs name + ".lua" in a protected call with the traceback handler.
    // False only after a syntax, memory or run-time error; a file that is not
    // found runs as an empty script.
    bool RunFile(const char *name);
    // Loads and calls text without a handler; answers Lua's status code and
    // leaves results or the error on the stack.
    int RunString(const char *text);
    void GarbageCollectFull();
    // Nothing to do: coroutines are never resumed from here.
    void Tick() {}
    // Appends MyLoader to package.loaders.
    void AddLoader();

    lua_State *GetState() const { return mState; }
    // The file last run: the name given to RunFile plus ".lua".
    const std::string &GetFileName() const { return mFileName; }
    // Bytes the state holds now.
    size_t MemoryInUse() const { return mBytes; }

    static void *LuaAlloc(void *userData, void *block, size_t oldSize, size_t newSize);
    // Adds work done outside the interpreter (pattern matching) to the
    // running call's count; false once the call is over its budget.
    static bool ChargeWork(lua_State *L, long steps);

private:
    static void BudgetHook(lua_State *L, lua_Debug *ar);
    void OpenLibraries();

    std::string mFileName;
    lua_State *mState;
    size_t mBytes = 0;
    long mInstructions = 0;  // run by the current outermost call
    bool mOverBudget = false;
};

// require's last searcher: the module name + ".lua" through the file module.
int MyLoader(lua_State *L);
// RunFile's message handler: prints "LUA ERROR: ..." and adds the traceback.
int pcall_callback(lua_State *L);
