#include "Engine/UIElement.h"

#include <algorithm>

#include "Engine/Properties.h"

UIElement::UIElement(Properties &props) : levelTag(0), manager(nullptr) { props.Get<std::string>("name", name); }

UIElement::~UIElement() {}

bool UIElement::AddChild(boost::shared_ptr<UIElement> child) {
    if (!child || std::find(children.begin(), children.end(), child) != children.end()) return false;
    children.push_back(child);
    return true;
}

bool UIElement::RemoveChild(boost::shared_ptr<UIElement> child) {
    std::vector<boost::shared_ptr<UIElement> >::iterator where = std::find(children.begin(), children.end(), child);
    if (where == children.end()) return false;
    children.erase(where);
    return true;
}
