#pragma once
#include "code/game/objects/ParticleEmitterDefinition.h"

// Walks a particle's colour, alpha and scale key tracks frame by frame and
// interpolates between neighbouring keys. Cursors only move forward, so the
// tracks must be ordered by time.
class ParticleAnimPlayer {
public:
    explicit ParticleAnimPlayer(const ParticleAnimData *data);

    // Values to 0, cursors to the first keys, time to 0.
    void Reset();
    // Adds the speed to the time and advances every cursor.
    void Tick();
    void TickColor();
    void TickAlpha();
    void TickScale();
    // Interpolate one track at the current time; an empty track, or one whose
    // cursor is on its last key, leaves the value as it was.
    void EvalColor();
    void EvalAlpha();
    void EvalScale();
    void Eval() { ticked = false; }
    bool IsFinished() const;
    // Ignored unless positive.
    void SetSpeed(float s) {
        if (s > 0.0f) speed = s;
    }

    const ParticleAnimData *data;
    const ParticleColorFrame *colorKey;
    const ParticleFloatFrame *alphaKey;
    const ParticleFloatFrame *scaleKey;
    const ParticleColorFrame *lastColorKey;
    const ParticleFloatFrame *lastAlphaKey;
    const ParticleFloatFrame *lastScaleKey;
    float time;
    float r, g, b;
    float alpha;
    float scale;
    float speed;
    bool ticked;

private:
    void PointAtTracks();
};
