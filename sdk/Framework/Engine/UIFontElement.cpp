#include "Engine/UIFontElement.h"

#include "Engine/Properties.h"

UIFontElement::UIFontElement(Properties &props) : levelTag(0), manager(nullptr) { props.Get<std::string>("name", name); }

UIFontElement::~UIFontElement() {}
