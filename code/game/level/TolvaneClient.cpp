/*
 * Turns tilt, touches and scripted look-at targets into an aim point and a view for the rail
 * camera. Tilt events only set the aim asked for; Tick eases the aim point toward it and then lets
 * the input state decide who steers. In look-at, the look point is worked out before the camera
 * ticks, so it counts in that same tick. In free look the camera is not ticked, and touch drags
 * move it instead.
 */
#include "code/game/level/TolvaneClient.h"

#include <algorithm>
#include <string>

#include "Engine/GameInterface.h"
#include "Game/GameObject.h"
#include "Game/GameObjectManager.h"
#include "System/SystemModuleGfx.h"
#include "Util/Log.h"
#include "code/game/hooks/WorldHooks.h"

namespace {
// The tilt, at sensitivity 1, that takes the aim point to the screen's edge (20 degrees).
const float MAX_TILT_RADIANS = 0.3490659f;
}  // namespace

TolvaneClient::LookAtObject::LookAtObject(const boost::shared_ptr<GameObject> &target, const Properties &props)
    : object(target), weight(1.0f), emphasis(1.0f) {
    props.Get("weight", weight);
    props.Get("emphasis", emphasis);
}

TolvaneClient::TolvaneClient(unsigned int number, const CameraHooks *cameraHooks)
    : Client(number),
      touchDown(false),
      inputState(InputNormal),
      savedInputState(InputNormal),
      camera(cameraHooks),
      lookRange(240.0f, 160.0f),
      overshootScale(0.98f),
      sensitivity(1.0f) {}

TolvaneClient::~TolvaneClient() { lookAtObjects.clear(); }

bool TolvaneClient::Initialize() {
    if (gGame) {
        Subscribe(gGame, "EnterLevel", Handler(this, &TolvaneClient::OnEnterLevel));
        Subscribe(gGame, "ToggleFreeLook", Handler(this, &TolvaneClient::OnToggleFreeLook));
    }
    // Half the display because tilt is mapped around the centre; the constructor's 240 x 160 stays
    // in use without a graphics module.
    if (gGfx) lookRange = Vector2(float(gGfx->GetDisplayWidth()) / 2.0f, float(gGfx->GetDisplayHeight()) / 2.0f);
    return true;
}

void TolvaneClient::TickAim() {
    // Halves the remaining distance each tick: from 0 toward 100 the aim goes 50, 75, 87.5.
    aimPoint.x += (aimTarget.x - aimPoint.x) * 0.5f;
    aimPoint.y += (aimTarget.y - aimPoint.y) * 0.5f;
}

void TolvaneClient::Tick() {
    TickAim();
    switch (inputState) {
        case InputNormal:
            // Drops the override a former look-at left behind, so that the camera looks along the
            // rail again.
            camera.lookOverride = false;
            camera.Tick();
            break;
        case InputLookAt:
            TickLookat();
            camera.Tick();
            break;
        case InputFreeLook:
            // Without a camera tick the rail and the view effects stand still until free look
            // ends.
            break;
    }
}

void TolvaneClient::OnEnterLevel(Properties &) { inputState = savedInputState = InputNormal; }

void TolvaneClient::OnToggleFreeLook(Properties &) {
    if (inputState == InputFreeLook) {
        inputState = savedInputState;
    } else {
        // Remembered so that leaving free look returns to a look-at that was running.
        savedInputState = inputState;
        inputState = InputFreeLook;
    }
}

void TolvaneClient::UpdateSensitivity(int level) {
    static const float kFactors[] = {1.0f, 1.4f, 1.8f};
    // A level outside 0 to 2 leaves the sensitivity as it is.
    if (level >= 0 && level < 3) sensitivity = kFactors[level];
}

void TolvaneClient::AddLookAtObject(const Properties &props) {
    std::string name;
    props.GetRequired("target", name);
    boost::shared_ptr<GameObject> object;
    if (gGame) object = gGame->GetObjectManager().Get(name);
    // Also reached without a game. The input state is then unchanged, so a failed call does not
    // start a look-at.
    if (!object) {
        Log(kLogError, "ERROR: Missing required object '%s'\n", name.c_str());
        return;
    }
    lookAtObjects.push_back(LookAtObject(object, props));
    inputState = InputLookAt;
}

void TolvaneClient::ClearLookAtObject() {
    lookAtObjects.clear();
    inputState = InputNormal;
}

void TolvaneClient::TickLookat() {
    if (lookAtObjects.empty()) return;
    // Expired targets must go first: the loops below use the result of lock() without testing it.
    lookAtObjects.erase(std::remove_if(lookAtObjects.begin(), lookAtObjects.end(),
                                       [](const LookAtObject &t) { return t.object.expired(); }),
                        lookAtObjects.end());
    // Dead monsters drop out, but the last monster target stays even when dead.
    int monsters = 0;
    for (const LookAtObject &t : lookAtObjects)
        if (t.object.lock()->IsMonster()) ++monsters;
    // The count is tested before each removal. With three dead monsters the first two are erased
    // and the third stays; targets that are not monsters are kept whatever their health.
    for (auto it = lookAtObjects.begin(); monsters > 1 && it != lookAtObjects.end();) {
        boost::shared_ptr<GameObject> o = it->object.lock();
        if (o->IsMonster() && o->GetHealth() <= 0) {
            it = lookAtObjects.erase(it);
            --monsters;
        } else {
            ++it;
        }
    }
    if (lookAtObjects.empty()) {
        // The override is still set here, so the camera tick that follows uses the last look point
        // once more; the next Tick clears it.
        ClearLookAtObject();
        return;
    }
    const Vector3 c = camera.Position();
    Vector3 sum(0.0f, 0.0f, 0.0f);
    for (LookAtObject &t : lookAtObjects) {
        boost::shared_ptr<GameObject> o = t.object.lock();
        // Emphasis decays toward 1 and no further. At a scale of 0.98 a start value of 2 takes 35
        // ticks; a value below 1 is raised to 1 on the first.
        t.emphasis = std::max(t.emphasis * overshootScale, 1.0f);
        const Vector3 eye = o->transform.position + o->eyeOffset;
        sum += (eye - c) * (t.emphasis * t.weight);
    }
    camera.lookOverride = true;
    // Divides by the number of targets, not by their weights. Offsets (100, 0, 0) at weight 3 and
    // (0, 0, 100) at weight 1, both with emphasis 1, give (150, 0, 50), which leans toward the
    // heavier one.
    camera.lookPoint = c + sum * (1.0f / float(lookAtObjects.size()));
}

void TolvaneClient::LoadScriptConfig() {
    WorldHooks *script = CurrentWorldHooks();
    // Returning here keeps the kick range and the overshoot scale set before.
    if (!script || !script->HasLevelScript()) return;
    Vector3 kickMin(0.0f, 0.0f, 0.0f), kickMax(0.0f, 0.0f, 0.0f);
    script->ReadLevelNumber("SlashKickMinX", kickMin.x);
    script->ReadLevelNumber("SlashKickMinY", kickMin.y);
    script->ReadLevelNumber("SlashKickMinZ", kickMin.z);
    script->ReadLevelNumber("SlashKickMaxX", kickMax.x);
    script->ReadLevelNumber("SlashKickMaxY", kickMax.y);
    script->ReadLevelNumber("SlashKickMaxZ", kickMax.z);
    camera.SetSlashKickMinMax(kickMin, kickMax);
    script->ReadLevelNumber("CameraOvershootScalePerFrame", overshootScale);
}

void TolvaneClient::OnClickStart(const EV_ClickStart &event) {
    touchDown = true;
    // The first drag is measured from this point.
    if (!event.clicks.empty()) lastTouch = event.clicks.front().pos;
}

void TolvaneClient::OnClickUpdate(const EV_ClickUpdate &event) {
    if (!touchDown || event.clicks.empty()) return;
    const Vector2 p = event.clicks.front().pos;
    const float dy = p.y - lastTouch.y;
    const float dx = lastTouch.x - p.x;
    // Stored in every input state, so that switching to free look in mid-drag does not apply the
    // whole distance at once.
    lastTouch = p;
    if (inputState != InputFreeLook) return;
    camera.lookOverride = false;
    // Dragging down by 10 moves the camera 5 units backward, dragging up moves it forward.
    camera.Translate(camera.Fwd() * (-0.5f * dy));
    camera.Rotate(Vector3(0.0f, 0.33f * dx, 0.0f));
    camera.SnapFwd();
}

// Higher sensitivity needs less tilt: at 1.8 the edge is reached at about 11.1 degrees instead of
// 20. The sensitivity must not be 0.
float TolvaneClient::TiltLimit() const { return MAX_TILT_RADIANS / sensitivity; }

void TolvaneClient::OnAccelerate(const EV_Accelerate &event) {
    const float limit = TiltLimit();
    const float x = std::min(limit, std::max(-limit, event.tiltAngleX));
    const float y = std::min(limit, std::max(-limit, event.tiltAngleY));
    // Tilt about y drives the horizontal aim and tilt about x the vertical one. With a range of
    // 240, no tilt gives 240, half the limit 120, the full limit 0 and the negative limit 480. The
    // clamp keeps the aim on the screen.
    aimTarget.x = lookRange.x * (1.0f - y / limit);
    aimTarget.y = lookRange.y * (1.0f - x / limit);
}

bool TolvaneClient::TraceFromScreenPoint(const GameObjectManager &world, const Vector2 &point,
                                         GameObjectManager::GetFirstObjectTouchingLineInfo &info,
                                         Vector3 *direction) const {
    // The trace works on its own copy, so that a miss leaves the caller's info alone.
    GameObjectManager::GetFirstObjectTouchingLineInfo trace;
    trace.start = Vector3(0.0f, 0.0f, 0.0f);
    trace.direction = Vector3(0.0f, 0.0f, 0.0f);
    const Camera *camera = GetCamera();
    Vector3 start, along;
    const bool unprojected = camera && camera->Unproject(point, start, along);
    if (unprojected) {
        trace.start = start;
        trace.direction = along;
    }
    // Written before the early returns: the caller gets the ray's direction even when nothing is
    // hit, and a zero vector when the point does not unproject.
    if (direction) *direction = trace.direction;
    // A ray of no direction would touch whatever holds the origin.
    if (!unprojected) return false;
    if (!world.GetFirstObjectTouchingLine(trace)) return false;
    info = trace;
    return bool(info.object);
}
