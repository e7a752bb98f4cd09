#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;
struct lua_Debug;

// One Lua interpreter state with the libraries a level needs (base, with a
// print that writes through the log; string but its dump; table, math,
// coroutine, and of os only the clock and the date) and the
// program's module loader as require's searcher. Scripts are files named
// after the script with ".lua", read through the file module; nothing in the
// state reaches files, programs or libraries outside the game: the trimmed
// os and debug tables are the ones package.loaded (and so require) holds too.
//
// Every call from the program into the state has a budget: past
// kCallInstructions steps, or kCallMilliseconds of processor time, the call
// fails with a "ran too long" error. A step is a virtual-machine instruction
// (nested calls, coroutines and a script's own message handlers included), a
// function called (so a library function's loop that calls one per entry
// counts too), a step of string pattern matching, or a byte that the state's
// memory grows by or that a library function scans (upper, lower, reverse,
// rep, format, concatenation, table.concat, sort, insert, remove, tonumber,
// print, os.date's format, a full collection...) or that a string
// comparison walks (`<`, `<=`, sort's comparisons). Past kMemorySoftCap bytes
// held by the state a call fails with a memory error; the allocator refuses
// outright past kMemoryCap. Budget and memory errors pass through a script's
// xpcall handler without running it, and the engine's own message handler
// writes its own traceback, whatever a script does to debug.traceback.
//
// Across all states, the script calls made during one game tick (between
// BeginTick and EndTick) may take kTickMilliseconds of the thread's processor
// time together, the commands they call included (a level's own loading, a
// HostWork, is not); the call that runs past it fails with one "LUA ERROR"
// line and every later call of that tick is refused without one. A call that
// the game's own work makes (while a HostWork lives) has its call's budget
// only. Once the ticks have begun and the stop check answers true (a
// termination signal), every call is stopped and refused, silently.
class LuaVM {
public:
    static constexpr long kCallInstructions = 50000000;
    static constexpr size_t kMemorySoftCap = size_t(96) << 20;
    static constexpr size_t kMemoryCap = size_t(128) << 20;
    // A full collection walks the state: a step for every few bytes it holds.
    static constexpr size_t kCollectBytesPerStep = 4;
    // A tick at 30 per second is 33 ms; the shipped scripts take well under
    // 1 ms of one, so 200 ms of processor time leaves them a wide margin on a
    // slow machine or under a sanitizer, while a game whose scripts misbehave
    // still ticks about five times a second.
    static constexpr long kTickMilliseconds = 200;
    // A call's processor time, the commands it calls included: a backstop
    // for work that no step counts.
    static constexpr long kCallMilliseconds = 5000;
    // The thread's processor clock also runs while the kernel works on its
    // behalf (reclaiming memory in a page fault), which no script did. Of one
    // stretch between two looks at the clock longer than this, the kernel's
    // time past this much is not counted, once a tick (once a call outside
    // the ticks): a loop of costly commands still stops a command later than
    // it would, and a step that runs long in the program itself (a step of
    // a library function no count sees) is charged in full.
    static constexpr long kStallMilliseconds = 50;
    // String comparisons' bytes are charged once this many have gathered.
    static constexpr size_t kWalkChunk = 64 * 1024;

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
    // Adds work done outside the interpreter (pattern matching, library
    // functions) to the running call's count; false once the call is over
    // its budget (or the tick's, or the game is stopping).
    static bool ChargeWork(lua_State *L, long steps);
    // The interpreter's own report of the bytes a string comparison walked
    // (a step each): raises the call's error once its budget is spent, in
    // the comparison's instruction or between two comparisons of a sort.
    static void ChargeWalk(lua_State *L, size_t bytes);
    // The state's VM, or null for a state that no LuaVM made.
    static LuaVM *Of(lua_State *L);
    // True while the running call has failed on a budget, the tick's budget
    // or a stop, or was refused: a script's message handler is not run then.
    bool Failing() const;
    // True when the running (or last) call was refused or stopped without a
    // line of its own: its error is not printed again.
    bool Refused() const { return mRefused; }
    // True when the last call was refused before its first step because the
    // tick's budget was spent: nothing of it ran, and it may be made again
    // at a later tick.
    bool RefusedUnrun() const { return mRefusedUnrun; }
    // The thread that runs now (coroutine.resume tells); answers the one before.
    lua_State *SwapRunning(lua_State *thread) {
        lua_State *before = mCurrent;
        mCurrent = thread;
        return before;
    }

    // The game's own reads, writes and calls of script values: the globals,
    // the fields of tables handed over, the functions a script gave. What a
    // script's metamethods or functions do runs in a protected call under
    // the budget (the running call's, or a call of its own: L is then the
    // state's main thread). An error prints one "LUA ERROR: <file>: <what>:
    // <message>" line (none for a refused or stopped call, nor inside a call
    // that has failed and says so itself); the value counts as missing and
    // false is answered. The game's own bookkeeping for it (the values it
    // pushes) may pass the memory cap by those few bytes.
    //
    // Pushes table[key] (table a stack index, or LUA_GLOBALSINDEX), nil after
    // an error. tableName names the table in the line ("the global" without).
    static bool GetField(lua_State *L, int table, const char *key, const char *tableName = nullptr);
    // Pushes table[index], nil after an error.
    static bool GetIndex(lua_State *L, int table, int index, const char *tableName);
    // Pops a value and stores it as table[key].
    static bool SetField(lua_State *L, int table, const char *key, const char *tableName = nullptr);
    // Calls the function below nargs arguments with the engine's message
    // handler (pcall_callback), leaving nresults results (nils after an
    // error); what names the function for a memory error's line.
    static bool Call(lua_State *L, int nargs, int nresults, const char *what);
    // For the game's commands: raises the running call's error when its
    // budget (or the tick's) is spent, so no command runs for a failed call.
    static void StopIfSpent(lua_State *L);
    // While one lives the game pushes values of its own onto L's state (to
    // hand them to GetField, SetField or Call): the allocator takes them
    // even past the memory cap, as an allocation failure outside a protected
    // call would end the program.
    class HostPushing {
    public:
        explicit HostPushing(lua_State *L);
        ~HostPushing();
        HostPushing(const HostPushing &) = delete;
        HostPushing &operator=(const HostPushing &) = delete;

    private:
        LuaVM *mVM;
    };

    // The game's ticks: the script calls between the two share one budget of
    // the clock. Outside a tick there is none (start-up, tests).
    static void BeginTick();
    static void EndTick();
    // A number that changes at every BeginTick.
    static uint64_t CurrentTick();
    // True between BeginTick and EndTick.
    static bool InTick();
    // Asked at every look at the budget once the first tick has begun: when
    // it answers true, script calls stop. Null (the default) never stops them.
    static void SetStopCheck(bool (*stopping)());

    // While one lives, the game does its own work (loading a level), not a
    // script's: the clock's time does not count toward the tick's budget nor
    // a running call's, and the calls it makes into scripts keep only their
    // own budgets. A command that a script calls is the script's work, and
    // is charged to it.
    class HostWork {
    public:
        HostWork();
        ~HostWork();
        HostWork(const HostWork &) = delete;
        HostWork &operator=(const HostWork &) = delete;

    private:
        int64_t mStart = 0;
        int64_t mKernelStart = 0;
    };

private:
    static void BudgetHook(lua_State *L, lua_Debug *ar);
    void OpenLibraries();
    void StartCall(lua_State *L);
    // Charges steps; on failure the call fails from its next instruction.
    // With clock, the tick's clock and the stop check are looked at too.
    bool Charge(long steps, lua_State *L, bool clock);
    // Looks at the clock and the stop check; false when the call must fail.
    bool LookAtClock(lua_State *L);
    // Marks the call as failing with message and makes every instruction fail.
    void Fail(const char *message, lua_State *L);
    void Raise(lua_State *L);
    // Prints the line for a failed GetField, SetField or Call, and drops the
    // message; nested when a call was running.
    static void Report(lua_State *L, bool nested, const std::string &what);
    // Pops a key pushed with a HostPushing alive and pushes table[key].
    static bool GetPushedKey(lua_State *L, int table, const std::string &what);

    std::string mFileName;
    lua_State *mState;
    lua_State *mCurrent = nullptr;  // the thread running now, as best known
    size_t mBytes = 0;
    long mInstructions = 0;  // run by the current outermost call
    long mUnchargedBytes = 0;  // growth not yet charged
    bool mOverBudget = false;
    bool mRefused = false;
    bool mRefusedUnrun = false;
    const char *mFailMessage = "script call ran too long";
    // The running outermost call's clock, for the tick's budget.
    uint64_t mCallTick = 0;
    int64_t mCallStart = 0;
    int64_t mCallHostStart = 0;
    int64_t mCallSpent = 0;
    int64_t mCallPardoned = 0;  // a stall's time not counted against the call
    bool mCallStallPardoned = false;  // outside the ticks, a call's one stall
    bool mCallExempt = false;  // made inside the game's own work
    int mHostPushing = 0;  // the game pushes values of its own: past the cap is allowed
    int64_t mLastLook = 0;  // the wall clock at the last look at the processor clock
    int64_t mLastKernel = 0;  // the thread's kernel time then, less the game's own work's
    size_t mUnchargedWalk = 0;  // compared bytes not yet charged
};

// require's last searcher: the module name + ".lua" through the file module.
int MyLoader(lua_State *L);
// RunFile's message handler: prints "LUA ERROR: ..." and answers the
// message with the traceback (debug.traceback's, made by the engine), both
// as ShownScriptMessage shows a script's text.
int pcall_callback(lua_State *L);
// A script's text (an error's message, what it prints, a name it gave) as a
// log line shows it: its line breaks and other control bytes escaped as
// vesk::PrintableText writes them ("\x0A"), so that it never reads as a line
// of the game's own; and as a script decides how long it is, cut past
// kShownScriptMessage bytes, saying so.
constexpr size_t kShownScriptMessage = 2048;
std::string ShownScriptMessage(const char *message, size_t length);
std::string ShownScriptMessage(const char *message);
// What the engine's message handler answers (its message shown so, the
// traceback's lines its own), cut as ShownScriptMessage cuts.
std::string ShownScriptReport(const char *report);
