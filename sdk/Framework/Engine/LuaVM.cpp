#include "Engine/LuaVM.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/LuaPattern.h"
#include "Engine/Properties.h"
#include "System/SystemModuleFile.h"
#include "System/SystemModulePlatform.h"
#include "Util/Log.h"

namespace {

// Instructions between two looks at the budget.
constexpr int kHookStep = 10000;
constexpr int kHookMask = LUA_MASKCALL | LUA_MASKCOUNT;

// The file service hears of every load, a miss included: it is handed back
// a null buffer then, as it always has been.
void HandBackMiss(const LoadedFile *file) {
    if ((!file || !file->Found()) && gFile) gFile->FreeFile(nullptr);
}

// A script name may only reach files below the resource folder.
bool IsModuleNameAllowed(const char *name) {
    return name[0] != '/' && name[0] != '\\' && strstr(name, "..") == nullptr && strstr(name, "::") == nullptr;
}

// Content is source text: precompiled chunks skip the compiler's checks and
// can drive the interpreter outside its own memory.
int LoadText(lua_State *L, const char *data, size_t size, const char *chunkName) {
    if (size > 0 && data[0] == LUA_SIGNATURE[0]) {
        lua_pushfstring(L, "%s: precompiled chunks are not loaded", chunkName);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, data, size, chunkName);
}

// A script file named from a script, read through the file module only.
int LoadScriptFile(lua_State *L, const char *name) {
    if (!IsModuleNameAllowed(name)) {
        lua_pushfstring(L, "cannot read '%s': outside the game's content", name);
        return LUA_ERRFILE;
    }
    LoadedFile file(name);
    HandBackMiss(&file);
    if (!file.Found()) {
        lua_pushfstring(L, "cannot read '%s': not in the game's content", name);
        return LUA_ERRFILE;
    }
    lua_pushfstring(L, "@%s", name);
    const int status = LoadText(L, file.Text(), file.Size(), lua_tostring(L, -1));
    lua_remove(L, -2);
    return status;
}

// The chunk, or nil and the message, as loadfile and loadstring answer.
int LoadAnswer(lua_State *L, int status) {
    if (status == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int ScriptDofile(lua_State *L) {
    const char *name = luaL_checkstring(L, 1);
    const int top = lua_gettop(L);
    if (LoadScriptFile(L, name) != 0) lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - top;
}

int ScriptLoadfile(lua_State *L) { return LoadAnswer(L, LoadScriptFile(L, luaL_checkstring(L, 1))); }

int ScriptLoadstring(lua_State *L) {
    size_t length = 0;
    const char *text = luaL_checklstring(L, 1, &length);
    const char *chunkName = luaL_optstring(L, 2, text);
    return LoadAnswer(L, LoadText(L, text, length, chunkName));
}

// load(reader [, name]): the pieces are gathered first, so that the text can
// be checked as a whole.
int ScriptLoad(lua_State *L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char *chunkName = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    lua_newtable(L);  // 3: the pieces
    int pieces = 0;
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) break;
        if (!lua_isstring(L, -1)) return luaL_error(L, "reader function must return a string");
        if (lua_objlen(L, -1) == 0) break;
        lua_rawseti(L, 3, ++pieces);
    }
    lua_pop(L, 1);
    luaL_Buffer text;
    luaL_buffinit(L, &text);
    for (int i = 1; i <= pieces; ++i) {
        lua_rawgeti(L, 3, i);
        luaL_addvalue(&text);
    }
    luaL_pushresult(&text);
    size_t length = 0;
    const char *data = lua_tolstring(L, -1, &length);
    return LoadAnswer(L, LoadText(L, data, length, chunkName));
}

// string.rep with the library's own function as its up-value: a count that
// no memory could hold fails at once, and an empty result is not looped for.
int ScriptStringRep(lua_State *L) {
    size_t length = 0;
    luaL_checklstring(L, 1, &length);
    const lua_Integer count = luaL_checkinteger(L, 2);
    if (count <= 0 || length == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    if (size_t(count) > LuaVM::kMemoryCap / length) return luaL_error(L, "string.rep: result too large");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

void OpenLibrary(lua_State *L, const char *name, lua_CFunction open) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// Keeps only the named fields of the global table `table`.
void KeepOnly(lua_State *L, const char *table, const char *const *keep) {
    lua_getglobal(L, table);
    lua_newtable(L);
    for (const char *const *k = keep; *k; ++k) {
        lua_getfield(L, -2, *k);
        lua_setfield(L, -2, *k);
    }
    lua_setglobal(L, table);
    lua_pop(L, 1);
}

}  // namespace

LuaVM::LuaVM() : mState(nullptr) {
    mState = lua_newstate(&LuaVM::LuaAlloc, this);
    OpenLibraries();
    GarbageCollectFull();
    AddLoader();
    lua_sethook(mState, &LuaVM::BudgetHook, kHookMask, kHookStep);
}

// What a level needs and nothing that reaches outside the game: no io, no
// programs, environment or file changes through os, no native libraries and
// no file reading except through the file module.
void LuaVM::OpenLibraries() {
    lua_State *L = mState;
    OpenLibrary(L, "", luaopen_base);  // with coroutine
    OpenLibrary(L, LUA_LOADLIBNAME, luaopen_package);
    OpenLibrary(L, LUA_TABLIBNAME, luaopen_table);
    OpenLibrary(L, LUA_STRLIBNAME, luaopen_string);
    OpenLibrary(L, LUA_MATHLIBNAME, luaopen_math);
    OpenLibrary(L, LUA_OSLIBNAME, luaopen_os);
    OpenLibrary(L, LUA_DBLIBNAME, luaopen_debug);

    static const char *const osKept[] = {"clock", "date", "time", "difftime", nullptr};
    KeepOnly(L, LUA_OSLIBNAME, osKept);
    // The error handler's traceback; the rest of debug could undo the budget
    // or reach the registry.
    static const char *const debugKept[] = {"traceback", "getinfo", nullptr};
    KeepOnly(L, LUA_DBLIBNAME, debugKept);

    lua_getglobal(L, LUA_STRLIBNAME);
    lua_getfield(L, -1, "rep");
    lua_pushcclosure(L, ScriptStringRep, 1);
    lua_setfield(L, -2, "rep");
    lua_pop(L, 1);
    // The library's matcher runs outside the instruction count.
    static const PatternBudget patternBudget = {&LuaVM::ChargeWork};
    OpenBoundedPatterns(L, &patternBudget);

    // newproxy makes finalisers, which run with the budget's hook off.
    lua_pushnil(L);
    lua_setglobal(L, "newproxy");
    lua_register(L, "dofile", ScriptDofile);
    lua_register(L, "loadfile", ScriptLoadfile);
    lua_register(L, "loadstring", ScriptLoadstring);
    lua_register(L, "load", ScriptLoad);

    // require finds modules through the preload table and MyLoader only: the
    // path searchers would read the working folder and load native code.
    lua_getglobal(L, LUA_LOADLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "path");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "cpath");
    lua_getfield(L, -1, "loaders");
    for (int i = int(lua_objlen(L, -1)); i > 1; --i) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pop(L, 2);
}

LuaVM::~LuaVM() {
    Properties::DropScriptValues(mState);
    lua_close(mState);
    mState = nullptr;
}

void *LuaVM::LuaAlloc(void *userData, void *block, size_t oldSize, size_t newSize) {
    LuaVM *vm = static_cast<LuaVM *>(userData);
    const size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        free(block);
        if (vm) vm->mBytes -= held;
        return nullptr;
    }
    // Only growth is refused: the interpreter counts on shrinking to work.
    if (vm && newSize > held && vm->mBytes - held + newSize > kMemoryCap) return nullptr;
    void *moved = realloc(block, newSize);
    if (moved && vm) vm->mBytes = vm->mBytes - held + newSize;
    return moved;
}

// Counts the instructions of each call the program makes into the state; a
// call starts afresh when a function is entered on the main thread with
// nothing below it. Coroutines inherit the hook and count toward the call
// that resumed them.
void LuaVM::BudgetHook(lua_State *L, lua_Debug *ar) {
    void *userData = nullptr;
    lua_getallocf(L, &userData);
    LuaVM *vm = static_cast<LuaVM *>(userData);
    if (!vm) return;
    if (ar->event == LUA_HOOKCALL) {
        lua_Debug below;
        if (L == vm->mState && !lua_getstack(L, 1, &below)) {
            vm->mInstructions = 0;
            if (vm->mOverBudget) {
                vm->mOverBudget = false;
                lua_sethook(L, &LuaVM::BudgetHook, kHookMask, kHookStep);
            }
        }
        return;
    }
    if (ar->event != LUA_HOOKCOUNT) return;
    if (!vm->mOverBudget) {
        vm->mInstructions += lua_gethookcount(L);
        if (lua_gethookcount(L) != kHookStep) lua_sethook(L, &LuaVM::BudgetHook, kHookMask, kHookStep);
        if (vm->mBytes > kMemorySoftCap) {
            // Garbage counts only until it is collected.
            lua_gc(L, LUA_GCCOLLECT, 0);
            if (vm->mBytes > kMemorySoftCap) {
                luaL_where(L, 0);
                lua_pushfstring(L, "script memory over its cap of %d MB", int(kMemorySoftCap >> 20));
                lua_concat(L, 2);
                lua_error(L);
            }
        }
        if (vm->mInstructions <= kCallInstructions) return;
        vm->mOverBudget = true;
    }
    // Every instruction fails from here to the end of the call, so that a
    // script's own pcall cannot keep the call going.
    lua_sethook(L, &LuaVM::BudgetHook, kHookMask, 1);
    luaL_where(L, 0);
    lua_pushstring(L, "script call ran too long");
    lua_concat(L, 2);
    lua_error(L);
}

bool LuaVM::ChargeWork(lua_State *L, long steps) {
    void *userData = nullptr;
    lua_getallocf(L, &userData);
    LuaVM *vm = static_cast<LuaVM *>(userData);
    if (!vm) return true;
    if (!vm->mOverBudget) {
        vm->mInstructions += steps;
        if (vm->mInstructions <= kCallInstructions) return true;
        vm->mOverBudget = true;
    }
    // As the hook does: the rest of the call fails at every instruction.
    lua_sethook(L, &LuaVM::BudgetHook, kHookMask, 1);
    if (L != vm->mState) lua_sethook(vm->mState, &LuaVM::BudgetHook, kHookMask, 1);
    return false;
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
    int status = LoadText(mState, text, strlen(text), text);
    if (status == 0) status = lua_pcall(mState, 0, LUA_MULTRET, 0);
    return status;
}

bool LuaVM::RunFile(const char *name) {
    if (!name) name = "";
    if (gPlatform) gPlatform->DebugPrint("\n\t\tLuaVM: Loading '%s' and running GC cycle\n\n", name);
    GarbageCollectFull();
    mFileName = std::string(name) + ".lua";
    LoadedFile file(mFileName);
    // A file that is not there reads as no text at all.
    int status = LoadText(mState, file.Text(), file.Size(), name);
    if (status == 0) {
        int base = lua_gettop(mState);
        lua_pushcfunction(mState, pcall_callback);
        lua_insert(mState, base);
        status = lua_pcall(mState, 0, 0, base);
        lua_remove(mState, base);
        // A memory error skips the handler; the player should still hear of it.
        if (status == LUA_ERRMEM) LogPrintf("LUA ERROR: %s: %s\n", name, lua_tostring(mState, -1));
        if (status != 0) GarbageCollectFull();
    }
    HandBackMiss(&file);
    file.Release();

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
    if (!IsModuleNameAllowed(moduleName)) {
        HandBackMiss(nullptr);
        lua_pushfstring(L, "\n\tError - Lua loader MyLoader could not find %s.", fileName.c_str());
        return 1;
    }
    LoadedFile file(fileName);
    HandBackMiss(&file);
    if (file.Size() == 0)
        lua_pushfstring(L, "\n\tError - Lua loader MyLoader could not find %s.", fileName.c_str());
    else
        LoadText(L, file.Text(), file.Size(), fileName.c_str());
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
