#pragma once
#include "Engine/UIElement.h"

// Widget kind: the timed caption cinematic.
class UIActionCinematic : public UIElement {
public:
    explicit UIActionCinematic(Properties &props) : UIElement(props) {}
};
