#pragma once
#include <cstddef>
#include <string>

struct lua_State;

// One Lua interpreter state with every standard library open and the
// program's module loader added to package.loaders. Scripts are files named
// after the script with ".lua", read through the file module.
class LuaVM {
public:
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

    static void *LuaAlloc(void *userData, void *block, size_t oldSize, size_t newSize);

private:
    std::string mFileName;
    lua_State *mState;
};

// require's last searcher: the module name + ".lua" through the file module.
int MyLoader(lua_State *L);
// RunFile's message handler: prints "LUA ERROR: ..." and adds the traceback.
int pcall_callback(lua_State *L);
