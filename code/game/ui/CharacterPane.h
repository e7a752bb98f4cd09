#pragma once
#include "Engine/Event.h"
#include "Engine/Properties.h"
#include "Engine/SystemEvents.h"
#include "Engine/UIElement.h"

class ResourceManager;

// A widget that slides in from one edge of the screen and back out, showing
// a character's portrait in cinematics and dialogue. Driven by the messages
// "MoveIn" and "MoveOut"; hidden at the start of every level and slid out by
// an allowed cinematic skip. Starts hidden whatever its layout says.
// Game thread only.
class UICharacterPane : public UIElement, public EventClient<Properties> {
public:
    enum Alignment { kAlignTop = 0, kAlignBottom = 1, kAlignLeft = 2, kAlignRight = 3 };

    explicit UICharacterPane(Properties &props);
    ~UICharacterPane() override;

    // Only the slide runs: no fades, pulse or jiggle, and the children are not ticked.
    void Tick() override;
    bool IsMoving() const override {
        return visible && (direction > 0.0f ? fraction < 1.0f : fraction > 0.0f);
    }
    void Draw() override;

    void MSG_MoveIn(Properties &);
    void MSG_MoveOut(Properties &);
    void OnEnterLevel(Properties &);
    void OnSkipCinematic(SystemEventData &);

    float fraction = 0.0f;
    float direction = 1.0f;
    float rate = 1.0f / 15.0f;
    unsigned int alignment = kAlignTop;
    // The reference screen the far edges are measured on.
    unsigned int screenWidth = 480;
    unsigned int screenHeight = 320;

private:
    EventClient<SystemEventData> mSystemEvents;
};

// Adds the game's own widget kinds ("UICharacterPane") to a module's store.
void RegisterGameWidgets(ResourceManager &resources);
