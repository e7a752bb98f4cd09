/*
 * Lets code outside the widget tree act on a widget through a weak reference, so that holding one
 * does not keep the widget alive. Each operation locks the reference for the length of the call
 * and then calls the widget itself. The forms that take a name turn it into a weak reference
 * through the application and pass it to the matching form, so both share one test for a missing
 * widget.
 */
#include "Engine/UIFunctions.h"

#include <boost/shared_ptr.hpp>

#include "Engine/Application.h"
#include "Engine/Properties.h"
#include "Engine/UIElement.h"

namespace {

// Without an application the reference stays empty. Locking it gives null, so callers treat it
// just like a widget that has gone.
boost::weak_ptr<UIElement> FindByName(const std::string &name) {
    boost::weak_ptr<UIElement> found;
    if (gApplication) gApplication->GetResource(name, found);
    return found;
}

}  // namespace

void ToggleElementVisible(const boost::weak_ptr<UIElement> &element) {
    if (boost::shared_ptr<UIElement> e = element.lock()) e->SetVisible(!e->visible);
}

void SetElementVisible(const boost::weak_ptr<UIElement> &element, bool visible) {
    if (boost::shared_ptr<UIElement> e = element.lock()) e->SetVisible(visible);
}

void SetElementVisible(const std::string &name, bool visible) { SetElementVisible(FindByName(name), visible); }

bool IsElementVisible(const boost::weak_ptr<UIElement> &element) {
    boost::shared_ptr<UIElement> e = element.lock();
    return e && e->visible;
}

void SetElementDim(const boost::weak_ptr<UIElement> &element, bool dimmed) {
    if (boost::shared_ptr<UIElement> e = element.lock()) e->Dim(dimmed);
}

void SetElementDim(const std::string &name, bool dimmed) { SetElementDim(FindByName(name), dimmed); }

void SetElementMaterial(const boost::weak_ptr<UIElement> &element, const std::string &material) {
    if (boost::shared_ptr<UIElement> e = element.lock()) e->SetMaterial(material);
}

void SetElementMaterial(const std::string &name, const std::string &material) {
    SetElementMaterial(FindByName(name), material);
}

void SetElementRecvMessage(const boost::weak_ptr<UIElement> &element, const std::string &message, Properties &payload) {
    if (boost::shared_ptr<UIElement> e = element.lock()) e->RecvMessage(message, payload);
}

void SetElementText(const boost::weak_ptr<UIElement> &element, const std::string &text) {
    // Locked before the payload is built, so a dead widget costs nothing more; e then keeps the
    // widget alive until its handler returns.
    boost::shared_ptr<UIElement> e = element.lock();
    if (!e) return;
    Properties payload;
    payload.Set("text", text);
    e->RecvMessage("SetText", payload);
}

void SetElementText(const std::string &name, const std::string &text) { SetElementText(FindByName(name), text); }

void SetTextOnUIElement(const boost::weak_ptr<UIElement> &element, const std::string &text) {
    SetElementText(element, text);
}
