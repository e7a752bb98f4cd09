/*
 * Clamps each new fill fraction to 0 to 1 and rebuilds the quad from the kept full width and
 * texture corners.
 */
#include "Engine/UIFillBar.h"

#include <algorithm>

UIFillBar::UIFillBar(Properties &props) : UIElement(props), fullWidth(w) {
    props.Get<float>("u0", u0);
    props.Get<float>("v0", v0);
    props.Get<float>("u1", u1);
    props.Get<float>("v1", v1);
    HandleMessage("UpdateFillPercentage", Handler(this, &UIFillBar::MSG_UpdatePercentage));
}

void UIFillBar::MSG_UpdatePercentage(Properties &props) {
    props.GetRequired<float>("FillPercentage", fillPercentage);
    fillPercentage = std::min(1.0f, std::max(0.0f, fillPercentage));
    UpdateVertData();
}

// Starts from fullWidth, so cuts never add up: 200 wide at 0.25 gives w = 50, and u1 = 1 becomes
// 0.25.
void UIFillBar::UpdateVertData() {
    DeleteVtxIdxBuffers();
    w = fullWidth * fillPercentage;
    Properties quad;
    quad.Set<float>("u0", u0);
    quad.Set<float>("v0", v0);
    quad.Set<float>("u1", u1 * fillPercentage);
    quad.Set<float>("v1", v1);
    UIElement::Initialize(quad);
}
