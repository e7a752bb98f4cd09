#include "Engine/InputEventHandler.h"

#include "Engine/Application.h"

// Bound through the base's virtual functions, so the overrides get the events.
InputEventHandler::InputEventHandler() {
    if (!gApplication) return;
    Application &app = *gApplication;
    app.SubscribeClickStartDelegate(Application::ClickStartDelegate(this, &InputEventHandler::OnClickStart));
    app.SubscribeClickUpdateDelegate(Application::ClickUpdateDelegate(this, &InputEventHandler::OnClickUpdate));
    app.SubscribeClickEndDelegate(Application::ClickEndDelegate(this, &InputEventHandler::OnClickEnd));
    app.SubscribeAccelerateDelegate(Application::AccelerateDelegate(this, &InputEventHandler::OnAccelerate));
    app.SubscribeShakeDelegate(Application::ShakeDelegate(this, &InputEventHandler::OnShake));
}

InputEventHandler::~InputEventHandler() {
    if (!gApplication) return;
    Application &app = *gApplication;
    app.UnsubscribeClickStartDelegate(Application::ClickStartDelegate(this, &InputEventHandler::OnClickStart));
    app.UnsubscribeClickUpdateDelegate(Application::ClickUpdateDelegate(this, &InputEventHandler::OnClickUpdate));
    app.UnsubscribeClickEndDelegate(Application::ClickEndDelegate(this, &InputEventHandler::OnClickEnd));
    app.UnsubscribeAccelerateDelegate(Application::AccelerateDelegate(this, &InputEventHandler::OnAccelerate));
    app.UnsubscribeShakeDelegate(Application::ShakeDelegate(this, &InputEventHandler::OnShake));
}
