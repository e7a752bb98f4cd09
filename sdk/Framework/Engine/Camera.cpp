/*
 * Turns a camera's angles into direction vectors, and those into the matrices used for drawing and
 * for mapping between world and screen. LookAt sets only the position and target angles; TickLerp
 * or SnapFwd then moves the current angles and rebuilds fwd and up. Screen mapping uses a lens
 * without display rotation, while SetupView loads the one with it.
 */
#include "Engine/Camera.h"

#include <cmath>
#include <cstring>

#include "Math/Frustum.h"
#include "Math/Util.h"
#include "Math/Vector4.h"

#include "System/SystemModulePlatform.h"

namespace {

// One turning step: a fraction of the shorter way round, at most maxTurn;
// true when the angle snapped onto its target.
bool TurnStep(float &angle, float target, float maxTurn, float fraction) {
    // The wrap picks the short way round: from 350 to 10 the difference is 20, a fraction of 0.25
    // gives a step of 5, and the angle becomes 355. The angle itself is not wrapped and may pass
    // 360 until the snap below sets it to the target.
    const float d = WrapDegrees180(target - angle);
    if (std::fabs(d) < 0.001f) {
        angle = target;
        return true;
    }
    float step = fraction * d;
    if (step > maxTurn) step = maxTurn;
    if (step < -maxTurn) step = -maxTurn;
    angle += step;
    return false;
}

Matrix ViewOf(const Camera &camera) {
    Matrix view;
    camera.CalculateViewMatrix(view);
    return view;
}

// A point through the view and the lens onto a screen of w by h.
bool ProjectThrough(const Matrix &projection, const Matrix &view, float w, float h, const Vector3 &point,
                    Vector2 &screen) {
    const Vector4 c = projection * (view * Vector4(point.x, point.y, point.z, 1.0f));
    if (c.w <= 0.0f) return false;
    screen.x = w / 2 + (w / 2) * (c.x / c.w);
    // Clip y points up and screen y down: on a height of 480, c.y / c.w = 0.5 gives 480 - (240 +
    // 120) = 120.
    screen.y = h - (h / 2 + (h / 2) * (c.y / c.w));
    return true;
}

}  // namespace

// Screen mapping uses the lens without the display rotation.
Matrix Camera::ScreenProjection() const {
    Matrix p;
    MatrixPerspectiveFovRH(p, fov * TOLVANE_M_DEG2RAD, aspect, nearDist, farDist, 0);
    return p;
}

// These vectors match yaw and pitch 0, so a new camera needs no CurrentAnglesToVectors call.
Camera::Camera() : fwd(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f) {}

void Camera::LookAt(const Vector3 &pos, const Vector3 &target, const Vector3 &) {
    position = pos;
    Vector3 d = target - position;
    const float length = d.Length();
    d.Normalize();
    // The length was taken before normalising. On this exit the position has already moved, but
    // the target angles and arrived keep their values.
    if (length < 0.001f) {
        if (gPlatform) gPlatform->DebugPrint("Camera::LookAt: pos is too close to target\n");
        return;
    }
    d.ToAngles(targetPitch, targetYaw);
    arrived = false;
}

// Leaves arrived alone, so after a LookAt the next TickLerp still reports the arrival once.
void Camera::SnapFwd() {
    yaw = targetYaw;
    pitch = targetPitch;
    CurrentAnglesToVectors();
}

void Camera::CurrentAnglesToVectors() {
    AngleVectors(Vector3(pitch, yaw, 0.0f), &fwd, &up, nullptr);
    viewDirty = true;
}

bool Camera::TickLerp() {
    bool result = false;
    if (!arrived) {
        if (yaw == targetYaw) {
            arrived = true;
            result = true;
        } else {
            const bool snapped = TurnStep(yaw, targetYaw, maxTurnDegPerFrame, turnFracPerFrame);
            // Yaw stops turning once within 1 degree: 1.2 off, a step of 0.3 leaves 0.9, which
            // counts as arrived and stays. Pitch has no such cut-off and goes on until it snaps.
            if (snapped || std::fabs(WrapDegrees180(yaw - targetYaw)) < 1.0f) {
                arrived = true;
                result = true;
            }
        }
    }
    if (pitch != targetPitch) TurnStep(pitch, targetPitch, maxTurnDegPerFrame, turnFracPerFrame);
    CurrentAnglesToVectors();
    return result;
}

bool Camera::TurnAngleToward(float &angle, float target, float maxTurn, float fraction) {
    if (angle == target) return true;
    const bool snapped = TurnStep(angle, target, maxTurn, fraction);
    return snapped || std::fabs(WrapDegrees180(angle - target)) < 1.0f;
}

Vector3 Camera::Fwd() const {
    Vector3 f = fwd + fwdOffset;
    f.Normalize();
    return f;
}

Vector3 Camera::Up() const {
    Vector3 u = up + upOffset;
    u.Normalize();
    return u;
}

Vector3 Camera::Right() const {
    // In this right-handed view, looking along +Z with +Y up puts right at -X.
    Vector3 r = Fwd().Cross(Up());
    r.Normalize();
    return r;
}

// The frustum is built from view and projection, so those two must stay declared before it in the
// class.
Camera::ScreenView::ScreenView(const Camera &camera)
    : view(ViewOf(camera)), projection(camera.ScreenProjection()), frustum(projection * view), hasDisplay(gGfx != nullptr) {
    for (int i = 0; i < Frustum::kPlaneCount; ++i) {
        const Vector4 &pl = frustum.planes[i];
        planeLength[i] = std::sqrt(pl.x * pl.x + pl.y * pl.y + pl.z * pl.z);
    }
    if (hasDisplay) {
        width = float(gGfx->GetDisplayWidth());
        height = float(gGfx->GetDisplayHeight());
    }
}

Camera::ViewInputs Camera::TakeViewInputs() const {
    ViewInputs in{};
    in.position = position;
    in.posOffset = posOffset;
    in.fwd = fwd;
    in.fwdOffset = fwdOffset;
    in.up = up;
    in.upOffset = upOffset;
    in.fov = fov;
    in.aspect = aspect;
    in.nearDist = nearDist;
    in.farDist = farDist;
    in.display = gGfx != nullptr;
    if (gGfx) {
        in.width = float(gGfx->GetDisplayWidth());
        in.height = float(gGfx->GetDisplayHeight());
    }
    return in;
}

const Camera::ScreenView &Camera::View() const {
    const ViewInputs in = TakeViewInputs();
    // A byte difference without meaning, such as 0 against -0, costs only a rebuild. The display
    // rotation is not among the inputs because ScreenProjection ignores it. The returned reference
    // stays the same object, and a later call may overwrite it.
    if (!keptView || std::memcmp(static_cast<const void *>(&in), static_cast<const void *>(&keptInputs), sizeof in) != 0) {
        keptView.emplace(*this);
        keptInputs = in;
    }
    return *keptView;
}

bool Camera::Project(const Vector3 &point, Vector2 &screen) const {
    return gGfx && ProjectThrough(ScreenProjection(), ViewOf(*this), float(gGfx->GetDisplayWidth()),
                                  float(gGfx->GetDisplayHeight()), point, screen);
}

bool Camera::SphereInView(const Vector3 &centre, float radius) const {
    return ScreenView(*this).SphereInView(centre, radius);
}

bool Camera::Unproject(const Vector2 &screen, Vector3 &nearPoint, Vector3 &direction) const {
    if (!gGfx) return false;
    const float w = float(gGfx->GetDisplayWidth()), h = float(gGfx->GetDisplayHeight());
    Matrix view;
    CalculateViewMatrix(view);
    Matrix inverse = ScreenProjection() * view;
    inverse.Invert();
    // Reverses ProjectThrough's mapping: on 800 by 480, the point (200, 120) becomes x = -0.5, y =
    // 0.5. Depth -1 is the near plane and 0 lies further along the same ray, so their difference
    // points away from the eye.
    const float x = 2 * screen.x / w - 1, y = 2 * (h - screen.y) / h - 1;
    const Vector4 a = inverse * Vector4(x, y, -1.0f, 1.0f);
    const Vector4 b = inverse * Vector4(x, y, 0.0f, 1.0f);
    if (a.w == 0.0f || b.w == 0.0f) return false;
    nearPoint = Vector3(a.x / a.w, a.y / a.w, a.z / a.w);
    direction = Vector3(b.x / b.w, b.y / b.w, b.z / b.w) - nearPoint;
    direction.Normalize();
    return true;
}

void SetupView(const Camera &camera) {
    if (!gGfx) return;
    Matrix view;
    camera.CalculateViewMatrix(view);
    Matrix projection;
    camera.CalculateProjectionMatrix(projection);
    gGfx->SetupView(view, projection);
}
