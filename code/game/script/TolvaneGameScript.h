#pragma once
#include <luabind/object.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/LuaVM.h"

struct lua_State;
class Properties;
class ScriptObject;
class ScriptUIElement;

// The game's script state: one Lua state with the script interface
// registered ("game" of class "__GameScript", "__ScriptObject", "DebugPrint",
// "win32"). Made at start for "TolvaneGame" and anew for every level load.
class TolvaneGameScript {
public:
    TolvaneGameScript();
    ~TolvaneGameScript() {}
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
    // The last call was refused before it began, for the tick's spent
    // budget: it may be made again at a later tick.
    bool RefusedUnrun() const { return mVM.RefusedUnrun(); }

    void SetGlobal(const std::string &name, float value);
    void SetGlobal(const std::string &name, const std::string &value);
    // True when the global holds a value of that type; otherwise the global
    // is reported and out keeps its value.
    bool GetGlobal(const std::string &name, float &out);
    bool GetGlobal(const std::string &name, std::string &out);
    // The global as a script value; nil when it is not set.
    luabind::object GetGlobal(const std::string &name);

    // The script interface: "game":Name(...) runs LUA_Name. A table
    // parameter accepts any script value; the command expects a table.
    typedef luabind::adl::object Table;
    // Spawning, lookup and resource caching.
    ScriptObject *LUA_Spawn(const Table &table);
    ScriptObject *LUA_Get(const std::string &name);
    // A new table of the content's numbers for the monster kind of that
    // class (the keys its spawn helpers hand every spawn of it); empty, with
    // an error line, for a name that is no kind.
    luabind::object LUA_MonsterKind(const std::string &className);
    void LUA_CacheModel(const Table &table);
    void LUA_CacheMaterial(const Table &table);
    void LUA_CacheTexture(const std::string &name);
    ScriptUIElement *LUA_CacheUI(const Table &table);
    void LUA_CacheFont(const Table &table);
    void LUA_CacheEmitterDef(const Table &table);
    // State, fades, cinematics, camera, sound and challenges.
    void LUA_LoadSound(const char *name);
    void LUA_UnloadSound(const char *name);
    void LUA_SetCameraSpeed(float speed, float ease);
    void LUA_SetCameraMaxTurnDegPerFrame(float degrees);
    void LUA_SetCameraTurnFracPerFrame(float fraction);
    void LUA_Release(const std::string &name);
    void LUA_SetFadeBlack();
    void LUA_StartFadeIn(float rate);
    void LUA_StartFadeOut(float rate);
    void LUA_SetFadeColor(float r, float g, float b);
    void LUA_EnableFade(float on);
    void LUA_LetterBoxOn(float rate, bool dim, bool showControls);
    void LUA_LetterBoxOff(float rate);
    void LUA_EnableLetterBox(float on);
    void LUA_StartSound(const std::string &name);
    void LUA_StartBackgroundTrack(const std::string &name);
    void LUA_StopBackgroundTrack(bool immediate);
    void LUA_QueueBackgroundTrack(const std::string &name);
    void LUA_SetBackgroundTrackVolume(float volume);
    void LUA_ZoomFov(float fov);
    void LUA_StartDeadEffect();
    void LUA_StopDeadEffect();
    void LUA_GiveWeapon(const Table &table);
    void LUA_Pause(float on);
    void LUA_SetCoverNode(const std::string &name);
    void LUA_Calibrate();
    bool LUA_ToolTipsEnabled();
    void LUA_UpdateResultsScreen(const Table &table);
    void LUA_SetFogParameters(const Table &table);
    void LUA_HideSky(bool hide);
    void LUA_SetUIWidgetText(const Table &table);
    void LUA_StartCinematic();
    bool LUA_CinematicIsEnabled();
    void LUA_StopCinematic();
    void LUA_JumpCameraToNearestPoint(const std::string &name);
    void LUA_SaveCheckpoint(float checkpoint);
    void LUA_LoadCheckpoint();
    void LUA_SetIsWorldVisible(bool visible);
    void LUA_CachePlayerPointer();
    void LUA_StartActionCinematic(const std::string &a, const std::string &b, float x, float y, float z, bool flag);
    void LUA_PostSkipChunks();
    bool LUA_ControlSwapEnabled();
    void LUA_FreeModel(const std::string &name);
    void LUA_FreeMaterial(const std::string &name);
    void LUA_FreeTexture(const std::string &name);
    bool LUA_IsActiveChallengeWonAtEndOfLevel();
    bool LUA_IsChallengeActive();
    void LUA_CompleteActiveChallengeAndSave();
    void LUA_FailActiveChallengeAndSave();
    void LUA_ReturnToMainMenu();
    void LUA_SetAmmo(float kind, float amount);
    void LUA_SetPlayerHealth(float health);
    float LUA_GetChallengeCheckpointEnd();
    void LUA_ActiveChallengeEnterLevel();
    void LUA_SetClearColor(float r, float g, float b);

    // An error outside any protected call: reported, then thrown as
    // luabind::error so the failing C++ code unwinds instead of the process ending.
    static int LuaPanic(lua_State *L);

    // What scripts can make through the commands is capped: past a cap the
    // command does nothing and the first refusal of each kind in this state
    // (one level's) prints a "LUA ERROR: game:Command: ..." line. What the
    // made things hold, together, is the ledger's (Engine/ScriptLedger.h).
    // One command's table, as TableBytes counts it.
    static constexpr size_t kMaxTableBytes = size_t(64) << 10;
    // An object's name (Spawn), a texture's (CacheTexture), a sound's.
    static constexpr size_t kMaxNameBytes = 256;
    // Sounds started (StartSound, StartBackgroundTrack, QueueBackgroundTrack)
    // in one game tick.
    static constexpr int kMaxSoundsPerTick = 32;

    // The checks the commands make: true when the command may go on.
    bool AdmitTable(const char *command, const luabind::object &table);
    // A thing made from bag (an object, a resource) within the ledger's cap.
    bool AdmitThing(const char *command, const Properties &bag);
    bool AdmitName(const char *command, const char *name);
    bool AdmitSound(const char *command, const char *name);
    // A weapon given to the player (GiveWeapon, or the player's "GiveWeapon"
    // message) is an object made from a table, like Spawn's.
    bool AdmitWeapon(const char *command, const luabind::object &table);
    // Saves are costly (a collection, a write and a flush to the disk): a
    // checkpoint at most once a tick, and a challenge's result at most once.
    bool AdmitCheckpointSave(const char *command);
    bool AdmitChallengeSave(const char *command);
    bool AdmitResultsScreen(const char *command);

    // The host of a state this class made; null for any other state.
    static TolvaneGameScript *Of(lua_State *L);

private:
    enum CapKind {
        kCapTable,
        kCapName,
        kCapSounds,
        kCapCheckpointSaves,
        kCapChallengeSaves,
        kCapResultsScreens,
        kCapKinds
    };
    // Prints the kind's line the first time; answers false.
    bool Refuse(CapKind kind, const char *command, const char *why);
    // True the first time in this tick for the kind.
    bool FirstThisTick(CapKind kind);

    LuaVM mVM;
    uint64_t mSoundTick = 0;
    int mSoundsThisTick = 0;
    bool mReported[kCapKinds] = {};
    uint64_t mLastTick[kCapKinds] = {};
};
