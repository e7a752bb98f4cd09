// Script commands: fog, widget text, timed captions, camera jumps,
// checkpoints, results, weapons and the return to the main menu.
#include "Engine/LuaVM.h"
#include "Engine/ResourceManager.h"
#include "Engine/UIElement.h"
#include "Game/GameObject.h"
#include "Game/GameObjectManager.h"
#include "Game/ScriptUtil.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/level/LevelList.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/script/ScriptCommands.h"

namespace {

// The table commands take any script value; only a table is acted on.
// A table within the cap on one command's table.
bool IsTableArgument(TolvaneGameScript &script, const luabind::object &table, const char *command) {
    if (ScriptUtil::IsTable(table)) return script.AdmitTable(command, table);
    Log(kLogError, "ERROR: Ignored %s call for non-table parameter\n", command);
    return false;
}

bool TableBag(TolvaneGameScript &script, const luabind::object &table, const char *command, Properties &bag) {
    if (!IsTableArgument(script, table, command)) return false;
    ScriptUtil::PropertiesFromTable(bag, table);
    return true;
}

boost::shared_ptr<UIElement> FindWidget(ScriptHooks &game, const std::string &name) {
    boost::shared_ptr<UIElement> widget;
    game.GetGameResources().GetResource(name, widget);
    return widget;
}

}  // namespace

void TolvaneGameScript::LUA_SetFogParameters(const Table &table) {
    Properties bag;
    if (!TableBag(*this, table, "SetFogParameters", bag)) return;
    ScriptHooks *game = CurrentScriptHooks();
    const WorldHooks *world = CurrentWorldHooks();
    // Before any level nothing is read, nor said of the table.
    if (!game || !world || !world->HasWorldGeometry()) return;
    // Components are read in order up to the first missing one; each fog
    // limit is read once, so a wrong type warns once.
    FogSettings fog;
    const char *const keys[4] = {"r", "g", "b", "a"};
    int read = 0;
    while (read < 4 && bag.Get(keys[read], fog.colour[read])) ++read;
    fog.wholeColour = read == 4;
    fog.hasStart = bag.Get("fogstart", fog.start);
    fog.hasEnd = bag.Get("fogend", fog.end);
    game->SetFog(fog);
}

void TolvaneGameScript::LUA_SetUIWidgetText(const Table &table) {
    Properties bag;
    if (!TableBag(*this, table, "SetUIWidgetText", bag)) return;
    std::string text, widgetName;
    bag.GetRequired("text", text);
    bag.GetRequired("widget", widgetName);
    ScriptHooks *game = CurrentScriptHooks();
    if (!game) return;
    boost::shared_ptr<UIElement> widget = FindWidget(*game, widgetName);
    if (!widget) return;
    Properties payload;
    payload.Set("text", text);
    widget->RecvMessage("SetText", payload);
}

void TolvaneGameScript::LUA_StartActionCinematic(const std::string &widgetName, const std::string &text,
                                                 float minDelay, float characterReferenceCount, float fadeTime,
                                                 bool wait) {
    ScriptHooks *game = CurrentScriptHooks();
    if (!game) return;
    boost::shared_ptr<UIElement> widget = FindWidget(*game, widgetName);
    if (!widget) return;
    Properties payload;
    payload.Set("text", text);
    payload.Set("minDelay", minDelay);
    payload.Set("characterReferenceCount", characterReferenceCount);
    payload.Set("fadeTime", fadeTime);
    payload.Set("doWait", wait);
    widget->RecvMessage("Start", payload);
}

void TolvaneGameScript::LUA_JumpCameraToNearestPoint(const std::string &name) {
    ScriptHooks *game = CurrentScriptHooks();
    if (!game) return;
    boost::shared_ptr<GameObject> target = game->GetObjectManager().Get(name);
    if (!target) {
        Log(kLogPrint, "JumpSplineToNearestPoint: can't find object named '%s'\n", name.c_str());
        return;
    }
    WorldHooks *world = CurrentWorldHooks();
    TolvaneCamera *camera = world ? world->GetRailCamera() : nullptr;
    if (!camera) return;
    camera->JumpToNearestPoint(target->transform.position);
    // Face the new place at once instead of easing round to it.
    camera->Tick();
    camera->SnapFwd();
    camera->Tick();

    boost::shared_ptr<GameObject> visibility = game->GetObjectManager().Get("ObjectVisManager");
    if (!visibility) return;
    Properties payload;
    payload.Set("name", name);
    visibility->RecvMessage("SkipToTrigger", payload);
}

void TolvaneGameScript::LUA_SaveCheckpoint(float checkpoint) {
    ScriptHooks *game = CurrentScriptHooks();
    if (!game || !AdmitCheckpointSave("SaveCheckpoint")) return;
    // The collection before the record walks everything the scripts hold:
    // that walk is their work, charged to the call by what they hold (it
    // stops here when spent).
    LuaVM &vm = GetLuaVM();
    if (!LuaVM::ChargeWork(vm.GetState(), long(vm.MemoryInUse() / LuaVM::kCollectBytesPerStep))) {
        LuaVM::StopIfSpent(vm.GetState());
        return;
    }
    const float before = game->GetLevelCheckpoint();
    game->SetLevelCheckpoint(checkpoint);
    bool refused = false;
    {
        // The collection itself, the record and the write to the disk, once a
        // tick at most: a slow disk, a busy machine or the memory manager's
        // own work on what the collection frees is not the script's.
        LuaVM::HostWork saving;
        vm.GarbageCollectFull();
        ::SaveCheckpoint(&refused);
    }
    // A number no read would take leaves the level where it was.
    if (refused) {
        game->SetLevelCheckpoint(before);
        return;
    }
    if (boost::shared_ptr<GameObject> player = game->GetPlayer().lock()) {
        Properties payload;
        player->RecvMessage("ShowCheckpointMessage", payload);
    }
}

void TolvaneGameScript::LUA_UpdateResultsScreen(const Table &table) {
    // Admitted first: a loop of refused showings reads no table.
    LoadHooks *loads = CurrentLoadHooks();
    if (!loads || !AdmitResultsScreen("UpdateResultsScreen")) return;
    // The message names the game module's operation.
    Properties bag;
    if (!TableBag(*this, table, "UpdateStatsScreen", bag)) return;
    // Scoring the level, starting the results' music and keeping the record
    // and the next level's checkpoint are the game's own work, once a tick
    // at most: on a slow machine they are not the script's to pay for.
    LuaVM::HostWork scoring;
    loads->UpdateStatsScreen(bag);
}

void TolvaneGameScript::LUA_GiveWeapon(const Table &table) {
    if (!ScriptUtil::IsTable(table)) {
        Log(kLogError, "ERROR: Ignored GiveWeapon call for non-table parameter\n");
        return;
    }
    ScriptHooks *game = CurrentScriptHooks();
    boost::shared_ptr<GameObject> player = game ? game->GetPlayer().lock() : boost::shared_ptr<GameObject>();
    if (!player || !AdmitWeapon("GiveWeapon", table)) return;
    // The same bag is the message and the weapon's construction table.
    Properties bag;
    ScriptUtil::PropertiesFromTable(bag, table);
    player->RecvMessage("GiveWeapon", bag);
}

void TolvaneGameScript::LUA_ReturnToMainMenu() {
    LoadHooks *loads = CurrentLoadHooks();
    if (!loads) return;
    // A second request while one is pending is dropped there; the track stops again all the same.
    loads->DeferLoad(LevelRequest::Level(kFrontEndName));
    if (gSound) gSound->StopBackgroundTrack(false);
}
