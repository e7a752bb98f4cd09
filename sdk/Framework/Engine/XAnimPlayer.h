#pragma once
#include <cstdint>

#include "Engine/XAnimData.h"
#include "Math/Quat.h"
#include "Math/Vector3.h"

// Plays one transform animation: the time advances by the speed once per
// game tick; position is interpolated linearly and rotation spherically
// between the keys around the time. A plain value, copied whole.
class XAnimPlayer {
public:
    // A player of anim at time 0, already evaluated; with null an empty player.
    explicit XAnimPlayer(const XAnimData *anim = nullptr);

    bool IsValid() const { return anim != nullptr; }
    bool IsLooped() const { return looped; }
    void SetLooped(bool loop) { looped = loop; }
    // Only a speed above 0 is taken.
    void SetSpeed(float s) {
        if (s > 0.0f) speed = s;
    }
    void SetRelative(bool rel) { relative = rel; }
    bool IsRelative() const { return relative; }
    void SetRelativeOrigin(const Vector3 &position, const Quat &rotation) {
        originPosition = position;
        originRotation = rotation;
    }

    // One game tick; true when a looping animation started over.
    bool Tick();
    void Eval();
    // The current result, relative to the origin in relative mode; the
    // outputs are untouched by an empty player.
    void GetCurrent(Vector3 &outPosition, Quat &outRotation);
    // An empty or looping player counts as finished.
    bool IsFinished() const;

    bool TickPos();
    bool TickRot();
    bool TickLoop();
    void EvalPos();
    void EvalRot();

    // Key cursors are indices into the animation's tracks; kNoKey for a track
    // without keys.
    static constexpr uint32_t kNoKey = 0xFFFFFFFFu;

    const XAnimData *anim;
    uint32_t posKey, rotKey;
    uint32_t lastPosKey, lastRotKey;
    float time;
    Vector3 position;
    Quat rotation;
    bool looped;
    float speed;
    bool dirty;
    bool relative;
    Vector3 originPosition;
    Quat originRotation;

private:
    bool PosAtEnd() const { return posKey == kNoKey || posKey == lastPosKey; }
    bool RotAtEnd() const { return rotKey == kNoKey || rotKey == lastRotKey; }
};
