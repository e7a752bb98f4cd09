#pragma once
#include <boost/shared_ptr.hpp>

#include "Math/Vector3.h"
#include "code/game/monsters/Monster.h"

class SoundInstance;

// A flying monster whose flight is a path the level script starts on it. It
// faces the way it flies, leaves the path to bite the player as soon as he is
// within reach (measured level), and then bites on and on wherever he goes.
// A Wisp whose path runs out first dies there. It carries its idle sound
// along until it starts to die.
class Wisp : public Monster {
public:
    enum State {
        kPlayXanim = 0,
        kMelee = 1,
        kDying = 2,
        kDead = 3,
        kIdle = 4,
    };

    Wisp(Properties &props, const MonsterKindFacts &kind);
    // The idle sound's handle goes without stopping the sound.
    ~Wisp() override {}

    // Its flight is the script's path: it has no mover.
    SeekMover *GetSeekMover() override { return nullptr; }
    // Flying its path it is not walked out of reach; once off it, waiting to
    // bite or biting, it is, as a walker is (at the least pace of a hold:
    // it has none of its own).
    bool ComesOutAtReach() const override { return state != kPlayXanim; }
    void OnPlayerDied() override { Idle(); }
    void MonsterTick() override;

    void Idle();
    void PlayXanim();
    void Melee();

    void TickIdle();
    void TickPlayXanim();
    void TickMelee();

    // Biting, it stays this much beyond its own radius from the eye.
    static constexpr float kEyeClearance = 20.0f;
    void KeepClearOfTheEye();

    void PlayAttackMeleeAnim();
    void StartIdleSound();
    void StopIdleSound();
    void PlaySightSound();
    void PlayAttackMeleeSound();
    void PlayDeathSound() override;

    void InitScriptVars(Properties &props);
    void InitState(Properties &props) override { Idle(); }

    boost::shared_ptr<SoundInstance> idleSound;
    bool idleSoundStarted;
    // The bite under way was begun (not held back).
    bool biting = false;
    Vector3 lastPosition;

protected:
    // Shot down in flight, it stops where it was hit, and its idle sound ends.
    void OnDeathAnimStarted() override;
};

// The kind's row in the kinds table.
const MonsterKindFacts &WispKind();
