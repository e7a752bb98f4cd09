#pragma once
#include "Game/GameObject.h"
#include "Math/Vector3.h"

// The muzzle flash of one player weapon. It draws nothing in the world
// pass: on "DrawMuzzleFlash" it draws in view space at the pose its weapon
// had at the last shot, from that shot until the weapon is put away.
class WeaponFlash : public GameObject {
public:
    explicit WeaponFlash(Properties &props);
    ~WeaponFlash() override;

    void OnDraw() override {}
    void OnFrameTick() override {}
    virtual void OnDrawMuzzleFlash(Properties &payload);

    // The weapon writes these at each shot and clears active when lowered.
    bool active;
    Vector3 drawPos;
    Vector3 drawAngles;
};
