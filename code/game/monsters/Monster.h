#pragma once
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <list>
#include <string>
#include <vector>

#include "Game/FrameEvents.h"
#include "Game/GameObject.h"
#include "Engine/GameTimer.h"
#include "Game/SeekMover.h"
#include "Math/Vector3.h"
#include "Math/Vector4.h"
#include "code/game/monsters/MonsterKinds.h"
#include "code/game/monsters/MonsterMuzzleFlash.h"
#include "code/game/player/Crosshair.h"
#include "xo/xoSphere.h"

// Base of every enemy the player shoots: integer health, a body and a head
// sphere for the weapons' traces, blood on hits, a facing that turns a tenth
// of the way toward its ideal direction each tick, the end of its life
// (gibs or a dissolve, then release once what it spawned has gone), a muzzle
// flash and a warning reticle. It also runs the life cycle every kind shares:
// the mover toward its target, the opening state, the death (announced once)
// and the dissolve after it. The kinds supply the behaviour; once the player
// has died, or the level has ended, a monster freezes where it is. Nothing it
// does reaches the player from out of his sight: a blow, a grab, a throw or a
// dodge offer comes only while the player sees the monster.
class PlayerSight;

class Monster : public GameObject {
public:
    // The dissolve's length in ticks, and its step per tick.
    static const unsigned int kDissolveTicks = 45;
    static const float kDissolveStep;
    static const int kGibCount = 4;

    // Turns for the monsters that throw: only the head may throw, and only
    // once the spacing its predecessor left behind has run out.
    class Queue {
    public:
        struct Entry {
            const Monster *monster;
            float delay;
            bool operator==(const Entry &other) const { return monster == other.monster; }
        };

        bool IsHead(const Monster *m) const;
        bool Contains(const Monster *m) const;
        // A monster already queued keeps its place; only its delay changes.
        void Add(const Monster *m, float delay);
        // The head's departure starts the spacing with its own delay.
        void Remove(const Monster *m);
        // Leaves without having thrown: the next one's turn comes at once.
        void Withdraw(const Monster *m);
        void Reset();
        void Print() const {}
        size_t Size() const { return entries.size(); }

    private:
        std::list<Entry> entries;
        GameTimer spacing;
    };
    static Queue sFireballQueue;

    bool IsFireballQueueHead() const { return sFireballQueue.IsHead(this); }
    void AddToFireballQueue(float delay) { sFireballQueue.Add(this, delay); }
    void RemoveFromFireballQueue() { sFireballQueue.Remove(this); }
    bool IsInFireballQueue() const { return sFireballQueue.Contains(this); }

    // The states of the shared life cycle, in each kind's own numbering.
    struct LifeStates {
        int sight;
        int dying;
        int dead;
    };

    Monster(Properties &props, const MonsterKindFacts &kind, const LifeStates &lifeStates);
    ~Monster() override;

    SeekMover *GetSeekMover() override { return &seekMover; }

    void OnDraw() override;
    void OnDrawUI() override { DrawWarningShotReticle(); }
    void OnDrawDebug() override;
    void OnFrameTick() override;
    bool IsMonster() const override { return true; }
    bool HasHealth() const override { return true; }
    int GetHealth() const override { return health; }
    void PlayHitEffect(const Vector3 &point, bool headShot) override;
    bool IsTouchingLine(CollisionInfo &info, const Vector3 &start, const Vector3 &dir, float &t1,
                        float &t2) const override;
    bool IsTouchingSphere(const Vector3 &centre, float radius, Vector3 &point) const override;

    // True (with a scale and colour) while the class wants its reticle drawn.
    virtual bool GetWarningShotReticleParams(float &scale, Vector4 &colour) { return false; }
    virtual void OnPlayerDied() = 0;
    virtual void MonsterTick() = 0;
    // The pain itself.
    virtual void Pain() {}

    // The life cycle. The opening state: "do_sight" rises first, otherwise
    // the kind's approach.
    virtual void Sight();
    virtual void Approach() {}
    // One state's per-tick step, a row of a kind's table.
    template <class Kind>
    struct StateStep {
        int state;
        void (Kind::*tick)();
    };
    // Runs the step of the kind's current state; a state without a row does nothing.
    template <class Kind, size_t N>
    static void TickState(Kind &kind, const StateStep<Kind> (&steps)[N]) {
        for (const StateStep<Kind> &step : steps)
            if (step.state == kind.state) return (kind.*step.tick)();
    }
    virtual bool ShouldMove() const { return false; }
    // An empty name changes nothing; the events (may be null) follow the animation.
    void PlayAnim(const std::string &anim, FrameEvents *events, bool loop);
    // The announced death, its animation, then gibs or the death sound.
    virtual void Dying();
    void Dead();


    void OnPlayerDiedEV(Properties &payload);
    void OnDrawMuzzleFlash(Properties &payload);

    // Facing: the ideal direction is kept level; straight up or down keeps
    // the old one.
    void SetIdealDir(Vector3 dir);
    void SetIdealDir(boost::shared_ptr<GameObject> target);

    // Death: gibs when killed hard enough, otherwise a dissolve.
    bool ShouldGib() const { return gibEnabled && health <= gibThreshold; }
    void DoGibEffect();
    void DoDeathEffect();
    // The monster waits for these before it lets itself go.
    void AddToReleaseWaitList(boost::shared_ptr<GameObject> object);
    // Its balls still on the way burst, harming no one: a fight's last
    // thrower has fallen, and nothing of that fight may land after it.
    void BurstThrownBalls();
    // A fall that leaves no monster standing (none alive in play) bursts
    // every ball still on its way: nothing of the level's fights lands after
    // its last one ends.
    void BurstBallsWhenNoneStands();
    bool IsHidden() const { return hidden; }

    Vector3 BodyCentre() const { return Vector3(bodySphere.origin.x, bodySphere.origin.y, bodySphere.origin.z); }
    Vector3 HeadCentre() const { return Vector3(headSphere.origin.x, headSphere.origin.y, headSphere.origin.z); }
    // The player as the game holds him; empty while there is none.
    boost::shared_ptr<GameObject> Player() const;
    // What of the monster the player sees: of points along its body from
    // its feet to its head, at its torso's centre and beside it, how many
    // lie on the screen, clear of his HUD, with nothing of the level in
    // front of them (PlayerSight); none while it is not drawn. Without a
    // view camera every point shows. torsoShows, when given, tells whether
    // the torso's centre is one of them.
    static constexpr int kSightPoints = 8;
    // The sight point at its hips, a third of the way from feet to head.
    static constexpr int kHipPoint = 2;
    // The sight point at its head.
    static constexpr int kHeadPoint = 5;
    int SightPointsSeen(bool *torsoShows = nullptr) const;
    // The same with the monster standing at another spot.
    int SightPointsSeenAt(const PlayerSight &sight, const Vector3 &at, bool *torsoShows = nullptr) const;
    // The player sees the monster: some of it shows.
    bool SeenByPlayer() const;
    // A fair part of it shows: its torso's centre and at least five of its
    // eight points, enough for the player to see an attack coming (one
    // whose middle a panel hides is no fair sight, whatever shows around).
    bool ShowsFairly() const;
    static constexpr int kFairSightPoints = 5;
    // Whether an attack of the monster may reach the player now: he sees it
    // and it has not stood down.
    bool MayAttack() const { return !stoodDown && SeenByPlayer(); }
    // The ride has left it behind: it goes once out of the player's sight.
    bool StandDownAsked() const { return standDownAsked; }
    // The same for an attack on a target: only the player needs to see it.
    bool MayAttack(const boost::shared_ptr<GameObject> &target) const;
    // The player's dodge prompt for the monster's own attack (a leap, a big
    // swing): offered only while the monster may attack, withdrawn when it
    // leaves his sight, stands down or goes; one offer at a time.
    void ShowDodge();
    void HideDodge();

    // "TakeDamage", the one rule of every kind: "damage" and "painMultiplier"
    // are read; a living monster loses the hit's whole points, the pain
    // chance is drawn and the kind answers the hurt; a hit that leaves no
    // health starts the death, once. The hooks below carry what a kind does
    // its own way.
    void MSG_TakeDamage(Properties &payload);




    Crosshair reticle;
    MonsterMuzzleFlash muzzleFlash;
    bool deathEffectActive;
    unsigned int deathEffectFrames;
    std::vector<boost::weak_ptr<GameObject> > releaseWaitList;
    bool hidden;
    vesk::xoSphere bodySphere;
    vesk::xoSphere headSphere;
    Vector3 idealDir;
    Vector3 facingDir;
    float height;
    int health;
    float speed;
    std::string sightAnim;
    float meleeRange;
    float meleeDamage;
    // How likely a hit of multiplier 1 hurts the monster into its pain state,
    // and for how long (seconds); each kind sets its own.
    float painChance;
    float painDelay;
    int gibThreshold;
    int state;
    SeekMover seekMover;
    // Started by a pain; a new one counts as run out.
    GameTimer painTimer;
    FrameEvents *currentEvents;
    // Set on the first death: a dead monster hit while it plays a scripted
    // animation must not die (and announce it) a second time.
    bool hasDied;
    bool stoodDown;
    bool dodgeShown;
    // The attacks begun on the player.
    unsigned int attacksBegun = 0;
    // The kind's sound events, as the spawn's "..._soundbank" keys leave them
    // for the kinds that read them (ReadSoundKeys).
    MonsterKindFacts::Sounds sounds;

    // A melee kind's series of swings: how many follow the first (drawn as
    // the series begins), and how many are done.
    int meleeSwingCount = 2;
    int meleeSwingsDone = 0;
    // A new series, fewest to most swings after the first.
    void BeginSwings(int fewest, int most);
    // One more swing done; true once the series is over.
    bool SwingDone() { return ++meleeSwingsDone > meleeSwingCount; }
    // The roar after a series: its sight animation, once, and its sight sound.
    void RoarAfterSwings(int roarState);

    // The frames at which the playing attack lands: two entries, -1 for an
    // empty one, none at all while frames is null.
    struct HitFrames {
        const int *frames = nullptr;
        int lastSeen = 0;
    };
    HitFrames hitFrames;
    // Each entry of hitFrames on the animation's frame now lands (calls
    // land) once, however many ticks that frame shows.
    template <class Land>
    void LandHitFrames(Land land) {
        if (!hitFrames.frames) return;
        const int frame = int(modelController.GetAnimationFrame());
        if (frame == hitFrames.lastSeen) return;
        hitFrames.lastSeen = frame;
        for (int entry = 0; entry < 2; ++entry)
            if (hitFrames.frames[entry] == frame) land();
    }

protected:
    // "SetTarget", "AddWaypoint" and "ClearWaypoints"; kind names the monster
    // in the lines of a failed lookup.
    void HandleSteeringMessages(const char *kind);
    // A target or a waypoint the script named has been taken.
    virtual void OnSteered(bool byWaypoint) {}
    // Every state change of the shared life cycle passes here.
    virtual void SetState(int next) { state = next; }
    // Called once the death animation has started, before the gibs or the death sound.
    virtual void OnDeathAnimStarted() {}
    // False while hits pass unread and unanswered.
    virtual bool TakesHits() const { return true; }
    // The kind's first word on a hit it has read; true when that is all the
    // hit does.
    virtual bool OnHit() { return false; }
    // A hit has taken health (healthBefore is what the monster had); a
    // winning pain draw is painDrawn. By default: the pain, while it lives.
    virtual void OnHurt(int healthBefore, bool painDrawn);
    // A speed, eye height, body height or body radius that is exactly 0
    // takes the kind's value; a 0 in the kind's row leaves it.
    void DefaultZeros();
    // A script's "pain_chance" and "pain_delay" over the kind's own.
    void ReadPainKeys(Properties &props);
    // One of the three pain animations ("pain1" to "pain3", at random) with
    // no frame events, and the pain sound.
    void Flinch();
    // A script's "PlayAnim": its "anim" (required), looped when "loop" says
    // so, with no frame events.
    void PlayScriptedAnim(const Properties &payload);
    bool AnimationFinished() const { return modelController.IsAnimationFinished(); }

    LifeStates lifeStates;
    const MonsterKindFacts &facts;
    // "sight_soundbank", "pain_soundbank", "death_soundbank",
    // "attack_soundbank" and "fire_soundbank" (the shot) over the kind's own.
    void ReadSoundKeys();

    // Out of the player's fair sight a thrower gives its place up unused.
    void GiveUpFireballTurn() { sFireballQueue.Withdraw(this); }
    // Joins the queue with this spacing unless already in it; true once the
    // turn to throw is this monster's.
    bool TakeFireballTurn(float spacing) {
        if (!IsInFireballQueue()) AddToFireballQueue(spacing);
        return IsFireballQueueHead();
    }
    virtual bool CanBeDamaged() const { return true; }
    // Pain: the states that allow it, and whether a running pain timer holds
    // it off.
    virtual bool IsPainAllowedInCurrentState() const { return false; }
    virtual bool PainWaitsForTimer() const { return false; }

    // Construction: the mover set on the player with the monster's reach
    // and size, then the opening state.
    void InitSeek(Properties &props);
    virtual void InitState(Properties &props);
    // Risen once the sight animation has ended.
    virtual void TickSight();
    // Out of pain: the death a hit left it to, or back to the approach.
    void LeavePain();
    // Pain steps: over once its animation has played, or once its timer has run out.
    void TickPainAnimation() {
        if (AnimationFinished()) LeavePain();
    }
    void TickPainTimer() {
        if (painTimer.IsExpired()) LeavePain();
    }
    // Steering: moves while the kind wants to, otherwise faces the target.
    virtual void TickSeek();
    // One step of the mover at this pace, facing the way it goes.
    void SeekStep(float pace);
    void FaceTarget();
    void TickFrameEvents();
    // True once a hit has left no health and the death has not begun yet.
    bool IsNewlyDead() const;
    // "MonsterDied" to the game, out of the throwers' queue, the dying state
    // and "Dying" to the level: once in the monster's life.
    void AnnounceDeath();
    void TickDying();
    virtual void PlayDeathSound() {}
    // The script's steering of the mover, for the kinds that let it.
    void MSG_SetTarget(Properties &payload);
    void MSG_AddWaypoint(Properties &payload);
    void MSG_ClearWaypoints(Properties &payload) { seekMover.ClearWaypoints(); }
    void UpdateHeadPosition();
    void DrawWarningShotReticle();
    void StartDeathEffect(const std::string &key);
    void TickDeathEffect();
    // One of the monster's sounds where it stands now; it does not follow.
    void PlayOwnSound(const std::string &sound) const;
    // A hit of this size on the player, landed only while a fair part of
    // the monster shows as it lands (ShowsFairly: a swing from behind a
    // panel or out of his sight misses); a light one also kicks his view.
    // Nothing is sent without a player.
    void HurtPlayer(float damage, bool kickLight = false) const;
    // Every attack on the player (a swing, a bite, a grab, a throw, a burst,
    // a leap) begins here: only while a fair part of the monster shows and
    // it has not stood down. True, and counted in attacksBegun, when it
    // begins; false when the kind must hold it (and ask again later).
    bool BeginAttack();
    // The same for a blow that needs the player within the monster's reach
    // (a swing, a bite, a grab): one that waited in view beyond its own
    // reach (HoldAttackInView) and now shows begins nothing while it can
    // come in without leaving his fair sight; it comes in first. Its reach
    // is its own again once an attack has begun.
    bool BeginAttackInReach();
    // While a blow that needs the player within reach is under way, the
    // ride may carry him on into the monster (a still one ends under the
    // HUD or the gun, or under his feet, before it lands): it gives way as
    // far as his eye came on toward it since the last tick, where it can
    // stand, and so stays where he saw it.
    void KeepDistanceWhileStriking();
    // Whether the player stands within the monster's reach, or no further
    // than where its last attack began (one that waited in view strikes
    // from where he sees it, beyond its own reach).
    bool WithinStrikeReach() const;
    // Whether an attack could begin now, without beginning it (for a kind
    // that must first take its turn to throw).
    bool MayBeginAttack() const { return !stoodDown && ShowsFairly(); }
    // An attack that may not begin waits: the monster stands idle in the
    // kind's waiting state (a state whose step asks again).
    void HoldAttack(int waitState);
    // The same for a monster that walks to the player: it also steps toward
    // where he sees it, straight ahead of his view, standing off further
    // each time it gets there unseen, and faces him; once it shows, it steps
    // in toward him (BeginAttackInReach). Held unseen a moment, it
    // walks instead to the nearest spot around it where he sees it fairly,
    // where there is one (straight ahead may stay unseen for good). It
    // steps only where it can stand. Meanwhile its reach is where it
    // stands, so that its approach holds there.
    void HoldAttackInView(int waitState);
    // Whether, held in view, it gives way to a ride that carries the player
    // on into it, as it does while it strikes (a kind that strikes from
    // where he sees it, beyond its own reach).
    bool givesWayToTheRide = false;
    // The same for a monster that waits where it stands (a thrower, a guard
    // at its node): held out of the player's fair sight for half a second,
    // it walks (playing walkAnim) to the nearest spot around it where he
    // would see it fairly and it can stand, a pace a tick: a fight the ride
    // waits for comes back into his sight within a few seconds.
    void HoldAttackWalkingIntoView(int waitState, const char *walkAnim);
    // Holds since its last attack began.
    unsigned int heldTicks = 0;
    // Within its reach of the player where he does not fairly see it (beside
    // or behind him, under his HUD or his gun), whatever it is doing, for a
    // moment: it steps, a pace a tick, to the nearest spot around it where
    // he would see it fairly and it can stand, or, where there is none,
    // away from him out of its reach (unless its kind holds it in view this
    // tick: that hold walks it on to where it stands off). While the ride
    // carries him on, a spot beside him goes by as fast as it walks: unseen
    // a little longer, it follows him no further (before is where this
    // tick's own steps began) but backs off, and he goes by out of its
    // reach. Up close he sees it within a second or two, or it is no
    // longer there to strike.
    void ComeOutAtReach(bool heldThisTick, const Vector3 &before);
    // A step that would take it no nearer to `from`, where `step` is barred:
    // the same step turned along the wall or edge in the way.
    bool SlideAway(const Vector3 &from, const Vector3 &step, Vector3 &next) const;
    // False for one that does not walk out so: one with no pace of its own
    // stands where it is.
    virtual bool ComesOutAtReach() const { return speed > 0.0f; }
    // "StandDown": the ride has left the monster behind. As soon as the
    // player does not see it (at once when he does not), it withdraws its
    // dodge offer, gives up its turn to throw, and stops and hides for good;
    // one still in his sight fights on until it leaves it. A dying monster
    // dies on.
    void MSG_StandDown(Properties &payload);
    // What a "TakeDamage" brings, read by ReadBlow: its damage (when it is
    // missing the kind's value stands, after an error line where the kind
    // requires it) and pain multiplier, 1 unless given.
    struct Hit {
        float damage;
        float painMultiplier;
    };
    // Health minus a hit, the hit truncated to whole points, kept in range.
    void LoseHealth(float damage);
    // The live object a script message names by "name"; when it is missing,
    // an error line that names the kind, this monster and what was sought.
    boost::shared_ptr<GameObject> FindNamed(Properties &payload, const char *kind, const char *what);
    float fireballDamage = 5.0f;
    std::string deathAnim = "death";

private:
    const char *steeringKind;
    // How far from the player it stands off while it holds in view.
    float standOff = 0.0f;
    // The mover's arrival distance before a hold in view stretched it;
    // negative while none has.
    float reachBeforeHold = -1.0f;
    // Set when it shows beyond its own reach: its next hold steps it in.
    bool comingIn = false;
    // The player's eye when last asked how far the ride carried him on
    // toward it (while it strikes or holds in view), and whether it was.
    Vector3 eyeWas;
    bool hasEyeWas = false;
    // How far from its target its last attack began; negative before one.
    float strikeDistance = -1.0f;
    // How far, across the floor, the ride has carried the player's eye on
    // toward it since last asked (none when he goes away from it, or the
    // first time), at most a couple of its paces.
    Vector3 RideCarry();
    // Steps it by that, where it can stand; false when it stays.
    bool GiveWay(const Vector3 &carry);
    // Its reach its own again, the stand-off forgotten.
    void GiveBackReach();
    // Where one step in toward the target takes it (never nearer than its
    // own reach).
    Vector3 StepIn(const GameObject &target) const;
    // The points SightPointsSeenAt asks, the torso's centre first.
    void SightPointsAt(const PlayerSight &sight, const Vector3 &at, Vector3 (&points)[kSightPoints]) const;
    // Standing at `at`, its torso's centre and at least `least` points in
    // all would show.
    bool ShowsAt(const PlayerSight &sight, const Vector3 &at, int least) const;
    // Whether a body standing at `from` can walk to `to`: no face of the
    // level in the way, and a floor under `to` where there is one under
    // `from`.
    bool CanStepTo(const Vector3 &from, const Vector3 &to) const;
    // The same, with whether a floor lies under `from` already known.
    bool CanStepTo(const Vector3 &from, const Vector3 &to, bool floorUnderFrom) const;
    // Whether a floor lies under feet standing there (true where the world
    // has no level).
    bool FloorUnder(const Vector3 &feet) const;
    // The spot HoldAttackWalkingIntoView walks to, while it has one, and the
    // tick it was found on.
    bool hasFairSpot = false;
    Vector3 fairSpot;
    unsigned int fairSpotFoundAt = 0;
    // Ticks it has stood at reach unseen (ComeOutAtReach), and the spot it
    // goes to meanwhile, while it has one, with the tick it was found on.
    unsigned int reachUnseenTicks = 0;
    // Ticks in a row it has shown fairly while at reach, and stood out of
    // its reach while waiting.
    unsigned int reachSeenTicks = 0;
    unsigned int reachLeftTicks = 0;
    // The player's feet when last asked, to tell whether the ride carries him.
    Vector3 playerWas;
    bool hasPlayerWas = false;
    bool hasReachSpot = false;
    // Its own hold stood still at reach, unseen: it leaves its reach instead.
    bool holdStuckAtReach = false;
    Vector3 reachSpot;
    unsigned int reachSpotFoundAt = 0;
    // The nearest spot around it, in rings of its spacing out to its most,
    // where it would show fairly and can walk straight to; false when none.
    bool FindFairSpot(Vector3 &spot) const;
    // Whether it can walk straight from `from` to `to`, step by step.
    bool CanWalkTo(const Vector3 &from, const Vector3 &to) const;
    // Where it waits in view: near the spot straight ahead of the player at
    // its stand-off, on the line across his view, where it would show well.
    Vector3 HoldSpot(const Vector3 &ahead) const;
    // While no gun the player holds can fire, a box of what one of them
    // fires is his way on: standing between it and his eye, the monster
    // steps aside across his view, a pace a tick, where it can stand and
    // still shows fairly.
    void StepClearOfNeededBox();
    std::string hitEffect1 = "blood_splatter_01";
    std::string hitEffect2 = "blood_splatter_02";
    Vector3 headOffset = Vector3(0.0f, 80.0f, 0.0f);
    bool playerDied = false;
    bool gibEnabled = true;
    bool standDownAsked = false;

    void ReadKeys();
    void FaceAtStart();
    // Draws the pain chance when the kind's rule says so; true when a pain follows.
    bool DrawPain(const Hit &hit);
    // Stands down now if it was asked to and the player does not see it.
    bool StandDownOutOfSight();
    void ReleaseWhenSpawnedObjectsHaveGone();
    void UpdateFacing();
};

// Registers the monsters and their gibs with an object factory.
void RegisterMonsterObjects(GameObject::Manager::ObjectFactory &factory);
