/*
 * Sets up a module's resource store and wraps the virtual hooks in a fixed order. The constructor
 * fills the material, texture, widget and font factories with creators keyed by class name, then
 * makes one material through that same store. The frame calls nest: graphics begins before the
 * module's hook and ends after it.
 */
#include "Engine/ApplicationModule.h"

#include <boost/shared_ptr.hpp>
#include <functional>
#include <string>

#include "Engine/FactoryCreators.h"
#include "Engine/Material.h"
#include "Engine/MaterialBlank.h"
#include "Engine/Properties.h"
#include "Engine/Texture.h"
#include "Engine/UIActionCinematic.h"
#include "Engine/UICenterPrint.h"
#include "Engine/UICheckBox.h"
#include "Engine/UIElement.h"
#include "Engine/UIFillBar.h"
#include "Engine/UIFontElement.h"
#include "Engine/UITextBox.h"
#include "Engine/UIWindow.h"
#include "System/SystemModuleGfx.h"

namespace {

// A creator of a widget kind that tells the module's widget host what it
// did: the host the module holds when the widget is made.
template <class T>
std::function<boost::shared_ptr<UIElement>(Properties &)> HostedWidget(WidgetHost *const &host) {
    // The capture refers to the module's pointer itself, not to its value, so a widget gets the
    // host SetWidgetHost stored last, although registration ran while it was still null. The
    // creator is therefore usable only as long as the module lives.
    return [&host](Properties &props) { return boost::shared_ptr<UIElement>(new T(props, host)); };
}

}  // namespace

ApplicationModule::ApplicationModule() : initialized(false) {
    resources.materials.factory.Register("MaterialBlank", &NewMaterial<MaterialBlank>);
    resources.textures.factory.Register("Texture", &NewTexture<Texture>);
    resources.widgets.factory.Register("UICenterPrint", HostedWidget<UICenterPrint>(widgetHost));
    resources.widgets.factory.Register("UICheckBox", &NewUIElement<UICheckBox>);
    resources.widgets.factory.Register("UIElement", &NewUIElement<UIElement>);
    resources.widgets.factory.Register("UIActionCinematic", HostedWidget<UIActionCinematic>(widgetHost));
    resources.widgets.factory.Register("UIFillBar", &NewUIElement<UIFillBar>);
    // Registered under the script's name for it, not the class name.
    resources.fonts.factory.Register("UIFont", &NewUIFont<UIFontElement>);
    resources.widgets.factory.Register("UITextBox", HostedWidget<UITextBox>(widgetHost));
    resources.widgets.factory.Register("UIWindow", &NewUIElement<UIWindow>);

    // Must follow the registrations above, as the properties name MaterialBlank as the class to
    // make.
    Properties props;
    props.Set("name", "default");
    props.Set("classname", "MaterialBlank");
    boost::shared_ptr<Material> material;
    resources.CreateResource(material, props);
}

ApplicationModule::~ApplicationModule() {}

bool ApplicationModule::Initialize() {
    initialized = OnInitialize();
    return initialized;
}

void ApplicationModule::Shutdown() {
    // The hook runs while initialized is still true, and also after an Initialize that answered
    // false.
    OnShutdown();
    initialized = false;
}

void ApplicationModule::FrameBegin() {
    if (gGfx) gGfx->FrameBegin();
    OnFrameBegin();
}

void ApplicationModule::FrameEnd() {
    OnFrameEnd();
    if (gGfx) gGfx->FrameEnd(false);
}
