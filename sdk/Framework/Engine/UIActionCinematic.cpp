#include "Engine/UIActionCinematic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Engine/WidgetHost.h"
#include "System/SystemModulePlatform.h"
#include "Util/WholeNumber.h"

namespace {

// Taps reach a widget only when it names an event; nothing listens for this one.
const char *const kTapEvent = "2i38y42384ywolfkdlskjdnf";

}  // namespace

UIActionCinematic::UIActionCinematic(Properties &props, WidgetHost *host) : UIElement(props), host(host) {
    event = kTapEvent;
    HandleMessage("Start", fastdelegate::MakeDelegate(this, &UIActionCinematic::MSG_Start));
}

float UIActionCinematic::DisplaySeconds(size_t length, float characterReferenceCount, float minDelay) {
    // Nothing to divide by: the caption would never end, or end at once.
    if (!(characterReferenceCount > 0.0f)) characterReferenceCount = float(kDefaultCharacterReferenceCount);
    const int bytes = length > size_t(INT_MAX) ? INT_MAX : int(length);
    const int reference = std::max(TruncateToInt(characterReferenceCount), bytes);
    return float(reference) / characterReferenceCount * minDelay;
}

void UIActionCinematic::MSG_Start(Properties &payload) {
    float characterReferenceCount = float(kDefaultCharacterReferenceCount);
    float fadeTime = 0.75f;
    std::string text;
    float minDelay = 3.0f;
    payload.GetRequired("characterReferenceCount", characterReferenceCount);
    payload.GetRequired("fadeTime", fadeTime);
    payload.GetRequired("text", text);
    payload.GetRequired("minDelay", minDelay);
    payload.GetRequired("doWait", doWait);

    const size_t length = GetLocalizedStringForKey(text).size();
    // The children localise the key themselves. Copied: a handler may change the list.
    const std::vector<boost::shared_ptr<UIElement> > list(children);
    for (const auto &child : list) {
        if (!child) continue;
        Properties setText;
        setText.Set("text", text);
        child->RecvMessage("SetText", setText);
    }

    displayTimer.StartCountdownSec(DisplaySeconds(length, characterReferenceCount, minDelay));
    state = kStateNormal;
    // A fade of no time (or a broken one) hides at its first step; a negative
    // one would fade back in and never hide.
    fadeDuration = (fadeTime >= 0.0f && std::isfinite(fadeTime)) ? fadeTime : 0.0f;
    fadeDirection = -1.0f;
    started = true;
    fadeLevel = 1.0f;
    SetVisible(true);
    SetAlpha(1.0f, true);
}

void UIActionCinematic::Tick() {
    UIElement::Tick();
    if (started && displayTimer.IsExpired() && state != kStateFading) Finish();
}

void UIActionCinematic::Finish() {
    state = kStateFading;
    fadeDelay = 0.0f;
    started = false;
    displayTimer.ForceExpire();
    // Last: what waited may do anything, this widget is left alone afterwards.
    if (doWait && host) host->OnCaptionReleased();
}

void UIActionCinematic::Cancel() {
    started = false;
    displayTimer.ForceExpire();
    state = kStateNormal;
    SetVisible(false);
}
