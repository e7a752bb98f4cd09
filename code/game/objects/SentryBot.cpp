/*
 * Runs a hovering robot that level scripts steer by messages. Apart from PlayAnim, which acts at
 * once, the handlers and the touch test only set state. OnFrameTick turns that state into an
 * event, a glow colour and a bob offset, and OnDraw uses the last two. The bob goes into the draw
 * and not into transform.position, so touches are measured from the unbobbed place.
 */
#include "code/game/objects/SentryBot.h"

#include <GLES/gl.h>

#include <boost/shared_ptr.hpp>
#include <cmath>

#include "Engine/Application.h"
#include "Engine/ApplicationModule.h"
#include "Engine/Material.h"
#include "Engine/Model.h"
#include "Engine/ResourceManager.h"
#include "code/game/objects/AmbientModel.h"

namespace {

// Anything within this of the robot's position touches it.
const float kTouchDistance = 8.0f;
// A colour change takes 15 ticks.
const float kLerpStep = 0.06666667f;
// Applied once a tick: a full bob falls below 0.01 after 29 ticks (0.85^29 is about 0.009), and
// one restarted at 0.15 is full again after 14 (0.15 * 1.15^14 is about 1.06, cut to 1).
const float kHoverFade = 0.85f;
const float kHoverGrow = 1.15f;
// The strength a faded bob restarts from.
const float kHoverRestart = 0.15f;

}  // namespace

SentryBot::SentryBot(Properties &props)
    : GameObject(props),
      lerpFraction(1.0f),
      hoverFactor(1.0f),
      hoverAngle(0.0f),
      hoverAngleStep(0.33333334f),
      hoverAmplitude(1.5f),
      hoverOffset(0.0f),
      hoverDisabled(false),
      shootable(false),
      tookDamage(false) {
    UseCachedModel(*this);
    ApplicationModule *module = gApplication ? gApplication->GetActiveModule() : nullptr;
    boost::shared_ptr<Model> model = modelController.GetModel();
    boost::shared_ptr<Material> glow;
    // Without the glow material slot 1 stays as the model has it.
    if (module && model && module->GetResourceManager().GetResource("sentry_glow", glow)) model->SetMaterial(glow, 1);

    AddEvent("TookDamage");
    HandleMessage("PlayAnim", fastdelegate::MakeDelegate(this, &SentryBot::MSG_PlayAnim));
    HandleMessage("LerpToColor", fastdelegate::MakeDelegate(this, &SentryBot::MSG_LerpToColor));
    HandleMessage("DisableHover", fastdelegate::MakeDelegate(this, &SentryBot::MSG_DisableHover));
    HandleMessage("EnableHover", fastdelegate::MakeDelegate(this, &SentryBot::MSG_EnableHover));
    HandleMessage("EnableShootable", fastdelegate::MakeDelegate(this, &SentryBot::MSG_EnableShootable));
    HandleMessage("DisableShootable", fastdelegate::MakeDelegate(this, &SentryBot::MSG_DisableShootable));
    modelController.PlayAnimation("idle", true, 1.0f);
}

void SentryBot::MSG_PlayAnim(Properties &payload) { PlayAnimFromPayload(modelController, payload); }

// Starts the blend over from its first step; a channel missing from the payload keeps its previous
// target.
void SentryBot::MSG_LerpToColor(Properties &payload) {
    payload.Get<float>("r", lerpTargetColor.x);
    payload.Get<float>("g", lerpTargetColor.y);
    payload.Get<float>("b", lerpTargetColor.z);
    lerpFraction = 0.0f;
}

bool SentryBot::IsTouchingSphere(const Vector3 &centre, float, Vector3 &point) const {
    if (!shootable) return false;
    Vector3 toward = centre - transform.position;
    if (toward.LengthSquared() > kTouchDistance * kTouchDistance) return false;
    toward.Normalize();
    // The point lies on the 8-unit sphere, on the side of the centre: a centre 4 units away along
    // x gives a point 8 units away along x.
    point = transform.position + toward * kTouchDistance;
    tookDamage = true;
    return true;
}

void SentryBot::OnFrameTick() {
    if (tookDamage) {
        // Cleared before the send, so a touch made while the event is handled is kept for the next
        // tick.
        tookDamage = false;
        SendEvent("TookDamage");
    }

    if (lerpFraction < 1.0f) {
        glowColor = lerpStartColor + (lerpTargetColor - lerpStartColor) * lerpFraction;
        lerpFraction += kLerpStep;
        // Only a finished change moves the start colour, ready for the next one.
        if (lerpFraction >= 1.0f) lerpStartColor = lerpTargetColor;
    }

    if (hoverDisabled || IsXanimValid()) {
        hoverFactor *= kHoverFade;
    } else {
        // Growth multiplies, so a factor faded almost to nothing would take very long to come back
        // without this jump.
        if (hoverFactor < 0.01f) hoverFactor = kHoverRestart;
        hoverFactor *= kHoverGrow;
        if (hoverFactor > 1.0f) hoverFactor = 1.0f;
    }
    hoverOffset = hoverFactor * hoverAmplitude * std::cos(hoverAngle);
    // The phase runs on while the bob is faded; at a third of a radian a tick, one bob lasts about
    // 19 ticks.
    hoverAngle += hoverAngleStep;
}

void SentryBot::OnDraw() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(0.0f, hoverOffset, 0.0f);
    DrawModelAtTransform(*this);

    // The glow pass needs the model and a glow in its slot 1.
    boost::shared_ptr<Model> model = modelController.GetModel();
    boost::shared_ptr<Material> glow = model ? model->GetMaterial(1) : boost::shared_ptr<Material>();
    if (glow) {
        // Slot 0 is lent to the glow for the second pass. The pointer keeps the model's own
        // material alive meanwhile, and it must go back, or the next plain pass would draw in the
        // glow.
        boost::shared_ptr<Material> own = model->GetMaterial(0);
        glow->color[0] = glowColor.x;
        glow->color[1] = glowColor.y;
        glow->color[2] = glowColor.z;
        glow->color[3] = 1.0f;
        model->SetMaterial(glow, 0);
        DrawModelAtTransform(*this);
        model->SetMaterial(own, 0);
    }
    glPopMatrix();
}
