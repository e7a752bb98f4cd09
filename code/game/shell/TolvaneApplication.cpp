#include "code/game/shell/TolvaneApplication.h"

#include "Engine/FactoryCreators.h"
#include "code/game/TolvaneGame.h"
#include "xo/xoMath.h"

namespace {

Application::ModulePtr CreateTolvaneGame(Properties &) { return Application::ModulePtr(new TolvaneGame); }

}  // namespace

TolvaneApplication::TolvaneApplication() { moduleFactory.Register("TolvaneGame", &CreateTolvaneGame); }

bool TolvaneApplication::Initialize() {
    vesk::xoMath::Init();
    return Application::Initialize();
}

bool TolvaneApplication::Create() {
    gApplication.reset(new TolvaneApplication);
    return gApplication.get() != nullptr;
}
