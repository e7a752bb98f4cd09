// Script commands: state, fades, cinematics, camera, sound, resources,
// the player and challenges; and the registration of every command from
// "LoadSound" on (the commands that take tables live in ScriptCommandsTables).
#include <algorithm>

#include "Engine/ResourceManager.h"
#include "Engine/SystemEvents.h"
#include "Engine/UIElement.h"
#include "Game/GameObject.h"
#include "Game/GameObjectManager.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "Util/WholeNumber.h"
#include "xo/xoFileSystem.h"
#include "code/game/level/ScreenFader.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/player/Player.h"
#include "code/game/save/Settings.h"
#include "code/game/script/ScriptCommands.h"

namespace {

// A name a script gave, as a line quotes it: held to the name limit.
std::string Quoted(const std::string &name) {
    // The length goes along with the pointer, so the text is not taken to end at a zero byte. The
    // two commands that quote names, SetCoverNode and Release, never pass through AdmitName, so
    // this is where an overlong name is cut down for their log lines.
    return vesk::PrintableText(name.data(), name.size(), TolvaneGameScript::kMaxNameBytes);
}

// Looks the camera up afresh on every call, so no command keeps a pointer from one call to the
// next. The answer may be null, either because no world hooks are set or because the world gives
// no camera, so each caller tests it before use.
TolvaneCamera *RailCamera() {
    WorldHooks *world = CurrentWorldHooks();
    return world ? world->GetRailCamera() : nullptr;
}

// The sound commands leave a missing or empty name alone.
bool Named(const char *name) { return gSound && name && *name; }

}  // namespace

// Sound.

void TolvaneGameScript::LUA_LoadSound(const char *name) {
    // Named comes first: without a sound module or a name, AdmitName is not asked and nothing is
    // logged. AdmitName lets 256 bytes through and refuses 257. Loading does not count towards the
    // 32 sound commands of a tick, as AdmitSound is not called here.
    if (Named(name) && AdmitName("LoadSound", name)) gSound->LoadSound(name);
}

void TolvaneGameScript::LUA_UnloadSound(const char *name) {
    if (Named(name)) gSound->UnloadSound(name);
}

void TolvaneGameScript::LUA_StartSound(const std::string &name) {
    // AdmitSound keeps one count per tick for StartSound, StartBackgroundTrack and
    // QueueBackgroundTrack together, and starts again from 0 when the tick number changes. The
    // 32nd command in a tick still plays, and the 33rd is refused. Only the first refusal is
    // logged. An empty or overlong name uses up none of the allowance, because it is turned away
    // before the count goes up.
    if (Named(name.c_str()) && AdmitSound("StartSound", name.c_str())) gSound->PlaySound(name.c_str());
}

void TolvaneGameScript::LUA_StartBackgroundTrack(const std::string &name) {
    // Draws on the same count as StartSound: after 31 sounds in a tick one track can still start,
    // and a second is refused.
    if (Named(name.c_str()) && AdmitSound("StartBackgroundTrack", name.c_str()))
        gSound->StartBackgroundTrack(name, 0.025f);
}

void TolvaneGameScript::LUA_StopBackgroundTrack(bool immediate) {
    // Stopping needs no admission, so a script that has used up its sound commands for the tick
    // can still silence the music.
    if (gSound) gSound->StopBackgroundTrack(immediate);
}

void TolvaneGameScript::LUA_QueueBackgroundTrack(const std::string &name) {
    // Queueing counts as a sound command of its own, even if the script also started a track in
    // the same tick.
    if (Named(name.c_str()) && AdmitSound("QueueBackgroundTrack", name.c_str()))
        gSound->QueueBackgroundTrack(name, 0.025f);
}

void TolvaneGameScript::LUA_SetBackgroundTrackVolume(float volume) {
    if (gSound) gSound->SetBackgroundTrackVolume(volume);
}

// Camera.

void TolvaneGameScript::LUA_SetCameraSpeed(float speed, float ease) {
    // Finite numbers only reach here; these bounds keep the ride's speed
    // finite too. Each advancing tick multiplies the gap to the target speed
    // by 1 - ease: an ease up to 2 never widens it (below 1 it closes from
    // one side, from 1 it swings across the target, ever less), one past 2
    // widens it every tick without end. And no ride runs a whole level in
    // one frame.
    const float kMaxSpeed = 10000.0f;
    // By the rule above, take a gap of 10: an ease of 0.5 leaves 5, then 2.5; an ease of 1.5 gives
    // -5, then 2.5; an ease of 2 swings between -10 and 10 without shrinking; an ease of 3 would
    // give -20, then 40, and so on. That makes 2 the largest value that does not run away.
    const float kMaxEase = 2.0f;
    // The bound is the same on both sides, so a negative speed keeps its sign: -20000 becomes
    // -10000, and -50 stays as it is.
    speed = std::min(kMaxSpeed, std::max(-kMaxSpeed, speed));
    if (TolvaneCamera *camera = RailCamera()) camera->SetSpeed(speed, std::min(ease, kMaxEase));
}

void TolvaneGameScript::LUA_SetCameraMaxTurnDegPerFrame(float degrees) {
    if (TolvaneCamera *camera = RailCamera()) camera->SetMaxTurnDegPerFrame(degrees);
}

void TolvaneGameScript::LUA_SetCameraTurnFracPerFrame(float fraction) {
    if (TolvaneCamera *camera = RailCamera()) camera->SetTurnFracPerFrame(fraction);
}

// The order of the arguments matters. std::max returns its first argument unless that is less than
// the second, and no comparison with NaN is true, so NaN gives 1. Written the other way round, NaN
// would get past std::max and come out of std::min as 179. Ordinary values are simply clamped: 0
// becomes 1, 60 stays 60 and 200 becomes 179.
void TolvaneGameScript::LUA_ZoomFov(float fov) {
    // NaN lands on the lower bound.
    if (TolvaneCamera *camera = RailCamera()) camera->StartFovZoomEffect(std::min(179.0f, std::max(1.0f, fov)));
}

void TolvaneGameScript::LUA_StartDeadEffect() {
    if (TolvaneCamera *camera = RailCamera()) camera->StartDeadEffect();
}

void TolvaneGameScript::LUA_StopDeadEffect() {
    if (TolvaneCamera *camera = RailCamera()) camera->StopDeadEffect();
}

void TolvaneGameScript::LUA_SetCoverNode(const std::string &name) {
    ScriptHooks *game = CurrentScriptHooks();
    if (!game) return;
    // An empty name gets a line of its own and returns before the lookup, since the later message
    // would only show a pair of empty quotes.
    if (name.empty()) {
        Log(kLogError, "ERROR: SetCoverNode called with empty node name\n");
        return;
    }
    // The shared pointer keeps the node alive until the command returns, and so for as long as its
    // position is being read.
    boost::shared_ptr<GameObject> node = game->GetObjectManager().Get(name);
    TolvaneCamera *camera = RailCamera();
    if (node && camera)
        camera->SetCoverPos(node->transform.position);
    else
        Log(kLogError, "ERROR: SetCoverNode: no node named '%s'\n", Quoted(name).c_str());
}

// Fades and the letterbox.

void TolvaneGameScript::LUA_SetFadeBlack() {
    if (ScreenHooks *screen = CurrentScreenHooks()) screen->FadeSetBlack();
}

void TolvaneGameScript::LUA_StartFadeIn(float rate) {
    if (ScreenHooks *screen = CurrentScreenHooks()) screen->FadeIn(rate);
}

void TolvaneGameScript::LUA_StartFadeOut(float rate) {
    if (ScreenHooks *screen = CurrentScreenHooks()) screen->FadeOut(rate);
}

void TolvaneGameScript::LUA_SetFadeColor(float r, float g, float b) {
    if (ScreenHooks *screen = CurrentScreenHooks()) screen->SetFadeColor(r, g, b);
}

// The switch is a number, not a boolean: anything above 0 shows the fade, so 0.5 counts as on,
// while 0, a negative number and NaN all count as off.
void TolvaneGameScript::LUA_EnableFade(float on) {
    if (ScreenHooks *screen = CurrentScreenHooks()) screen->ShowFade(on > 0.0f);
}

void TolvaneGameScript::LUA_LetterBoxOn(float rate, bool dim, bool showControls) {
    if (ScreenHooks *screen = CurrentScreenHooks()) screen->LetterBoxMoveIn(rate, dim, showControls);
}

void TolvaneGameScript::LUA_LetterBoxOff(float rate) {
    if (ScreenHooks *screen = CurrentScreenHooks()) screen->LetterBoxMoveOut(rate);
}

// Reads its number as EnableFade does: above 0 is on, anything else is off.
void TolvaneGameScript::LUA_EnableLetterBox(float on) {
    if (ScreenHooks *screen = CurrentScreenHooks()) screen->EnableLetterBox(on > 0.0f);
}

// Game state and the world.

void TolvaneGameScript::LUA_Pause(float on) {
    // Only a number above 0 pauses. Passing 0 is how a script lifts the pause, so the argument
    // cannot be left out of a change to this command.
    if (ScreenHooks *screen = CurrentScreenHooks()) screen->Pause(on > 0.0f);
}

void TolvaneGameScript::LUA_StartCinematic() {
    if (ScriptHooks *game = CurrentScriptHooks()) game->SetCinematicRunning(true);
}

void TolvaneGameScript::LUA_StopCinematic() {
    if (ScriptHooks *game = CurrentScriptHooks()) game->SetCinematicRunning(false);
}

bool TolvaneGameScript::LUA_CinematicIsEnabled() {
    ScriptHooks *game = CurrentScriptHooks();
    // Without a game the answer is false, and the hooks are tested first so that they are never
    // called through a null pointer.
    return game && game->IsCinematicRunning();
}

void TolvaneGameScript::LUA_SetIsWorldVisible(bool visible) {
    if (ScriptHooks *game = CurrentScriptHooks()) game->SetWorldVisible(visible);
}

void TolvaneGameScript::LUA_HideSky(bool hide) {
    if (ScriptHooks *game = CurrentScriptHooks()) game->HideSky(hide);
}

void TolvaneGameScript::LUA_SetClearColor(float r, float g, float b) {
    // A script gives three components only; alpha is fixed at 1 here.
    if (gGfx) gGfx->SetClearColor(r, g, b, 1.0f);
}

void TolvaneGameScript::LUA_LoadCheckpoint() {
    // Hands in a request through DeferLoad, as ReturnToMainMenu does. A request made while another
    // is pending is dropped there, so when a script asks for both in a row, the first one counts.
    if (LoadHooks *loads = CurrentLoadHooks()) loads->DeferLoad(LevelRequest::Checkpoint(false));
}

void TolvaneGameScript::LUA_CachePlayerPointer() {
    if (ScriptHooks *game = CurrentScriptHooks()) game->CachePlayerPointer();
}

void TolvaneGameScript::LUA_PostSkipChunks() {
    if (LoadHooks *loads = CurrentLoadHooks()) loads->PostSkipChunks();
}

// Settings and input.

bool TolvaneGameScript::LUA_ToolTipsEnabled() { return IsHelpTextEnabled(); }

bool TolvaneGameScript::LUA_ControlSwapEnabled() { return IsControlToggleEnabled(); }

void TolvaneGameScript::LUA_Calibrate() {
    // The event takes a payload by its signature, but this one has nothing to say beyond its name,
    // so the payload stays empty.
    SystemEventData payload;
    SendSystemEvent("OnClickPause_Calibrate", payload);
}

// Resources and objects.

void TolvaneGameScript::LUA_FreeModel(const std::string &name) {
    if (ScriptHooks *game = CurrentScriptHooks()) game->GetGameResources().FreeModel(name);
}

void TolvaneGameScript::LUA_FreeMaterial(const std::string &name) {
    if (ScriptHooks *game = CurrentScriptHooks()) game->GetGameResources().FreeMaterial(name);
}

void TolvaneGameScript::LUA_FreeTexture(const std::string &name) {
    if (ScriptHooks *game = CurrentScriptHooks()) game->GetGameResources().FreeTexture(name);
}

void TolvaneGameScript::LUA_Release(const std::string &name) {
    // The result of the lookup goes straight to the manager's Release without a test here. Its
    // false answer is what brings the error line, so a failed release can leave two lines in the
    // log: the manager's reason, and this one with the name.
    ScriptHooks *game = CurrentScriptHooks();
    if (!game) return;
    // The manager reports why it could not; this names the object.
    if (!game->GetObjectManager().Release(game->GetObjectManager().Get(name)))
        Log(kLogError, "ERROR: Tried to release unknown object '%s'\n", Quoted(name).c_str());
}

// The player. Without a player object these do nothing, silently.

void TolvaneGameScript::LUA_SetPlayerHealth(float health) {
    ScriptHooks *game = CurrentScriptHooks();
    // The player is held by a weak pointer. No game, an expired player and an object that is not a
    // Player all end up as null here, and so take the same silent return.
    Player *player = game ? dynamic_cast<Player *>(game->GetPlayer().lock().get()) : nullptr;
    if (!player) return;
    player->health = TruncateToInt(health);
    // Has to follow the assignment, or the display would be brought up to date with the old
    // health. SetAmmo has no such call and leaves its count to the next refresh.
    player->UpdateHealthUI();
}

void TolvaneGameScript::LUA_SetAmmo(float kind, float amount) {
    ScriptHooks *game = CurrentScriptHooks();
    Player *player = game ? dynamic_cast<Player *>(game->GetPlayer().lock().get()) : nullptr;
    if (!player) return;
    // A negative count means nothing; it is 0, never a wrapped huge number.
    // No more than the player can carry: a count past the cap is one no play
    // reaches, and a checkpoint would keep it. The HUD shows the new count
    // at its next refresh.
    const AmmoType ammo = AmmoType(TruncateToInt(kind));
    // The cap belongs to the ammo type, so the type is worked out first. With a cap of 30, an
    // amount of 50 is stored as 30, 12 stays 12, and -5 is stored as 0.
    player->SetAmmoCountForType(ammo, std::min(TruncateToCount(amount), player->GetAmmoCap(ammo)));
}

// Challenges. Without a selected challenge the queries answer false or -1.

bool TolvaneGameScript::LUA_IsChallengeActive() {
    ProgressHooks *progress = CurrentProgressHooks();
    return progress && progress->IsChallengeActive();
}

bool TolvaneGameScript::LUA_IsActiveChallengeWonAtEndOfLevel() {
    ProgressHooks *progress = CurrentProgressHooks();
    return progress && progress->IsActiveChallengeWonAtEndOfLevel();
}

float TolvaneGameScript::LUA_GetChallengeCheckpointEnd() {
    ProgressHooks *progress = CurrentProgressHooks();
    return progress ? progress->GetChallengeCheckpointEnd() : -1.0f;
}

void TolvaneGameScript::LUA_CompleteActiveChallengeAndSave() {
    ProgressHooks *progress = CurrentProgressHooks();
    // Completing and failing share one allowance per tick, so whichever comes first in a tick
    // stands and the other is refused. The hooks are tested before AdmitChallengeSave because a
    // successful admission marks the tick as used; a call that could save nothing must not spend
    // it. Outside the game's ticks there is no such limit.
    if (progress && AdmitChallengeSave("CompleteActiveChallengeAndSave")) progress->CompleteActiveChallenge();
}

void TolvaneGameScript::LUA_FailActiveChallengeAndSave() {
    ProgressHooks *progress = CurrentProgressHooks();
    // Uses the same mark as CompleteActiveChallengeAndSave: a script that completes a challenge
    // and then fails it within one tick leaves it completed.
    if (progress && AdmitChallengeSave("FailActiveChallengeAndSave")) progress->RestartChallengeEarly();
}

void TolvaneGameScript::LUA_ActiveChallengeEnterLevel() {
    ProgressHooks *progress = CurrentProgressHooks();
    ScriptHooks *game = CurrentScriptHooks();
    // The check for an active challenge must stay ahead of the stripping below; otherwise a level
    // entered in ordinary play would take the player's weapons away.
    if (!progress || !game || !progress->IsChallengeActive()) return;
    // A challenge starts from nothing: its level gives what it wants.
    boost::shared_ptr<Player> current = boost::dynamic_pointer_cast<Player>(game->GetPlayer().lock());
    // Stripping comes before the challenge's own entry, so that anything handed out during that
    // entry is kept. Without a Player this step is skipped, but the challenge still enters the
    // level.
    if (current) current->RemoveAllWeaponsAndAmmo();
    // The challenge receives the very Lua state whose script is calling this command, so whatever
    // it does there happens while that script is still in the middle of its call.
    progress->ActiveChallengeEnterLevel(mVM);
}

// Called by the TolvaneGameScript constructor, which passes the finished class to luabind's module
// afterwards. Scripts reach these commands through the global "game", which the constructor sets
// to the host object.
void RegisterStateCommands(GameScriptClass &commands) {
    typedef TolvaneGameScript S;
    // The quoted names are what scripts call, as in game:LoadSound(name), so changing one breaks
    // the scripts that use it, while the C++ names can change freely. luabind takes the argument
    // types from each method's signature: changing a parameter's type also changes what a script
    // may pass. A new command cannot be reached from scripts until it is registered.
    commands.def("LoadSound", &S::LUA_LoadSound)
        .def("UnloadSound", &S::LUA_UnloadSound)
        .def("SetCameraSpeed", &S::LUA_SetCameraSpeed)
        .def("SetCameraMaxTurnDegPerFrame", &S::LUA_SetCameraMaxTurnDegPerFrame)
        .def("SetCameraTurnFracPerFrame", &S::LUA_SetCameraTurnFracPerFrame)
        .def("Release", &S::LUA_Release)
        .def("SetFadeBlack", &S::LUA_SetFadeBlack)
        .def("StartFadeIn", &S::LUA_StartFadeIn)
        .def("StartFadeOut", &S::LUA_StartFadeOut)
        .def("SetFadeColor", &S::LUA_SetFadeColor)
        .def("EnableFade", &S::LUA_EnableFade)
        .def("LetterBoxOn", &S::LUA_LetterBoxOn)
        .def("LetterBoxOff", &S::LUA_LetterBoxOff)
        .def("EnableLetterBox", &S::LUA_EnableLetterBox)
        .def("StartSound", &S::LUA_StartSound)
        .def("StartBackgroundTrack", &S::LUA_StartBackgroundTrack)
        .def("StopBackgroundTrack", &S::LUA_StopBackgroundTrack)
        .def("QueueBackgroundTrack", &S::LUA_QueueBackgroundTrack)
        .def("SetBackgroundTrackVolume", &S::LUA_SetBackgroundTrackVolume)
        .def("ZoomFov", &S::LUA_ZoomFov)
        .def("StartDeadEffect", &S::LUA_StartDeadEffect)
        .def("StopDeadEffect", &S::LUA_StopDeadEffect)
        .def("GiveWeapon", &S::LUA_GiveWeapon)
        .def("Pause", &S::LUA_Pause)
        .def("SetCoverNode", &S::LUA_SetCoverNode)
        .def("Calibrate", &S::LUA_Calibrate)
        .def("ToolTipsEnabled", &S::LUA_ToolTipsEnabled)
        .def("UpdateResultsScreen", &S::LUA_UpdateResultsScreen)
        .def("SetFogParameters", &S::LUA_SetFogParameters)
        .def("HideSky", &S::LUA_HideSky)
        .def("SetUIWidgetText", &S::LUA_SetUIWidgetText)
        .def("StartCinematic", &S::LUA_StartCinematic)
        .def("CinematicIsEnabled", &S::LUA_CinematicIsEnabled)
        .def("StopCinematic", &S::LUA_StopCinematic)
        .def("JumpCameraToNearestPoint", &S::LUA_JumpCameraToNearestPoint)
        .def("SaveCheckpoint", &S::LUA_SaveCheckpoint)
        .def("LoadCheckpoint", &S::LUA_LoadCheckpoint)
        .def("SetIsWorldVisible", &S::LUA_SetIsWorldVisible)
        .def("CachePlayerPointer", &S::LUA_CachePlayerPointer)
        .def("StartActionCinematic", &S::LUA_StartActionCinematic)
        .def("PostSkipChunks", &S::LUA_PostSkipChunks)
        .def("ControlSwapEnabled", &S::LUA_ControlSwapEnabled)
        .def("FreeModel", &S::LUA_FreeModel)
        .def("FreeMaterial", &S::LUA_FreeMaterial)
        .def("FreeTexture", &S::LUA_FreeTexture)
        .def("IsActiveChallengeWonAtEndOfLevel", &S::LUA_IsActiveChallengeWonAtEndOfLevel)
        .def("IsChallengeActive", &S::LUA_IsChallengeActive)
        .def("CompleteActiveChallengeAndSave", &S::LUA_CompleteActiveChallengeAndSave)
        .def("FailActiveChallengeAndSave", &S::LUA_FailActiveChallengeAndSave)
        .def("ReturnToMainMenu", &S::LUA_ReturnToMainMenu)
        .def("SetAmmo", &S::LUA_SetAmmo)
        .def("SetPlayerHealth", &S::LUA_SetPlayerHealth)
        .def("GetChallengeCheckpointEnd", &S::LUA_GetChallengeCheckpointEnd)
        .def("ActiveChallengeEnterLevel", &S::LUA_ActiveChallengeEnterLevel)
        .def("SetClearColor", &S::LUA_SetClearColor);
}
