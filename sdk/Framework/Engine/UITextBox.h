#pragma once
#include "Engine/UIElement.h"

// Widget kind: the text box.
class UITextBox : public UIElement {
public:
    explicit UITextBox(Properties &props) : UIElement(props) {}
};
