#pragma once
#include "Engine/UIElement.h"

// Widget kind: the centre print.
class UICenterPrint : public UIElement {
public:
    explicit UICenterPrint(Properties &props) : UIElement(props) {}
};
