#include "code/game/TolvaneGame.h"

#include <GLES/gl.h>

#include <algorithm>
#include <vector>

#include "Engine/Application.h"
#include "Engine/DebugDraw.h"
#include "Engine/FactoryCreators.h"
#include "Engine/Material.h"
#include "Engine/ModelMdl.h"
#include "Engine/ModelSprite.h"
#include "Engine/UIElement.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModulePlatform.h"
#include "System/SystemModuleSound.h"
#include "Util/Log.h"
#include "code/game/materials/GameMaterials.h"
#include "code/game/level/LevelList.h"
#include "code/game/level/OrthoPass.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/objects/Blow.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/script/TolvaneGameScript.h"
#include "code/game/shell/TolvaneApplication.h"
#include "code/game/ui/CharacterPane.h"
#include "code/game/ui/HudKeys.h"
#include "code/game/ui/ScreenCover.h"
#include "Target/desktop/ShellPlatform.h"

const char *const TolvaneGame::kGameEvents[13] = {
    "Tap",           "FinishedCalibrationTutorial", "FrameTick",       "DrawUIElements",
    "DrawReticle",   "EnterLevel",                  "HealthAmmoCheat", "ToggleFreeLook",
    "DrawMuzzleFlash", "DrawMonsterMuzzleFlash",    "MonsterDied",     "PlayerTookDamage",
    "PlayerWasConstricted"};

// The game has always stepped by this float (30 steps make 1000.00008 ms).
const double TolvaneGame::kGameClockStepMs = double(33.333336f);

namespace {

const std::string sStringFrameTick("FrameTick");

// The objects of one frame, without and with blending; emptied, never freed.
struct DrawVisitor {
    std::vector<boost::shared_ptr<GameObject> > opaque;
    std::vector<boost::shared_ptr<GameObject> > blended;
};
DrawVisitor sDrawVisitor;

bool sIsRunningTick = false;

void SetDefaultRenderState() {
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_FOG);
}

template <class T>
void TickIfAlive(const boost::weak_ptr<T> &ref) {
    if (boost::shared_ptr<T> p = ref.lock()) p->Tick();
}

}  // namespace

Application::ModulePtr CreateTolvaneGame(Properties &) { return Application::ModulePtr(new TolvaneGame); }

TolvaneGame::TolvaneGame() : GameInterface("TolvaneGame"), client(0) {
    gGame = this;
    // The world's objects reach this module through the store that built them.
    objectManager.SetHost(this);
    for (const char *name : kGameEvents) AddEvent(name);
    // After the events: its play data listens to them.
    challengeManager.reset(new Challenge::Manager(*this));
    if (gSystemEvents) {
        gSystemEvents->AddEvent("StartFastMode");
        gSystemEvents->AddEvent("StopFastMode");
        gSystemEvents->AddEvent("SkipCinematic");
        Subscribe(gSystemEvents, "SkipCinematic", fastdelegate::MakeDelegate(this, &TolvaneGame::OnSkipCinematic));
        Subscribe(gSystemEvents, "StartFastMode", fastdelegate::MakeDelegate(this, &TolvaneGame::OnStartFastMode));
        Subscribe(gSystemEvents, "StopFastMode", fastdelegate::MakeDelegate(this, &TolvaneGame::OnStopFastMode));
    }
    RegisterGameMaterials(resources);
    RegisterGameWidgets(resources);
    resources.models.factory.Register("ModelMdl", &NewModel<ModelMdl>);
    resources.models.factory.Register("ModelSprite", &NewModel<ModelSprite>);
}

TolvaneGame::~TolvaneGame() {
    // World objects go while this module still answers for gGame, silently.
    state.levelSetupInProgress = true;
    // The module's events go first: nothing is sent from here on, and each
    // object that goes would otherwise look for its place among all the
    // listeners of "FrameTick", a square of the work (seconds, as the game
    // ends, for a world of thousands of alarms).
    EventMap gone;
    gone.pairs.swap(events.pairs);
    gone.pairs.clear();
    ReleaseWorldObjects();
    // A pointer to a module that is gone would only invite use after free.
    if (gGame == this) gGame = nullptr;
}

void TolvaneGame::ReleaseWorldObjects() {
    // Taken out first: a dying object that looks itself up finds nothing.
    GameObjectManager::ObjectMap::Sequence doomed;
    doomed.swap(objectManager.objects.pairs);
    doomed.clear();
}

bool TolvaneGame::OnInitialize() {
    // What a killed save left behind goes before anything is read or saved.
    RemoveStaleSaveTemporaries();
    // The menus, the challenges and the saved progress all read the levels.
    LevelList::Load();
    loadScreen.Initialize(*this);
    loadScreen.Enable(true);
    OnCreateResource();
    if (gSound) gSound->LoadPersistentData();
    script.reset(new TolvaneGameScript());
    script->LoadModule("TolvaneGame");
    if (!challengeManager->IsConfigured()) challengeManager->ConfigureChallenges();
    client.Initialize();
    menus.GetStatsMenu().OnGameInitialized();
    std::string startLevel;
    if (script->GetGlobal("StartLevel", startLevel) && !startLevel.empty()) LoadLevel(startLevel, "", 1.0f);
    return true;
}

void TolvaneGame::OnShutdown() {
    state.levelSetupInProgress = true;
    emitters.ClearDefinitions();
    if (gSound) {
        gSound->PauseBackgroundTrack(true);
        gSound->StopEverything();
    }
}

bool TolvaneGame::IsLevelLoaded() const { return level && level->loaded; }

bool TolvaneGame::GetScene(TolvaneScene *&scene) {
    if (!level) return false;
    scene = &level->GetScene();
    return true;
}

const TolvaneScene *TolvaneGame::GetWorldScene() const { return level ? &level->GetScene() : nullptr; }

bool TolvaneGame::GetLevelFogEnd(float &distance) const {
    if (!level) return false;
    distance = level->world.fogEnd;
    return true;
}

bool TolvaneGame::GetSkybox(SkyboxScene *&sky) {
    if (!level) return false;
    sky = &level->GetSkybox();
    return true;
}

const XAnimData *TolvaneGame::GetLevelXanim(const std::string &name) {
    // Without a level there is nothing to give, and nothing to report.
    if (!level) return nullptr;
    return level->GetScene().GetXanim(name);
}

void TolvaneGame::CallScriptFunction(const std::string &name) {
    if (script) script->CallFunction(name);
}

void TolvaneGame::OnTick() {
    if (sIsRunningTick) return;
    sIsRunningTick = true;
    if (loader.PerformAnyDeferredLevelLoad()) {
        sIsRunningTick = false;
        return;
    }
    if (script) script->Tick();
    loadScreen.Tick();
    menus.GetDebugMenu().Tick();
    // The results have been scored: time spent on them is not play.
    stats.Tick(ShouldAdvanceGameTime() && !IsLevelOver());
    hudKeys.Tick(KeyScene());
    if (paused)
        TickPaused();
    else
        TickUnpaused();
    sIsRunningTick = false;
}

void TolvaneGame::TickPaused() {
    menus.GetPauseMenu().Tick();
    // The calibration tutorial holds the game and asks for an aim: the aim
    // follows the keys and the mouse meanwhile.
    if (menus.GetPlayerUI().IsTutorialShown()) client.TickAim();
    // A fade that leads into a load runs on while the game is paused.
    if (loader.IsAnyLoadPending()) fader.Tick();
}

void TolvaneGame::TickUnpaused() {
    if (IsLevelLoaded()) level->Tick();
    client.Tick();
    SendEvent(sStringFrameTick);
    menus.GetPlayerUI().Tick();
    menus.GetStatsMenu().Tick();
    fader.Tick();
    TickIfAlive(centerPrintElements);
    TickIfAlive(dialogueRoot);
    TickIfAlive(frameRateLabel);
    letterBox.Tick();
    if (playerDied) TickDeath();
    if (IsChallengeActive()) TickChallenge();
    gameClock.TickMsec(kGameClockStepMs);
    ++unpausedTickCount;
}

void TolvaneGame::OnDraw() {
    SetDefaultRenderState();
    // Under an opaque layer over the whole screen (the front end's backdrop)
    // the world, its objects and the bars would be drawn to no effect.
    const bool covered = CoversScreen(dialogueRoot);
    if (!covered) {
        if (IsLevelLoaded()) level->Draw(client, state.worldVisible);
        DrawObjects();
    }
    OrthoBegin();
    if (!covered) letterBox.Draw();
    // Under the pause window the play's texts (captions, prompts, the
    // letterbox's skip and click, the centre print) hold undrawn: through the
    // window's clear ground they would read across it. They come back with play.
    const bool pauseWindow = menus.GetPauseMenu().IsPauseMenuVisible();
    // A cinematic shows neither the HUD nor the crosshair. The reticles lie
    // over the flash and under every text and button: the prompts of the
    // dialogue layer and the player's HUD, so a crosshair never hides one.
    const bool hud = !letterBox.IsEnabled();
    if (hud) {
        static const std::string drawUI("DrawUIElements");
        static const std::string drawReticle("DrawReticle");
        SendEvent(drawUI);
        SendEvent(drawReticle);
    }
    if (!pauseWindow) {
        DrawIfAlive(dialogueRoot, true);
        letterBox.DrawAfterDialog();
    }
    DrawIfAlive(frameRateLabel, false);
    if (boost::shared_ptr<Player> drawn = hud ? boost::dynamic_pointer_cast<Player>(player.lock()) : nullptr)
        drawn->DrawHud();
    if (!pauseWindow) DrawIfAlive(centerPrintElements, true);
    menus.GetPlayerUI().Draw();
    DrawTutorialCrosshair();
    menus.GetPauseMenu().Draw();
    menus.GetDebugMenu().Draw();
    fader.Draw();
    loadScreen.Draw();
    OrthoEnd();
}

// Over the calibration tutorial, where the aim is: the panel asks for an aim.
void TolvaneGame::DrawTutorialCrosshair() {
    if (letterBox.IsEnabled() || !menus.GetPlayerUI().IsTutorialShown()) return;
    boost::shared_ptr<Player> current = boost::dynamic_pointer_cast<Player>(player.lock());
    if (Weapon *weapon = current ? current->GetCurrentWeapon() : nullptr) weapon->DrawCrosshairAt(client.aimPoint);
}

bool TolvaneGame::IsStill() const {
    if (loader.IsAnyLoadPending() || state.challengeStartPending || fader.active || loadScreen.enabled || playerDied)
        return false;
    // Paused, the world and its widgets stand; only the pause menu answers
    // input, and the aim under the calibration tutorial moves.
    if (paused) return !menus.GetPlayerUI().IsTutorialShown();
    return CoversScreen(dialogueRoot) && !Moves(dialogueRoot) && !Moves(centerPrintElements) && !Moves(frameRateLabel);
}

void TolvaneGame::DrawObjects() {
    sDrawVisitor.opaque.clear();
    sDrawVisitor.blended.clear();
    const bool debug = IsDrawDebugEnabled();
    {
        GameObjectManager::ObjectMap &map = objectManager.objects;
        const bool wasLocked = map.locked;
        map.locked = true;
        for (auto it = map.pairs.begin(); it != map.pairs.end(); ++it) {
            const boost::shared_ptr<GameObject> &object = it->second;
            if (!object) continue;
            boost::shared_ptr<Material> material = object->GetMaterial();
            if (!material) {
                if (debug) sDrawVisitor.opaque.push_back(object);
            } else if (material->blended) {
                sDrawVisitor.blended.push_back(object);
            } else {
                sDrawVisitor.opaque.push_back(object);
            }
        }
        map.locked = wasLocked;
    }
    for (const auto &list : {&sDrawVisitor.opaque, &sDrawVisitor.blended}) {
        for (const auto &object : *list)
            if (object->drawEnabled) object->OnDraw();
        if (debug)
            for (const auto &object : *list) object->OnDrawDebug();
    }
    SendEvent("DrawMonsterMuzzleFlash");
    SendEvent("DrawMuzzleFlash");
    OrthoBegin();
    for (const auto &object : sDrawVisitor.opaque)
        if (object->drawEnabled) object->OnDrawUI();
    OrthoEnd();
    sDrawVisitor.opaque.clear();
    sDrawVisitor.blended.clear();
}

void TolvaneGame::OnFrameBegin() {
    if (IsLevelLoaded()) level->FrameBegin();
    boost::shared_ptr<UIElement> label = frameRateLabel.lock();
    if (!label || !gPlatform) return;
    static float frameSamples = 0.0f;
    // In double: a float 0.001 makes a 40 ms frame 24.999998 frames a second.
    const double now = gPlatform->SystemClockTicksToMilliseconds(gPlatform->GetSystemClockTicks());
    const double elapsed = now - lastFrameTime;
    lastFrameTime = now;
    // Two frames at one clock reading have no rate; the last one stays.
    if (!(elapsed > 0.0)) return;
    frameSamples = float(std::min(1.0 / (elapsed * 0.001), 9999.0));
    char text[32];
    snprintf(text, sizeof text, "%02d", int(frameSamples));
    Properties payload;
    payload.Set("text", std::string(text));
    SetElementRecvMessage(frameRateLabel, "SetText", payload);
}

void TolvaneGame::OnFrameEnd() {
    if (IsLevelLoaded()) level->FrameEnd();
}

void TolvaneGame::OnCreateResource() {
    loadScreen.Tick();
    if (!loadScreen.enabled || !loadScreen.drawDue || !gGfx || !gGfx->IsValid()) return;
    SetDefaultRenderState();
    OrthoBegin();
    loadScreen.Draw();
    OrthoEnd();
}

void TolvaneGame::OnClickEnd(const EV_ClickEnd &) {
    static const std::string tap("Tap");
    SendEvent(tap);
}

void TolvaneGame::OnClickUpdate(const EV_ClickUpdate &event) {
    // A finger that lifts while another stays down raises no "Tap"; the
    // loading screen takes it all the same, so nothing held elsewhere can
    // keep the level from starting.
    for (const ClickData &click : event.clicks)
        if (click.phase == kTouchPhaseEnded) {
            Properties none;
            loadScreen.OnTap(none);
            return;
        }
}

void TolvaneGame::Pause(bool pause) {
    if (pause == paused) return;
    paused = pause;
    if (pause) hudKeys.LetGo();
    // A paused HUD hears no releases: let go of its buttons now, so the gun
    // does not fire on after the pause when the finger left meanwhile.
    if (pause)
        if (boost::shared_ptr<Player> current = boost::dynamic_pointer_cast<Player>(player.lock()))
            current->CancelHudPresses();
    if (!gSound) return;
    gSound->PauseBackgroundTrack(pause);
    if (pause)
        gSound->PauseCategory("Game");
    else
        gSound->UnpauseCategory("Game");
}

bool TolvaneGame::OffersPause() const {
    return !loader.IsAnyLoadPending() && !(fader.active && fader.direction > 0.0f);
}

bool TolvaneGame::PrepareToPause() {
    if (!OffersPause()) return false;
    fader.ForceFinish();
    return true;
}

HudKeyScene TolvaneGame::KeyScene() const {
    HudKeyScene scene;
    if (paused) {
        // Under the pause window the keys press it, not the HUD.
        if (menus.GetPauseMenu().IsPauseMenuVisible()) scene.pauseWindow = menus.GetPauseMenu().pauseMenu.lock();
    } else {
        scene.player = boost::dynamic_pointer_cast<const Player>(player.lock());
    }
    return scene;
}

void TolvaneGame::OnKey(DesktopKey key, bool down) {
    if (hudKeys.Pauses(key) && down && !paused && state.levelName != "mainmenu") {
        // On the way to a cut no pause is offered: the key does nothing at
        // all, not even press the HUD's button.
        if (!OffersPause()) return;
        // In a cinematic the HUD takes no keys, but Escape still pauses: the
        // caption holds under the window and goes on after Resume.
        if (state.cinematicRunning || letterBox.IsEnabled()) {
            if (CanPauseUnderWindow() && PrepareToPause()) PauseUnderWindow();
            return;
        }
    }
    // A key let go off the HUD is a tap there, as a finger's lift is.
    if (hudKeys.Key(key, down, KeyScene())) {
        static const std::string tap("Tap");
        SendEvent(tap);
    }
}

void TolvaneGame::OnLock() {
    // A caption under way pauses too: it holds under the window rather than
    // run on, unseen, while the player is away.
    if (paused || state.levelName == "mainmenu") return;
    fader.ForceFinish();
    PauseUnderWindow();
}

bool TolvaneGame::CanPauseUnderWindow() const {
    // Only play under the main HUD pauses; elsewhere the game keeps running.
    // Without its window a pause would have nothing to resume from.
    boost::shared_ptr<Player> current = boost::dynamic_pointer_cast<Player>(player.lock());
    return current && current->GetUIName() == "PlayerMain" && menus.GetPauseMenu().pauseMenu.lock();
}

void TolvaneGame::PauseUnderWindow() {
    if (!CanPauseUnderWindow()) return;
    menus.GetPauseMenu().SetPauseMenuVisible(true);
    Pause(true);
}

void TolvaneGame::OnUnlock() {
    // Back under a running or covering fade, play resumes by itself;
    // otherwise the player resumes from the menu.
    if (state.levelName == "mainmenu" || !fader.active || !menus.GetPauseMenu().IsPauseMenuVisible()) return;
    menus.GetPauseMenu().SetPauseMenuVisible(false);
    Pause(false);
}

void TolvaneGame::OnSkipCinematic(SystemEventData &) {
    if (!CanSkipCinematic()) return;
    state.cinematicRunning = false;
    static const std::string tap("Tap");
    SendEvent(tap);
}

void TolvaneGame::OnStartFastMode(SystemEventData &) {
    if (gApplication) gApplication->fastMode = true;
}

void TolvaneGame::OnStopFastMode(SystemEventData &) {
    if (gApplication) gApplication->fastMode = false;
}

void TolvaneGame::OnPlayerDied() {
    UpdateCheckpointTime(stats);
    playerDied = true;
    // The music fades out under the death cry, before the pause that ends
    // the death would hold it mid-note.
    if (gSound) gSound->StopBackgroundTrack(false);
}

void TolvaneGame::TickDeath() {
    // Only a player object can present its death; without one there is
    // nothing to wait for and nothing to reload.
    Player *dying = dynamic_cast<Player *>(player.lock().get());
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
    if (!state.challengeStartPending && challengeManager->IsActiveChallengeFailed()) AutoRestartChallengeDueToFailure();
}

void TolvaneGame::AutoRestartChallengeDueToFailure() {
    state.challengeStartPending = true;
    CenterPrint("Challenge Failed");
    Player *failing = dynamic_cast<Player *>(player.lock().get());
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

void TolvaneGame::CenterPrint(const std::string &text) {
    if (centerPrint.expired()) return;
    Properties payload;
    payload.Set("text", text);
    SetElementRecvMessage(centerPrint, "Print", payload);
}

void TolvaneGame::KillEnemiesCheat() {
    GameObjectManager::GetObjectsTouchingSphereInfo sphere;
    sphere.centre = Vector3(0.0f, 0.0f, 0.0f);
    sphere.radius = 10000.0f;
    if (!objectManager.GetObjectsTouchingSphere(sphere)) return;
    for (const auto &found : sphere.results) {
        if (!found.object || !found.object->IsMonster()) continue;
        Properties damage = TakeDamagePayload(Blow(100000.0f).FromExplosion());
        found.object->RecvMessage("TakeDamage", damage);
    }
}

void TolvaneGame::CachePlayerPointer() { player = objectManager.Get("player1"); }

bool TolvaneGame::IsActiveChallengeWonAtEndOfLevel() {
    return challengeManager && challengeManager->IsActiveChallengeWonAtEndOfLevel();
}

float TolvaneGame::GetChallengeCheckpointEnd() const {
    const Challenge::Challenge *active = challengeManager ? challengeManager->GetActiveChallenge() : nullptr;
    return active ? float(active->GetCheckpointEnd()) : -1.0f;
}

void TolvaneGame::CompleteActiveChallenge() {
    if (!challengeManager) return;
    challengeManager->CompleteActiveChallengeAndSave();
    challengeManager->ClearActiveChallenge();
}

void TolvaneGame::ActiveChallengeEnterLevel(LuaVM &levelScript) {
    if (challengeManager) challengeManager->ActiveChallengeEnterLevel(levelScript);
}
