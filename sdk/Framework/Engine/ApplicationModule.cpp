#include "Engine/ApplicationModule.h"

#include <boost/shared_ptr.hpp>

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

// A factory entry: makes a T from the bag, handed out as its resource base.
template <class Base, class T>
boost::shared_ptr<Base> New(Properties &props) {
    return boost::shared_ptr<Base>(new T(props));
}

}  // namespace

ApplicationModule::ApplicationModule() : initialized(false) {
    resources.materials.factory.Register("MaterialBlank", &New<Material, MaterialBlank>);
    resources.textures.factory.Register("Texture", &New<Texture, Texture>);
    resources.widgets.factory.Register("UICenterPrint", &New<UIElement, UICenterPrint>);
    resources.widgets.factory.Register("UICheckBox", &New<UIElement, UICheckBox>);
    resources.widgets.factory.Register("UIElement", &New<UIElement, UIElement>);
    resources.widgets.factory.Register("UIActionCinematic", &New<UIElement, UIActionCinematic>);
    resources.widgets.factory.Register("UIFillBar", &New<UIElement, UIFillBar>);
    // Registered under the script's name for it, not the class name.
    resources.fonts.factory.Register("UIFont", &New<UIFontElement, UIFontElement>);
    resources.widgets.factory.Register("UITextBox", &New<UIElement, UITextBox>);
    resources.widgets.factory.Register("UIWindow", &New<UIElement, UIWindow>);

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
