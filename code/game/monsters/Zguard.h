#pragma once
#include <boost/weak_ptr.hpp>
#include <string>
#include <vector>

#include "Engine/GameTimer.h"
#include "code/game/monsters/Monster.h"

// A soldier with a machine gun that fights from positions the level gives
// it: it runs to an open node, fires a warning burst that misses while its
// reticle closes in on the screen, then a burst that hits, lowers its gun,
// runs to a cover node and crouches there out of the line of fire for a
// while, then comes out for the next open node.
class Zguard : public Monster {
public:
    enum State {
        kSight = 0,
        kGotoNode = 1,
        kRaiseGun = 2,
        kFireWarning = 3,
        kFireGun = 4,
        kLowerGun = 5,
        kCoverEnter = 6,
        kCoverWait = 7,
        kCoverExit = 8,
        kPain = 9,
        kDying = 10,
        kDead = 11,
        kIdle = 12,
    };
    enum CoverState { kOpen = 0, kCover = 1 };

    typedef std::vector<boost::weak_ptr<GameObject> > NodeList;
    // The node keys are the prefix and an index below this.
    static const int kMaxNodesPerList = 50;

    Zguard(Properties &props, const MonsterKindFacts &kind);
    ~Zguard() override {}

    bool GetWarningShotReticleParams(float &scale, Vector4 &colour) override;
    void OnPlayerDied() override { state = kIdle; }
    void MonsterTick() override;
    // Crouched in cover, the player's shots pass it by.
    bool CanBeDamaged() const override;

    // Without "do_sight", to an open node; idle while it has none.
    void Approach() override;
    void GotoNode(CoverState kind);
    void RaiseGun();
    void FireWarning();
    void FireGun();
    void LowerGun();
    void CoverEnter();
    void CoverWait();
    void CoverExit();
    void Pain() override;
    void Idle() { state = kIdle; }

    void TickSight() override;
    void TickGotoNode();
    void TickRaiseGun();
    void TickFireWarning();
    void TickFireGun();
    void TickLowerGun();
    void TickCoverEnter();
    void TickCoverWait();
    void TickCoverExit();
    void TickPain();
    void TickIdle() {}
    void TickSeek() override;

    void ShootWarning();
    void ShootBullet();
    void AddNodes(Properties &props, const char *prefix, NodeList &list);
    void AddNodeByName(NodeList &list, const std::string &nodeName);

    void MSG_AddNodes(Properties &payload);

    void InitScriptVars(Properties &props);

    void PlaySightSound();
    void PlayPainSound();
    void PlayDeathSound() override;
    void PlayAttackRangedSound();

    bool IsPainAllowedInCurrentState() const override;
    bool ShouldMove() const override { return seekMover.HasWaypoints(); }
    bool IsTimerExpired() const { return stateTimer.IsExpired(); }
    void SetTimer(float seconds) { stateTimer.StartCountdownSec(seconds); }

    int shotsLeft;
    int minShots;
    int maxShots;
    float damagePerShot;
    float timeBetweenShots;
    float warningTimeMin;
    float warningTimeMax;
    float coverTimeMin;
    float coverTimeMax;
    NodeList coverList;
    NodeList openList;
    CoverState nodeKind;
    GameTimer warningTimer;
    GameTimer stateTimer;
    // Ticks in a row the player has not seen it fairly since it lowered its
    // gun to go to cover: it rests there its drawn time, but rises once this
    // reaches its most (a fight held for it never waits long on a guard
    // hidden behind its crate).
    unsigned int coverUnseenTicks = 0;
};

// The kind's row in the kinds table.
const MonsterKindFacts &ZguardKind();
