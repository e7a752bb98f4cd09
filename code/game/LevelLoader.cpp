// Level loading, deferred loads, checkpoints and the end of a level.
#include "code/game/LevelLoader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Engine/Application.h"
#include "Engine/Material.h"
#include "Engine/ResourceManager.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleFile.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "Util/MemoryCeiling.h"
#include "xo/xoFileSystem.h"
#include "code/game/FrontEnd.h"
#include "code/game/Progress.h"
#include "code/game/World.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/objects/ObjectVisManager.h"
#include "code/game/player/Player.h"
#include "code/game/player/ScriptNumbers.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointChecks.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/level/LevelList.h"
#include "code/game/script/TolvaneGameScript.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/shell/GameVersion.h"

namespace {

// Every request covers the screen in black before its load.
const float kLevelFadeRate = 1.0f / 22.5f;
const float kFastCheckpointFadeRate = 1.0f / 15.0f;
const float kSlowCheckpointFadeRate = 1.0f / 60.0f;

void SendWithPayload(EventHost<Properties> &host, const char *name, Properties &payload) {
    EventHost<Properties>::EventPtr event;
    if (host.GetEvent(name, event)) event->Send(payload);
}

// A carried inventory (a checkpoint, a level started again or the next one)
// never leaves the player without a way to win the fight ahead: the
// ammunition of each gun he holds is raised to the level script's floor for
// its kind, within its cap (a kind no gun of his fires is left as it is). A
// level without the global has no floor for that kind.
void RaiseAmmoToFloors(TolvaneGameScript &script, Player &player) {
    static const struct {
        const char *global;
        AmmoType kind;
    } kFloors[] = {{"AmmoFloorShells", Shells}, {"AmmoFloorBullets", Bullets}, {"AmmoFloorCells", Cells}};
    for (const auto &floor : kFloors) {
        bool fired = false;
        for (const boost::shared_ptr<Weapon> &weapon : player.weapons)
            fired = fired || (weapon && weapon->ammoType == floor.kind);
        if (!fired) continue;
        const luabind::object value = script.GetGlobal(floor.global);
        if (luabind::type(value) != LUA_TNUMBER) continue;
        const unsigned int wanted = ScriptAmountFromNumber(luabind::object_cast<float>(value));
        const unsigned int held = player.GetAmmoCountForType(floor.kind);
        if (held < wanted) player.AddAmmo(floor.kind, wanted - held);
    }
}

// A text from a file, fit for a printed line.
std::string Shown(const std::string &text) { return vesk::PrintableText(text.data(), text.size(), 64); }

// The first kind of ammunition the inventory holds past the player's cap,
// or empty; with capped, the inventory held to the caps.
std::string AmmoPastCaps(const PlayerInventory &inventory, const Player &player, PlayerInventory &capped) {
    std::string fault;
    capped = inventory;
    const struct {
        AmmoType kind;
        uint32_t PlayerInventory::*count;
        const char *name;
    } kinds[] = {{Shells, &PlayerInventory::shells, "shells"},
                 {Bullets, &PlayerInventory::bullets, "bullets"},
                 {Cells, &PlayerInventory::cells, "cells"}};
    for (const auto &k : kinds) {
        const uint32_t cap = player.GetAmmoCap(k.kind);
        if (inventory.*k.count <= cap) continue;
        if (fault.empty())
            fault = "holds " + std::to_string(inventory.*k.count) + " " + k.name + ", past the level's cap of " +
                    std::to_string(cap);
        capped.*k.count = cap;
    }
    return fault;
}

}  // namespace

bool LevelLoader::IsLevel(const std::string &name) { return FindLevel(name) != nullptr; }

bool LevelLoader::IsChallengeStartPending() const { return progress.Run().challengeStartPending; }

void LevelLoader::LoadLevel(const std::string &name, const std::string &sky, float checkpoint) {
    const LevelInPlay &state = world.InPlay();
    const RunState &run = progress.Run();
    // The game's own work: the level's script calls keep their own budgets.
    LuaVM::HostWork loading;
    restoringCheckpoint = false;
    if (!IsFrontEnd(name) && !IsLevel(name)) {
        // Any other name would leave a black screen and nothing to do (a
        // script without a map, a map without a script, the start-up); the
        // front end is always there to go back to.
        LogPrintf("ERROR: '%s' is not a level on the list; back to the main menu\n", Shown(name).c_str());
        BackToMainMenu();
        return;
    }
    if (IsFrontEnd(name)) {
        // Going back to the menu ends any bonus-map or challenge run.
        SetCheckpointFileId(1);
        RemoveCheckpoint();
        SetCheckpointFileId(0);
    }
    // What the middle of the screen said ("Challenge Failed" as a challenge
    // starts again) goes with the level it was said in.
    frontEnd.HideCenterPrint();
    levelEntry = LevelEntry{run.difficulty, run.carriedInventory, checkpoint};
    levelHasCheckpoint = false;
    if (gSound) gSound->StopEverything();
    frontEnd.HoldForLoad();
    const bool changed = world.EnterLevel(name, sky, checkpoint);

    progress.EnterLevel();
    TolvaneGameScript &script = world.ResetScript();
    progress.ResetStats();
    frontEnd.ShutdownLevelMenus();
    ResourceManager &resources = world.GetGameResources();
    if (changed) resources.GarbageCollect(world.GetUnpausedTickCount());
    // Over the memory ceiling, whatever the old level cached goes, tagged
    // in this tick or not.
    if (letGoOfEverything) resources.ReleaseAll();

    // What the old level and script state freed would stay resident in the
    // game thread's heap, and a long session grew by it load after load.
    // Given back before the new level is made, so that its load, not its
    // play, takes the pages it needs afresh.
    MemoryCeiling::GiveBackFreed();
    TolvaneGameLevel *level = world.GetLevel().get();
    if (changed || !level) {
        frontEnd.OnCreateResource();
        level = &world.ResetLevel(name, sky);
    }
    TolvaneClient &client = world.Client();
    client.GetRailCamera().Reset();
    client.GetRailCamera().SetAnim(&level->GetScene().cameraPath);

    // Everything of the old level has gone (its objects, script state,
    // resources and world): the new level's scripts run under the ceiling
    // looked at afresh, or not at all.
    if (letGoOfEverything) {
        letGoOfEverything = false;
        MemoryCeiling::Rearm();
        stillOverCeiling = MemoryCeiling::Passed();
        if (stillOverCeiling) return;
    }
    // Set once the state may be used: past the ceiling nothing runs in it.
    script.SetGlobal("LEVELNAME", name);
    script.SetGlobal("LEVEL_CHECKPOINT", checkpoint);

    // A level that cannot start (its script fails as it is read, or gives
    // neither a LevelInit nor a LevelMain to the level frame) would leave a
    // black screen for good.
    const char *failed = nullptr;
    if (!script.LoadModule("LevelMain")) {
        failed = "an error as it was read";
    } else {
        const bool init = luabind::type(script.GetGlobal("LevelInit")) == LUA_TFUNCTION;
        const bool main = luabind::type(script.GetGlobal("LevelMain")) == LUA_TFUNCTION;
        if (!init && !main && LoadedFile("LevelMain.lua").Found())
            failed = "it defines neither LevelInit nor LevelMain";
        if (!failed || IsFrontEnd(name)) script.CallFunction("LevelInit");
    }
    if (failed && !IsFrontEnd(name)) {
        LeaveLevelThatFailedToStart(name, failed);
        return;
    }
    // A script copied from another level that still caches that level's
    // world leaves this one's hall undrawn: say which material it lacks.
    if (!level->PostLoad(name, sky) && level->loaded && level->GetScene().HasFaces()) {
        const std::string shown = Shown(name);
        Log(kLogError, "ERROR: level '%s': its script cached no material named '%s', so its world is not drawn\n",
            shown.c_str(), shown.c_str());
    }
    if (level->loaded) client.LoadScriptConfig();

    boost::shared_ptr<UIElement> challengeInfo;
    resources.GetResource("ChallengeInfo", challengeInfo);
    progress.ShowChallengeHud(challengeInfo);

    frontEnd.InitializeLevelMenus();

    boost::shared_ptr<Material> defaultMaterial;
    if (resources.GetResource("default", defaultMaterial)) defaultMaterial->levelTag = world.GetUnpausedTickCount();

    frontEnd.FindLevelWidgets();

    if (IsFrontEnd(state.levelName)) {
        frontEnd.ResetMainMenu();
        StartLevel();
        world.EndLevelSetup();
    } else {
        frontEnd.LevelLoaded();
    }
}

void LevelLoader::StartLevel() {
    const LevelInPlay &state = world.InPlay();
    const RunState &run = progress.Run();
    TolvaneGameScript *script = world.GetGameScript();
    LuaVM::HostWork starting;
    // In the same call as the level's start, so no frame shows between.
    frontEnd.UncoverAfterLoad();
    if (script) {
        // The weapons the player carries in, for the level's start to give
        // (the inventory then restores their magazines and the one in hand).
        std::string carried;
        const PlayerInventory &carriedInventory = run.carriedInventory;
        if (carriedInventory.valid)
            for (const std::string &name : carriedInventory.weaponsHeld) carried += (carried.empty() ? "" : " ") + name;
        script->SetGlobal("CARRIED_WEAPONS", carried);
        script->CallFunction("LevelMain");
    }
    progress.LevelBuilt();
    {
        Properties payload;
        payload.Set("difficulty", run.difficulty);
        SendWithPayload(frontEnd.GetGameEvents(), "EnterLevel", payload);
    }
    frontEnd.ShowLevel();
    progress.LevelStarted();
    if (!IsFrontEnd(state.levelName)) AccelCalibrate();

    boost::weak_ptr<UIElement> version;
    if (IsFrontEnd(state.levelName) && world.GetGameResources().GetResource("BuildVersion", version)) {
        Properties payload;
        payload.Set("text", std::string("Version ") + kGameVersion + " (Build " + kGameBuild + ")  ");
        SetElementRecvMessage(version, "SetText", payload);
    }
    if (gApplication) gApplication->RestartTickCounters();
}

void LevelLoader::DeferLoad(const LevelRequest &request) {
    switch (request.way) {
        case LevelRequest::Way::kLevel: DeferLevelLoad(request); break;
        case LevelRequest::Way::kCheckpoint: DeferLoadCheckpoint(request.fast); break;
        case LevelRequest::Way::kChallenge: DeferLevelLoadChallenge(request.challenge); break;
    }
}

void LevelLoader::DeferLevelLoad(const LevelRequest &request) {
    const LevelInPlay &state = world.InPlay();
    if (levelLoadPending) return;
    const std::string mapName = request.level.empty() ? deferredMapName : request.level;
    // Nothing to load would leave the screen covered for good.
    if (mapName.empty()) {
        LogPrintf("ERROR: a level change that names no level is refused\n");
        return;
    }
    levelLoadPending = true;
    frontEnd.CoverForLoad(kLevelFadeRate);
    deferredMapName = mapName;
    if (request.difficulty) progress.SetDifficulty(*request.difficulty);
    deferredSkyName = request.sky;
    // The menu starts every game afresh; otherwise the player carries on.
    if (IsFrontEnd(state.levelName) || IsFrontEnd(deferredMapName)) {
        progress.CarryNothing();
        return;
    }
    // Without a player the run carries what it carried.
    PlayerInventory carried = progress.Run().carriedInventory;
    SaveInventory(carried, world.CurrentPlayer());
    progress.Carry(carried);
}

void LevelLoader::DeferLevelLoadChallenge(const Challenge::Challenge *challenge) {
    if (!challenge) return;
    // The front end, above all, is no challenge's level.
    if (!IsLevel(challenge->GetLevel())) {
        LogPrintf("ERROR: the challenge '%s' is on '%s', which is not a level on the list; it does not start\n",
                  Shown(challenge->GetTitle()).c_str(), Shown(challenge->GetLevel()).c_str());
        return;
    }
    challengeLoadPending = true;
    frontEnd.CoverForLoad(kLevelFadeRate);
    deferredMapName = challenge->GetLevel();
    deferredSkyName = challenge->GetSkyLevel();
    progress.PrepareChallengeStart(challenge->GetDifficulty());
}

void LevelLoader::DeferLoadCheckpoint(bool fast) {
    frontEnd.CoverForLoad(fast ? kFastCheckpointFadeRate : kSlowCheckpointFadeRate);
    checkpointLoadPending = true;
}

bool LevelLoader::PerformAnyDeferredLevelLoad() {
    if (levelLoadPending) return PerformNormalDeferredLevelLoad();
    if (challengeLoadPending) return PerformChallengeDeferredLevelLoad();
    if (checkpointLoadPending) return PerformCheckpointDeferredLevelLoad();
    return false;
}

bool LevelLoader::PerformNormalDeferredLevelLoad() {
    if (!frontEnd.IsCoveredForLoad()) return false;
    frontEnd.ShowLoadScreen();
    levelLoadPending = false;
    if (!deferredMapName.empty()) LoadLevel(deferredMapName, deferredSkyName, 1.0f);
    return true;
}

bool LevelLoader::PerformChallengeDeferredLevelLoad() {
    if (!frontEnd.IsCoveredForLoad()) return false;
    frontEnd.ShowLoadScreen();
    challengeLoadPending = false;
    // The active challenge says where it starts; a request that outlived
    // its challenge starts nothing.
    const Challenge::Challenge *active = progress.GetChallengeManager()->GetActiveChallenge();
    if (active) LoadLevel(deferredMapName, deferredSkyName, float(active->GetCheckpointStart()));
    return true;
}

bool LevelLoader::PerformCheckpointDeferredLevelLoad() {
    const LevelInPlay &state = world.InPlay();
    if (!frontEnd.IsCoveredForLoad()) return false;
    frontEnd.ShowLoadScreen();
    checkpointLoadPending = false;
    const bool inLevel = !state.levelName.empty() && !IsFrontEnd(state.levelName);
    if (inLevel && !levelHasCheckpoint) {
        RestartLevelFromEntry();
        return true;
    }
    CheckpointSaveData data;
    if (!ReadCheckpointFromDisk(data)) {
        if (inLevel) {
            LogPrintf("ERROR: the checkpoint cannot be read; the level starts again\n");
            RestartLevelFromEntry();
        } else {
            // Behind a covered screen and a paused game the player could do
            // nothing: back to the menu instead.
            LogPrintf("ERROR: the checkpoint cannot be read; back to the main menu\n");
            LoadLevel(kFrontEndName, "", 1.0f);
        }
        return true;
    }
    // A file of another level (its save failed, or another run wrote it)
    // is not where this player stood.
    if (inLevel && data.mapName != state.levelName) {
        RestartLevelFromEntry();
        return true;
    }
    LoadCheckpoint(data);
    return true;
}

void LevelLoader::BackToMainMenu() {
    LoadLevel(kFrontEndName, "", 1.0f);
    // Loaded again within the tick that left it, the front end keeps its
    // widgets as the request dimmed them.
    for (const char *button : MainMenuHandler::kButtons) SetElementDim(button, false);
    frontEnd.ResetMainMenu();
}

void LevelLoader::LeaveLevelThatFailedToStart(const std::string &name, const char *where) {
    LogPrintf("ERROR: the level '%s' did not start (%s.lua: %s); back to the main menu\n", Shown(name).c_str(),
              Shown(name).c_str(), where);
    BackToMainMenu();
    frontEnd.CenterPrint("The level could not start");
}

namespace {

// What passed the ceiling, in whole megabytes rounded up: above the ceiling
// it says was passed.
size_t PassedMegabytes() { return (MemoryCeiling::PassedAt() + (size_t(1) << 20) - 1) >> 20; }

}  // namespace

bool LevelLoader::LeaveOverMemoryCeiling() {
    const std::string left = world.InPlay().levelName;
    if (left.empty() || IsFrontEnd(left)) {
        LogPrintf("ERROR: the game's memory passed its ceiling of %zu MB (%zu MB taken) in the main menu, which has "
                  "nothing to go back to; the game ends\n",
                  MemoryCeiling::Ceiling() >> 20, PassedMegabytes());
        return false;
    }
    LogPrintf("ERROR: the game's memory passed its ceiling of %zu MB (%zu MB taken); '%s' is left for the main menu, "
              "and nothing of it is saved\n",
              MemoryCeiling::Ceiling() >> 20, PassedMegabytes(), Shown(left).c_str());
    // A load asked for before is the level's too.
    levelLoadPending = challengeLoadPending = checkpointLoadPending = false;
    progress.ForgetChallengeStart();
    progress.CarryNothing();
    letGoOfEverything = true;
    stillOverCeiling = false;
    BackToMainMenu();
    letGoOfEverything = false;
    if (stillOverCeiling) {
        stillOverCeiling = false;
        LogPrintf("ERROR: the game's memory is still past its ceiling of %zu MB (%zu MB held) with '%s' let go; the "
                  "game ends\n",
                  MemoryCeiling::Ceiling() >> 20, MemoryCeiling::Held() >> 20, Shown(left).c_str());
        return false;
    }
    frontEnd.CenterPrint("Out of memory: the level was stopped");
    return true;
}

void LevelLoader::RestartLevelFromEntry() {
    const LevelInPlay &state = world.InPlay();
    // The time played up to the death stays counted, as after a checkpoint.
    const StatsTracker played = progress.GetStatsNow();
    const LevelEntry entry = levelEntry;
    const std::string map = state.levelName, sky = state.skyName;
    progress.SetDifficulty(entry.difficulty);
    progress.Carry(entry.inventory);
    LoadLevel(map, sky, entry.checkpoint);
    if (state.levelName == map) progress.KeepPlayTime(played);
}

void LevelLoader::SaveCheckpoint(CheckpointSaveData &data) {
    const LevelInPlay &state = world.InPlay();
    data.difficulty = progress.Run().difficulty;
    // Without a player the record keeps a cleared inventory.
    SaveInventory(data.inventory, world.CurrentPlayer());
    if (savingNextLevelCheckpoint) {
        Properties next;
        StatsMenuHandler::GetPropertiesForNextLevel(state.levelName, next);
        FillEndOfLevelCheckpoint(data, next);
        return;
    }
    levelHasCheckpoint = true;
    data.mapName = state.levelName;
    data.skyName = state.skyName;
    data.stats = progress.GetStatsNow();
    checkpointPickups = CheckpointPickups{state.levelName, state.levelCheckpoint, data.stats.pickupsTaken};
    data.gameTimeSeconds = float(world.GetGameTimeMs() * 0.001);
    data.checkpointNumber = state.levelCheckpoint;
    SaveVisibilityState(world.GetObjectManager(), data);
    world.Client().GetRailCamera().SaveCheckpoint(data.railPosition);
}

std::string LevelLoader::SaveFault(const CheckpointSaveData &data) {
    // The record for the next level is the game's own, from the level list.
    if (savingNextLevelCheckpoint) return std::string();
    // The rest passes the checks a read makes, with the rail of the level in
    // play (its map is not read again).
    const TolvaneGameLevel *level = world.GetLevel().get();
    const float lastFrame = level ? level->GetScene().cameraPath.GetMaxFrame() : -1.0f;
    return CheckpointFault(data, lastFrame);
}

void LevelLoader::LoadCheckpoint(CheckpointSaveData &data) {
    const LevelInPlay &state = world.InPlay();
    // A checkpoint no play of its level could have saved (a hand-edited or
    // planted file) is set aside, and the player goes on as without one.
    const std::string fault = CheckpointFault(data);
    if (!fault.empty()) {
        SetCheckpointAside(fault);
        if (!state.levelName.empty() && !IsFrontEnd(state.levelName))
            RestartLevelFromEntry();
        else
            BackToMainMenu();
        return;
    }
    progress.SetDifficulty(data.difficulty);
    world.SetGameTime(data.gameTimeSeconds);
    LoadLevel(data.mapName, data.skyName, data.checkpointNumber);
    // A missing level led back to the front end, where nothing is restored.
    if (state.levelName != data.mapName) return;
    const bool samePickups =
        checkpointPickups.map == data.mapName && checkpointPickups.checkpoint == data.checkpointNumber;
    progress.RestoreStats(data.stats, samePickups ? &checkpointPickups.taken : nullptr);
    progress.Carry(data.inventory);
    levelHasCheckpoint = true;
    levelEntry.inventory = data.inventory;
    // Its ammunition is judged once the player, and so the level's caps, is there.
    restoringCheckpoint = true;
    RestoreVisibilityState(world.GetObjectManager(), data);
    world.Client().GetRailCamera().LoadCheckpoint(data.railPosition);
}

void LevelLoader::UpdateStatsScreen(Properties &bag) {
    const LevelInPlay &state = world.InPlay();
    const RunState &run = progress.Run();
    // Only a level on the list has results to keep and a level to go on to
    // (the front end is none).
    if (!IsLevel(state.levelName)) {
        LogPrintf("ERROR: game:UpdateResultsScreen: '%s' is not a level on the list; nothing is recorded\n",
                  Shown(state.levelName).c_str());
        return;
    }
    // From here the level is won: it waits behind its results for the
    // player's Next level, however long that takes.
    world.EndLevelBehindResults();
    bag.Set("difficulty", run.difficulty);
    bag.Set("mapname", state.levelName);
    frontEnd.ShowResults(bag);
    // The campaign is over: nothing is left to resume.
    if (IsLastCampaignLevel(state.levelName)) {
        RemoveCheckpoint();
        return;
    }
    savingNextLevelCheckpoint = true;
    ::SaveCheckpoint();
    savingNextLevelCheckpoint = false;
}

void LevelLoader::PostSkipChunks() {
    const RunState &run = progress.Run();
    Player *current = world.CurrentPlayer();
    if (current && restoringCheckpoint && run.carriedInventory.valid) {
        // More than the player can carry is no count a play reaches: the
        // file goes, and the ride goes on with what the caps allow.
        PlayerInventory capped;
        const std::string fault = AmmoPastCaps(run.carriedInventory, *current, capped);
        if (!fault.empty()) {
            SetCheckpointAside(fault);
            progress.Carry(capped);
            levelEntry.inventory = capped;
        }
    }
    restoringCheckpoint = false;
    RestoreInventory(run.carriedInventory, current);
    TolvaneGameScript *script = world.GetGameScript();
    if (current && run.carriedInventory.valid && script) RaiseAmmoToFloors(*script, *current);
    world.EndLevelSetup();
}
