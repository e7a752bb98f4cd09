#pragma once
#include "Engine/Camera.h"
#include "Math/Vector3.h"

class CameraAnim;
class CameraHooks;

// The player's camera: rides the level's rail at a scripted speed, looks
// along it or at the client's look point, and layers the view effects (bob,
// hit kick, dodge, zoom, constriction, death fall, earthquake, cover and the
// sway toward the crosshair) on top. Ticked once per game tick.
class TolvaneCamera : public Camera {
public:
    // hooks: the aim and the player it asks for (not owned; may be null:
    // no sway, and nobody hears of a look-at).
    explicit TolvaneCamera(const CameraHooks *hooks = nullptr);
    ~TolvaneCamera() override {}

    // Every member back to its start value; the turn limits of the base stay.
    void Reset();
    // Puts the camera at the start of `path` (not owned), already facing along it.
    void SetAnim(const CameraAnim *path);
    virtual void Tick();
    // The rail step alone.
    void TickSpline();
    // Moves the rail position to the segment nearest `point`, ahead of it.
    void JumpToNearestPoint(const Vector3 &point);
    // The rail position as a checkpoint keeps it, and back.
    void SaveCheckpoint(float &railPositionOut) const { railPositionOut = railPosition; }
    void LoadCheckpoint(float savedRailPosition);

    void SetViewBobActive(bool on);
    void StartSlashEffect(const Vector3 &direction);
    float GetSlashEffectFrac() const { return slashFrac; }
    void SetSlashKickMinMax(const Vector3 &min, const Vector3 &max) {
        slashKickMin = min;
        slashKickMax = max;
    }
    void StartDodgeEffect(float side);
    void KillDodgeEffect() { dodgeFrac = 1.1f; }
    float GetDodgeEffectFrac() const { return dodgeFrac; }
    void StartFovZoomEffect(float fovDeg);
    void TickFovZoomEffect();
    float GetFovZoomEffectFrac() const { return zoomFrac; }
    void StartConstrictedEffect();
    void StopConstrictedEffect() { constrictedRate = -1.0f / 15.0f; }
    void StartDeadEffect() { deadRate = deadFrac = 1.0f / 30.0f; }
    void StopDeadEffect() { deadRate = -0.025f; }
    bool IsDeadEffectComplete() const { return deadFrac >= 1.0f; }
    void StartEarthquakeEffect(float seconds) {
        if (seconds > quakeTime) quakeTime = seconds;
    }
    void StopEarthquakeEffect() { quakeTime = quakeClock = 0.0f; }
    void SetCoverPos(const Vector3 &position) { coverPos = position; }
    void StartCoverEffect() {
        coverRate = 1.0f / 15.0f;
        coverFrac = 0.00001f;
    }
    void StopCoverEffect() { coverRate = -1.0f / 15.0f; }
    bool IsInCover() const { return coverFrac > 0.0f; }

    // Script tuning: the target speed, and the ease only when above 0.
    void SetSpeed(float speed, float ease) {
        targetSpeed = speed;
        if (ease > 0.0f) speedEase = ease;
    }

    const CameraAnim *path;
    float railPosition;
    float targetSpeed;
    float speed;
    float speedEase;
    Vector3 lookPoint;
    bool lookOverride;
    bool viewBobOn;
    float bobDistance;
    float slashFrac;
    Vector3 slashKick;
    bool slashOn;
    Vector3 slashKickMin;
    Vector3 slashKickMax;
    float slashNarrowing;
    float dodgeFrac;
    Vector3 dodgeOffset;
    bool dodgeOn;
    float zoomFrac;
    float zoomStart;
    float zoomTarget;
    float fieldOfView;
    bool zoomOn;
    float constrictedFrac;
    float constrictedRate;
    float constrictedNarrowing;
    float deadFrac;
    float deadRate;
    float quakeTime;
    float quakeClock;
    Vector3 coverPos;
    float coverFrac;
    float coverRate;

private:
    void AddCursorSway(Vector3 &fwdOff) const;
    void AddSlash(Vector3 &fwdOff);
    void AddDodge(Vector3 &posOff);
    void TickConstricted();
    void AddEarthquake(Vector3 &posOff);
    void AddDeathFall(Vector3 &posOff, Vector3 &upOff);
    void AddCover(Vector3 &posOff);
    void AddViewBob(Vector3 &posOff, Vector3 &fwdOff, Vector3 &upOff) const;

    const CameraHooks *hooks;
};
