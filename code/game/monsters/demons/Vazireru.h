#pragma once
#include <luabind/object_fwd.hpp>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstddef>
#include <string>
#include <vector>

#include "Engine/GameTimer.h"
#include "code/game/monsters/Monster.h"

// A fireball thrower that fights as one of a pair. The leader opens with a
// solo burst while its partner walks in; then the partner stops for its own
// solo, both fire a duo burst together (the leader picks which, the partner
// plays its own list's entry at the same place), rest, and start over. The
// first to reach its target, or the survivor of the two, walks in and swings
// for good.
class Vazireru : public Monster {
public:
    // One burst: the wait in seconds after each shot; one shot per entry.
    typedef std::vector<float> Pattern;
    typedef std::vector<Pattern> PatternList;

    enum State {
        kSight = 0,
        kSpecialAnim = 1,
        kApproach = 2,
        kShootSolo = 3,
        kWaitForPartnerFinish = 4,
        kShootDuo = 5,
        kPauseAfterDuo = 6,
        kMelee = 7,
        kDying = 8,
        kDead = 9,
    };

    // Where the fireball leaves, beside and above the feet, before the turn
    // to the facing; the side flips with every other shot.
    static const float kShotOffsetX;
    static const float kShotOffsetY;

    Vazireru(Properties &props, const MonsterKindFacts &kind);
    ~Vazireru() override {}

    // The player's death changes nothing here; the base stops the ticks.
    void OnPlayerDied() override {}
    void MonsterTick() override;

    void InitScriptVars(Properties &props);

    // Fire patterns, read once from the script's tables.
    void InitPatterns(Properties &props);
    static void InitPatterns(const luabind::object &table, PatternList &list);
    static void InitPattern(const luabind::object &table, Pattern &pattern);
    void PickRandomSoloPattern();
    void PickRandomDuoPattern();
    void SetDuoPattern();

    // Entries: each sets its state and starts what the state plays.
    void Sight() override;
    void Approach() override;
    void ShootSolo();
    void WaitForPartnerFinish();
    void ShootDuo();
    void PauseAfterDuo();
    void Melee();

    void TickSight() override;
    void TickSpecialAnim();
    void TickApproach();
    void TickShootSolo();
    void TickWaitForPartnerFinish();
    void TickShootDuo();
    void TickPauseAfterDuo();
    void TickMelee();
    void TickDying();
    void TickSeek() override;

    void PlayShootAnim();
    void Shot();
    void ShootFireball();
    void PlayAttackMeleeAnim();
    void PlaySightSound() { PlayOwnSound(sounds.sight); }
    void PlayDeathSound() override { PlayOwnSound(sounds.death); }
    void PlayAttackMeleeSound() { PlayOwnSound(sounds.attack); }
    void PlayShootSound() { PlayOwnSound(sounds.shoot); }
    bool ShouldMove() const override { return seekMover.HasWaypoints() || !seekMover.IsAtTarget(); }

    void ResolvePartner();
    // The partner while it exists.
    boost::shared_ptr<GameObject> Partner() const { return partner.lock(); }
    const char *Tag() const { return isLeader ? "LEADER   " : ""; }

    void MSG_PlayAnim(Properties &payload);
    void MSG_Continue(Properties &payload);
    void MSG_PartnerFinishedAttack(Properties &payload);
    void MSG_SetDuoPatternIndex(Properties &payload);
    void MSG_JustMelee(Properties &payload);

    // Names of every Vazireru's fireballs: one count for the whole run.
    static int sFireballCounter;

    int meleeHitFrame;
    GameTimer shotTimer;
    boost::weak_ptr<GameObject> partner;
    std::string partnerName;
    PatternList soloPatterns;
    PatternList duoPatterns;
    // The shot just fired, within currentPattern; none without a pattern.
    size_t currentDelay;
    // Points into one of the lists, which never change after construction;
    // null when the pattern asked for does not exist or is empty.
    const Pattern *currentPattern;
    float pauseSec;
    bool isLeader;
    int shotAnimIndex;
    bool approachMoving;
    bool justMelee;
    int duoPatternIndex;
    bool mirrorShotOffset;
    // Where the shot leaves, beside and above the feet.
    float shotOffsetX;
    float shotOffsetY;

protected:
    // Its partner, the survivor, goes in to swing.
    void OnDeathAnimStarted() override;
    // Every hit stops its walk.
    bool OnHit() override;
    // Hit while it walks between attacks, it waits for its partner's solo.
    void OnHurt(int healthBefore, bool painDrawn) override;

private:
    void Trace(const char *word) const;
    // Fires the current pattern's first shot; an empty or missing pattern
    // fires nothing and ends on the next tick.
    void StartPattern();
    // True while the pattern goes on; fires the next shot when it is due.
    bool TickPattern();
    void EndSolo();
    void EnterOpeningAttack();
};

// The kind's row in the kinds table.
const MonsterKindFacts &VazireruKind();
