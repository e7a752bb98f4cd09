// Level loading, deferred loads, death, checkpoints and the end of a level.
#include <string>

#include "Engine/Application.h"
#include "Engine/Material.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleFile.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/monsters/Monster.h"
#include "code/game/objects/ObjectVisManager.h"
#include "code/game/player/Player.h"
#include "code/game/player/ScriptNumbers.h"
#include "code/game/level/LevelList.h"
#include "code/game/script/TolvaneGameScript.h"
#include "code/game/shell/AccelFilter.h"

namespace {

// The build named in the main menu's version label.
const char *const versionNumber = "4455";

// Every request covers the screen in black before its load.
const float kLevelFadeRate = 1.0f / 22.5f;
const float kFastCheckpointFadeRate = 1.0f / 15.0f;
const float kSlowCheckpointFadeRate = 1.0f / 60.0f;

// The cached player when it is the game's player object.
Player *CachedPlayer(const boost::weak_ptr<GameObject> &player) {
    return dynamic_cast<Player *>(player.lock().get());
}

void SendWithPayload(EventHost<Properties> &host, const char *name, Properties &payload) {
    EventHost<Properties>::EventPtr event;
    if (host.GetEvent(name, event)) event->Send(payload);
}

// A carried inventory (a checkpoint, a level started again or the next one)
// never leaves the player without a way to win the fight ahead: each kind of
// ammunition is raised to the level script's floor, within its cap. A level
// without the global has no floor for that kind.
void RaiseAmmoToFloors(TolvaneGameScript &script, Player &player) {
    static const struct {
        const char *global;
        AmmoType kind;
    } kFloors[] = {{"AmmoFloorShells", Shells}, {"AmmoFloorBullets", Bullets}, {"AmmoFloorCells", Cells}};
    for (const auto &floor : kFloors) {
        const luabind::object value = script.GetGlobal(floor.global);
        if (luabind::type(value) != LUA_TNUMBER) continue;
        const unsigned int wanted = ScriptAmountFromNumber(luabind::object_cast<float>(value));
        const unsigned int held = player.GetAmmoCountForType(floor.kind);
        if (held < wanted) player.AddAmmo(floor.kind, wanted - held);
    }
}

}  // namespace

bool TolvaneGame::LevelExists(const std::string &name) {
    return LoadedFile(name + ".lua").Found() || LoadedFile(name + ".map").Found();
}

void TolvaneGame::LoadLevel(const std::string &name, const std::string &sky, float checkpoint) {
    // The game's own work: the level's script calls keep their own budgets.
    LuaVM::HostWork loading;
    if (name != "mainmenu" && !LevelExists(name)) {
        // A level the content lacks would leave a black screen and nothing
        // to do; the front end is always there to go back to.
        LogPrintf("ERROR: the level '%s' is not in the game's content; back to the main menu\n", name.c_str());
        LoadLevel("mainmenu", "", 1.0f);
        // Left from the front end itself, its widgets were kept as the
        // request dimmed them.
        for (const char *button : MainMenuHandler::kButtons) SetElementDim(button, false);
        menus.GetMainMenu().Reset();
        return;
    }
    if (name == "mainmenu") {
        // Going back to the menu ends any bonus-map or challenge run.
        SetCheckpointFileId(1);
        RemoveCheckpoint();
        SetCheckpointFileId(0);
    }
    // What the middle of the screen said ("Challenge Failed" as a challenge
    // starts again) goes with the level it was said in.
    SetElementVisible(centerPrint, false);
    levelEntry = LevelEntry{difficulty, carriedInventory, checkpoint};
    levelHasCheckpoint = false;
    levelOver = false;
    // A caption left under the pause window (Save and Quit) ends with its level.
    cinematicRunning = false;
    if (gSound) gSound->StopEverything();
    Pause(true);
    hudKeys.LetGo();
    levelSetupInProgress = true;
    worldVisible = true;

    const bool changed = name != levelName;
    // Before the first level the script state is the game script's, which
    // has no level sounds to unload.
    const bool hadLevel = !levelName.empty();
    if (!changed) Log(kLogPrint, "Reloading the level, skipping garbage collection\n");
    levelName = name;
    skyName = sky;
    levelCheckpoint = checkpoint;

    emitters.ClearDefinitions();
    ReleaseWorldObjects();
    // No turn or pending spacing of the old level's throwers carries over.
    Monster::sFireballQueue.Reset();
    if (changed && hadLevel && script) script->CallFunction("UnloadLevelSounds");

    if (!challengeStartPending) challengeManager->ClearActiveChallenge();
    script.reset(new TolvaneGameScript());
    stats.Reset();
    for (MenuHandler *handler : menus.LevelHandlers()) handler->Shutdown();
    if (changed) resources.GarbageCollect(unpausedTickCount);

    script->SetGlobal("LEVELNAME", name);
    script->SetGlobal("LEVEL_CHECKPOINT", checkpoint);

    if (changed || !level) {
        OnCreateResource();
        level.reset(new TolvaneGameLevel(name, sky));
    }
    client.GetRailCamera().Reset();
    client.GetRailCamera().SetAnim(&level->GetScene().cameraPath);

    if (script->LoadModule("LevelMain")) script->CallFunction("LevelInit");
    level->PostLoad(name, sky);
    if (level->loaded) client.LoadScriptConfig();

    boost::shared_ptr<UIElement> challengeInfo;
    resources.GetResource("ChallengeInfo", challengeInfo);
    challengeManager->ConfigureHud(challengeInfo);
    if (challengeInfo) challengeInfo->SetVisible(challengeStartPending);
    challengeStartPending = false;

    for (MenuHandler *handler : menus.LevelHandlers()) handler->Initialize();

    boost::shared_ptr<Material> defaultMaterial;
    if (resources.GetResource("default", defaultMaterial)) defaultMaterial->levelTag = unpausedTickCount;

    FindLevelWidgets();

    if (levelName == "mainmenu") {
        menus.GetMainMenu().Reset();
        StartLevel();
        levelSetupInProgress = false;
    } else {
        loadScreen.SetIsLevelLoaded(true);
    }
}

void TolvaneGame::StartLevel() {
    LuaVM::HostWork starting;
    if (script) {
        // The weapons the player carries in, for the level's start to give
        // (the inventory then restores their magazines and the one in hand).
        std::string carried;
        if (carriedInventory.valid)
            for (const std::string &name : carriedInventory.weaponsHeld) carried += (carried.empty() ? "" : " ") + name;
        script->SetGlobal("CARRIED_WEAPONS", carried);
        script->CallFunction("LevelMain");
    }
    stats.OnLevelBuilt();
    {
        Properties payload;
        payload.Set("difficulty", difficulty);
        SendWithPayload(*this, "EnterLevel", payload);
    }
    loadScreen.Enable(false);
    Pause(false);
    letterBox.Enable(false);
    stats.OnLevelStart();
    if (levelName != "mainmenu") AccelCalibrate();

    boost::weak_ptr<UIElement> version;
    if (levelName == "mainmenu" && resources.GetResource("BuildVersion", version)) {
        Properties payload;
        payload.Set("text", std::string("Version 1.1 (Build ") + versionNumber + ")  ");
        SetElementRecvMessage(version, "SetText", payload);
    }
    if (gApplication) gApplication->RestartTickCounters();
}

void TolvaneGame::DeferLevelLoad(const Properties &props) {
    if (levelLoadPending) return;
    std::string mapName = deferredMapName;
    props.Get<std::string>("mapname", mapName);
    // Nothing to load would leave the screen covered for good.
    if (mapName.empty()) {
        LogPrintf("ERROR: a level change that names no level is refused\n");
        return;
    }
    levelLoadPending = true;
    fader.red = fader.green = fader.blue = 0.0f;
    fader.StartFadeOut(kLevelFadeRate);
    deferredMapName = mapName;
    props.Get<std::string>("difficulty", difficulty);
    if (!props.Get<std::string>("skyname", deferredSkyName)) deferredSkyName.clear();
    // The menu starts every game afresh; otherwise the player carries on.
    if (levelName == "mainmenu" || deferredMapName == "mainmenu")
        carriedInventory.Reset();
    else
        SaveInventory(carriedInventory, CachedPlayer(player));
}

void TolvaneGame::DeferLevelLoadChallenge(const Challenge::Challenge *challenge) {
    if (!challenge) return;
    challengeLoadPending = true;
    challengeStartPending = true;
    fader.red = fader.green = fader.blue = 0.0f;
    fader.StartFadeOut(kLevelFadeRate);
    deferredMapName = challenge->GetLevel();
    deferredSkyName = challenge->GetSkyLevel();
    difficulty = challenge->GetDifficulty();
    carriedInventory.Reset();
}

void TolvaneGame::DeferLoadCheckpoint(bool fast) {
    fader.red = fader.green = fader.blue = 0.0f;
    fader.StartFadeOut(fast ? kFastCheckpointFadeRate : kSlowCheckpointFadeRate);
    checkpointLoadPending = true;
}

bool TolvaneGame::PerformAnyDeferredLevelLoad() {
    if (levelLoadPending) return PerformNormalDeferredLevelLoad();
    if (challengeLoadPending) return PerformChallengeDeferredLevelLoad();
    if (checkpointLoadPending) return PerformCheckpointDeferredLevelLoad();
    return false;
}

bool TolvaneGame::PerformNormalDeferredLevelLoad() {
    if (fader.fraction < 1.0f) return false;
    loadScreen.Enable(true);
    levelLoadPending = false;
    if (!deferredMapName.empty()) LoadLevel(deferredMapName, deferredSkyName, 1.0f);
    return true;
}

bool TolvaneGame::PerformChallengeDeferredLevelLoad() {
    if (fader.fraction < 1.0f) return false;
    loadScreen.Enable(true);
    challengeLoadPending = false;
    // The active challenge says where it starts; a request that outlived
    // its challenge starts nothing.
    const Challenge::Challenge *active = challengeManager->GetActiveChallenge();
    if (active) LoadLevel(deferredMapName, deferredSkyName, float(active->GetCheckpointStart()));
    return true;
}

bool TolvaneGame::PerformCheckpointDeferredLevelLoad() {
    if (fader.fraction < 1.0f) return false;
    loadScreen.Enable(true);
    checkpointLoadPending = false;
    const bool inLevel = !levelName.empty() && levelName != "mainmenu";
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
            LoadLevel("mainmenu", "", 1.0f);
        }
        return true;
    }
    // A file of another level (its save failed, or another run wrote it)
    // is not where this player stood.
    if (inLevel && data.mapName != levelName) {
        RestartLevelFromEntry();
        return true;
    }
    LoadCheckpoint(data);
    return true;
}

void TolvaneGame::RestartLevelFromEntry() {
    // The time played up to the death stays counted, as after a checkpoint.
    StatsTracker played;
    played.OnUpdateTotalTime(stats);
    const LevelEntry entry = levelEntry;
    const std::string map = levelName, sky = skyName;
    difficulty = entry.difficulty;
    carriedInventory = entry.inventory;
    LoadLevel(map, sky, entry.checkpoint);
    if (levelName == map) stats.OnUpdateTotalTime(played);
}

void TolvaneGame::OnPlayerDied() {
    UpdateCheckpointTime(stats);
    playerDied = true;
}

void TolvaneGame::TickDeath() {
    // Only a player object can present its death; without one there is
    // nothing to wait for and nothing to reload.
    Player *dying = CachedPlayer(player);
    if (!dying) {
        playerDied = false;
        return;
    }
    if (!dying->deathComplete) return;
    // The fade runs on while paused; the reload follows once it covers the
    // screen (and an unreadable checkpoint leads back to the menu).
    Pause(true);
    // A challenge plays again from its start; otherwise the last checkpoint.
    if (IsChallengeActive())
        DeferLevelLoadChallenge(challengeManager->GetActiveChallenge());
    else
        DeferLoadCheckpoint(true);
    playerDied = false;
}

void TolvaneGame::TickChallenge() {
    challengeManager->Tick();
    // A restart under way is not failed again.
    if (!challengeStartPending && challengeManager->IsActiveChallengeFailed()) AutoRestartChallengeDueToFailure();
}

void TolvaneGame::AutoRestartChallengeDueToFailure() {
    challengeStartPending = true;
    CenterPrint("Challenge Failed");
    Player *failing = CachedPlayer(player);
    if (!failing) return;
    // The player's death leads, through the death sequence, to the restart.
    failing->FailChallenge();
    challengeManager->FailActiveChallengeAndSave();
}

void TolvaneGame::FindLevelWidgets() {
    resources.GetResource("DialogueRoot", dialogueRoot);
    resources.GetResource("CenterPrintElements", centerPrintElements);
    resources.GetResource("CenterPrint", centerPrint);
}

void TolvaneGame::SaveCheckpoint(CheckpointSaveData &data) {
    data.difficulty = difficulty;
    // Without a player the record keeps a cleared inventory.
    SaveInventory(data.inventory, CachedPlayer(player));
    if (savingNextLevelCheckpoint) {
        Properties next;
        StatsMenuHandler::GetPropertiesForNextLevel(levelName, next);
        FillEndOfLevelCheckpoint(data, next);
        return;
    }
    levelHasCheckpoint = true;
    data.mapName = levelName;
    data.skyName = skyName;
    data.stats = stats;
    checkpointPickups = CheckpointPickups{levelName, levelCheckpoint, stats.pickupsTaken};
    data.gameTimeSeconds = float(gameClock.totalMsec * 0.001);
    data.checkpointNumber = levelCheckpoint;
    SaveVisibilityState(objectManager, data);
    client.GetRailCamera().SaveCheckpoint(data.railPosition);
}

void TolvaneGame::LoadCheckpoint(CheckpointSaveData &data) {
    difficulty = data.difficulty;
    gameClock.totalMsec = double(data.gameTimeSeconds) * 1000.0;
    LoadLevel(data.mapName, data.skyName, data.checkpointNumber);
    // A missing level led back to the front end, where nothing is restored.
    if (levelName != data.mapName) return;
    stats.OnCheckpointLoaded(data.stats);
    if (checkpointPickups.map == data.mapName && checkpointPickups.checkpoint == data.checkpointNumber)
        stats.pickupsTaken = checkpointPickups.taken;
    carriedInventory = data.inventory;
    levelHasCheckpoint = true;
    levelEntry.inventory = data.inventory;
    RestoreVisibilityState(objectManager, data);
    client.GetRailCamera().LoadCheckpoint(data.railPosition);
}

void TolvaneGame::UpdateStatsScreen(Properties &bag) {
    // From here the level is won: it waits behind its results for the
    // player's Next level, however long that takes.
    levelOver = true;
    bag.Set("difficulty", difficulty);
    bag.Set("mapname", levelName);
    menus.GetStatsMenu().UpdateStats(bag);
    // The campaign is over: nothing is left to resume.
    if (IsLastCampaignLevel(levelName)) {
        RemoveCheckpoint();
        return;
    }
    savingNextLevelCheckpoint = true;
    ::SaveCheckpoint();
    savingNextLevelCheckpoint = false;
}

void TolvaneGame::PostSkipChunks() {
    Player *current = CachedPlayer(player);
    RestoreInventory(carriedInventory, current);
    if (current && carriedInventory.valid && script) RaiseAmmoToFloors(*script, *current);
    levelSetupInProgress = false;
}
