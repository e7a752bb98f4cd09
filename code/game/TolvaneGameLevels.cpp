// Level loading, deferred loads, death, checkpoints and the end of a level.
#include <string>

#include "AccelFilter.h"
#include "Engine/Application.h"
#include "Engine/Material.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleSound.h"
#include "TolvaneGame.h"
#include "TolvaneGameLevel.h"
#include "TolvaneGameScript.h"
#include "Util/Log.h"

namespace {

// The build named in the main menu's version label.
const char *const versionNumber = "4455";

// Every request covers the screen in black before its load.
const float kLevelFadeRate = 1.0f / 22.5f;
const float kFastCheckpointFadeRate = 1.0f / 15.0f;
const float kSlowCheckpointFadeRate = 1.0f / 60.0f;

void SendWithPayload(EventHost<Properties> &host, const char *name, Properties &payload) {
    EventHost<Properties>::EventPtr event;
    if (host.GetEvent(name, event)) event->Send(payload);
}

}  // namespace

void TolvaneGame::LoadLevel(const std::string &name, const std::string &sky, float checkpoint) {
    if (name == "mainmenu") {
        // Going back to the menu ends any bonus-map or challenge run.
        SetCheckpointFileId(1);
        RemoveCheckpoint();
        SetCheckpointFileId(0);
    }
    if (gSound) gSound->StopEverything();
    Pause(true);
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

    emitterDefinitions.pairs.clear();
    ReleaseWorldObjects();
    if (changed && hadLevel && script) script->CallFunction("UnloadLevelSounds");

    script.reset(new TolvaneGameScript());
    stats.Reset();
    mainMenuHandler.Shutdown();
    aboutMenuHandler.Shutdown();
    debugMenuHandler.Shutdown();
    difficultyMenuHandler.Shutdown();
    playerUIHandler.Shutdown();
    letterBox.Shutdown();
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

    boost::weak_ptr<UIElement> challengeInfo;
    if (resources.GetResource("ChallengeInfo", challengeInfo)) SetElementVisible(challengeInfo, challengeStartPending);
    challengeStartPending = false;

    mainMenuHandler.Initialize();
    aboutMenuHandler.Initialize();
    debugMenuHandler.Initialize();
    difficultyMenuHandler.Initialize();
    playerUIHandler.Initialize();
    letterBox.Initialize();

    boost::shared_ptr<Material> defaultMaterial;
    if (resources.GetResource("default", defaultMaterial)) defaultMaterial->levelTag = unpausedTickCount;

    resources.GetResource("DialogueRoot", dialogueRoot);
    resources.GetResource("CenterPrintElements", centerPrintElements);
    resources.GetResource("CenterPrint", centerPrint);

    if (levelName == "mainmenu") {
        mainMenuHandler.Reset();
        StartLevel();
        levelSetupInProgress = false;
    } else {
        loadScreen.SetIsLevelLoaded(true);
    }
}

void TolvaneGame::StartLevel() {
    if (script) script->CallFunction("LevelMain");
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
    // The carried inventory is taken from the player once the player exists.
    if (levelName == "mainmenu" || deferredMapName == "mainmenu") carriedInventory.Reset();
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
    // Challenges start from their own checkpoint; without them there is
    // nothing to start, and the request is only consumed.
    return true;
}

bool TolvaneGame::PerformCheckpointDeferredLevelLoad() {
    if (fader.fraction < 1.0f) return false;
    loadScreen.Enable(true);
    checkpointLoadPending = false;
    CheckpointSaveData data;
    if (ReadCheckpointFromDisk(data)) {
        LoadCheckpoint(data);
    } else {
        // Behind a covered screen and a paused game the player could do
        // nothing: back to the menu instead.
        LogPrintf("ERROR: the checkpoint cannot be read; back to the main menu\n");
        LoadLevel("mainmenu", "", 1.0f);
    }
    return true;
}

void TolvaneGame::OnPlayerDied() {
    UpdateCheckpointTime(stats);
    playerDied = true;
}

void TolvaneGame::TickDeath() {
    // Only a player object can present its death; without one there is
    // nothing to wait for and nothing to reload.
    playerDied = false;
}

void TolvaneGame::SaveCheckpoint(CheckpointSaveData &data) {
    data.difficulty = difficulty;
    if (savingNextLevelCheckpoint) return;  // filled from the statistics screen's next level
    data.mapName = levelName;
    data.skyName = skyName;
    data.stats = stats;
    data.gameTimeSeconds = float(gameClock.totalMsec * 0.001);
    data.checkpointNumber = levelCheckpoint;
    SaveVisibilityState(data);
    client.GetRailCamera().SaveCheckpoint(data.railPosition);
}

void TolvaneGame::LoadCheckpoint(CheckpointSaveData &data) {
    difficulty = data.difficulty;
    gameClock.totalMsec = double(data.gameTimeSeconds) * 1000.0;
    LoadLevel(data.mapName, data.skyName, data.checkpointNumber);
    stats.OnCheckpointLoaded(data.stats);
    carriedInventory = data.inventory;
    RestoreVisibilityState(data);
    client.GetRailCamera().LoadCheckpoint(data.railPosition);
}

void TolvaneGame::PostSkipChunks() { levelSetupInProgress = false; }
