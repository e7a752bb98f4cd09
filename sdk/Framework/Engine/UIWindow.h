#pragma once
#include "Engine/UIElement.h"

// Widget kind: the window frame.
class UIWindow : public UIElement {
public:
    explicit UIWindow(Properties &props) : UIElement(props) {}
};
