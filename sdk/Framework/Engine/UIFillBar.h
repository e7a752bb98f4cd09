#pragma once
#include "Engine/UIElement.h"

// Widget kind: the fill bar. Its quad and texture are cut to the filled
// fraction of its full width; the left edge stays put.
class UIFillBar : public UIElement {
public:
    explicit UIFillBar(Properties &props);
    ~UIFillBar() override {}

    void MSG_UpdatePercentage(Properties &props);
    void UpdateVertData();

    float fillPercentage = 1.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    float fullWidth;
};
