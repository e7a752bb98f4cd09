#pragma once
#include <boost/weak_ptr.hpp>
#include <string>

class Properties;
class UIElement;

// Drive widgets from outside the widget tree. Every form first makes sure
// the widget still exists and does nothing, silently, when it has gone; the
// forms by name look the widget up among the active module's widgets.
void ToggleElementVisible(const boost::weak_ptr<UIElement> &element);
void SetElementVisible(const boost::weak_ptr<UIElement> &element, bool visible);
void SetElementVisible(const std::string &name, bool visible);
// False when the widget has gone.
bool IsElementVisible(const boost::weak_ptr<UIElement> &element);
void SetElementDim(const boost::weak_ptr<UIElement> &element, bool dimmed);
void SetElementDim(const std::string &name, bool dimmed);
void SetElementMaterial(const boost::weak_ptr<UIElement> &element, const std::string &material);
void SetElementMaterial(const std::string &name, const std::string &material);
// The handler's changes to payload reach the caller.
void SetElementRecvMessage(const boost::weak_ptr<UIElement> &element, const std::string &message, Properties &payload);
// Sends "SetText" with the text (a localisation key) under "text".
void SetElementText(const boost::weak_ptr<UIElement> &element, const std::string &text);
void SetElementText(const std::string &name, const std::string &text);
void SetTextOnUIElement(const boost::weak_ptr<UIElement> &element, const std::string &text);
