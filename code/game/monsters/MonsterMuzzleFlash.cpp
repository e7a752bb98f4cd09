/*
 * Keeps a lit flag and a countdown for a monster's flash and turns them into a brighter or darker
 * material and a looping flash model. Start lights it, Tick puts it out once the countdown has
 * ended, and ApplyMonsterMaterialChanges then sets the scale that matches the flag. The material
 * pointer is borrowed from the owner's model and does not keep it alive.
 */
#include "code/game/monsters/MonsterMuzzleFlash.h"

#include <boost/shared_ptr.hpp>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/Model.h"
#include "Engine/ResourceManager.h"
#include "code/game/materials/MaterialDOT3.h"

namespace {

const float kLitScale = 4.0f;
const float kDarkScale = 2.0f;

}  // namespace

void MonsterMuzzleFlash::SetFlashModel(Properties &props) {
    std::string modelName;
    if (props.Get<std::string>("modelname", modelName)) SetFlashModel(modelName + "_flash");
}

void MonsterMuzzleFlash::SetFlashModel(const std::string &modelName) {
    ApplicationModule *module = gApplication ? gApplication->GetActiveModule() : nullptr;
    if (!module) return;
    boost::shared_ptr<Model> model;
    // When the lookup fails the flash controller keeps the model it had.
    if (!module->GetResourceManager().GetResource(modelName, model)) return;
    flashController.SetModel(model);
    flashController.PlayAnimation(kStringIdle, true, 1.0f);
}

void MonsterMuzzleFlash::LinkModelMaterial(ModelController &owner) {
    boost::shared_ptr<Model> model = owner.GetModel();
    if (!model) return;
    // Null for a material of another type: the scale calls are then skipped and ShouldDraw stays
    // false.
    material = dynamic_cast<MaterialDOT3 *>(model->GetMaterial().get());
}

void MonsterMuzzleFlash::Start(float duration, float spread) {
    if (lit) {
        flashTimer.StartCountdownSec(flashTimer.GetTotalTime());
        return;
    }
    lit = true;
    if (material) material->SetRgbScale(kLitScale);
    flashTimer.StartCountdownSec(duration);
    flashController.Tick();
}

void MonsterMuzzleFlash::Tick() {
    // Only the flag drops here; the material keeps its lit scale until ApplyMonsterMaterialChanges
    // next runs.
    if (flashTimer.IsExpired()) lit = false;
}

void MonsterMuzzleFlash::ForceStop() {
    lit = false;
    flashTimer.ForceExpire();
    if (material) material->SetRgbScale(kDarkScale);
}

void MonsterMuzzleFlash::ApplyMonsterMaterialChanges() {
    if (material) material->SetRgbScale(lit ? kLitScale : kDarkScale);
}

bool MonsterMuzzleFlash::ShouldDraw() const {
    if (!lit || !material) return false;
    ModelController &controller = const_cast<ModelController &>(flashController);
    boost::shared_ptr<Model> model = controller.GetModel();
    return model && model->IsValid();
}

void MonsterMuzzleFlash::DrawMonsterSpace() {
    if (!lit) return;
    boost::shared_ptr<Model> model = flashController.GetModel();
    if (model && model->IsValid()) flashController.Draw();
}
