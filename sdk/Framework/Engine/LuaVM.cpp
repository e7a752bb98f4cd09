#include "Engine/LuaVM.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "System/SystemModuleFile.h"
#include "System/SystemModulePlatform.h"
#include "Util/Log.h"

namespace {

void *LoadScriptFile(const std::string &fileName, int *size) {
    *size = -1;
    return gFile ? gFile->LoadFile(fileName, size) : nullptr;
}

void FreeScriptFile(void *buffer) {
    if (gFile) gFile->FreeFile(buffer);
}

// A module name may only reach files below the resource folder.
bool IsModuleNameAllowed(const char *name) { return strstr(name, "..") == nullptr && strstr(name, "::") == nullptr; }

}  // namespace

LuaVM::LuaVM() : mState(nullptr) {
    mState = lua_newstate(&LuaVM::LuaAlloc, this);
    luaL_openlibs(mState);
    // Lua's own searchers would look outside the resource folder (the working
    // folder, the system's module folders); leave finding modules to MyLoader.
    lua_getglobal(mState, "package");
    lua_pushstring(mState, "");
    lua_setfield(mState, -2, "path");
    lua_pushstring(mState, "");
    lua_setfield(mState, -2, "cpath");
    lua_pop(mState, 1);
    GarbageCollectFull();
    AddLoader();
}

LuaVM::~LuaVM() {
    lua_close(mState);
    mState = nullptr;
}

void *LuaVM::LuaAlloc(void *, void *block, size_t, size_t newSize) {
    if (newSize == 0) {
        free(block);
        return nullptr;
    }
    return realloc(block, newSize);
}

void LuaVM::AddLoader() {
    lua_getglobal(mState, "package");
    lua_getfield(mState, -1, "loaders");
    lua_remove(mState, -2);
    int count = 0;
    lua_pushnil(mState);
    while (lua_next(mState, -2) != 0) {
        lua_pop(mState, 1);
        ++count;
    }
    lua_pushcfunction(mState, MyLoader);
    lua_rawseti(mState, -2, count + 1);
    lua_pop(mState, 1);
}

void LuaVM::GarbageCollectFull() { lua_gc(mState, LUA_GCCOLLECT, 0); }

int LuaVM::RunString(const char *text) {
    int status = luaL_loadstring(mState, text);
    if (status == 0) status = lua_pcall(mState, 0, LUA_MULTRET, 0);
    return status;
}

bool LuaVM::RunFile(const char *name) {
    if (!name) name = "";
    if (gPlatform) gPlatform->DebugPrint("\n\t\tLuaVM: Loading '%s' and running GC cycle\n\n", name);
    GarbageCollectFull();
    mFileName = std::string(name) + ".lua";
    int size = -1;
    void *buffer = LoadScriptFile(mFileName, &size);
    // A file that is not there reads as no text at all.
    const char *text = buffer && size > 0 ? static_cast<const char *>(buffer) : "";
    size_t length = buffer && size > 0 ? size_t(size) : 0;

    int status = luaL_loadbuffer(mState, text, length, name);
    if (status == 0) {
        int base = lua_gettop(mState);
        lua_pushcfunction(mState, pcall_callback);
        lua_insert(mState, base);
        status = lua_pcall(mState, 0, 0, base);
        lua_remove(mState, base);
        if (status != 0) GarbageCollectFull();
    }
    FreeScriptFile(buffer);

    if (status != 0) {
        if (!lua_isnil(mState, -1)) {
            const char *message = lua_tostring(mState, -1);
            if (gPlatform) {
                gPlatform->DebugPrint("%s: ", "ERROR");
                gPlatform->DebugPrint("%s\n", message ? message : "(error object is not a string)");
            }
        }
        lua_pop(mState, 1);
        return false;
    }
    return true;
}

int MyLoader(lua_State *L) {
    const char *moduleName = luaL_checkstring(L, 1);
    std::string fileName = std::string(moduleName) + ".lua";
    int size = -1;
    void *buffer = nullptr;
    if (IsModuleNameAllowed(moduleName)) buffer = LoadScriptFile(fileName, &size);
    if (!buffer || size <= 0) {
        lua_pushfstring(L, "\n\tError - Lua loader MyLoader could not find %s.", fileName.c_str());
    } else {
        luaL_loadbuffer(L, static_cast<const char *>(buffer), size_t(size), fileName.c_str());
    }
    FreeScriptFile(buffer);
    return 1;
}

int pcall_callback(lua_State *L) {
    if (!lua_isstring(L, 1)) return 1;
    lua_getglobal(L, "debug");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_getfield(L, -1, "traceback");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return 1;
    }
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    LogPrintf("LUA ERROR: %s\n", lua_tostring(L, 1));
    return 1;
}
