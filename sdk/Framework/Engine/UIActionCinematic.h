#pragma once
#include "Engine/GameTimer.h"
#include "Engine/UIElement.h"

class WidgetHost;

// Widget kind: the timed caption cinematic. "Start" shows a text through the
// children (they get "SetText") for a time that grows with its length, then
// the caption fades out; a tap ends the display early. When it was asked to
// wait, its host is told as the fade-out begins.
class UIActionCinematic : public UIElement {
public:
    // The reference count used when a script gives none that can divide.
    static const int kDefaultCharacterReferenceCount = 30;

    // host: told when a waiting caption begins to fade; may be null.
    UIActionCinematic(Properties &props, WidgetHost *host);
    ~UIActionCinematic() override {}

    void DoOnSuccessfulEvent(SystemEventData &data) override { Finish(); }
    void Tick() override;
    bool IsMoving() const override { return UIElement::IsMoving() || (visible && started); }

    void MSG_Start(Properties &payload);
    // Ends the display: the fade-out starts at the next tick.
    void Finish();
    // Ends it at once and unseen, its host untold: a load over it has ended
    // its level, and what waited for it is gone with that level.
    void Cancel();

    // The display time of a text of length bytes, in seconds.
    static float DisplaySeconds(size_t length, float characterReferenceCount, float minDelay);

    GameTimer displayTimer;
    bool doWait = true;
    bool started = false;

private:
    WidgetHost *host;
};
