// Level loading, deferred loads, checkpoints and the end of a level.
#include "code/game/LevelLoader.h"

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
#include "code/game/player/Weapon.h"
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

}  // namespace

bool LevelLoader::LevelExists(const std::string &name) {
    return LoadedFile(name + ".lua").Found() || LoadedFile(name + ".map").Found();
}

void LevelLoader::LoadLevel(const std::string &name, const std::string &sky, float checkpoint) {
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
        game.GetMenus().GetMainMenu().Reset();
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
    SetElementVisible(held.centerPrint, false);
    levelEntry = LevelEntry{state.difficulty, state.carriedInventory, checkpoint};
    levelHasCheckpoint = false;
    state.levelOver = false;
    // A caption left under the pause window (Save and Quit) ends with its level.
    state.cinematicRunning = false;
    if (gSound) gSound->StopEverything();
    game.Pause(true);
    held.hudKeys.LetGo();
    state.levelSetupInProgress = true;
    state.worldVisible = true;

    const bool changed = name != state.levelName;
    // Before the first level the script state is the game script's, which
    // has no level sounds to unload.
    const bool hadLevel = !state.levelName.empty();
    if (!changed) Log(kLogPrint, "Reloading the level, skipping garbage collection\n");
    state.levelName = name;
    state.skyName = sky;
    state.levelCheckpoint = checkpoint;

    game.GetEmitters().ClearDefinitions();
    game.ReleaseWorldObjects();
    // No turn or pending spacing of the old level's throwers carries over.
    Monster::sFireballQueue.Reset();
    boost::shared_ptr<TolvaneGameScript> &script = held.script;
    if (changed && hadLevel && script) script->CallFunction("UnloadLevelSounds");

    Challenge::Manager &challenges = *game.GetChallengeManager();
    if (!state.challengeStartPending) challenges.ClearActiveChallenge();
    script.reset(new TolvaneGameScript());
    game.GetStats().Reset();
    GameMenus &menus = game.GetMenus();
    for (MenuHandler *handler : menus.LevelHandlers()) handler->Shutdown();
    ResourceManager &resources = game.GetGameResources();
    if (changed) resources.GarbageCollect(game.GetUnpausedTickCount());

    script->SetGlobal("LEVELNAME", name);
    script->SetGlobal("LEVEL_CHECKPOINT", checkpoint);

    boost::shared_ptr<TolvaneGameLevel> &level = held.level;
    if (changed || !level) {
        game.OnCreateResource();
        level.reset(new TolvaneGameLevel(name, sky));
    }
    TolvaneClient &client = *game.GetClient();
    client.GetRailCamera().Reset();
    client.GetRailCamera().SetAnim(&level->GetScene().cameraPath);

    if (script->LoadModule("LevelMain")) script->CallFunction("LevelInit");
    level->PostLoad(name, sky);
    if (level->loaded) client.LoadScriptConfig();

    boost::shared_ptr<UIElement> challengeInfo;
    resources.GetResource("ChallengeInfo", challengeInfo);
    challenges.ConfigureHud(challengeInfo);
    if (challengeInfo) challengeInfo->SetVisible(state.challengeStartPending);
    state.challengeStartPending = false;

    for (MenuHandler *handler : menus.LevelHandlers()) handler->Initialize();

    boost::shared_ptr<Material> defaultMaterial;
    if (resources.GetResource("default", defaultMaterial)) defaultMaterial->levelTag = game.GetUnpausedTickCount();

    game.FindLevelWidgets();

    if (state.levelName == "mainmenu") {
        menus.GetMainMenu().Reset();
        game.StartLevel();
        state.levelSetupInProgress = false;
    } else {
        game.GetLoadScreen().SetIsLevelLoaded(true);
    }
}

void LevelLoader::StartLevel() {
    const boost::shared_ptr<TolvaneGameScript> &script = held.script;
    StatsTracker &stats = game.GetStats();
    LuaVM::HostWork starting;
    if (script) {
        // The weapons the player carries in, for the level's start to give
        // (the inventory then restores their magazines and the one in hand).
        std::string carried;
        const PlayerInventory &carriedInventory = state.carriedInventory;
        if (carriedInventory.valid)
            for (const std::string &name : carriedInventory.weaponsHeld) carried += (carried.empty() ? "" : " ") + name;
        script->SetGlobal("CARRIED_WEAPONS", carried);
        script->CallFunction("LevelMain");
    }
    stats.OnLevelBuilt();
    {
        Properties payload;
        payload.Set("difficulty", state.difficulty);
        SendWithPayload(game.GetGameEvents(), "EnterLevel", payload);
    }
    game.GetLoadScreen().Enable(false);
    game.Pause(false);
    game.GetLetterBox().Enable(false);
    stats.OnLevelStart();
    if (state.levelName != "mainmenu") AccelCalibrate();

    boost::weak_ptr<UIElement> version;
    if (state.levelName == "mainmenu" && game.GetGameResources().GetResource("BuildVersion", version)) {
        Properties payload;
        payload.Set("text", std::string("Version 1.1 (Build ") + versionNumber + ")  ");
        SetElementRecvMessage(version, "SetText", payload);
    }
    if (gApplication) gApplication->RestartTickCounters();
}

void LevelLoader::DeferLevelLoad(const Properties &props) {
    if (levelLoadPending) return;
    std::string mapName = deferredMapName;
    props.Get<std::string>("mapname", mapName);
    // Nothing to load would leave the screen covered for good.
    if (mapName.empty()) {
        LogPrintf("ERROR: a level change that names no level is refused\n");
        return;
    }
    levelLoadPending = true;
    ScreenFader &fader = game.GetFader();
    fader.red = fader.green = fader.blue = 0.0f;
    fader.StartFadeOut(kLevelFadeRate);
    deferredMapName = mapName;
    props.Get<std::string>("difficulty", state.difficulty);
    if (!props.Get<std::string>("skyname", deferredSkyName)) deferredSkyName.clear();
    // The menu starts every game afresh; otherwise the player carries on.
    if (state.levelName == "mainmenu" || deferredMapName == "mainmenu")
        state.carriedInventory.Reset();
    else
        SaveInventory(state.carriedInventory, CachedPlayer(game.GetPlayer()));
}

void LevelLoader::DeferLevelLoadChallenge(const Challenge::Challenge *challenge) {
    if (!challenge) return;
    challengeLoadPending = true;
    state.challengeStartPending = true;
    ScreenFader &fader = game.GetFader();
    fader.red = fader.green = fader.blue = 0.0f;
    fader.StartFadeOut(kLevelFadeRate);
    deferredMapName = challenge->GetLevel();
    deferredSkyName = challenge->GetSkyLevel();
    state.difficulty = challenge->GetDifficulty();
    state.carriedInventory.Reset();
}

void LevelLoader::DeferLoadCheckpoint(bool fast) {
    ScreenFader &fader = game.GetFader();
    fader.red = fader.green = fader.blue = 0.0f;
    fader.StartFadeOut(fast ? kFastCheckpointFadeRate : kSlowCheckpointFadeRate);
    checkpointLoadPending = true;
}

bool LevelLoader::PerformAnyDeferredLevelLoad() {
    if (levelLoadPending) return PerformNormalDeferredLevelLoad();
    if (challengeLoadPending) return PerformChallengeDeferredLevelLoad();
    if (checkpointLoadPending) return PerformCheckpointDeferredLevelLoad();
    return false;
}

bool LevelLoader::PerformNormalDeferredLevelLoad() {
    if (game.GetFader().fraction < 1.0f) return false;
    game.GetLoadScreen().Enable(true);
    levelLoadPending = false;
    if (!deferredMapName.empty()) LoadLevel(deferredMapName, deferredSkyName, 1.0f);
    return true;
}

bool LevelLoader::PerformChallengeDeferredLevelLoad() {
    if (game.GetFader().fraction < 1.0f) return false;
    game.GetLoadScreen().Enable(true);
    challengeLoadPending = false;
    // The active challenge says where it starts; a request that outlived
    // its challenge starts nothing.
    const Challenge::Challenge *active = game.GetChallengeManager()->GetActiveChallenge();
    if (active) LoadLevel(deferredMapName, deferredSkyName, float(active->GetCheckpointStart()));
    return true;
}

bool LevelLoader::PerformCheckpointDeferredLevelLoad() {
    if (game.GetFader().fraction < 1.0f) return false;
    game.GetLoadScreen().Enable(true);
    checkpointLoadPending = false;
    const bool inLevel = !state.levelName.empty() && state.levelName != "mainmenu";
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
    if (inLevel && data.mapName != state.levelName) {
        RestartLevelFromEntry();
        return true;
    }
    game.LoadCheckpoint(data);
    return true;
}

void LevelLoader::RestartLevelFromEntry() {
    // The time played up to the death stays counted, as after a checkpoint.
    StatsTracker played;
    played.OnUpdateTotalTime(game.GetStats());
    const LevelEntry entry = levelEntry;
    const std::string map = state.levelName, sky = state.skyName;
    state.difficulty = entry.difficulty;
    state.carriedInventory = entry.inventory;
    LoadLevel(map, sky, entry.checkpoint);
    if (state.levelName == map) game.GetStats().OnUpdateTotalTime(played);
}

void LevelLoader::SaveCheckpoint(CheckpointSaveData &data) {
    data.difficulty = state.difficulty;
    // Without a player the record keeps a cleared inventory.
    SaveInventory(data.inventory, CachedPlayer(game.GetPlayer()));
    if (savingNextLevelCheckpoint) {
        Properties next;
        StatsMenuHandler::GetPropertiesForNextLevel(state.levelName, next);
        FillEndOfLevelCheckpoint(data, next);
        return;
    }
    levelHasCheckpoint = true;
    data.mapName = state.levelName;
    data.skyName = state.skyName;
    const StatsTracker &stats = game.GetStats();
    data.stats = stats;
    checkpointPickups = CheckpointPickups{state.levelName, state.levelCheckpoint, stats.pickupsTaken};
    data.gameTimeSeconds = float(game.GetGameClock().totalMsec * 0.001);
    data.checkpointNumber = state.levelCheckpoint;
    SaveVisibilityState(game.GetObjectManager(), data);
    game.GetClient()->GetRailCamera().SaveCheckpoint(data.railPosition);
}

void LevelLoader::LoadCheckpoint(CheckpointSaveData &data) {
    state.difficulty = data.difficulty;
    game.GetGameClock().totalMsec = double(data.gameTimeSeconds) * 1000.0;
    LoadLevel(data.mapName, data.skyName, data.checkpointNumber);
    // A missing level led back to the front end, where nothing is restored.
    if (state.levelName != data.mapName) return;
    StatsTracker &stats = game.GetStats();
    stats.OnCheckpointLoaded(data.stats);
    if (checkpointPickups.map == data.mapName && checkpointPickups.checkpoint == data.checkpointNumber)
        stats.pickupsTaken = checkpointPickups.taken;
    state.carriedInventory = data.inventory;
    levelHasCheckpoint = true;
    levelEntry.inventory = data.inventory;
    RestoreVisibilityState(game.GetObjectManager(), data);
    game.GetClient()->GetRailCamera().LoadCheckpoint(data.railPosition);
}

void LevelLoader::UpdateStatsScreen(Properties &bag) {
    // From here the level is won: it waits behind its results for the
    // player's Next level, however long that takes.
    state.levelOver = true;
    bag.Set("difficulty", state.difficulty);
    bag.Set("mapname", state.levelName);
    game.GetMenus().GetStatsMenu().UpdateStats(bag);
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
    Player *current = CachedPlayer(game.GetPlayer());
    RestoreInventory(state.carriedInventory, current);
    if (current && state.carriedInventory.valid && held.script) RaiseAmmoToFloors(*held.script, *current);
    state.levelSetupInProgress = false;
}
