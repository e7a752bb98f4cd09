#include "Engine/UICenterPrint.h"

#include <algorithm>
#include <cmath>

#include "System/SystemModulePlatform.h"

namespace {
// The fade falls by 1/30 a tick: a minute.
const float kLongestFade = 60.0f;
}  // namespace

UICenterPrint::UICenterPrint(Properties &props, WidgetHost *host) : UITextBox(props, host) {
    alignment = kAlignCenter;
    animated = false;
    props.Get<float>("fade", fade);
    HandleMessage("Print", Handler(this, &UICenterPrint::MSG_Print));
}

void UICenterPrint::MSG_Print(Properties &props) {
    visible = true;
    color[3] = fade;
    // A print may ask to stay longer (or shorter) than the box's own fade:
    // a line meant to be read; kept to a finite minute at most.
    float own = fade;
    if (props.Get<float>("fade", own) && std::isfinite(own)) color[3] = std::min(std::max(own, 0.0f), kLongestFade);
    std::string key;
    if (props.Get<std::string>("text", key)) SetText(GetLocalizedStringForKey(key));
}

void UICenterPrint::Tick() {
    if (color[3] <= 0.0f) return;
    color[3] -= 1.0f / 30.0f;
    if (color[3] <= 0.0f) visible = false;
}
