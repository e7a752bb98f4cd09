#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <string>

#include "Game/GameObject.h"
#include "Math/Vector3.h"

class SoundInstance;

// What monsters throw at the player: flies at a constant velocity, lobbed
// along an arc and tumbling unless told otherwise, trailing an effect and a
// flight sound. It damages its target when it touches it and is gone once it
// has flown past it. Shots pass through it. Its target hears "ShowDodge" as
// it is thrown and "HideDodge" when it hits or misses, so the player can be
// offered a dodge while it is on its way. Aimed at the player, it offers the
// dodge only once he has seen it for a moment and until he has lost it for
// as long, and it hurts him only while that offer stands and he faces it:
// what comes from out of his sight passes him by.
class Fireball : public GameObject {
public:
    explicit Fireball(Properties &props);
    ~Fireball() override;

    // The bag a monster throws one from: its name, model and trail effect,
    // its owner, its damage, where it starts, its target's name and its
    // velocity per tick. It lobs and tumbles unless the thrower adds
    // "lob" and "spin" as false.
    static Properties ThrowBag(const std::string &name, const char *model, const char *trail,
                               const boost::weak_ptr<GameObject> &owner, float damage, const Vector3 &start,
                               const std::string &target, const Vector3 &velocity);

    void OnDraw() override;
    void OnDrawDebug() override;
    void OnFrameTick() override;

    void TickMove();
    bool TickHit();
    bool TickMiss();
    // A target that is gone counts as missed.
    bool MissedTarget(boost::shared_ptr<GameObject> target) const;
    void StopFlightSound();
    // The player sees it: most of a few points over its ball show on his
    // screen (PlayerSight; always true without a view camera). Another target
    // has no view to be out of.
    bool SeenByTarget() const { return SeenByTarget(true); }
    // Ticks in a row the player has seen it before its dodge is offered.
    static constexpr int kSeenTicksBeforeOffer = 5;
    // Its dodge is offered only once it is at most this many ticks from
    // touching its target: a dodge taken as the offer comes still runs as
    // the ball arrives (it spares him from its second tick to its
    // nineteenth), where one taken as a long throw began would be over.
    static constexpr float kOfferTicksAway = 18.0f;
    // Ticks from touching its target beyond which whether the player sees it
    // cannot yet matter: its offer needs it seen kSeenTicksBeforeOffer ticks
    // in a row up to a tick within kOfferTicksAway, and no ball comes this
    // much nearer in as many ticks.
    static constexpr float kAskSeenTicksAway = kOfferTicksAway + 30.0f;
    // Its prompt goes once it is this many ticks or fewer from touching its
    // target, though it flies on and may land: a press seen on the prompt
    // then would start a dodge too late to spare him (its first two ticks do
    // not), so the prompt would offer what the key can no longer give.
    static constexpr float kPromptLastTicksAway = 4.0f;
    // The ticks it still has to fly to touch its target at its speed (0
    // when there already; very many when it does not move or has no target).
    float TicksToReach() const;
    // It may hurt the player only while its dodge is offered and he faces
    // it (its ball in his view, however near, or passing under the bottom
    // of his view as a ball flown low at him does on its last stretch);
    // another target always.
    bool MayHitTarget() const;
    // Gone at once with its hit's sound, harming nothing: its thrower's
    // fight is over.
    void Burst();
    // The ball lies beneath the bottom edge of the player's view, within the
    // span of its sides and not behind him.
    bool PassingUnderView() const;
    // The arc's height over the straight path now: 0 at both ends, the lob
    // height halfway, below the path beyond the aim point.
    float GetLobHeight() const;

    Vector3 collisionCentre;
    float collisionRadius;
    Vector3 velocity;
    bool lob;
    bool spin;
    Vector3 start;
    Vector3 aimPoint;
    float lobDistance;
    // From the throw's start to the target as it stood then.
    float throwDistance;
    float progress;
    float lobHeight;
    boost::weak_ptr<GameObject> target;
    boost::shared_ptr<SoundInstance> flightSound;
    float damage;
    bool flightSoundStarted;
    bool trailSpawned;
    std::string effectName;
    boost::weak_ptr<GameObject> owner;
    Vector3 collisionOffset;
    bool targetIsPlayer;
    // Offered to its target, so it may land: from its "ShowDodge" until it is
    // lost from his sight (its prompt goes earlier once it is too near).
    bool dodgeOffered;
    // Its offer's prompt is up at its target (shown and not yet taken back).
    bool promptShown = false;
    // The ticks in a row its target has seen it, and has not.
    int seenTicks = 0, unseenTicks = 0;
    // Burst: it no longer flies, though the manager may still hold it this frame.
    bool burst = false;

private:
    void SendToTarget(const char *message, Properties &payload);
    void FaceAcrossPath(const Vector3 &targetPosition);
    // Counts the ticks its target has seen it; offers the dodge once they
    // reach kSeenTicksBeforeOffer, and withdraws it once he has not seen it
    // for as many.
    void UpdateDodgeOffer();
    // SeenByTarget; when its answer cannot matter (answer false), answers
    // false with only the steps that leave the tick's sight as the full
    // question leaves it for every later question.
    bool SeenByTarget(bool answer) const;
    // Plays its hit sound, tells its target the danger has passed and goes.
    void End();
};
