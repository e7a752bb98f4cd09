#include "Engine/UICheckBox.h"

#include "Engine/SystemEvents.h"

void UICheckBox::DoOnSuccessfulEvent(SystemEventData &data) {
    // Without a mark the box still flips its own state.
    if (children.empty()) {
        ticked = !ticked;
    } else {
        ticked = !children.front()->visible;
        children.front()->SetVisible(ticked);
    }
    data.value = ticked ? 1 : 0;
}

bool UICheckBox::AddChild(boost::shared_ptr<UIElement> child) {
    if (child) ticked = child->visible;
    return UIElement::AddChild(child);
}
