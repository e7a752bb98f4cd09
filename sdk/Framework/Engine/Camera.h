#pragma once
#include <optional>

#include "Math/MathDefs.h"
#include "Math/Frustum.h"
#include "Math/Matrix.h"
#include "Math/Vector2.h"
#include "Math/Vector3.h"
#include "System/SystemModuleGfx.h"

// The engine's view: a position, yaw and pitch that turn toward target
// angles at a limited rate, additive offsets for view effects, and the lens.
// Angles in degrees: yaw about Y, pitch about X; at zero the camera looks
// along +Z with +Y up, and a positive pitch looks down.
class Camera {
public:
    Camera();
    virtual ~Camera() {}

    // Lens; each setter and getter marks the projection for rebuilding, so
    // the next projection picks up a changed display rotation.
    void SetFovDeg(float degrees) { fov = degrees; projDirty = true; }
    void SetFovRad(float radians) { fov = radians * TOLVANE_M_RAD2DEG; projDirty = true; }
    void SetAspect(float a) { aspect = a; projDirty = true; }
    void SetNearDist(float d) { nearDist = d; projDirty = true; }
    void SetFarDist(float d) { farDist = d; projDirty = true; }
    float FOVDeg() const { projDirty = true; return fov; }
    float FOVRad() const { projDirty = true; return fov * TOLVANE_M_DEG2RAD; }
    float Aspect() const { projDirty = true; return aspect; }
    float NearDist() const { projDirty = true; return nearDist; }
    float FarDist() const { projDirty = true; return farDist; }

    // Placement; each marks the view for rebuilding.
    void Translate(const Vector3 &v) { position += v; viewDirty = true; }
    // Moves the targets only: pitch by v.x, yaw by v.y.
    void Rotate(const Vector3 &v) { targetPitch += v.x; targetYaw += v.y; viewDirty = true; }
    void SetFwdOffset(const Vector3 &v) { fwdOffset = v; viewDirty = true; }
    void SetUpOffset(const Vector3 &v) { upOffset = v; viewDirty = true; }
    void SetPosOffset(const Vector3 &v) { posOffset = v; viewDirty = true; }
    // Moves to pos and aims the targets at target; up is not used, the
    // camera's up follows from its angles.
    void LookAt(const Vector3 &pos, const Vector3 &target, const Vector3 &up);
    void SnapFwd();
    void CurrentAnglesToVectors();
    void SetMaxTurnDegPerFrame(float degrees) { maxTurnDegPerFrame = degrees; }
    void SetTurnFracPerFrame(float fraction) { turnFracPerFrame = fraction; }
    // One turning step; true on the one tick in which the yaw arrives.
    bool TickLerp();
    // One step of a single angle by TickLerp's rule; true when it was there,
    // snapped, or ended within 1 degree.
    static bool TurnAngleToward(float &angle, float target, float maxTurn, float fraction);

    Vector3 PositionNoOffset() const { return position; }
    Vector3 FwdNoOffset() const { return fwd; }
    Vector3 Position() const { return position + posOffset; }
    Vector3 Fwd() const;
    Vector3 Up() const;
    Vector3 Right() const;
    float Yaw() const { return yaw; }
    float Pitch() const { return pitch; }
    float TargetYaw() const { return targetYaw; }
    float TargetPitch() const { return targetPitch; }
    bool Arrived() const { return arrived; }

    void CalculateViewMatrix(Matrix &out) const {
        if (viewDirty) {
            const Vector3 eye = position + posOffset;
            Vector3 f = fwd + fwdOffset;
            f.Normalize();
            Vector3 u = up + upOffset;
            u.Normalize();
            MatrixLookAtRH(viewMatrix, eye, eye + f, u);
            viewDirty = false;
        }
        out = viewMatrix;
    }
    void CalculateProjectionMatrix(Matrix &out) const {
        if (projDirty) {
            const int rotation = gGfx ? gGfx->GetDisplayRotation() : 0;
            MatrixPerspectiveFovRH(projMatrix, fov * TOLVANE_M_DEG2RAD, aspect, nearDist, farDist, rotation);
            projDirty = false;
        }
        out = projMatrix;
    }

    // Screen points: origin top left over the graphics module's display size.
    // False for a point behind the camera; the output is then untouched.
    bool Project(const Vector3 &point, Vector2 &screen) const;
    // Whether any of the sphere lies in the view volume the player looks
    // through (the lens as Project uses it, near to far plane).
    bool SphereInView(const Vector3 &centre, float radius) const;
    // The ray through a screen point: its point on the near plane and its
    // direction. False when the inverse gives w = 0.
    bool Unproject(const Vector2 &screen, Vector3 &nearPoint, Vector3 &direction) const;

    // The view as it stands, taken once for asking many points (Project and
    // SphereInView each take the matrices anew); answers as they do.
    class ScreenView {
    public:
        explicit ScreenView(const Camera &camera);
        bool Project(const Vector3 &point, Vector2 &screen) const;
        bool SphereInView(const Vector3 &centre, float radius) const;

    private:
        Matrix view, projection;
        Frustum frustum;
        // Each plane's normal's length, as SphereInFrustum takes it anew
        // for every sphere.
        float planeLength[Frustum::kPlaneCount];
        bool hasDisplay;
        float width = 0.0f, height = 0.0f;
    };
    // The same, kept: taken anew only once the camera, its lens or the
    // display has changed since (many questions a tick ask of one view).
    const ScreenView &View() const;

protected:
    Matrix ScreenProjection() const;

    Vector3 position;
    Vector3 fwdOffset;
    Vector3 posOffset;
    Vector3 upOffset;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float targetYaw = 0.0f;
    float targetPitch = 0.0f;
    Vector3 fwd;
    Vector3 up;
    float fov = 60.0f;
    float aspect = 1.0f;
    float nearDist = 1.0f;
    float farDist = 2048.0f;
    float maxTurnDegPerFrame = 5.0f;
    float turnFracPerFrame = 0.25f;
    bool arrived = true;
    mutable bool projDirty = true;
    mutable bool viewDirty = true;
    mutable Matrix viewMatrix;
    mutable Matrix projMatrix;

private:
    // What the kept view was made of, compared byte for byte.
    struct ViewInputs {
        Vector3 position, posOffset, fwd, fwdOffset, up, upOffset;
        float fov, aspect, nearDist, farDist, width, height;
        int display;
    };
    static_assert(sizeof(ViewInputs) == 25 * sizeof(float), "compared byte for byte: no padding");
    ViewInputs TakeViewInputs() const;
    mutable ViewInputs keptInputs{};
    mutable std::optional<ScreenView> keptView;
};

// Asked of many points a tick: written here to be inlined.
inline bool Camera::ScreenView::Project(const Vector3 &point, Vector2 &screen) const {
    if (!hasDisplay) return false;
    // ProjectThrough's products written out here, term for term in the same
    // order (so the same rounding), without its calls.
    const float *v = view.m, *p = projection.m;
    const float one = 1.0f;
    const float ex = v[0] * point.x + v[1] * point.y + v[2] * point.z + v[3] * one;
    const float ey = v[4] * point.x + v[5] * point.y + v[6] * point.z + v[7] * one;
    const float ez = v[8] * point.x + v[9] * point.y + v[10] * point.z + v[11] * one;
    const float ew = v[12] * point.x + v[13] * point.y + v[14] * point.z + v[15] * one;
    const float cw = p[12] * ex + p[13] * ey + p[14] * ez + p[15] * ew;
    if (cw <= 0.0f) return false;
    const float cx = p[0] * ex + p[1] * ey + p[2] * ez + p[3] * ew;
    const float cy = p[4] * ex + p[5] * ey + p[6] * ez + p[7] * ew;
    screen.x = width / 2 + (width / 2) * (cx / cw);
    screen.y = height - (height / 2 + (height / 2) * (cy / cw));
    return true;
}

inline bool Camera::ScreenView::SphereInView(const Vector3 &centre, float radius) const {
    // Frustum::SphereInFrustum with the planes' lengths taken once.
    for (int i = 0; i < Frustum::kPlaneCount; ++i) {
        const float length = planeLength[i];
        // A plane of no direction cuts nothing off.
        if (!(length > 0.0f)) continue;
        const Vector4 &pl = frustum.planes[i];
        if (pl.x * centre.x + pl.y * centre.y + pl.z * centre.z + pl.w < -radius * length) return false;
    }
    return true;
}

// Loads the camera's view and projection into the graphics module, if any.
void SetupView(const Camera &camera);
