/*
 * Moves, rests and draws one thrown chunk. The constructor picks a random model, launch, tumble
 * and floor height; from then on OnFrameTick has two phases, split by airborne. While it is true
 * the gib falls, spins and bounces; once a bounce is too weak the flag drops for good and
 * restTicks counts toward release. OnDraw reads the same counter to time the dissolve.
 */
#include "code/game/monsters/Gib.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/DebugDraw.h"
#include "Engine/Model.h"
#include "Engine/ResourceManager.h"
#include "Math/MathDefs.h"
#include "Math/Util.h"
#include "code/game/materials/MaterialDOT3.h"
#include "code/game/objects/AmbientModel.h"

const float Gib::kGravity = 0.3f;
const float Gib::kRestSpeed = 0.1f;
const float Gib::kFloorRaise = 8.0f;

namespace {

// One of the six gib models, gibs_01 to gibs_06.
std::string GetRandomGibName() { return "gibs_0" + std::to_string(RandomInt(1, 6)); }

}  // namespace

Gib::Gib(Properties &props) : GameObject(props), velocity(), airborne(true), restTicks(0) {
    ApplicationModule *module = gApplication ? gApplication->GetActiveModule() : nullptr;
    boost::shared_ptr<Model> model;
    if (module && module->GetResourceManager().GetResource(GetRandomGibName(), model)) modelController.SetModel(model);

    properties.GetRequired<float>("StartPosX", transform.position.x);
    properties.GetRequired<float>("StartPosY", transform.position.y);
    properties.GetRequired<float>("StartPosZ", transform.position.z);
    // Without a height given, the gib settles where it starts.
    float finalHeight = transform.position.y - kFloorRaise;
    properties.GetRequired<float>("FinalHeight", finalHeight);

    velocity.x = RandomFloat(-1.5f, 1.5f);
    velocity.z = RandomFloat(-1.5f, 1.5f);
    velocity.y = RandomFloat(0.0f, 3.0f);

    Quat start;
    start.w = RandomFloat(0.0f, 1.0f);
    start.x = RandomFloat(0.0f, 1.0f);
    start.y = RandomFloat(0.0f, 1.0f);
    start.z = RandomFloat(0.0f, 1.0f);
    start.Normalize();
    transform.rotation = start;

    Vector3 axis;
    // Three zero draws would leave no axis to turn about, so it draws again until the length is
    // not 0.
    do {
        const float x = RandomFloat(-1.0f, 1.0f);
        const float y = RandomFloat(-1.0f, 1.0f);
        const float z = RandomFloat(-1.0f, 1.0f);
        axis = Vector3(x, y, z);
    } while (axis.Normalize() == 0.0f);
    // The turn per tick is 8 to 15 degrees either way; the sign is drawn apart, so no gib turns
    // slower than 8.
    float degrees = RandomFloat(8.0f, 15.0f);
    if (rand() & 1) degrees = -degrees;
    AxisAngleToQuat(axis, degrees * TOLVANE_M_DEG2RAD, spin);

    floorHeight = finalHeight + kFloorRaise;
    modelController.PlayAnimation(kStringIdle, true, 1.0f);
}

void Gib::OnFrameTick() {
    if (!airborne) {
        ++restTicks;
        if (restTicks > kRestTicks) ReleaseFromManager();
        return;
    }
    velocity.y -= kGravity;
    transform.position += velocity;
    transform.rotation = spin * transform.rotation;
    // Multiplying in the spin tick after tick builds up rounding error, which would distort the
    // rotation.
    transform.rotation.Normalize();
    if (transform.position.y < floorHeight) {
        transform.position.y = floorHeight;
        const float keep = RandomFloat(0.4f, 0.8f);
        velocity.x *= keep;
        velocity.z *= keep;
        // The negative factor turns the fall into a weaker rise: landing at -3 gives 0.6 to 1.5. A
        // fall of -0.45 times -0.2 gives 0.09, below kRestSpeed, and the gib settles.
        velocity.y *= RandomFloat(-0.5f, -0.2f);
        if (std::fabs(velocity.y) < kRestSpeed) airborne = false;
    }
}

void Gib::OnDraw() {
    boost::shared_ptr<Model> model = modelController.GetModel();
    if (model) {
        if (MaterialDOT3 *dot3 = dynamic_cast<MaterialDOT3 *>(model->GetMaterial().get())) {
            dot3->alphaTestEnabled = restTicks >= kDissolveFromTick;
            // The reference climbs from 0 at tick 15 to 1 at tick 30, so more of the texture fails
            // the alpha test as the gib rests.
            if (dot3->alphaTestEnabled) dot3->alphaTestRef = 1.0f + float(kRestTicks - restTicks) * -0.06666667f;
        }
    }
    DrawModelAtTransform(*this);
}

void Gib::OnDrawDebug() { DrawDebugSphere(transform.position, Vector3(8.0f, 8.0f, 8.0f), Vector3(1.0f, 1.0f, 0.0f)); }
