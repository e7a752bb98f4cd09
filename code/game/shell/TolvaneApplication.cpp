/*
 * Builds the application object that the shell installs in gApplication; the constructor registers
 * the module maker, so it is in place before Initialize runs.
 */
#include "code/game/shell/TolvaneApplication.h"

#include "Engine/FactoryCreators.h"
#include "xo/xoMath.h"

TolvaneApplication::TolvaneApplication() { moduleFactory.Register("TolvaneGame", &CreateTolvaneGame); }

bool TolvaneApplication::Initialize() {
    vesk::xoMath::Init();
    return Application::Initialize();
}

bool TolvaneApplication::Create() {
    gApplication.reset(new TolvaneApplication);
    return gApplication.get() != nullptr;
}
