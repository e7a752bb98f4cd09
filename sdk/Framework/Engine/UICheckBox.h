#pragma once
#include "Engine/UIElement.h"

// Widget kind: the check box. Its first child is the check mark; each
// successful tap flips it and sends the box's event with 1 (ticked) or 0.
class UICheckBox : public UIElement {
public:
    explicit UICheckBox(Properties &props) : UIElement(props), ticked(false) {}
    ~UICheckBox() override {}

    void DoOnSuccessfulEvent(SystemEventData &data) override;
    bool AddChild(boost::shared_ptr<UIElement> child) override;

    bool ticked;
};
