/*
 * Places the camera on its rail each tick, then gathers offsets to position, forward and up from
 * the running effects and hands the sums to the base camera. TickSpline goes first because the
 * effects read the directions and the rail position it leaves. Effects such as dodge and cover
 * keep a progress fraction that a Start method sets and the tick advances. The field of view is a
 * zoomed width minus the narrowings of hit and constriction. Cover and constriction also hold the
 * rail until their fractions are back at exactly 0.
 */
#include "code/game/level/TolvaneCamera.h"

#include <algorithm>
#include <cmath>

#include "Engine/CameraAnim.h"
#include "Game/GameObject.h"
#include "Math/MathDefs.h"
#include "Math/Matrix.h"
#include "Math/Util.h"
#include "System/SystemModuleGfx.h"
#include "code/game/hooks/CameraHooks.h"

namespace {

// The ride's eye is about 72 units over the floor: the death fall leaves it
// about 20 over a flat one. Lower, the near plane cut into the floor (and
// into a step where the floor rises) and into whatever stands on it, and the
// fallen view looked up from under them or from inside them.
const float kDeathFall = 52.0f;

const float kTick = 1.0f / 30.0f;
// Degrees the view sways toward the crosshair at the screen's edge.
const float kSwayDeg = 3.0f;

float Clamp01(float f) { return std::min(1.0f, std::max(0.0f, f)); }

}  // namespace

TolvaneCamera::TolvaneCamera(const CameraHooks *hooks) : hooks(hooks) {
    Reset();
    if (gGfx) SetAspect(float(gGfx->GetDisplayWidth()) / float(gGfx->GetDisplayHeight()));
}

void TolvaneCamera::Reset() {
    path = nullptr;
    railPosition = targetSpeed = speed = 0.0f;
    speedEase = 0.1f;
    lookPoint = Vector3(0.0f, 0.0f, 0.0f);
    lookOverride = false;
    viewBobOn = true;
    bobDistance = 0.0f;
    // Slash and dodge rest at 1, so their Get methods report a finished effect, while
    // constriction, death fall and cover rest at 0.
    slashFrac = 1.0f;
    slashKick = slashKickMin = slashKickMax = Vector3(0.0f, 0.0f, 0.0f);
    slashOn = false;
    slashNarrowing = 0.0f;
    dodgeFrac = 1.0f;
    dodgeOffset = Vector3(0.0f, 0.0f, 0.0f);
    dodgeOn = false;
    zoomFrac = zoomStart = zoomTarget = 0.0f;
    fieldOfView = FOVDeg();
    zoomOn = false;
    constrictedFrac = constrictedRate = constrictedNarrowing = 0.0f;
    deadFrac = deadRate = 0.0f;
    quakeTime = quakeClock = 0.0f;
    coverPos = Vector3(0.0f, 0.0f, 0.0f);
    coverFrac = coverRate = 0.0f;
}

void TolvaneCamera::SetAnim(const CameraAnim *newPath) {
    railPosition = 0.0f;
    path = newPath;
    // This also advances the rail by one step of the current speed, as an ordinary tick would.
    TickSpline();
    SnapFwd();
}

void TolvaneCamera::TickSpline() {
    if (!path || path->GetNumFrames() == 0) return;
    const Vector3 before = PositionNoOffset();
    Vector3 railPoint;
    Quat q(0.0f, 0.0f, 0.0f, 1.0f);
    path->Eval(railPosition, &railPoint, &q);
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (lengthSquared != 0.0f && lengthSquared != 1.0f) {
        // A quaternion off unit length would put a scale into the matrix built from it; one of
        // length 0 is left alone, since it cannot be normalised.
        const float inv = 1.0f / std::sqrt(lengthSquared);
        q = Quat(q.x * inv, q.y * inv, q.z * inv, q.w * inv);
    }
    Vector3 target = lookPoint;
    if (!lookOverride) {
        Matrix m;
        QuatToMatrix(q, m);
        Vector3 forward;
        m.Forward(forward);
        target = railPoint + forward;
    }
    LookAt(railPoint, target, Vector3(0.0f, 1.0f, 0.0f));

    const unsigned int frames = path->GetNumFrames();
    // The rail stops two frames before its end; cover and constriction hold it.
    if (frames > 2 && railPosition < float(frames - 2) && coverFrac == 0.0f && constrictedFrac == 0.0f) {
        // The step uses the speed from before the easing. From rest with target 1 and ease 0.1,
        // the speed runs 0, 0.1, 0.19 and the rail position 0, 0.1, 0.29.
        railPosition += speed;
        speed += (targetSpeed - speed) * speedEase;
    }
    // Counts the distance really covered, so the bob stands still with the rail and does not
    // depend on the tick rate.
    bobDistance += (railPoint - before).Length();
}

void TolvaneCamera::Tick() {
    TickSpline();
    Vector3 posOff(0.0f, 0.0f, 0.0f), fwdOff(0.0f, 0.0f, 0.0f), upOff(0.0f, 0.0f, 0.0f);
    // Must come first: it assigns fwdOff, where the later effects add to it.
    AddCursorSway(fwdOff);
    AddSlash(fwdOff);
    AddDodge(posOff);
    TickConstricted();
    AddEarthquake(posOff);
    AddDeathFall(posOff, upOff);
    AddCover(posOff);
    AddViewBob(posOff, fwdOff, upOff);
    SetFwdOffset(fwdOff);
    SetPosOffset(posOff);
    SetUpOffset(upOff);
    TickFovZoomEffect();
    // The narrowings are taken from fieldOfView without being stored in it, so they do not pile up
    // from tick to tick.
    SetFovDeg(fieldOfView - slashNarrowing - constrictedNarrowing);

    if (TickLerp() && hooks) {
        boost::shared_ptr<GameObject> player = hooks->GetPlayer().lock();
        if (player) player->SendEvent("LookAtDone");
    }
}

void TolvaneCamera::AddCursorSway(Vector3 &fwdOff) const {
    const Vector2 aim = hooks ? hooks->GetAimPoint() : Vector2(240.0f, 160.0f);
    Quat aboutUp, aboutRight;
    // The angle grows linearly from the centre of the 480 x 320 screen: an aim x of 360 turns the
    // view by -1.5 degrees about up, 480 by -3. The default aim is the centre and gives 0.
    AxisAngleToQuat(Up(), -((aim.x - 240.0f) / 240.0f) * kSwayDeg * TOLVANE_M_DEG2RAD, aboutUp);
    AxisAngleToQuat(Right(), -((aim.y - 160.0f) / 160.0f) * kSwayDeg * TOLVANE_M_DEG2RAD, aboutRight);
    Vector3 f = Fwd();
    aboutRight.RotatePoint(f);
    aboutUp.RotatePoint(f);
    fwdOff = f;
}

void TolvaneCamera::AddSlash(Vector3 &fwdOff) {
    if (!slashOn) return;
    if (slashFrac > 1.0f) {
        slashFrac = 1.0f;
        slashOn = false;
        slashNarrowing = 0.0f;
        return;
    }
    // Full kick at fraction 0, falling along a quarter cosine to none at 1. The step of 1/16 gives
    // 17 kicked ticks before the fraction passes 1.
    fwdOff += std::cos(slashFrac * TOLVANE_PI / 2.0f) * slashKick;
    slashFrac += 1.0f / 16.0f;
    // Five pulses under an envelope that falls from 1 to 0, at most 3.33 degrees. At fraction 0.5
    // the pulse is 1 and the envelope 0.5, which narrows the view by about 1.67.
    slashNarrowing = (0.5f - 0.5f * std::cos(10.0f * TOLVANE_PI * slashFrac)) *
                     (0.5f + 0.5f * std::cos(TOLVANE_PI * slashFrac)) * 3.33f;
}

void TolvaneCamera::AddDodge(Vector3 &posOff) {
    if (!dodgeOn) return;
    // KillDodgeEffect relies on this test: it sets the fraction to 1.1, so the next tick ends the
    // dodge without adding an offset.
    if (dodgeFrac > 1.0f) {
        dodgeOn = false;
        dodgeFrac = 1.0f;
        return;
    }
    // Half a sine: the offset is 0 at both ends and whole at fraction 0.5, about ten ticks in.
    posOff += std::sin(dodgeFrac * TOLVANE_PI) * dodgeOffset;
    dodgeFrac += 0.05f;
}

void TolvaneCamera::TickConstricted() {
    if (constrictedFrac == 0.0f) {
        constrictedNarrowing = 0.0f;
        return;
    }
    constrictedFrac += constrictedRate;
    if (constrictedFrac > 1.0f) {
        constrictedFrac = 1.0f;
        constrictedNarrowing = 15.0f;
    } else if (constrictedFrac < 0.0f) {
        // The exact 0 matters, because both this method and the rail step compare with it.
        constrictedFrac = 0.0f;
        constrictedNarrowing = 0.0f;
    } else {
        constrictedNarrowing = 15.0f * constrictedFrac;
    }
}

void TolvaneCamera::AddEarthquake(Vector3 &posOff) {
    if (quakeTime <= 0.0f) return;
    quakeTime = std::max(0.0f, quakeTime - kTick);
    quakeClock += kTick;
    // Full strength until 0.75 seconds remain, then a linear fade: 0.375 seconds left gives 0.5.
    // The shake so reaches 0 together with the time.
    const float a = quakeTime < 0.75f ? quakeTime * 4.0f / 3.0f : 1.0f;
    const float c = quakeClock;
    posOff += Vector3(2.0f * a * std::sin(7.0f * c), 4.0f * a * std::sin(6.0f * c) + 1.5f * a * std::sin(30.0f * c),
                      2.0f * a * std::cos(7.0f * c));
}

void TolvaneCamera::AddDeathFall(Vector3 &posOff, Vector3 &upOff) {
    if (deadFrac == 0.0f) return;
    const float d = deadFrac;
    const Vector3 f = FwdNoOffset();
    // At fraction 0.5 the eye is 26 units down. The fraction is stepped only afterwards, and its
    // clamp holds the fallen view at 1 until StopDeadEffect turns the rate negative.
    posOff.y += -kDeathFall * d;
    // A sideways roll as the view sinks.
    upOff += Vector3(-3.0f * d * f.z, 0.0f, 3.0f * d * f.x);
    deadFrac = Clamp01(d + deadRate);
}

void TolvaneCamera::AddCover(Vector3 &posOff) {
    if (coverFrac == 0.0f) return;
    // Stepped before the rail test, so that cover starts and ends even without a path.
    // StartCoverEffect sets a tiny fraction above 0 to get past the first test.
    coverFrac = Clamp01(coverFrac + coverRate);
    // Without a rail there is nothing to move away from.
    if (!path || path->GetNumFrames() == 0) return;
    Vector3 railPoint;
    path->Eval(railPosition, &railPoint, nullptr);
    const float s = std::sin(coverFrac * 1.5707951f);
    // The squared sine eases in and out: fraction 0.5 gives half the way, and 1 puts the eye on
    // coverPos. The held rail keeps the starting point of this move fixed.
    posOff += (coverPos - railPoint) * (s * s);
}

void TolvaneCamera::AddViewBob(Vector3 &posOff, Vector3 &fwdOff, Vector3 &upOff) const {
    if (!viewBobOn || deadFrac != 0.0f) return;
    const float s = bobDistance;
    Matrix turn;
    MatrixRotateY(turn, 90.0f);
    turn.Invert();
    const Vector3 side = turn * Fwd();
    // One sway takes 192 units of travel and one vertical bounce 96, so the view dips twice per
    // sway. At distance 24 the bounce peaks while the sway is at 0.71.
    const float sway = std::sin(s * TOLVANE_PI / 96.0f);
    const Vector3 bob(side.x * 0.02f * sway, 0.01f * std::sin(s * TOLVANE_PI / 48.0f), side.z * 0.02f * sway);
    posOff += bob;
    fwdOff += bob;
    const float roll = sway * TOLVANE_M_DEG2RAD;
    upOff += Vector3(std::sin(roll), std::cos(roll), 0.0f);
}

void TolvaneCamera::TickFovZoomEffect() {
    if (!zoomOn) return;
    if (zoomFrac > 1.0f) {
        zoomOn = false;
        zoomFrac = 1.0f;
        fieldOfView = zoomTarget;
        return;
    }
    // Squaring the fraction makes the start slow: at 0.5 only about 38 percent of the change is
    // done. The closing tick stores the target itself, free of rounding.
    fieldOfView = zoomStart + std::sin(zoomFrac * zoomFrac * TOLVANE_PI / 2.0f) * (zoomTarget - zoomStart);
    zoomFrac += 1.0f / 24.0f;
}

void TolvaneCamera::JumpToNearestPoint(const Vector3 &point) {
    if (!path) return;
    const float lastFrame = path->GetMaxFrame();
    float best = 1e10f, chosen = 0.0f;
    for (unsigned int i = 0; float(i) < lastFrame; ++i) {
        Vector3 a, b;
        path->Eval(float(i), &a, nullptr);
        path->Eval(float(i + 1), &b, nullptr);
        Vector3 d = b - a;
        const float length = d.Length();
        // A segment this short has no usable direction and would be a near-zero divisor below.
        if (length < 0.001f) continue;
        d.Normalize();
        const float p = (point - a).Dot(d);
        if (p <= 0.0f) continue;
        const float e = (point - (a + d * p)).Length();
        // Distance along the segment plus distance off its line: a point 3 along and 1 aside
        // scores 4, and the lowest score wins.
        const float score = p + e;
        if (score < best) {
            const float candidate = float(i) + std::min(e, length) / length;
            if (candidate < 0.0f || candidate > lastFrame) return;
            best = score;
            chosen = candidate;
        }
    }
    // When no segment has the point in front of its start, this is 0, the beginning of the rail.
    railPosition = chosen;
}

void TolvaneCamera::LoadCheckpoint(float savedRailPosition) {
    railPosition = savedRailPosition;
    Tick();
    SnapFwd();
}

void TolvaneCamera::SetViewBobActive(bool on) {
    // Starts the bob from its neutral point; switching on a bob that already runs must not make it
    // jump.
    if (!viewBobOn && on) bobDistance = 0.0f;
    viewBobOn = on;
}

void TolvaneCamera::StartSlashEffect(const Vector3 &direction) {
    slashFrac = 0.0f;
    slashKick = Vector3(RandomFloat(slashKickMin.x, slashKickMax.x) * direction.x,
                        RandomFloat(slashKickMin.y, slashKickMax.y) * direction.y,
                        RandomFloat(slashKickMin.z, slashKickMax.z) * direction.z);
    slashOn = true;
}

void TolvaneCamera::StartDodgeEffect(float side) {
    dodgeFrac = 0.0f;
    dodgeOffset = Right() * (32.0f * side) + Up() * -2.0f;
    dodgeOn = true;
}

void TolvaneCamera::StartFovZoomEffect(float fovDeg) {
    zoomFrac = 0.0f;
    zoomStart = FOVDeg();
    zoomTarget = fovDeg;
    zoomOn = true;
}

void TolvaneCamera::StartConstrictedEffect() {
    constrictedRate = 1.0f / 30.0f;
    // Lifts the fraction off 0, without which TickConstricted would return at once. A restart
    // during the release goes on from the width reached.
    constrictedFrac = Clamp01(constrictedFrac + 1.0f / 30.0f);
}
