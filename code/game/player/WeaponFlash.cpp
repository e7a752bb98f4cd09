#include "code/game/player/WeaponFlash.h"

#include <GLES/gl.h>

#include "Engine/Application.h"
#include "Engine/Model.h"
#include "Game/GameInterface.h"

WeaponFlash::WeaponFlash(Properties &props) : GameObject(props), active(false) {
    std::string modelName;
    if (props.Get<std::string>("modelname", modelName)) {
        boost::shared_ptr<Model> model;
        if (gApplication) gApplication->GetResource(modelName, model);
        if (model) modelController.SetModel(model);
    }
    if (gGame) Subscribe(gGame, "DrawMuzzleFlash", fastdelegate::MakeDelegate(this, &WeaponFlash::OnDrawMuzzleFlash));
}

WeaponFlash::~WeaponFlash() {}

void WeaponFlash::OnDrawMuzzleFlash(Properties &) {
    if (!active) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Placed as the weapon places its model: relative to the eye.
    glLoadIdentity();
    glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(drawPos.x, drawPos.y, drawPos.z);
    glRotatef(drawAngles.x, 1.0f, 0.0f, 0.0f);
    glRotatef(drawAngles.y, 0.0f, 1.0f, 0.0f);
    modelController.Draw();
    glPopMatrix();
}
