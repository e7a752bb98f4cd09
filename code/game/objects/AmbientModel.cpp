#include "code/game/objects/AmbientModel.h"

#include <GLES/gl.h>

#include <boost/shared_ptr.hpp>
#include <string>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/Camera.h"
#include "Engine/GameInterface.h"
#include "Engine/ModelSprite.h"
#include "Engine/ResourceManager.h"
#include "Math/Matrix.h"
#include "Math/Util.h"

void UseCachedModel(GameObject &object) {
    std::string modelName;
    if (!object.properties.GetRequired<std::string>("modelname", modelName)) return;
    ApplicationModule *module = gApplication ? gApplication->GetActiveModule() : nullptr;
    if (!module) return;
    boost::shared_ptr<Model> model;
    if (module->GetResourceManager().GetResource(modelName, model)) object.modelController.SetModel(model);
}

// The object's translation, rotation and scale on the current matrix.
void MultiplyObjectTransform(const ObjectTransform &transform) {
    glTranslatef(transform.position.x, transform.position.y, transform.position.z);
    Matrix rotation;
    QuatToMatrix(transform.rotation, rotation);
    // Handed over as it is: the levels are laid out against this reading.
    glMultMatrixf(rotation.m);
    glScalef(transform.scale.x, transform.scale.y, transform.scale.z);
}

namespace {

// x along camera-up x forward, y straight up, z away from the camera, at
// the object's position; rotation and scale play no part.
void MultiplyBillboard(const Vector3 &position, const Camera &camera) {
    Vector3 forward = position - camera.Position();
    forward.Normalize();
    const Vector3 right = camera.Up().Cross(forward);
    const float m[16] = {right.x,   right.y,   right.z,   0.0f, 0.0f,       1.0f,       0.0f,       0.0f,
                         forward.x, forward.y, forward.z, 0.0f, position.x, position.y, position.z, 1.0f};
    glMultMatrixf(m);
}

}  // namespace

void DrawModelAtTransform(GameObject &object) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    MultiplyObjectTransform(object.transform);
    // A model passing through the eye (a wisp, a fireball, a gib) would show
    // its cut-open inside as slivers across the screen: it waits until the
    // frame it shows is clear of the near plane. The frame's own box, not one
    // of all its animations: a swing or a fall reaches far wider than the
    // frame shown, and would leave out a monster at arm's length.
    Vector3 mins, maxs;
    if (!object.modelController.GetBounds(mins, maxs) || !BoxReachesNearPlane(mins, maxs))
        object.modelController.Draw();
    glPopMatrix();
}

AmbientModel::AmbientModel(Properties &props) : GameObject(props) {
    UseCachedModel(*this);
    HandleMessage("PlayAnim", fastdelegate::MakeDelegate(this, &AmbientModel::MSG_PlayAnim));
    HandleMessage("PauseAnim", fastdelegate::MakeDelegate(this, &AmbientModel::MSG_PauseAnim));
    HandleMessage("UnpauseAnim", fastdelegate::MakeDelegate(this, &AmbientModel::MSG_UnpauseAnim));
    modelController.PlayAnimation(kStringIdle, true, 1.0f);
}

void PlayAnimFromPayload(ModelController &controller, Properties &payload) {
    std::string anim;
    if (!payload.GetRequired<std::string>("anim", anim)) return;
    bool loop = false;
    float speed = 1.0f;
    payload.Get<bool>("loop", loop);
    payload.Get<float>("speed", speed);
    controller.PlayAnimation(anim, loop, speed);
}

void AmbientModel::MSG_PlayAnim(Properties &payload) { PlayAnimFromPayload(modelController, payload); }

void AmbientModel::OnDraw() {
    boost::shared_ptr<Model> model = modelController.GetModel();
    ModelSprite *sprite = dynamic_cast<ModelSprite *>(model.get());
    const Camera *camera = Game() ? Game()->GetViewCamera() : nullptr;
    if (!sprite || !sprite->billboard || !camera) {
        DrawModelAtTransform(*this);
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    MultiplyBillboard(transform.position, *camera);
    modelController.Draw();
    glPopMatrix();
}
