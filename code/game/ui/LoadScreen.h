#pragma once
#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "Engine/Event.h"
#include "Engine/Properties.h"

class Material;
class ResourceManager;
class UIElement;

// What the loading screen needs of the front end that owns it.
class LoadScreenHooks {
public:
    virtual ~LoadScreenHooks() {}
    // The store the screen's textures, materials, fonts and widgets go into;
    // the widgets look their materials and fonts up in the active module's
    // store, so this must be that one.
    virtual ResourceManager &GetLoadScreenResources() = 0;
    // Runs before each resource is made (ticks and perhaps draws this screen).
    virtual void OnCreateResource() = 0;
    // Lets the loaded level run.
    virtual void StartLevel() = 0;
    // The host of the game event "Tap".
    virtual EventHost<Properties> &GetGameEvents() = 0;
};

// The picture between a level load and the level's start: while loading, a
// background, a bar with a moving scan line and a caption, presented in
// frames of its own paced by the platform clock; once loaded, the background
// and a pulsing prompt until a tap starts the level.
class LoadScreen : public EventClient<Properties> {
public:
    // The scan line takes one step per this much of the platform clock,
    // however often a frame is shown.
    static constexpr double kScanStepMs = 33.333;
    // The least time from the end of one frame shown during a load to the
    // start of the next: a frame that costs long to show (a large window)
    // cannot take over the load.
    static constexpr double kFrameGapMs = 100.0;
    // The most steps one frame catches up on (half a second); past that the
    // line goes on from where it is (after a long stall or between loads).
    static constexpr uint32_t kMaxCatchUpSteps = 15;
    // A tap is taken only after more ticks than this since the load ended,
    // so that the touch that may still be down from before does not count.
    static constexpr uint32_t kTapIgnoreTicks = 4;

    LoadScreen();
    ~LoadScreen() override;
    LoadScreen(const LoadScreen &) = delete;
    LoadScreen &operator=(const LoadScreen &) = delete;

    // Makes the screen's resources in the host's store, looks up the six it
    // keeps and listens for "Tap". Leaves the screen enabled exactly when all
    // six were found. The host must outlive the screen.
    void Initialize(LoadScreenHooks &host);
    // Off also forgets that a level has loaded.
    void Enable(bool on);
    // Only true, and only while enabled, does anything.
    void SetIsLevelLoaded(bool loaded);
    void Tick();
    void Draw();
    void OnTap(Properties &);

    bool enabled = false;
    bool levelLoaded = false;
    bool drawDue = false;
    uint32_t ticksSinceLoaded = 0;
    double lastScanStepMs = 0.0;
    // When the last frame of the screen's own was shown (after it was).
    double lastFrameShownMs = 0.0;
    bool frameShown = false;
    boost::shared_ptr<UIElement> background;
    boost::shared_ptr<UIElement> scanLine;
    boost::shared_ptr<UIElement> scanBack;
    boost::shared_ptr<UIElement> loadingText;
    boost::shared_ptr<UIElement> tapPrompt;
    boost::shared_ptr<Material> scanMaterial;

private:
    LoadScreenHooks *host = nullptr;
};
