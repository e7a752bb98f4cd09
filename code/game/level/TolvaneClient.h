#pragma once
#include <boost/weak_ptr.hpp>
#include <vector>

#include "Engine/Client.h"
#include "Engine/Event.h"
#include "Engine/InputEventHandler.h"
#include "Engine/Properties.h"
#include "Game/GameObjectManager.h"
#include "Math/Vector2.h"
#include "code/game/level/TolvaneCamera.h"

class CameraHooks;
class GameObject;

// The game's client: owns the rail camera, turns tilt into the aim point
// (the crosshair's screen position, eased every tick), keeps the input state
// (rail, free look, look-at targets) and reads the camera's tuning from the
// level script.
class TolvaneClient : public Client, public EventClient<Properties>, public InputEventHandler {
public:
    enum InputState { InputNormal = 0, InputFreeLook = 1, InputLookAt = 2 };

    // One look-at target: weight and emphasis from "weight" and "emphasis".
    struct LookAtObject {
        LookAtObject(const boost::shared_ptr<GameObject> &object, const Properties &props);
        boost::weak_ptr<GameObject> object;
        float weight;
        float emphasis;
    };

    // cameraHooks: what the rail camera asks for (not owned; may be null).
    TolvaneClient(unsigned int number, const CameraHooks *cameraHooks);
    ~TolvaneClient() override;

    // Subscribes to the game's "EnterLevel" and "ToggleFreeLook" and takes
    // half the display as the look range.
    bool Initialize() override;
    void Tick() override;
    // The aim point eases toward the aim asked for; the camera is not moved.
    void TickAim();
    Camera *GetCamera() override { return &camera; }
    const Camera *GetCamera() const override { return &camera; }
    // The first object of the world on the camera's ray through a point of
    // the 480 x 320 screen; false (info untouched) when none is hit or the
    // point does not unproject. direction, when given, gets the ray's.
    bool TraceFromScreenPoint(const GameObjectManager &world, const Vector2 &point,
                              GameObjectManager::GetFirstObjectTouchingLineInfo &info,
                              Vector3 *direction = nullptr) const;
    TolvaneCamera &GetRailCamera() { return camera; }

    void ChangeInputState(InputState state) { inputState = state; }
    void OnEnterLevel(Properties &payload);
    void OnToggleFreeLook(Properties &payload);
    // The stored sensitivity level: 0, 1, 2 give 1.0, 1.4, 1.8.
    void UpdateSensitivity(int level);
    // The look angle that takes the aim point to the screen's edge at this sensitivity.
    float TiltLimit() const;
    // Adds the live object named by "target"; reports a name without one.
    void AddLookAtObject(const Properties &props);
    void ClearLookAtObject();
    // Reads the camera's tuning globals from the game's script state.
    void LoadScriptConfig();

    void OnClickStart(const EV_ClickStart &event) override;
    void OnClickUpdate(const EV_ClickUpdate &event) override;
    void OnClickEnd(const EV_ClickEnd &event) override { touchDown = false; }
    void OnAccelerate(const EV_Accelerate &event) override;

    bool touchDown;
    Vector2 lastTouch;
    InputState inputState;
    InputState savedInputState;
    TolvaneCamera camera;
    std::vector<LookAtObject> lookAtObjects;
    Vector2 lookRange;
    Vector2 aimPoint;
    Vector2 aimTarget;
    float overshootScale;
    float sensitivity;

private:
    void TickLookat();
};
