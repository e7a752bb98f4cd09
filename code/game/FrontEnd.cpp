// The front end: menus and HUD, the loading screen, the cinematic bars, the
// fade, the desktop's keys and pause.
#include "code/game/FrontEnd.h"

#include <algorithm>
#include <cstdio>

#include "Engine/UIActionCinematic.h"
#include "Engine/UIElement.h"
#include "Engine/ResourceManager.h"
#include "Engine/UIFunctions.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModulePlatform.h"
#include "System/SystemModuleSound.h"
#include "code/game/World.h"
#include "code/game/level/LevelList.h"
#include "code/game/level/OrthoPass.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/Settings.h"
#include "code/game/ui/ScreenCover.h"

namespace {

template <class T>
void TickIfAlive(const boost::weak_ptr<T> &ref) {
    if (boost::shared_ptr<T> p = ref.lock()) p->Tick();
}

}  // namespace

FrontEnd::FrontEnd(World &world, ResourceManager &resources, EventHost<Properties> &events,
                   std::function<bool()> loadPending, std::function<void()> startLevel)
    : world(world),
      resources(resources),
      events(events),
      loadPending(std::move(loadPending)),
      startLevel(std::move(startLevel)),
      // Run as the difficulty menu hands a load over, before it goes.
      menus([this] { menus.GetMainMenu().DisableButtons(); }) {}

FrontEnd::~FrontEnd() {}

void FrontEnd::BuildLetterBox() { letterBox.reset(new LetterBox); }

void FrontEnd::Initialize() {
    loadScreen.Initialize(*this);
    loadScreen.Enable(true);
    OnCreateResource();
}

std::array<MenuHandler *, 12> FrontEnd::LevelHandlers() { return menus.LevelHandlers(*letterBox); }

void FrontEnd::StartLevel() { startLevel(); }

bool FrontEnd::ShouldDisplayInGameHelpText() const { return IsHelpTextEnabled(); }

void FrontEnd::LetterBoxMoveIn(float rate, bool dim, bool showControls) {
    letterBox->StartMoveIn(rate, dim, showControls);
}

void FrontEnd::LetterBoxMoveOut(float rate) { letterBox->StartMoveOut(rate); }

void FrontEnd::EnableLetterBox(bool on) { letterBox->Enable(on); }

boost::weak_ptr<UIElement> FrontEnd::FindWidget(const std::string &name) {
    boost::weak_ptr<UIElement> found;
    resources.GetResource(name, found);
    return found;
}

void FrontEnd::SetFadeColor(float r, float g, float b) {
    fader.red = r;
    fader.green = g;
    fader.blue = b;
}

void FrontEnd::HoldForLoad() {
    Pause(true);
    hudKeys.LetGo();
}

void FrontEnd::ShutdownLevelMenus() {
    for (MenuHandler *handler : LevelHandlers()) handler->Shutdown();
}

void FrontEnd::InitializeLevelMenus() {
    for (MenuHandler *handler : LevelHandlers()) handler->Initialize();
}

void FrontEnd::ShowLevel() {
    loadScreen.Enable(false);
    Pause(false);
    letterBox->Enable(false);
}

void FrontEnd::CoverForLoad(float rate) {
    fader.red = fader.green = fader.blue = 0.0f;
    const bool covering = fader.active && fader.direction > 0.0f;
    const float from = fader.fraction;
    fader.StartFadeOut(rate);
    if (covering) fader.fraction = from;
}

std::string FrontEnd::GetLevelName() const { return world.InPlay().levelName; }

float FrontEnd::LookReach() const { return world.Client().TiltLimit(); }

void FrontEnd::SendTap() {
    static const std::string tap("Tap");
    events.SendEvent(tap);
}

void FrontEnd::OnCaptionReleased() {
    letterBox->CaptionEnding();
    // Refused unrun, the level's script would never go on past the caption.
    resumePending = world.CallScriptFunction("ResumeMainThread") == ScriptCallResult::kRefused;
}

void FrontEnd::Tick() {
    loadScreen.Tick();
    menus.GetDebugMenu().Tick();
}

void FrontEnd::TickPaused() {
    menus.GetPauseMenu().Tick();
    // The calibration tutorial holds the game and asks for an aim: the aim
    // follows the keys and the mouse meanwhile.
    if (menus.GetPlayerUI().IsTutorialShown()) world.Client().TickAim();
    // A fade that leads into a load runs on while the game is paused.
    if (loadPending()) fader.Tick();
}

void FrontEnd::TickUnpaused() {
    if (resumePending) OnCaptionReleased();
    menus.GetPlayerUI().Tick();
    menus.GetStatsMenu().Tick();
    fader.Tick();
    TickIfAlive(centerPrintElements);
    TickIfAlive(dialogueRoot);
    TickIfAlive(frameRateLabel);
    letterBox->Tick();
}

bool FrontEnd::CoversScreen() const { return ::CoversScreen(dialogueRoot); }

void FrontEnd::Draw(bool covered) {
    OrthoBegin();
    if (!covered) letterBox->Draw();
    // Under the pause window the play's texts (captions, prompts, the
    // letterbox's skip and click, the centre print) hold undrawn: through the
    // window's clear ground they would read across it. They come back with play.
    // Over the results, shown once the world is no longer drawn, the same:
    // nothing of play (its texts, the weapons' buttons and reticles) reads
    // across the statistics.
    const bool results = !world.InPlay().worldVisible;
    const bool pauseWindow = menus.GetPauseMenu().IsPauseMenuVisible() || results;
    // A cinematic shows neither the HUD nor the crosshair. The reticles lie
    // over the flash and under every text and button: the prompts of the
    // dialogue layer and the player's HUD, so a crosshair never hides one.
    const bool hud = !letterBox->IsEnabled();
    if (hud && !results) {
        static const std::string drawUI("DrawUIElements");
        static const std::string drawReticle("DrawReticle");
        events.SendEvent(drawUI);
        events.SendEvent(drawReticle);
    }
    if (!pauseWindow) {
        DrawIfAlive(dialogueRoot, true);
        letterBox->DrawAfterDialog();
    }
    DrawIfAlive(frameRateLabel, false);
    if (boost::shared_ptr<Player> drawn = hud ? world.SharedPlayer() : nullptr) drawn->DrawHud();
    if (!pauseWindow && !endPrint) DrawIfAlive(centerPrintElements, true);
    menus.GetPlayerUI().Draw();
    DrawTutorialCrosshair();
    menus.GetPauseMenu().Draw();
    menus.GetDebugMenu().Draw();
    fader.Draw();
    // The end of a challenge speaks over the fade that ends it.
    if (endPrint) DrawIfAlive(centerPrintElements, true);
    loadScreen.Draw();
    OrthoEnd();
}

// Over the calibration tutorial, where the aim is: the panel asks for an aim.
void FrontEnd::DrawTutorialCrosshair() {
    if (letterBox->IsEnabled() || !menus.GetPlayerUI().IsTutorialShown()) return;
    Player *current = world.CurrentPlayer();
    if (Weapon *weapon = current ? current->GetCurrentWeapon() : nullptr)
        weapon->DrawCrosshairAt(world.Client().aimPoint);
}

bool FrontEnd::IsStill() const {
    if (fader.active || loadScreen.enabled) return false;
    // Paused, the world and its widgets stand; only the pause menu answers
    // input, and the aim under the calibration tutorial moves.
    if (paused) return !menus.GetPlayerUI().IsTutorialShown();
    return ::CoversScreen(dialogueRoot) && !Moves(dialogueRoot) && !Moves(centerPrintElements) &&
           !Moves(frameRateLabel);
}

void FrontEnd::FrameBegin() {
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

void FrontEnd::OnCreateResource() {
    loadScreen.Tick();
    if (!loadScreen.enabled || !loadScreen.drawDue || !gGfx || !gGfx->IsValid()) return;
    SetDefaultRenderState();
    OrthoBegin();
    loadScreen.Draw();
    OrthoEnd();
}

void FrontEnd::OnTouchLifted() {
    Properties none;
    loadScreen.OnTap(none);
}

void FrontEnd::Pause(bool pause) {
    if (pause == paused) return;
    paused = pause;
    if (pause) hudKeys.LetGo();
    // A paused HUD hears no releases: let go of its buttons now, so the gun
    // does not fire on after the pause when the finger left meanwhile.
    if (pause)
        if (boost::shared_ptr<Player> current = world.SharedPlayer()) current->CancelHudPresses();
    if (!gSound) return;
    gSound->PauseBackgroundTrack(pause);
    if (pause)
        gSound->PauseCategory("Game");
    else
        gSound->UnpauseCategory("Game");
}

bool FrontEnd::OffersPause() const { return !loadPending() && !(fader.active && fader.direction > 0.0f); }

bool FrontEnd::PrepareToPause() {
    if (!OffersPause()) return false;
    fader.ForceFinish();
    return true;
}

HudKeyScene FrontEnd::KeyScene() const {
    HudKeyScene scene;
    if (paused) {
        // Under the pause window the keys press it, not the HUD.
        if (menus.GetPauseMenu().IsPauseMenuVisible()) scene.pauseWindow = menus.GetPauseMenu().pauseMenu.lock();
        else scene.heldPanel = menus.GetPlayerUI().toolTipRoot.lock();
    } else {
        scene.player = world.SharedPlayer();
    }
    return scene;
}

void FrontEnd::TickKeys() { hudKeys.Tick(KeyScene()); }

void FrontEnd::OnKey(DesktopKey key, bool down) {
    if (hudKeys.Pauses(key) && down && !paused && !IsFrontEnd(world.InPlay().levelName)) {
        // On the way to a cut no pause is offered: the key does nothing at
        // all, not even press the HUD's button.
        if (!OffersPause()) return;
        // In a cinematic the HUD takes no keys, but Escape still pauses: the
        // caption holds under the window and goes on after Resume.
        if (world.InPlay().cinematicRunning || letterBox->IsEnabled()) {
            if (CanPauseUnderWindow() && PrepareToPause()) PauseUnderWindow();
            return;
        }
    }
    // The tap key let go is a tap on the world, as a click there is; over a
    // caption that asks for a click, it ends the caption as that click does.
    if (hudKeys.Key(key, down, KeyScene())) {
        letterBox->TapCaption();
        SendTap();
    }
}

void FrontEnd::OnLock() {
    // A caption under way pauses too: it holds under the window rather than
    // run on, unseen, while the player is away.
    if (paused || IsFrontEnd(world.InPlay().levelName)) return;
    fader.ForceFinish();
    PauseUnderWindow();
}

bool FrontEnd::CanPauseUnderWindow() const {
    // Only play under the main HUD pauses; elsewhere the game keeps running.
    // Without its window a pause would have nothing to resume from.
    Player *current = world.CurrentPlayer();
    return current && current->GetUIName() == "PlayerMain" && menus.GetPauseMenu().pauseMenu.lock();
}

void FrontEnd::PauseUnderWindow() {
    if (!CanPauseUnderWindow()) return;
    menus.GetPauseMenu().SetPauseMenuVisible(true);
    Pause(true);
}

void FrontEnd::OnUnlock() {
    // Back under a running or covering fade, play resumes by itself;
    // otherwise the player resumes from the menu.
    if (IsFrontEnd(world.InPlay().levelName) || !fader.active || !menus.GetPauseMenu().IsPauseMenuVisible()) return;
    menus.GetPauseMenu().SetPauseMenuVisible(false);
    Pause(false);
}

namespace {

// The same level loaded again (a checkpoint) keeps its widgets: a caption
// the load cut short would show over the new start, low, with no bars.
void CancelCaptions(UIElement &element) {
    if (UIActionCinematic *caption = dynamic_cast<UIActionCinematic *>(&element)) caption->Cancel();
    const std::vector<boost::shared_ptr<UIElement> > list(element.children);
    for (const auto &child : list)
        if (child) CancelCaptions(*child);
}

}  // namespace

void FrontEnd::FindLevelWidgets() {
    endPrint = false;
    resumePending = false;
    resources.GetResource("DialogueRoot", dialogueRoot);
    if (boost::shared_ptr<UIElement> root = dialogueRoot.lock()) CancelCaptions(*root);
    resources.GetResource("CenterPrintElements", centerPrintElements);
    resources.GetResource("CenterPrint", centerPrint);
}

void FrontEnd::CenterPrint(const std::string &text) {
    if (centerPrint.expired()) return;
    Properties payload;
    payload.Set("text", text);
    SetElementRecvMessage(centerPrint, "Print", payload);
}

void FrontEnd::HideCenterPrint() { SetElementVisible(centerPrint, false); }

void FrontEnd::EndPrint(const std::string &text) {
    CenterPrint(text);
    endPrint = true;
}
