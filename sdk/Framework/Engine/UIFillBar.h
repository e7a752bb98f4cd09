#pragma once
#include "Engine/UIElement.h"

// Widget kind: the fill bar.
class UIFillBar : public UIElement {
public:
    explicit UIFillBar(Properties &props) : UIElement(props) {}
};
