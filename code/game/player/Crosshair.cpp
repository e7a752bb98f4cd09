#include "code/game/player/Crosshair.h"

#include <GLES/gl.h>

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cmath>
#include <string>

#include "Engine/Application.h"
#include "Engine/Material.h"
#include "Engine/Model.h"
#include "Engine/ModelSprite.h"

namespace {
// Within margin of both ends of 0..size (its middle when it does not fit);
// a NaN lands on the low end rather than travelling into the draw.
float ClampToScreen(float value, float size, float margin) {
    const float low = std::min(std::max(0.0f, margin), size * 0.5f);
    const float high = size - low;
    if (!(value > low)) return low;
    return value > high ? high : value;
}
}  // namespace

Crosshair::Crosshair(Properties &properties) : scale(1.0f), rotation(0.0f), color(1.0f, 1.0f, 1.0f, 1.0f) {
    std::string modelName;
    if (!properties.Get<std::string>("crosshair", modelName)) return;
    boost::shared_ptr<Model> model;
    if (gApplication && gApplication->GetResource(modelName, model)) controller.SetModel(model);
}

Vector2 Crosshair::HalfSize() {
    boost::shared_ptr<Model> model = controller.GetModel();
    Vector2 size(0.0f, 0.0f);
    if (const ModelSprite *sprite = dynamic_cast<const ModelSprite *>(model.get())) {
        size = Vector2(sprite->GetWidth(), sprite->GetHeight());
    } else {
        Vector3 mins, maxs;
        if (model && controller.GetBounds(mins, maxs))
            size = Vector2(2.0f * std::max(std::fabs(mins.x), std::fabs(maxs.x)),
                           2.0f * std::max(std::fabs(mins.y), std::fabs(maxs.y)));
    }
    const float half = 0.5f * std::fabs(scale);
    return Vector2(std::fabs(size.x) * half, std::fabs(size.y) * half);
}

void Crosshair::SetPos(const Vector2 &p) {
    const Vector2 margin = keepWhole ? HalfSize() : Vector2(0.0f, 0.0f);
    pos.x = ClampToScreen(p.x, 480.0f, margin.x);
    pos.y = ClampToScreen(p.y, 320.0f, margin.y);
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
