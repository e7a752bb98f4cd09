#pragma once
#include <luabind/object.hpp>
#include <string>

#include "Engine/LuaVM.h"

struct lua_State;

// The game's script state: one Lua state with the script interface
// registered ("game" of class "__GameScript", "__ScriptObject", "DebugPrint",
// "win32"). Made at start for "TolvaneGame" and anew for every level load.
class TolvaneGameScript {
public:
    TolvaneGameScript();
    virtual ~TolvaneGameScript() {}
    TolvaneGameScript(const TolvaneGameScript &) = delete;
    TolvaneGameScript &operator=(const TolvaneGameScript &) = delete;

    LuaVM &GetLuaVM() { return mVM; }
    lua_State *GetState() const { return mVM.GetState(); }
    // Runs name + ".lua"; false after a load or run error.
    bool LoadModule(const std::string &name) { return mVM.RunFile(name.c_str()); }
    void Tick() { mVM.Tick(); }
    // Calls the global function `name` without arguments in a protected
    // call; false (with the error printed) when it failed.
    bool CallFunction(const std::string &name);

    void SetGlobal(const std::string &name, float value);
    void SetGlobal(const std::string &name, const std::string &value);
    // True when the global holds a value of that type; otherwise the global
    // is reported and out keeps its value.
    bool GetGlobal(const std::string &name, float &out);
    bool GetGlobal(const std::string &name, std::string &out);
    // The global as a script value; nil when it is not set.
    luabind::object GetGlobal(const std::string &name);

    // An error outside any protected call: reported, then thrown as
    // luabind::error so the failing C++ code unwinds instead of the process ending.
    static int LuaPanic(lua_State *L);

private:
    LuaVM mVM;
};
