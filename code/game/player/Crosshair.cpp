#include "code/game/player/Crosshair.h"

#include <GLES/gl.h>

#include <boost/shared_ptr.hpp>
#include <string>

#include "Engine/Application.h"
#include "Engine/Material.h"
#include "Engine/Model.h"

namespace {
// A NaN lands on 0 rather than travelling into the draw.
float ClampToScreen(float value, float upper) {
    if (!(value > 0.0f)) return 0.0f;
    return value > upper ? upper : value;
}
}  // namespace

Crosshair::Crosshair(Properties &properties) : scale(1.0f), rotation(0.0f), color(1.0f, 1.0f, 1.0f, 1.0f) {
    std::string modelName;
    if (!properties.Get<std::string>("crosshair", modelName)) return;
    boost::shared_ptr<Model> model;
    if (gApplication && gApplication->GetResource(modelName, model)) controller.SetModel(model);
}

void Crosshair::SetPos(const Vector2 &p) {
    pos.x = ClampToScreen(p.x, 480.0f);
    pos.y = ClampToScreen(p.y, 320.0f);
}

void Crosshair::Draw() {
    boost::shared_ptr<Model> model = controller.GetModel();
    if (!model) return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Scale and turn about the reticle's own origin, which lands on pos.
    glTranslatef(pos.x, pos.y, 0.0f);
    glScalef(scale, scale, scale);
    glRotatef(rotation, 0.0f, 0.0f, 1.0f);
    // The material is shared with every reticle of this model: each draw
    // writes its own tint. A model without one keeps its own colour.
    if (boost::shared_ptr<Material> material = model->GetMaterial()) {
        material->color[0] = color.x;
        material->color[1] = color.y;
        material->color[2] = color.z;
        material->color[3] = color.w;
    }
    controller.Draw();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glPopMatrix();
}
