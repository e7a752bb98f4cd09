#include "Engine/LuaVM.h"

#include <lua.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/LuaPattern.h"
#include "Engine/Properties.h"
#include "System/SystemModuleFile.h"
#include "System/SystemModulePlatform.h"
#include "Util/Log.h"
#include "Util/MemoryCeiling.h"
#include "Util/PrintableText.h"

namespace {

// Instructions between two looks at the budget and the clock.
constexpr int kHookStep = 100;
constexpr int kHookMask = LUA_MASKCALL | LUA_MASKCOUNT;
// Bytes of growth gathered before they are charged.
constexpr long kAllocChunk = 64 * 1024;
constexpr size_t kCollectBytesPerStep = LuaVM::kCollectBytesPerStep;
// os.date's work: each byte of its format may be a conversion, which costs
// about as much as a hundred instructions.
constexpr double kDateStepsPerFormatByte = 64;

const char kTooLong[] = "script call ran too long";
const char kTickOver[] = "script calls ran past the tick's budget";
const char kTickRefused[] = "script call refused: the tick's script budget is spent";
const char kStopped[] = "script call stopped: the game is ending";
const char kOverCeiling[] = "script stopped: the game's memory passed its ceiling";
// Whether the script the ceiling stopped has been named; said once for each
// time the game passes it.
bool sCeilingSaid = false;

// The clock of the tick's budget: the processor time this thread has used,
// so that neither a loaded machine nor a command that waits on the disk
// counts against scripts.
int64_t NowNs() {
    timespec now;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) return 0;
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The part of this thread's processor time spent in the kernel on its
// behalf: page faults, the memory the kernel reclaims in one. A stall of
// the machine shows there, or not at all in the thread's processor time
// (the thread waits off the processor); a long step of a script's own
// runs in the program.
int64_t KernelNs() {
    rusage usage;
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
    return int64_t(usage.ru_stime.tv_sec) * 1000000000 + int64_t(usage.ru_stime.tv_usec) * 1000;
}

// The wall clock is cheap to read; the processor clock is read when at
// least this much of the wall clock has gone since the last reading (the
// processor time cannot have grown more than that).
constexpr int64_t kLookEveryNs = 1000000;

int64_t WallNs() {
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The thread's last reading of its processor and kernel clocks, and the wall
// clock just before it. Reading them is a call into the kernel each; a call
// that starts within kLookEveryNs of wall clock of a reading takes that one
// as its start, so it is charged the processor time since (less than that,
// and never more than the thread spent) on top of its own: never less than
// its own, and a call that ends before its first look reads nothing.
struct ClockReading {
    bool taken = false;
    int64_t wall = 0;
    int64_t processor = 0;
    int64_t kernel = 0;
};
thread_local ClockReading tReading;

// Reads both clocks now; wall is the wall clock read just before.
const ClockReading &ReadClocks(int64_t wall) {
    tReading.taken = true;
    tReading.wall = wall;
    tReading.processor = NowNs();
    tReading.kernel = KernelNs();
    return tReading;
}

// A reading taken less than kLookEveryNs of wall clock before wall, or a new one.
const ClockReading &RecentClocks(int64_t wall) {
    if (tReading.taken && wall >= tReading.wall && wall - tReading.wall < kLookEveryNs) return tReading;
    return ReadClocks(wall);
}

// The game's tick, shared by every state the thread runs.
struct TickClock {
    bool open = false;
    uint64_t serial = 0;  // changes at every BeginTick
    int64_t spent = 0;    // script time of this tick so far
    bool over = false;
    bool stallPardoned = false;  // the tick's one stall not counted
    int hostDepth = 0;
    int64_t hostNs = 0;   // the game's own work done for scripts, finished scopes
    int64_t hostKernelNs = 0;  // the kernel's part of it
};
thread_local TickClock tTick;

bool (*gStopCheck)() = nullptr;

// Once the game's ticks have begun: start-up runs to its end (each call
// within its budget) so the game still ends as it does on closing.
bool Stopping() { return gStopCheck && tTick.serial > 0 && gStopCheck(); }

// The file service hears of every load, a miss included: it is handed back
// a null buffer then, as it always has been.
void HandBackMiss(const LoadedFile *file) {
    if ((!file || !file->Found()) && gFile) gFile->FreeFile(nullptr);
}

// A script name may only reach files below the resource folder.
bool IsModuleNameAllowed(const char *name) {
    return name[0] != '/' && name[0] != '\\' && strstr(name, "..") == nullptr && strstr(name, "::") == nullptr;
}

// The most of a chunk's name that is kept.
constexpr size_t kChunkNameBytes = 256;

// A chunk's name is quoted in every place an error names (file:line) and
// in tracebacks, and a script names the chunks it loads: it is kept to
// printable text. A chunk named by its text shows its first line only.
std::string PrintableChunkName(const char *name) {
    const size_t length = strlen(name);
    if (name[0] == '=' || name[0] == '@')
        return name[0] + vesk::PrintableText(name + 1, std::min(length - 1, kChunkNameBytes), size_t(-1));
    const char *lineEnd = static_cast<const char *>(memchr(name, '\n', length));
    const size_t firstLine = lineEnd ? size_t(lineEnd - name) : length;
    std::string kept = vesk::PrintableText(name, std::min(firstLine, kChunkNameBytes), size_t(-1));
    // More than the first line: the name says so as Lua does ("...").
    if (firstLine < length) kept += '\n';
    return kept;
}

int RaiseIfSpent(lua_State *L) {
    LuaVM::StopIfSpent(L);
    return 0;
}

// Inside a call whose budget is spent, pushes the call's error and answers
// its status; 0 when there is no call (nothing to fail) or it may go on.
// Nothing is raised here: the objects of the caller's C++ frames go first.
int SpentCallError(lua_State *L) {
    lua_Debug running;
    if (!lua_getstack(L, 0, &running)) return 0;
    return lua_cpcall(L, &RaiseIfSpent, nullptr);
}

// Content is source text: precompiled chunks skip the compiler's checks and
// can drive the interpreter outside its own memory.
int LoadText(lua_State *L, const char *data, size_t size, const char *chunkName) {
    const std::string name = PrintableChunkName(chunkName ? chunkName : "?");
    if (size > 0 && data[0] == LUA_SIGNATURE[0]) {
        lua_pushfstring(L, "%s: precompiled chunks are not loaded", name.c_str());
        return LUA_ERRSYNTAX;
    }
    // Compiling is work in proportion to the text: a call that cannot pay
    // for it compiles nothing and fails here (outside a call there is no
    // budget to fail).
    if (!LuaVM::ChargeWork(L, long(size > size_t(LONG_MAX) ? LONG_MAX : size))) {
        if (const int status = SpentCallError(L)) return status;
    }
    return luaL_loadbuffer(L, data, size, name.c_str());
}

// Reading a script is work in proportion to its length (an archive's entry
// is inflated whole), charged before anything is read: a call that cannot
// pay for it reads nothing. The error's status (and message pushed), or 0.
int ChargeRead(lua_State *L, const std::string &name) {
    const int length = gFile ? gFile->FileSize(name) : -1;
    return length > 0 && !LuaVM::ChargeWork(L, length) ? SpentCallError(L) : 0;
}

// A script file named from a script, read through the file module only.
int LoadScriptFile(lua_State *L, const char *name) {
    if (!IsModuleNameAllowed(name)) {
        lua_pushfstring(L, "cannot read '%s': outside the game's content", name);
        return LUA_ERRFILE;
    }
    if (const int status = ChargeRead(L, name)) return status;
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

// The library function a wrapper stands in for: called directly, in the
// wrapper's own frame, so its messages name the function as before.
lua_CFunction Original(lua_State *L) { return lua_tocfunction(L, lua_upvalueindex(1)); }

void ChargeOrFail(lua_State *L, double steps) {
    if (steps <= 0) return;
    if (!LuaVM::ChargeWork(L, steps > double(LONG_MAX) ? LONG_MAX : long(steps)))
        luaL_error(L, "script call ran too long");
}

// Library functions whose work scans their string arguments (upper,
// lower, reverse, format, tonumber, print): the bytes are charged first.
int ScanCharged(lua_State *L) {
    double bytes = 0;
    for (int i = 1, n = lua_gettop(L); i <= n; ++i)
        if (lua_type(L, i) == LUA_TSTRING) bytes += double(lua_objlen(L, i));
    ChargeOrFail(L, bytes);
    return Original(L)(L);
}

// os.date: the format is charged before strftime goes over it.
int ScriptDate(lua_State *L) {
    size_t length = 0;
    luaL_optlstring(L, 1, "%c", &length);
    ChargeOrFail(L, double(length) * kDateStepsPerFormatByte);
    return Original(L)(L);
}

// The place in the scripts (file:line) of the innermost frame that has one,
// from level `from` up (library functions and pcall have none); empty when
// none has.
std::string ErrorPlace(lua_State *L, int from = 1) {
    lua_Debug frame;
    for (int level = from; level < 64 && lua_getstack(L, level, &frame); ++level) {
        if (!lua_getinfo(L, "Sl", &frame)) break;
        if (frame.currentline > 0) return std::string(frame.short_src) + ":" + std::to_string(frame.currentline);
    }
    return std::string();
}

// print, through the log like every line the program prints (so a flood of
// them is counted, by the place that prints, rather than printed): the
// values as tostring gives them, tab-separated, one line, each value's line
// breaks and other control bytes (a NUL too) written as escapes, so that
// nothing a script prints reads as a line of the game's own.
int ScriptPrint(lua_State *L) {
    const int n = lua_gettop(L);
    // The values' texts stay on the stack, one slot each.
    luaL_checkstack(L, n + 3, "too many values to print");
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, n + 1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) return luaL_error(L, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
        lua_tolstring(L, -1, nullptr);  // a number made text here, where an error may still leave
    }
    // From here nothing raises (an error's long jump would leave the
    // line's memory behind).
    std::string line;
    for (int i = 1; i <= n; ++i) {
        size_t length = 0;
        const char *text = lua_tolstring(L, n + 1 + i, &length);
        if (i > 1) line += '\t';
        line += ShownScriptMessage(text, length);
    }
    line += '\n';
    const std::string source = "print at " + ErrorPlace(L);
    LogWriteFrom(kLogOut, source.c_str(), line.c_str());
    return 0;
}

// Table functions whose work grows with the table's length: concat
// scans it, insert and remove shift it, sort compares n log n times.
int LengthCharged(lua_State *L) {
    if (lua_type(L, 1) == LUA_TTABLE) ChargeOrFail(L, double(lua_objlen(L, 1)));
    return Original(L)(L);
}

int SortCharged(lua_State *L) {
    if (lua_type(L, 1) == LUA_TTABLE) {
        const double n = double(lua_objlen(L, 1));
        ChargeOrFail(L, n * std::log2(n + 2.0));
    }
    return Original(L)(L);
}

// table.maxn walks every entry: the same, counting them.
int ScriptMaxn(lua_State *L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Number max = 0;
    double entries = 0;
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        lua_pop(L, 1);
        entries += 1;
        if (lua_type(L, -1) == LUA_TNUMBER) {
            const lua_Number v = lua_tonumber(L, -1);
            if (v > max) max = v;
        }
    }
    ChargeOrFail(L, entries);
    lua_pushnumber(L, max);
    return 1;
}

// collectgarbage: a collection walks the whole state, and the collector's
// pace stays within bounds that keep its work in step with what is made.
int ScriptCollectGarbage(lua_State *L) {
    const char *option = luaL_optstring(L, 1, "collect");
    if (strcmp(option, "collect") == 0 || strcmp(option, "step") == 0) {
        if (LuaVM *vm = LuaVM::Of(L)) ChargeOrFail(L, double(vm->MemoryInUse() / kCollectBytesPerStep));
    } else if (strcmp(option, "setpause") == 0 || strcmp(option, "setstepmul") == 0) {
        const lua_Number asked = luaL_optnumber(L, 2, 0);
        const lua_Number low = 100, high = option[3] == 'p' ? 1000 : 400;
        lua_settop(L, 1);
        lua_pushnumber(L, asked < low ? low : asked > high ? high : asked);
    }
    return Original(L)(L);
}

// coroutine.resume, telling the VM which thread runs, so that work charged
// from outside the interpreter stops the right one.
int ScriptResume(lua_State *L) {
    lua_State *co = lua_tothread(L, 1);
    LuaVM *vm = co ? LuaVM::Of(L) : nullptr;
    if (!vm) return Original(L)(L);
    lua_State *before = vm->SwapRunning(co);
    const int results = Original(L)(L);
    vm->SwapRunning(before);
    return results;
}

// What coroutine.wrap's function does, through the tracked resume.
// Up-values: the coroutine and the library's resume.
int ScriptWrapCall(lua_State *L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_State *co = lua_tothread(L, 1);
    LuaVM *vm = LuaVM::Of(L);
    lua_State *before = vm ? vm->SwapRunning(co) : nullptr;
    const int results = lua_tocfunction(L, lua_upvalueindex(2))(L);
    if (vm) vm->SwapRunning(before);
    if (!lua_toboolean(L, -results)) {
        if (lua_isstring(L, -1)) {
            luaL_where(L, 1);
            lua_insert(L, -2);
            lua_concat(L, 2);
        }
        return lua_error(L);
    }
    return results - 1;
}

// coroutine.wrap; up-values: the library's create and resume.
int ScriptWrap(lua_State *L) {
    lua_tocfunction(L, lua_upvalueindex(1))(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushcclosure(L, ScriptWrapCall, 2);
    return 1;
}

// xpcall whose handler is not run for a budget, memory or stop error (those
// come while the hooks are off, so a handler that loops would never end),
// nor once the call is failing anyway.
int GuardedHandler(lua_State *L) {
    LuaVM *vm = LuaVM::Of(L);
    if (vm && vm->Failing()) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Whether the function a call hook reports is one of the engine's message
// handlers, or is called by one (the traceback): a failing call still runs
// them to say why it failed.
bool InMessageHandler(lua_State *L) {
    lua_Debug frame;
    for (int level = 0; level < 2 && lua_getstack(L, level, &frame); ++level) {
        if (!lua_getinfo(L, "f", &frame)) return false;
        const lua_CFunction called = lua_tocfunction(L, -1);
        lua_pop(L, 1);
        if (called && (called == &pcall_callback || called == &GuardedHandler)) return true;
    }
    return false;
}

int ScriptXpcall(lua_State *L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushcclosure(L, GuardedHandler, 1);
    lua_insert(L, 1);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

// Replaces table[name] with wrapper, which finds the library's function as
// its up-value.
void Wrap(lua_State *L, const char *table, const char *name, lua_CFunction wrapper) {
    if (table) lua_getglobal(L, table);
    else lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_getfield(L, -1, name);
    lua_pushcclosure(L, wrapper, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void OpenLibrary(lua_State *L, const char *name, lua_CFunction open) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// Keeps only the named fields of the library `table`: a new table in its
// place, as the global and in package.loaded (where require finds it), so
// the whole library is left to the collector.
void KeepOnly(lua_State *L, const char *table, const char *const *keep) {
    lua_getglobal(L, table);
    lua_newtable(L);
    for (const char *const *k = keep; *k; ++k) {
        lua_getfield(L, -2, *k);
        lua_setfield(L, -2, *k);
    }
    lua_pushvalue(L, -1);
    lua_setglobal(L, table);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, table);
    lua_pop(L, 3);
}

}  // namespace

LuaVM::LuaVM() : mState(nullptr) {
    mState = lua_newstate(&LuaVM::LuaAlloc, this);
    lua_setcharge(mState, &LuaVM::ChargeWalk);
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
    // The scripts' traceback; the rest of debug could undo the budget or
    // reach the registry. The engine's message handler writes its own
    // traceback, whatever a script puts in the table's.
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
    // So does every library function's own work: what it scans is charged
    // here, what it makes through the allocator.
    for (const char *name : {"upper", "lower", "reverse", "format"}) Wrap(L, LUA_STRLIBNAME, name, ScanCharged);
    lua_pushcfunction(L, ScriptPrint);
    lua_setglobal(L, "print");
    for (const char *name : {"tonumber", "print"}) Wrap(L, nullptr, name, ScanCharged);
    Wrap(L, LUA_OSLIBNAME, "date", ScriptDate);
    // A dump is work no step counts, and its chunk is never loaded.
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);
    for (const char *name : {"concat", "insert", "remove"}) Wrap(L, LUA_TABLIBNAME, name, LengthCharged);
    Wrap(L, LUA_TABLIBNAME, "sort", SortCharged);
    lua_getglobal(L, LUA_TABLIBNAME);
    lua_pushcfunction(L, ScriptMaxn);
    lua_setfield(L, -2, "maxn");
    lua_pop(L, 1);
    Wrap(L, nullptr, "collectgarbage", ScriptCollectGarbage);
    lua_getglobal(L, "coroutine");
    lua_getfield(L, -1, "create");
    lua_getfield(L, -2, "resume");
    lua_pushcclosure(L, ScriptWrap, 2);
    lua_setfield(L, -2, "wrap");
    lua_pop(L, 1);
    Wrap(L, "coroutine", "resume", ScriptResume);
    lua_register(L, "xpcall", ScriptXpcall);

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
        MemoryCeiling::Note(-(long long)held);
        return nullptr;
    }
    if (vm && newSize > held) {
        // What the state grows by is work done: concatenation, the string
        // and table functions' results. It is charged, refused or not.
        vm->mUnchargedBytes += long(newSize - held);
        if (vm->mUnchargedBytes >= kAllocChunk && vm->mState) {
            const long bytes = vm->mUnchargedBytes;
            vm->mUnchargedBytes = 0;
            vm->Charge(bytes, nullptr, false);
        }
        // Only growth is refused: the interpreter counts on shrinking to work.
        if (vm->mBytes - held + newSize > kMemoryCap && vm->mHostPushing == 0) return nullptr;
    }
    void *moved = realloc(block, newSize);
    if (moved && vm) vm->mBytes = vm->mBytes - held + newSize;
    if (moved) MemoryCeiling::Note((long long)newSize - (long long)held);
    return moved;
}

LuaVM *LuaVM::Of(lua_State *L) {
    void *userData = nullptr;
    if (!L || lua_getallocf(L, &userData) != &LuaVM::LuaAlloc) return nullptr;
    return static_cast<LuaVM *>(userData);
}

bool LuaVM::Failing() const { return mOverBudget || mRefused || mBytes > kMemorySoftCap; }

void LuaVM::Fail(const char *message, lua_State *L) {
    if (!mOverBudget) {
        mOverBudget = true;
        mFailMessage = message;
    }
    // Every instruction fails from here to the end of the call, so that a
    // script's own pcall cannot keep the call going.
    for (lua_State *thread : {L, mState, mCurrent})
        if (thread) lua_sethook(thread, &LuaVM::BudgetHook, kHookMask, 1);
}

void LuaVM::Raise(lua_State *L) {
    lua_sethook(L, &LuaVM::BudgetHook, kHookMask, 1);
    luaL_where(L, 0);
    lua_pushstring(L, mFailMessage);
    lua_concat(L, 2);
    lua_error(L);
}

bool LuaVM::Charge(long steps, lua_State *L, bool clock) {
    if (mOverBudget) {
        Fail(mFailMessage, L);
        return false;
    }
    mInstructions += steps;
    if (mInstructions > kCallInstructions) {
        Fail(kTooLong, L);
        return false;
    }
    return !clock || LookAtClock(L);
}

bool LuaVM::LookAtClock(lua_State *L) {
    // Between calls (a file compiled before its call starts) there is no
    // call to fail, and the clock since the last call is the game's.
    lua_Debug running;
    if (!L || !lua_getstack(L, 0, &running)) return true;
    if (Stopping()) {
        mRefused = true;
        Fail(kStopped, L);
        return false;
    }
    if (MemoryCeiling::Passed()) {
        // Whatever route took it there, the running script is the one to
        // stop; the game then leaves the level.
        if (!sCeilingSaid) {
            sCeilingSaid = true;
            luaL_where(L, 0);
            if (lua_objlen(L, -1) == 0) {
                lua_pop(L, 1);
                luaL_where(L, 1);
            }
            const char *where = lua_tostring(L, -1);
            // The script's function that ran (not the library function it
            // called), by the name its caller knew it by.
            std::string function = "the script's main chunk";
            lua_Debug frame;
            for (int level = 0; level < 8 && lua_getstack(L, level, &frame); ++level) {
                if (!lua_getinfo(L, "Sn", &frame) || std::strcmp(frame.what, "C") == 0) continue;
                if (frame.name)
                    function = std::string("function '") + ShownScriptMessage(frame.name).substr(0, 256) + "'";
                break;
            }
            LogPrintf("LUA ERROR: %s%s of %zu MB, in %s; the level is left\n", where && *where ? where : "",
                      kOverCeiling, MemoryCeiling::Ceiling() >> 20, function.c_str());
            lua_pop(L, 1);
        }
        mRefused = true;
        Fail(kOverCeiling, L);
        return false;
    }
    const int64_t wall = WallNs();
    if (wall - mLastLook < kLookEveryNs) return true;
    mLastLook = wall;
    const ClockReading &reading = ReadClocks(wall);
    int64_t now = reading.processor - mCallStart - (tTick.hostNs - mCallHostStart) - mCallPardoned;
    if (now < 0) now = 0;
    // The kernel's time in this stretch, less what it spent in the game's
    // own work (not counted at all).
    const int64_t kernel = reading.kernel - tTick.hostKernelNs;
    const int64_t kernelStretch = kernel - mLastKernel;
    mLastKernel = kernel;
    const bool inTick = tTick.open && mCallTick == tTick.serial && !mCallExempt;
    bool &pardoned = inTick ? tTick.stallPardoned : mCallStallPardoned;
    // A stretch longer than a stall's pardon is the script's own, but for
    // the kernel's part of it: a step that runs for seconds in the program
    // (a sort or a compare no step counts) is charged in full.
    const int64_t stall = std::min(now - mCallSpent - int64_t(kStallMilliseconds) * 1000000, kernelStretch);
    if (stall > 0 && !pardoned) {
        pardoned = true;
        mCallPardoned += stall;
        now -= stall;
    }
    // Work that no step counts (a string made again that the state already
    // holds, compared and copied whole) is bounded by the processor time.
    if (now > int64_t(kCallMilliseconds) * 1000000) {
        Fail(kTooLong, L);
        return false;
    }
    if (!inTick) {
        mCallSpent = now;
        return true;
    }
    tTick.spent += now - mCallSpent;
    mCallSpent = now;
    if (tTick.spent <= int64_t(kTickMilliseconds) * 1000000) return true;
    if (!tTick.over) {
        tTick.over = true;
        // Where the script was: the running function, or the script that
        // called the library function doing the work (through pcall too).
        const std::string where = ErrorPlace(L, 0);
        LogPrintf("LUA ERROR: %s%s%s of %ld ms; the tick's other script calls are refused\n", where.c_str(),
                  where.empty() ? "" : ": ", kTickOver, long(kTickMilliseconds));
    }
    // The line above is the one this tick prints.
    mRefused = true;
    Fail(kTickOver, L);
    return false;
}

void LuaVM::StartCall(lua_State *L) {
    mInstructions = 0;
    mUnchargedBytes = 0;
    mRefused = false;
    mRefusedUnrun = false;
    mCurrent = L;
    mFailMessage = kTooLong;
    if (mOverBudget) {
        mOverBudget = false;
        lua_sethook(L, &LuaVM::BudgetHook, kHookMask, kHookStep);
    }
    mCallTick = tTick.serial;
    // A call the game's own work makes (a level's loading) keeps its own
    // budget only.
    mCallExempt = tTick.hostDepth > 0;
    const int64_t wall = WallNs();
    const ClockReading &reading = RecentClocks(wall);
    mCallStart = reading.processor;
    mCallHostStart = tTick.hostNs;
    mCallSpent = 0;
    mCallPardoned = 0;
    mCallStallPardoned = false;
    mLastLook = wall;
    mLastKernel = reading.kernel - tTick.hostKernelNs;
    mUnchargedWalk = 0;
    if (!MemoryCeiling::Passed()) sCeilingSaid = false;
    const char *refusal = Stopping()                              ? kStopped
                          : MemoryCeiling::Passed()               ? kOverCeiling
                          : tTick.open && tTick.over && !mCallExempt ? kTickRefused
                                                                     : nullptr;
    if (!refusal) return;
    mRefused = true;
    mRefusedUnrun = refusal == kTickRefused;
    Fail(refusal, L);
    Raise(L);
}

// Counts the instructions of each call the program makes into the state; a
// call starts afresh when a function is entered on the main thread with
// nothing below it. Coroutines inherit the hook and count toward the call
// that resumed them.
void LuaVM::BudgetHook(lua_State *L, lua_Debug *ar) {
    LuaVM *vm = Of(L);
    if (!vm) return;
    vm->mCurrent = L;
    if (ar->event == LUA_HOOKCALL) {
        lua_Debug below;
        if (L == vm->mState && !lua_getstack(L, 1, &below)) {
            vm->StartCall(L);
            return;
        }
        // Every call is a step, with a look at the clock: a library
        // function's loop (foreach, gsub, sort) that calls a function for each
        // entry stops there. A message handler is let through to say why.
        if (!vm->mOverBudget) vm->Charge(1, L, true);
        if (vm->mOverBudget && !InMessageHandler(L)) vm->Raise(L);
        return;
    }
    if (ar->event != LUA_HOOKCOUNT) return;
    if (!vm->mOverBudget) {
        const int counted = lua_gethookcount(L);
        if (counted != kHookStep) lua_sethook(L, &LuaVM::BudgetHook, kHookMask, kHookStep);
        if (!vm->Charge(counted, L, true)) vm->Raise(L);
        if (vm->mBytes > kMemorySoftCap) {
            // Garbage counts only until it is collected; the collection is
            // work over the whole state.
            if (!vm->Charge(long(vm->mBytes / kCollectBytesPerStep), L, false)) vm->Raise(L);
            lua_gc(L, LUA_GCCOLLECT, 0);
            if (vm->mBytes > kMemorySoftCap) {
                luaL_where(L, 0);
                lua_pushfstring(L, "script memory over its cap of %d MB", int(kMemorySoftCap >> 20));
                lua_concat(L, 2);
                lua_error(L);
            }
        }
        return;
    }
    vm->Raise(L);
}

bool LuaVM::ChargeWork(lua_State *L, long steps) {
    LuaVM *vm = Of(L);
    return !vm || vm->Charge(steps, L, true);
}

void LuaVM::ChargeWalk(lua_State *L, size_t bytes) {
    LuaVM *vm = Of(L);
    if (!vm) return;
    // Gathered, as most comparisons are of a few bytes; a long one is
    // charged at once, and the step that spends the budget stops where
    // it is (a sort between two comparisons).
    vm->mUnchargedWalk += bytes;
    if (vm->mUnchargedWalk < kWalkChunk) return;
    const size_t walked = vm->mUnchargedWalk;
    vm->mUnchargedWalk = 0;
    if (!vm->Charge(walked > size_t(LONG_MAX) ? LONG_MAX : long(walked), L, true)) vm->Raise(L);
}

void LuaVM::BeginTick() {
    tTick.open = true;
    ++tTick.serial;
    tTick.spent = 0;
    tTick.over = false;
    tTick.stallPardoned = false;
}

void LuaVM::EndTick() { tTick.open = false; }

uint64_t LuaVM::CurrentTick() { return tTick.serial; }

bool LuaVM::InTick() { return tTick.open; }

void LuaVM::SetStopCheck(bool (*stopping)()) { gStopCheck = stopping; }

LuaVM::HostWork::HostWork() {
    if (tTick.hostDepth++ > 0) return;
    mStart = NowNs();
    mKernelStart = KernelNs();
}

LuaVM::HostWork::~HostWork() {
    if (--tTick.hostDepth > 0) return;
    tTick.hostNs += NowNs() - mStart;
    tTick.hostKernelNs += KernelNs() - mKernelStart;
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
    // A syntax error quotes the script's text; the handler's report is made
    // printable already, its traceback's lines its own.
    const bool loaded = status == 0;
    if (status == 0) {
        int base = lua_gettop(mState);
        lua_pushcfunction(mState, pcall_callback);
        lua_insert(mState, base);
        status = lua_pcall(mState, 0, 0, base);
        lua_remove(mState, base);
        // A memory error skips the handler; the player should still hear of it.
        if (status == LUA_ERRMEM)
            LogPrintf("LUA ERROR: %s: %s\n", name, ShownScriptMessage(lua_tostring(mState, -1)).c_str());
        if (status != 0) GarbageCollectFull();
    }
    HandBackMiss(&file);
    file.Release();

    if (status != 0) {
        if (!lua_isnil(mState, -1)) {
            size_t length = 0;
            const char *message = lua_tolstring(mState, -1, &length);
            if (gPlatform) {
                gPlatform->DebugPrint("%s: ", "ERROR");
                gPlatform->DebugPrint(
                    "%s\n", (loaded ? ShownScriptReport(message) : ShownScriptMessage(message, length)).c_str());
            }
        }
        lua_pop(mState, 1);
        return false;
    }
    return true;
}

namespace {

// The bodies of the protected reads and writes: 1 the table, 2 the key (3
// the value).
int GetFieldBody(lua_State *L) {
    lua_gettable(L, 1);
    return 1;
}

int SetFieldBody(lua_State *L) {
    lua_settable(L, 1);
    return 0;
}

bool IsRunning(lua_State *L) {
    lua_Debug running;
    return lua_getstack(L, 0, &running) != 0;
}

int AbsoluteIndex(lua_State *L, int index) {
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

std::string Described(const char *doing, const char *key, const char *tableName) {
    std::string what = doing;
    what += tableName ? " '" : " the global '";
    what += key ? key : "";
    what += "'";
    if (tableName) {
        what += " of ";
        what += tableName;
    }
    return what;
}

}  // namespace

LuaVM::HostPushing::HostPushing(lua_State *L) : mVM(LuaVM::Of(L)) {
    if (mVM) ++mVM->mHostPushing;
}

LuaVM::HostPushing::~HostPushing() {
    if (mVM) --mVM->mHostPushing;
}

void LuaVM::Report(lua_State *L, bool nested, const std::string &what) {
    LuaVM *vm = Of(L);
    // A refused call has said so once already; a failed running call will.
    const bool silent = vm && (vm->Refused() || (nested && vm->Failing()));
    if (!silent) {
        const char *message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
        LogPrintf("LUA ERROR: %s: %s: %s\n", vm && !vm->GetFileName().empty() ? vm->GetFileName().c_str() : "script",
                  what.c_str(), ShownScriptMessage(message).c_str());
    }
    lua_pop(L, 1);
}

bool LuaVM::GetPushedKey(lua_State *L, int table, const std::string &what) {
    const bool nested = IsRunning(L);
    {
        HostPushing pushing(L);
        lua_pushcfunction(L, &GetFieldBody);
        lua_pushvalue(L, table);
        lua_pushvalue(L, -3);
    }
    lua_remove(L, -4);
    if (lua_pcall(L, 2, 1, 0) == 0) return true;
    Report(L, nested, what);
    lua_pushnil(L);
    return false;
}

bool LuaVM::GetField(lua_State *L, int table, const char *key, const char *tableName) {
    table = AbsoluteIndex(L, table);
    {
        HostPushing pushing(L);
        lua_pushstring(L, key ? key : "");
    }
    return GetPushedKey(L, table, Described("reading", key, tableName));
}

bool LuaVM::GetIndex(lua_State *L, int table, int index, const char *tableName) {
    table = AbsoluteIndex(L, table);
    lua_pushinteger(L, index);
    return GetPushedKey(L, table,
                       "reading entry " + std::to_string(index) + " of " + (tableName ? tableName : "a table"));
}

bool LuaVM::SetField(lua_State *L, int table, const char *key, const char *tableName) {
    const bool nested = IsRunning(L);
    table = AbsoluteIndex(L, table);
    {
        HostPushing pushing(L);
        lua_pushcfunction(L, &SetFieldBody);
        lua_pushvalue(L, table);
        lua_pushstring(L, key ? key : "");
        lua_pushvalue(L, -4);
    }
    lua_remove(L, -5);
    if (lua_pcall(L, 3, 0, 0) == 0) return true;
    Report(L, nested, Described("setting", key, tableName));
    return false;
}

bool LuaVM::Call(lua_State *L, int nargs, int nresults, const char *what) {
    const bool nested = IsRunning(L);
    const int function = lua_gettop(L) - nargs;
    {
        HostPushing pushing(L);
        lua_pushcfunction(L, &pcall_callback);
    }
    lua_insert(L, function);
    const int status = lua_pcall(L, nargs, nresults, function);
    lua_remove(L, function);
    if (status == 0) return true;
    // The handler has said why, except for a memory error, which skips it.
    if (status == LUA_ERRMEM)
        Report(L, nested, std::string("calling ") + (what ? what : "a function"));
    else
        lua_pop(L, 1);
    for (int i = 0; i < nresults; ++i) lua_pushnil(L);
    return false;
}

void LuaVM::StopIfSpent(lua_State *L) {
    LuaVM *vm = Of(L);
    if (vm && !vm->Charge(1, L, true)) vm->Raise(L);
}

int MyLoader(lua_State *L) {
    const char *moduleName = luaL_checkstring(L, 1);
    std::string fileName = std::string(moduleName) + ".lua";
    if (!IsModuleNameAllowed(moduleName)) {
        HandBackMiss(nullptr);
        lua_pushfstring(L, "\n\tError - Lua loader MyLoader could not find %s.", fileName.c_str());
        return 1;
    }
    if (ChargeRead(L, fileName)) return 1;
    LoadedFile file(fileName);
    HandBackMiss(&file);
    // An empty script is a module that does nothing, not a missing one.
    if (!file.Found())
        lua_pushfstring(L, "\n\tError - Lua loader MyLoader could not find %s.", fileName.c_str());
    else
        LoadText(L, file.Text(), file.Size(), fileName.c_str());
    return 1;
}

namespace {

// How debug.traceback lists a deep stack: the first levels, "...", the last.
constexpr int kTracebackFirstLevels = 12;
constexpr int kTracebackLastLevels = 10;

std::string Printable(const char *text) { return vesk::PrintableText(text, text ? strlen(text) : 0, kChunkNameBytes); }

// The traceback as debug.traceback writes it from level `from` (the handler
// below it left out), each place and name it quotes kept to printable text:
// a script names its chunks and the globals and fields its functions are
// called by, and none of that may start a line of its own.
std::string Traceback(lua_State *L, int from) {
    std::string out = "\nstack traceback:";
    lua_Debug frame;
    int level = from;
    bool firstPart = true;
    while (lua_getstack(L, level++, &frame)) {
        // Counted as debug.traceback counts when the handler calls it (its
        // own frame and the handler's below the first one listed).
        if (level - from + 2 > kTracebackFirstLevels && firstPart) {
            if (!lua_getstack(L, level + kTracebackLastLevels, &frame)) {
                --level;
            } else {
                out += "\n\t...";
                while (lua_getstack(L, level + kTracebackLastLevels, &frame)) ++level;
            }
            firstPart = false;
            continue;
        }
        out += "\n\t";
        if (!lua_getinfo(L, "Snl", &frame)) continue;
        out += Printable(frame.short_src) + ":";
        if (frame.currentline > 0) out += std::to_string(frame.currentline) + ":";
        if (*frame.namewhat != '\0')
            out += " in function '" + Printable(frame.name) + "'";
        else if (*frame.what == 'm')
            out += " in main chunk";
        else if (*frame.what == 'C' || *frame.what == 't')
            out += " ?";
        else
            out += " in function <" + Printable(frame.short_src) + ":" + std::to_string(frame.linedefined) + ">";
    }
    return out;
}

}  // namespace

int pcall_callback(lua_State *L) {
    LuaVM *vm = LuaVM::Of(L);
    // A refused or stopped call has said so once already, or needs not.
    if (vm && vm->Refused()) return 1;
    // Made on the stack first: making it may raise (no memory), and no host
    // string may be alive then.
    if (!lua_isstring(L, 1)) {
        // A table or other value thrown: its type and where; a script's
        // __tostring is not run (it may fail or loop again).
        lua_pushstring(L, luaL_typename(L, 1));
        lua_replace(L, 1);
        lua_pushboolean(L, 1);  // 2: the message is the value's type
    } else {
        lua_tolstring(L, 1, nullptr);
        lua_pushboolean(L, 0);
    }
    lua_settop(L, 2);
    lua_pushnil(L);  // 3: the report, once made
    {
        // A fault is counted by where in the scripts it was raised: a loop
        // that raises a new text each time is one source.
        const std::string where = ErrorPlace(L);
        const std::string source = "LUA ERROR at " + (where.empty() ? std::string("?") : where);
        size_t length = 0;
        const char *text = lua_tolstring(L, 1, &length);
        // The script's message, its line breaks and control bytes escaped.
        const std::string message =
            lua_toboolean(L, 2) ? where + (where.empty() ? "" : ": ") + "(error object is a " + text + " value)"
                                : ShownScriptMessage(text, length);
        // What the caller gets is the whole message (a script's own error
        // is its to read), escaped all the same; the log line is cut.
        const std::string report = (lua_toboolean(L, 2) ? message : vesk::PrintableText(text, length, size_t(-1))) +
                                   Traceback(L, 1);
        {
            LuaVM::HostPushing pushing(L);
            lua_pushlstring(L, report.data(), report.size());
        }
        lua_replace(L, 3);
        LogFrom(kLogOut, source.c_str(), "LUA ERROR: %s\n", message.c_str());
    }
    return 1;
}

std::string ShownScriptMessage(const char *message, size_t length) {
    if (!message) return "(error object is not a string)";
    const size_t shown = std::min(length, kShownScriptMessage);
    std::string out = vesk::PrintableText(message, shown, size_t(-1));
    if (shown < length) out += "... (" + std::to_string(length - shown) + " bytes more)";
    return out;
}

std::string ShownScriptReport(const char *report) {
    if (!report) return "(error object is not a string)";
    const size_t length = strlen(report);
    if (length <= kShownScriptMessage) return report;
    return std::string(report, kShownScriptMessage) + "... (" + std::to_string(length - kShownScriptMessage) +
           " bytes more)";
}

std::string ShownScriptMessage(const char *message) {
    return ShownScriptMessage(message, message ? strlen(message) : 0);
}
