#pragma once
#include "Game/GameObject.h"
#include "Math/Vector3.h"

// A scripted flying robot: bobs gently, plays animations and fades its glow
// to colours on the script's word, and raises "TookDamage" when an
// explosion or a projectile reaches it while it is shootable. It has no
// health: the level script decides what a hit means.
class SentryBot : public GameObject {
public:
    explicit SentryBot(Properties &props);
    ~SentryBot() override {}

    // The model, then the model again in the glow tinted with the glow colour.
    void OnDraw() override;
    void OnFrameTick() override;
    // Only while shootable, within 8 of the position whatever the radius;
    // a touch is reported on the next tick.
    bool IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &point) const override;

    void MSG_PlayAnim(Properties &payload);
    void MSG_LerpToColor(Properties &payload);
    void MSG_DisableHover(Properties &payload) { hoverDisabled = true; }
    void MSG_EnableHover(Properties &payload) { hoverDisabled = false; }
    void MSG_EnableShootable(Properties &payload) { shootable = true; }
    void MSG_DisableShootable(Properties &payload) { shootable = false; }

    Vector3 glowColor;
    Vector3 lerpStartColor;
    Vector3 lerpTargetColor;
    // 1 or more: no colour change runs.
    float lerpFraction;
    float hoverFactor;
    float hoverAngle;
    float hoverAngleStep;
    float hoverAmplitude;
    float hoverOffset;
    bool hoverDisabled;
    bool shootable;
    mutable bool tookDamage;
};
