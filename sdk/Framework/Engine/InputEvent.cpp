#include "Engine/InputEvent.h"

UIClickData::UIClickData(const std::vector<ClickData> &clicks) {
    elements.reserve(clicks.size());
    for (const ClickData &click : clicks) elements.push_back(UIClickDataElement(click));
}

bool UIClickData::AreAllElementsHandled() const {
    for (const UIClickDataElement &element : elements)
        if (!element.handled) return false;
    return true;
}
