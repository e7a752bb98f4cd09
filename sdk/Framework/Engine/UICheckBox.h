#pragma once
#include "Engine/UIElement.h"

// Widget kind: the check box.
class UICheckBox : public UIElement {
public:
    explicit UICheckBox(Properties &props) : UIElement(props) {}
};
