/*
 * Loads the flash model once, at construction, and from then on draws only when the game interface
 * sends "DrawMuzzleFlash". The pose and the active flag come from public fields the weapon writes,
 * so nothing is computed here.
 */
#include "code/game/player/WeaponFlash.h"
#include "code/game/player/Weapon.h"

#include <GLES/gl.h>

#include "Engine/Application.h"
#include "Engine/GameInterface.h"
#include "Engine/Model.h"

WeaponFlash::WeaponFlash(Properties &props) : GameObject(props), active(false) {
    std::string modelName;
    if (props.Get<std::string>("modelname", modelName)) {
        boost::shared_ptr<Model> model;
        if (gApplication) gApplication->GetResource(modelName, model);
        if (model) modelController.SetModel(model);
    }
    if (Game()) Subscribe(Game(), "DrawMuzzleFlash", fastdelegate::MakeDelegate(this, &WeaponFlash::OnDrawMuzzleFlash));
}

WeaponFlash::~WeaponFlash() {}

void WeaponFlash::OnDrawMuzzleFlash(Properties &) {
    // Starts false, so nothing shows before the first shot.
    if (!active) return;
    // Placed as the weapon places its model.
    DrawInViewSpace(modelController, drawPos, drawAngles, Game() ? Game()->GetViewCamera() : nullptr);
}
