#pragma once
#include <boost/weak_ptr.hpp>
#include <vector>

#include "Engine/Event.h"
#include "Engine/InputEventHandler.h"
#include "Engine/Properties.h"
#include "code/game/level/ScreenFader.h"
#include "code/game/ui/MenuHandler.h"

class UIElement;

// Frames a cinematic: two black bars slide in over the top and bottom edges,
// an optional dim layer darkens the picture behind them, and the level's
// skip button ("button_skip_01") and tap prompt ("TextTapP") are drawn above
// the dialogue. While enabled it counts its ticks; a skip is allowed only
// once more than kTicksBeforeSkip have passed, and from then on, while the
// tap prompt shows, a touch is a tap on the dialogue layer ("DialogueRoot"),
// where it ends a caption. Game thread only.
class LetterBox : public EventClient<Properties>, public InputEventHandler, public MenuHandler {
public:
    // The last tick count that does not yet allow a skip.
    static const int kTicksBeforeSkip = 19;

    LetterBox();
    ~LetterBox() override;

    void OnClickStart(const EV_ClickStart &event) override { HitTestControls(event.clicks); }
    void OnClickUpdate(const EV_ClickUpdate &event) override { HitTestControls(event.clicks); }
    void OnClickEnd(const EV_ClickEnd &event) override { HitTestControls(event.clicks); }

    // Finds the level's skip button, tap prompt and dialogue layer among the
    // module's widgets (an uncached name leaves its reference empty).
    void Initialize() override;
    // Lets go of the skip button and the dialogue layer ahead of a level load.
    void Shutdown() override;
    // Switching on from off restarts the tick count and shows both widgets;
    // switching off from on hides them.
    void Enable(bool on);
    bool IsEnabled() const { return enabled; }
    int GetTicksEnabled() const { return ticksEnabled; }
    bool SkipAllowed() const { return ticksEnabled > kTicksBeforeSkip; }

    void StartMoveIn(float moveRate, bool dim, bool showControls);
    void StartMoveOut(float moveRate);
    // The caption begins to fade: its tap prompt, which told what a tap
    // does to it, goes with it.
    void CaptionEnding();
    // The tap key let go: what a click on the picture would do while the
    // tap prompt shows (the caption shown ends). False when none ended.
    bool TapCaption();
    void Tick();
    // The dim layer and the bars.
    void Draw();
    // The skip button, then the tap prompt.
    void DrawAfterDialog();

    ScreenFader dimLayer;
    CinematicBar bar;
    bool enabled = false;
    int ticksEnabled = 0;
    // A letterbox enabled before any move holds its bars still, out of sight.
    float fraction = 0.0f;
    float direction = 1.0f;
    float rate = 0.0f;
    float barHeight;
    boost::weak_ptr<UIElement> skipButton;
    boost::weak_ptr<UIElement> tapPrompt;
    boost::weak_ptr<UIElement> dialogue;
    // The player's line of play (a pickup's, out of ammunition): a cinematic's
    // bars drop it rather than show it over the cinematic.
    boost::weak_ptr<UIElement> playMessages;

private:
    void HitTestControls(const std::vector<ClickData> &clicks);
    // Enabled and not paused over: its touches are its own.
    bool TakesTouches() const;
    // The dialogue layer while the tap prompt shows and a skip is allowed,
    // else none.
    boost::shared_ptr<UIElement> TappedLayer() const;
    void DrawBar1();
    void DrawBar2();
};
