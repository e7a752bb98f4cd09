#pragma once
#include <array>
#include <boost/weak_ptr.hpp>
#include <functional>
#include <memory>
#include <string>

#include "Engine/Event.h"
#include "Engine/Properties.h"
#include "Engine/WidgetHost.h"
#include "code/game/hooks/GameStateHooks.h"
#include "code/game/hooks/MenuHooks.h"
#include "code/game/hooks/ScreenHooks.h"
#include "code/game/level/ScreenFader.h"
#include "code/game/ui/GameMenus.h"
#include "code/game/ui/HudKeys.h"
#include "code/game/ui/LetterBox.h"
#include "code/game/ui/LoadScreen.h"

class MenuHandler;
class ResourceManager;
class UIElement;
class World;

// What the player sees over the world and answers with: the menus and the
// HUD, the loading screen, the cinematic bars, the screen's fade, the
// desktop's keys, pause, and the level's dialogue layer and centre print.
class FrontEnd : public MenuHooks,
                 public ScreenHooks,
                 public GameStateHooks,
                 public LoadScreenHooks,
                 public WidgetHost {
public:
    // The menus are built here; the letterbox only with BuildLetterBox, after
    // the world's client: the handler made last hears a touch first, so the
    // letterbox, the client, the debug menu, the pause menu and the HUD
    // answer in that order. loadPending: whether a load request waits for
    // its fade; startLevel: lets the loaded level run.
    FrontEnd(World &world, ResourceManager &resources, EventHost<Properties> &events, std::function<bool()> loadPending,
             std::function<void()> startLevel);
    ~FrontEnd() override;
    void BuildLetterBox();
    // The loading screen comes up for the start-up.
    void Initialize();

    GameMenus &GetMenus() { return menus; }
    LoadScreen &GetLoadScreen() { return loadScreen; }
    LetterBox &GetLetterBox() { return *letterBox; }
    HudKeys &GetHudKeys() { return hudKeys; }
    // The handlers a level load shuts down and then initialises, in this
    // order: the HUD first, the letterbox between the maps and the challenge
    // menus.
    std::array<MenuHandler *, 12> LevelHandlers();

    // The dialogue tree and the centre print are found in the store by name
    // ("DialogueRoot", "CenterPrintElements", "CenterPrint") on every level
    // load; no level brings a frame-rate label.
    void FindLevelWidgets();
    void SetFrameRateLabel(const boost::weak_ptr<UIElement> &label) { frameRateLabel = label; }
    void CenterPrint(const std::string &text);
    // What the middle of the screen said goes with the level it was said in.
    void HideCenterPrint();
    // A centre print that ends a challenge: drawn over the fade and the
    // HUD until the next level's widgets are found.
    void EndPrint(const std::string &text);

    // More than the letterbox's waiting ticks have passed since it came on.
    bool CanSkipCinematic() const { return letterBox->SkipAllowed(); }
    // Every tick; then the pause menu and the aim under the calibration
    // tutorial while paused, or the HUD, the fade, the widgets and the bars.
    void Tick();
    void TickPaused();
    // The desktop's keys held on the HUD or the pause window.
    void TickKeys();
    void TickUnpaused();
    // Over the world (unless covered): everything of the 2-D pass.
    void Draw(bool covered);
    // An opaque layer (the front end's backdrop) covers the whole screen.
    bool CoversScreen() const;
    // Nothing here fades, loads or moves by itself: paused (outside the
    // calibration tutorial), or at rest under the backdrop.
    bool IsStill() const;
    // The frame-rate label's count.
    void FrameBegin();
    // A finger lifted: the loading screen takes it as a tap.
    void OnTouchLifted();

    // A load holds the game: paused, and every key let go (also when it
    // was paused already).
    void HoldForLoad();
    void ShowLoadScreen() { loadScreen.Enable(true); }
    // The handlers of a level's menus go before a load and come back after.
    void ShutdownLevelMenus();
    void InitializeLevelMenus();
    // The loaded level waits for the loading screen to let it start.
    void LevelLoaded() { loadScreen.SetIsLevelLoaded(true); }
    // The level starts: the loading screen goes, play goes on, no bars.
    void ShowLevel();
    // The front end is there to go back to, its menu at its root.
    void ResetMainMenu() { menus.GetMainMenu().Reset(); }
    // The level's results go to the statistics screen.
    void ShowResults(Properties &bag) { menus.GetStatsMenu().UpdateStats(bag); }
    // The fade in black before a load. One asked for while the screen
    // already goes black (or is black: the fade that ended a level) goes on
    // from where it is, so play never shows again at full brightness in
    // between.
    void CoverForLoad(float rate);
    // The load's black covers the whole screen.
    bool IsCoveredForLoad() const { return fader.fraction >= 1.0f; }
    // The black that covered a load ends with it: the level's start fades in
    // on its own, and a later fade to black (a death's) starts from the play
    // the player saw rather than from the load's leftover cover.
    void UncoverAfterLoad() { fader.active = false; }
    ScreenFader &GetFader() { return fader; }

    // MenuHooks, ScreenHooks
    void Pause(bool pause) override;
    bool IsPaused() const override { return paused; }
    bool PrepareToPause() override;
    bool IsDebugMenuEnabled() const override { return menus.GetDebugMenu().IsVisible(); }
    // The in-game tool tips and tutorials show unless the player turned them off.
    bool ShouldDisplayInGameHelpText() const override;
    boost::weak_ptr<UIElement> FindWidget(const std::string &name) override;
    void SendGameEvent(const char *name) override { events.SendEvent(name); }
    void ListenToGameEvent(EventClient<Properties> &client, const char *name,
                           EventClient<Properties>::Handler handler) override {
        client.Subscribe(&events, name, handler);
    }
    void FadeSetBlack() override { fader.SetFadeBlack(); }
    void FadeIn(float rate) override { fader.StartFadeIn(rate); }
    void FadeOut(float rate) override { fader.StartFadeOut(rate); }
    void SetFadeColor(float r, float g, float b) override;
    void ShowFade(bool on) override { fader.active = on; }
    void LetterBoxMoveIn(float rate, bool dim, bool showControls) override;
    void LetterBoxMoveOut(float rate) override;
    void EnableLetterBox(bool on) override;
    void OnCreateResource() override;

    // GameStateHooks
    void OnLock() override;
    void OnUnlock() override;
    bool IsLetterBoxed() const override { return letterBox->IsEnabled(); }
    std::string GetLevelName() const override;
    void OnKey(DesktopKey key, bool down) override;
    float LookReach() const override;

    // LoadScreenHooks
    EventHost<Properties> &GetGameEvents() override { return events; }
    ResourceManager &GetLoadScreenResources() override { return resources; }
    void StartLevel() override;

    // WidgetHost: a text that revealed itself is a tap; a waiting caption
    // lets the level's script go on.
    void OnTextRevealed() override { SendTap(); }
    void OnCaptionReleased() override;

private:
    // Opens the pause window over play under the main HUD and pauses.
    void PauseUnderWindow();
    bool CanPauseUnderWindow() const;
    // No fade out toward a cut runs or covers the screen, and no load waits.
    bool OffersPause() const;
    void DrawTutorialCrosshair();
    // Where the keys press now.
    HudKeyScene KeyScene() const;
    void SendTap();

    World &world;
    ResourceManager &resources;
    // The caption's release was refused unrun: it is told again next tick.
    bool resumePending = false;
    EventHost<Properties> &events;
    std::function<bool()> loadPending;
    std::function<void()> startLevel;
    GameMenus menus;
    LoadScreen loadScreen;
    boost::weak_ptr<UIElement> dialogueRoot;
    boost::weak_ptr<UIElement> centerPrintElements;
    boost::weak_ptr<UIElement> centerPrint;
    bool paused = false;
    bool endPrint = false;
    // Let go at every pause and level load.
    HudKeys hudKeys;
    // Milliseconds of the platform clock, which counts from boot: a float
    // would lose whole milliseconds after a few hours.
    double lastFrameTime = 0.0;
    boost::weak_ptr<UIElement> frameRateLabel;
    ScreenFader fader;
    std::unique_ptr<LetterBox> letterBox;
};
