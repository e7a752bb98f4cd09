/*
 * Plays an animation by keeping one key cursor per track and a time that grows by the speed. A
 * tick first handles looping, then moves the cursors up to the new time and marks the result
 * dirty. Interpolation waits until a result is asked for and runs once per change. Code that
 * changes the time or cursors directly must set dirty too, or the old result stays.
 */
#include "Engine/XAnimPlayer.h"

namespace {

// The share of the way from frame0 to frame1 at time. Keys on one frame
// would divide by zero: the later key then counts as reached.
float Fraction(float time, uint32_t frame0, uint32_t frame1) {
    uint32_t span = frame1 - frame0;
    if (span == 0) return 1.0f;
    return (time - float(frame0)) / float(span);
}

}  // namespace

XAnimPlayer::XAnimPlayer(const XAnimData *anim_)
    : anim(anim_),
      posKey(kNoKey),
      rotKey(kNoKey),
      lastPosKey(kNoKey),
      lastRotKey(kNoKey),
      time(0.0f),
      looped(false),
      speed(1.0f),
      dirty(false),
      relative(false) {
    if (!anim) return;
    // A track without keys keeps kNoKey, which counts as being at its end.
    if (anim->numPosKeys && anim->posKeys) {
        posKey = 0;
        lastPosKey = anim->numPosKeys - 1;
    }
    if (anim->numRotKeys && anim->rotKeys) {
        rotKey = 0;
        lastRotKey = anim->numRotKeys - 1;
    }
    dirty = true;
    Eval();
}

bool XAnimPlayer::Tick() {
    if (!anim) return false;
    time += speed;
    dirty = true;
    // Tested before the cursors move, so the last key is shown for a tick before the restart.
    bool startedOver = TickLoop();
    TickRot();
    TickPos();
    return startedOver;
}

bool XAnimPlayer::TickLoop() {
    if (!looped || !PosAtEnd() || !RotAtEnd()) return false;
    if (posKey != kNoKey) posKey = 0;
    if (rotKey != kNoKey) rotKey = 0;
    // Any overshoot is dropped, not carried into the next round.
    time = 0.0f;
    return true;
}

bool XAnimPlayer::TickRot() {
    bool moved = false;
    // A fast player can pass several keys in one tick: with keys at 0, 1, 2 and 5, time 3 moves
    // the cursor from the first to the third.
    while (rotKey != kNoKey && rotKey < lastRotKey && float(anim->RotKey(rotKey + 1).frame) < time) {
        ++rotKey;
        moved = true;
    }
    return moved;
}

bool XAnimPlayer::TickPos() {
    bool moved = false;
    while (posKey != kNoKey && posKey < lastPosKey && float(anim->PosKey(posKey + 1).frame) < time) {
        ++posKey;
        moved = true;
    }
    return moved;
}

void XAnimPlayer::Eval() {
    if (!dirty) return;
    EvalRot();
    EvalPos();
    dirty = false;
}

void XAnimPlayer::EvalRot() {
    if (rotKey == kNoKey) return;
    XAnimRotKey k0 = anim->RotKey(rotKey);
    if (rotKey == lastRotKey) {
        rotation = Quat(k0.x, k0.y, k0.z, k0.w);
        return;
    }
    // Before the first key's frame the previous rotation stays.
    if (float(k0.frame) > time) return;
    XAnimRotKey k1 = anim->RotKey(rotKey + 1);
    rotation.Slerp(Quat(k0.x, k0.y, k0.z, k0.w), Quat(k1.x, k1.y, k1.z, k1.w), Fraction(time, k0.frame, k1.frame));
}

void XAnimPlayer::EvalPos() {
    if (posKey == kNoKey) return;
    XAnimPosKey k0 = anim->PosKey(posKey);
    if (posKey == lastPosKey) {
        position = Vector3(k0.x, k0.y, k0.z);
        return;
    }
    if (float(k0.frame) > time) return;
    XAnimPosKey k1 = anim->PosKey(posKey + 1);
    // With keys at 10 and 14, time 12 gives 0.5.
    float u = Fraction(time, k0.frame, k1.frame);
    position = Vector3(k0.x + u * (k1.x - k0.x), k0.y + u * (k1.y - k0.y), k0.z + u * (k1.z - k0.z));
}

void XAnimPlayer::GetCurrent(Vector3 &outPosition, Quat &outRotation) {
    if (!anim) return;
    Eval();
    if (!relative) {
        outPosition = position;
        outRotation = rotation;
        return;
    }
    Vector3 offset = position;
    originRotation.RotatePoint(offset);
    outPosition = originPosition + offset;
    const Quat &a = rotation;
    const Quat &b = originRotation;
    // The product rotation times originRotation; swapping the factors changes the result.
    outRotation = Quat(a.x * b.w + a.w * b.x + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

bool XAnimPlayer::IsFinished() const {
    if (!anim || looped) return true;
    return PosAtEnd() && RotAtEnd();
}
