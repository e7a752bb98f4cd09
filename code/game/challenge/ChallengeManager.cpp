/*
 * Runs the challenge mode: it declares challenges from a Lua script in a state of its own, plays
 * the selected one and stores the result. ConfigureChallenges comes first, since it fills the
 * list, applies the saved results and creates the play data. After a challenge is selected,
 * ActiveChallengeEnterLevel starts the counting, and Tick passes the play data to the scoring and
 * the score on to the HUD. The challenge's own functions judge the play from one shared info
 * table. Both endings go through EndPlay, which stops the ticking, renews the subtitle and saves.
 */
#include "code/game/challenge/ChallengeManager.h"

#include <luabind/luabind.hpp>
#include <lua.hpp>
#include <string>

#include "Engine/LuaVM.h"
#include "Engine/UIElement.h"
#include "Game/ScriptUtil.h"
#include "System/SystemModuleFile.h"
#include "System/SystemModulePlatform.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/level/LevelList.h"
#include "code/game/script/ScriptCommandUse.h"
#include "code/game/script/TolvaneGameScript.h"

namespace Challenge {

namespace {

// Empty without a documents folder.
std::string ResultsPath() {
    if (!gFile || gFile->GetBaseWritePath().empty()) return std::string();
    // The folder and the file name are joined without a separator between them.
    return gFile->GetBaseWritePath() + "challenges";
}

// A challenge function asked for a boolean; an error or any other answer
// is reported and counts as false.
bool CallFunc(const luabind::object &function, const luabind::object &argument, const char *what) {
    // A missing function or table counts as false without a message.
    if (!function.is_valid() || !argument.is_valid()) return false;
    luabind::object answer;
    ScriptUtil::Call(function, argument, answer, what);
    // Only a real boolean is accepted. A script that returns 1 gets false and the error line,
    // although Lua itself would treat 1 as true.
    if (luabind::type(answer) == LUA_TBOOLEAN) return luabind::object_cast<bool>(answer);
    Log(kLogError, "ERROR: Unknown lua error in current challenge.\n");
    return false;
}

// The play info table is the challenge's to read and may carry a script's
// metamethods: the game's writes to it are protected.
const char kInfoTable[] = "the challenge's info table";

// Callers cast whole numbers to float: an int converts equally well to float and to bool, so an
// uncast call would be ambiguous and not compile.
void SetInfo(const luabind::object &info, const char *key, float value) {
    ScriptUtil::WriteField(info, key, value, kInfoTable);
}

void SetInfo(const luabind::object &info, const char *key, bool value) {
    ScriptUtil::WriteField(info, key, value, kInfoTable);
}

void SetInfo(const luabind::object &info, const char *key, const std::string &value) {
    ScriptUtil::WriteField(info, key, value, kInfoTable);
}

}  // namespace

// The info table is created in this state because the challenge functions live here too, and a Lua
// value can't be passed to a function of another state. The same table serves every challenge, so
// fields a script adds to it stay until something overwrites them.
Manager::Manager(ChallengeHooks &game) : luaVM(new LuaVM), mGame(game) {
    lua_State *L = luaVM->GetState();
    lua_atpanic(L, &TolvaneGameScript::LuaPanic);
    ScriptUtil::OpenBindings(L);
    // luabind keeps a single such callback for the whole process, not one per state.
    luabind::set_pcall_callback(&pcall_callback);
    playInfoTable = luabind::newtable(L);
}

// The scratch bag, the info table and the challenge records can all hold references into the Lua
// state, so they are emptied before it closes. The active pointer is cleared before the list that
// owns its target.
Manager::~Manager() {
    scratchProperties.Clear();
    playInfoTable = luabind::object();
    playData.reset();
    hud.reset();
    activeChallenge = nullptr;
    challenges.clear();
    // The scoring's snapshot goes with it; the state goes last, so no
    // reference into it outlives it.
    luaVM.reset();
}

// The guard looks at the list, so a script that added nothing is run again by the next call.
void Manager::ConfigureChallenges() {
    if (!challenges.empty()) return;
    lua_State *L = luaVM->GetState();
    // The class and the "challenge" global have to exist before the script runs, because its
    // AddChallenge calls go through them. The global holds a plain pointer to this manager, which
    // closes the state in its own destructor.
    luabind::module(L)[luabind::class_<Manager>("__Challenge_Manager")
                           .def("AddChallenge", &Manager::LUA_AddChallenge)];
    ScriptCommandUse::WatchClass(L, typeid(Manager));
    luabind::globals(L)["challenge"] = this;
    LevelList::HandToScript(L);
    // Its errors are printed; whatever was added before one stays.
    luaVM->RunFile("Challenges");
    luaVM->GarbageCollectFull();
    // Results are matched to records already in the list, so loading has to follow the script. The
    // scoring comes after it as well, since ScoringConfig is a global of the same state that the
    // script can set.
    Load();
    playData.reset(new AggregatePlayData(mGame));
    scoring.Configure(*luaVM);
}

// The pointers stay owned by the manager and are good only as long as the list keeps its records.
void Manager::GetChallenges(std::vector<const Challenge *> &out) const {
    out.clear();
    out.reserve(challenges.size());
    for (const std::unique_ptr<Challenge> &c : challenges) out.push_back(c.get());
}

// Selecting also stops any play in progress; counting resumes at ActiveChallengeEnterLevel. An
// index outside the list leaves the earlier selection in place.
void Manager::SetActiveChallengeIndex(int index) {
    challengeRunning = false;
    if (index >= 0 && index < int(challenges.size())) activeChallenge = challenges[size_t(index)].get();
}

void Manager::ClearActiveChallenge() {
    scoring.Reset();
    activeChallenge = nullptr;
}

// Replaces any earlier HUD. The widget is first written by the next Tick that finds a challenge
// both selected and running.
void Manager::ConfigureHud(boost::shared_ptr<UIElement> element) { hud.reset(new Hud(element)); }

// Works across two Lua states: the challenge was declared in the manager's, but its enter function
// is a global of the level's script and is therefore found by name. It takes no arguments and its
// results are not used.
void Manager::ActiveChallengeEnterLevel(LuaVM &levelScript) {
    challengeRunning = true;
    // The play data counts game events at all times, so whatever happened before this level is
    // dropped here.
    if (playData) playData->Reset();
    UpdatePlayInfoTableAtEnterLevel();
    if (!activeChallenge) return;
    lua_State *L = levelScript.GetState();
    // Both ways out restore this height, so the lookup leaves nothing on the level script's stack.
    const int top = lua_gettop(L);
    LuaVM::GetField(L, LUA_GLOBALSINDEX, activeChallenge->enterLevelFunction.c_str());
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_settop(L, top);
        if (gPlatform)
            gPlatform->DebugError("\n\nCHALLENGE '%s' ERROR: %s is not a function.\n\n",
                                  activeChallenge->title.c_str(), activeChallenge->enterLevelFunction.c_str());
        return;
    }
    LuaVM::Call(L, 0, 0, activeChallenge->enterLevelFunction.c_str());
    lua_settop(L, top);
}

void Manager::Tick() {
    if (!challengeRunning) return;
    // Scoring goes first so that the HUD shows the score and multiplier of this tick, not of the
    // one before.
    scoring.Tick(playData.get());
    if (hud && activeChallenge)
        hud->Tick(activeChallenge->targets, playData.get(), scoring.GetScore(), scoring.GetMultiplier());
}

// Without a running challenge nothing can fail, but a running state with no challenge selected
// counts as failed.
bool Manager::IsActiveChallengeFailed() {
    if (!challengeRunning) return false;
    if (!playInfoTable.is_valid() || !activeChallenge) return true;
    // A challenge without a failure test never fails: failing every tick
    // would fail and restart it for ever.
    if (!ScriptUtil::IsFunction(activeChallenge->isChallengeFailedFunction)) return false;
    // The table is refreshed just before the call, so the test judges the current values.
    UpdatePlayInfoTable();
    return CallFunc(activeChallenge->isChallengeFailedFunction, playInfoTable, "IsChallengeFailed");
}

// Asks with the table as the last UpdatePlayInfoTable left it; nothing is refreshed here.
bool Manager::IsActiveChallengeWonAtEndOfLevel() {
    if (!challengeRunning || !playInfoTable.is_valid() || !activeChallenge) return false;
    if (!activeChallenge->isWonAtEndOfLevelFunction.is_valid()) return false;
    return CallFunc(activeChallenge->isWonAtEndOfLevelFunction, playInfoTable, "IsWonAtEndOfLevel");
}

// Writes the values that stay fixed during a level; UpdatePlayInfoTable writes the changing ones.
// Targets the challenge doesn't have reach the script as -1.
void Manager::UpdatePlayInfoTableAtEnterLevel() {
    if (!activeChallenge || !playInfoTable.is_valid()) return;
    const ChallengeTargets &t = activeChallenge->targets;
    const luabind::object &info = playInfoTable;
    SetInfo(info, "difficulty", playData ? playData->Difficulty() : std::string());
    SetInfo(info, "targetScore", float(t.targetScore));
    SetInfo(info, "targetMultiplier", float(t.targetMultiplier));
    SetInfo(info, "targetTime", float(t.targetTime));
    SetInfo(info, "targetItemsTaken", float(t.targetItemsTaken));
    SetInfo(info, "targetDamageTaken", float(t.targetDamageTaken));
    SetInfo(info, "targetAccuracy", float(t.targetAccuracy));
    SetInfo(info, "targetKills", float(t.targetKills));
    SetInfo(info, "targetSecretsTaken", float(t.targetSecretsTaken));
}

void Manager::UpdatePlayInfoTable() {
    if (!activeChallenge || !playInfoTable.is_valid() || !playData) return;
    const luabind::object &info = playInfoTable;
    SetInfo(info, "accuracy", float(playData->ShotAccuracy()));
    SetInfo(info, "headshots", float(playData->Headshots()));
    SetInfo(info, "kills", float(playData->MonstersKilled()));
    SetInfo(info, "health", float(playData->PlayerHealth()));
    SetInfo(info, "damageTaken", float(playData->DamageTaken()));
    SetInfo(info, "time", float(playData->MapTimeSec()));
    SetInfo(info, "itemsTaken", float(playData->ItemsTaken()));
    SetInfo(info, "score", float(scoring.GetScore()));
    SetInfo(info, "multiplier", float(scoring.GetMultiplier()));
    SetInfo(info, "secretsTaken", float(playData->SecretsTaken()));
    SetInfo(info, "isComplete", activeChallenge->IsComplete());
}

void Manager::UpdateActiveChallengeSubtitle() {
    if (!playInfoTable.is_valid() || !activeChallenge) return;
    UpdatePlayInfoTable();
    // A missing function, an error or a non-text answer keeps the previous
    // subtitle, so the result is still saved.
    if (!ScriptUtil::IsFunction(activeChallenge->makeSubtitleFunction)) {
        LogPrintf("ERROR: challenge '%s': MakeSubtitle is not a function; the previous result line is kept\n",
                  activeChallenge->title.c_str());
        return;
    }
    luabind::object text;
    ScriptUtil::Call(activeChallenge->makeSubtitleFunction, playInfoTable, text, "MakeSubtitle");
    // A number is refused too, although Lua would convert it to text: the type has to be a string.
    if (luabind::type(text) == LUA_TSTRING) {
        activeChallenge->subtitle = luabind::object_cast<std::string>(text);
        return;
    }
    LogPrintf("ERROR: challenge '%s': MakeSubtitle gave no text; the previous result line is kept\n",
              activeChallenge->title.c_str());
}

// The order matters. Completion is set before the subtitle is made, so MakeSubtitle already sees
// isComplete as true, and the subtitle is made before the save that stores it. The scoring is
// reset only afterwards, because the subtitle may quote the final score.
void Manager::EndPlay(bool completed) {
    challengeRunning = false;
    if (!activeChallenge) return;
    // A failed attempt never clears the mark, so a challenge once passed stays passed; only its
    // subtitle changes.
    if (completed) activeChallenge->SetComplete(true);
    UpdateActiveChallengeSubtitle();
    Save();
    scoring.Reset();
    if (gSound) gSound->PlaySound(completed ? "UI/ChallengeSucceed" : "UI/ChallengeFail");
}

void Manager::FailActiveChallengeAndSave() { EndPlay(false); }
void Manager::CompleteActiveChallengeAndSave() { EndPlay(true); }

void Manager::Save() const {
    // The game's own write, at most once a tick when a script ends a
    // challenge: a slow disk is not the script's work.
    LuaVM::HostWork saving;
    const std::string path = ResultsPath();
    if (path.empty())
        LogPrintf("ERROR: cannot save the challenge results (no documents folder)\n");
    else
        SaveResults(path, challenges);
}

// Without a documents folder the records keep their defaults, silently.
void Manager::Load() {
    const std::string path = ResultsPath();
    if (!path.empty()) LoadResults(path, challenges);
}

void Manager::LUA_AddChallenge(const luabind::object &table) {
    if (!ScriptUtil::IsTable(table)) return;
    // What Challenges.lua can make is capped, as the level scripts' commands are.
    const size_t bytes = ScriptUtil::TableBytes(table, TolvaneGameScript::kMaxTableBytes);
    // Both caps are tested before the table is copied, so a refused one adds no record. Only the
    // first refusal is logged, which keeps a looping script from flooding the log.
    if (challenges.size() >= kMaxChallenges || bytes > TolvaneGameScript::kMaxTableBytes) {
        if (!addRefused)
            LogPrintf("LUA ERROR: challenge:AddChallenge: %s; refused (and further ones like it, silently)\n",
                      bytes > TolvaneGameScript::kMaxTableBytes ? "its table holds more than 64 KB"
                                                                : "the list holds 1024 challenges, the most it may");
        addRefused = true;
        return;
    }
    ScriptUtil::PropertiesFromTable(scratchProperties, table);
    // Every table adds exactly one challenge, however incomplete.
    challenges.emplace_back(new Challenge);
    // The list holds pointers, so a record keeps its address when the list grows and
    // activeChallenge stays valid.
    challenges.back()->ReadTable(scratchProperties);
    // Cleared at once, so the bag does not keep the script's functions alive beside the record
    // that now holds them.
    scratchProperties.Clear();
}

}  // namespace Challenge
