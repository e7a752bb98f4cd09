// Hit-testing and press feedback of widgets.
#include "Engine/InputEvent.h"
#include "Engine/SystemEvents.h"
#include "Engine/UIElement.h"
#include "System/SystemModuleSound.h"

namespace {

void PlayPressSound(bool enabled, const char *name) {
    if (enabled && gSound) gSound->PlaySound(name);
}

// Any other phase counts as the finger being lifted.
bool IsDownPhase(int phase) { return phase == kTouchPhaseBegan || phase == kTouchPhaseMoved || phase == kTouchPhaseStationary; }

}  // namespace

void SendSystemEvent(const std::string &name, SystemEventData &payload) {
    if (!gSystemEvents) return;
    SystemEvents::EventPtr found;
    if (gSystemEvents->GetEvent(name.c_str(), found)) found->Send(payload);
}

bool UIElement::PointInBounds(const Vector2 &p) const {
    return boundsMin.x <= p.x && p.x <= boundsMax.x && boundsMin.y <= p.y && p.y <= boundsMax.y;
}

void UIElement::HitTest(UIClickData &points) {
    if (!visible || state == kStateFading) return;

    // Listeners run inside this walk and may change the tree: walk a copy,
    // each child held while it is tested.
    const std::vector<boost::shared_ptr<UIElement> > snapshot(children);
    // Last child first, the reverse of drawing order, so what is drawn on top claims a touch
    // before its siblings and its parent.
    for (size_t i = snapshot.size(); i-- > 0;) snapshot[i]->HitTest(points);

    // A widget with neither event takes no touches itself and leaves them for those behind it.
    if (event.empty() && pressEvent.empty()) return;

    int held = 0;
    for (size_t i = 0; i < points.elements.size(); ++i) {
        UIClickDataElement &point = points.elements[i];
        if (point.handled || !PointInBounds(point.pos)) continue;
        if (dimmed) {
            if (point.phase == kTouchPhaseBegan) SoundDisabled();
            continue;
        }
        if (IsDownPhase(point.phase)) {
            ++held;
            point.handled = true;
            // Further fingers, or later reports of the same one, are claimed but do not begin the
            // press again.
            if (state == kStatePressed) continue;
            // A finger's press: no key holds it.
            keyHeld = false;
            BeginPress();
        } else if (state == kStatePressed && !event.empty()) {
            point.handled = true;
            EndPress();
        }
    }
    // A press a key holds stays whatever the fingers do elsewhere.
    if (held == 0 && !keyHeld) CancelPress();
}

// The state is set before the event goes out, so a listener that presses the widget again is
// stopped by the first check.
void UIElement::BeginPress() {
    if (state == kStatePressed) return;
    state = kStatePressed;
    SoundBegin();
    if (!pressEvent.empty()) {
        SystemEventData payload;
        SendSystemEvent(pressEvent, payload);
    }
}

// The press is over before listeners run. DoOnSuccessfulEvent comes before the send because it may
// fill the payload, as a check box does with its value.
void UIElement::EndPress() {
    state = kStateNormal;
    keyHeld = false;
    SoundAction();
    SystemEventData payload;
    DoOnSuccessfulEvent(payload);
    SendSystemEvent(event, payload);
}

bool UIElement::KeyPress() {
    if (dimmed) {
        SoundDisabled();
        return false;
    }
    // Joining a finger's press only marks it as held; BeginPress then returns without a second
    // sound or event.
    keyHeld = true;
    BeginPress();
    return true;
}

void UIElement::KeyRelease() {
    if (!keyHeld) return;
    keyHeld = false;
    // Hiding or dimming may have dropped the press meanwhile, and then no event is sent.
    if (state != kStatePressed) return;
    if (event.empty())
        CancelPress();
    else
        EndPress();
}

// A widget with both events has already announced its press, so its release event is sent even
// here, but without DoOnSuccessfulEvent. Other widgets only play a sound.
void UIElement::CancelPress() {
    keyHeld = false;
    if (state != kStatePressed) return;
    if (!pressEvent.empty() && !event.empty()) {
        SystemEventData payload;
        SendSystemEvent(event, payload);
        SoundAction();
    } else {
        SoundNevermind();
    }
    state = kStateNormal;
}

void UIElement::SoundBegin() const { PlayPressSound(playSound, "UI/PressBegin"); }
void UIElement::SoundAction() const { PlayPressSound(playSound, "UI/PressAction"); }
void UIElement::SoundNevermind() const { PlayPressSound(playSound, "UI/PressNevermind"); }
void UIElement::SoundDisabled() const { PlayPressSound(playSound, "UI/PressDisabled"); }
