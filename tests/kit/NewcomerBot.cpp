#include "kit/NewcomerBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/monsters/Monster.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "kit/LevelPlay.h"
#include "kit/ScreenShare.h"

namespace testkit {

namespace {

const float kScreenW = 480.0f, kScreenH = 320.0f;
const float kPassesPerSecond = 30.0f;
// He keeps to one intent (aim at it, beside it, at the wall) this long.
const int kWindowPasses = 15;
// The share of his windows he means to hit, and to send into the walls,
// before the counts so far steer him back within his limits.
const float kHitChance = 0.55f, kWallChance = 0.2f;
// The counts steer only once he has fired this many shots.
const int kSteerAfterShots = 6;
// The crosshair goes this share of the way each pass, within his speed.
const float kAimGain = 0.35f;
// Near enough to the point he aims at to start firing, and to keep firing once he has.
const float kFireReach = 10.0f, kFollowReach = 30.0f;
// A near miss passes this much clear of the body's edge, besides the gun's spread.
const float kMissMargin = 10.0f;
// A shot at the wall goes this far from the target, and this far within the screen's edges.
const float kWallNear = 100.0f, kWallFar = 160.0f;
const float kWallMargin = 40.0f;
// The share of his speed he asks of the mouse.
const float kAimHeadroom = 0.85f;
// The aim's speed is taken over this many passes.
const size_t kAimSpan = 10;
// Pickups are looked at only this near; one that does not show clear is
// looked at again after a while; each is tapped at most so many times.
const float kReachDistance = 1200.0f;
const int kNotClearWait = 20;
const int kPickupTries = 3;
// Below this health first aid is laid in a held fight, and the waster takes it.
const int kBadlyHurt = 40;
// The waster takes the ride as held once it has stood this many passes.
const int kStillBeforeWaste = 10;
// The one who spares a held fight's last monster shoots it all the same
// once the hold has lasted this long (one that never strikes would hold
// him for good).
const int kMostSparedPasses = 20 * 30;

TolvaneCamera &RailCamera(TolvaneGame &game) { return game.GetWorld().Client().GetRailCamera(); }

bool OnScreen(const Vector2 &at) { return at.x >= 0.0f && at.x <= kScreenW && at.y >= 0.0f && at.y <= kScreenH; }

float Length(const Vector2 &v) { return std::sqrt(v.x * v.x + v.y * v.y); }

bool Playing(TolvaneGame &game) {
    return !game.GetFrontEnd().GetLoadScreen().enabled && !game.GetWorld().InPlay().levelSetupInProgress && game.GetFrontEnd().GetLevelName() != "mainmenu";
}

// The object the crosshair is on, when it is a live monster.
const Monster *MonsterUnderCrosshair(const Player &player) {
    const Monster *monster = dynamic_cast<const Monster *>(player.crosshairTrace.object.get());
    return monster && monster->GetHealth() > 0 ? monster : nullptr;
}

}  // namespace

NewcomerHands::NewcomerHands(unsigned int seed, const NewcomerLimits &limits, NewcomerWay way)
    : mLimits(limits), mWay(way), mRandom(seed) {}

float NewcomerHands::Uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(mRandom);
}

void NewcomerHands::See(TolvaneGame &game, int pass) {
    if (!Playing(game)) {
        // A level loaded again makes its monsters and pickups anew.
        mHistory.clear();
        mFirstShown.clear();
        mPickupLooks.clear();
        mTarget.clear();
        return;
    }
    TrackSections(game, pass);
    Snapshot(game, pass);
    if (const Player *player = ThePlayer(game)) {
        CountShots(game, *player, pass);
        if (player->constrictorName.empty()) mGrabbedSince = -1;
        TrackHolds(game, *player);
    }
}

void NewcomerHands::TrackHolds(TolvaneGame &game, const Player &player) {
    if (mWay != NewcomerWay::kWastesEveryShot && mWay != NewcomerWay::kSparesTheLast) return;
    float rail = 0.0f;
    RailCamera(game).SaveCheckpoint(rail);
    mStill = rail == mRail && player.constrictorName.empty() && !game.GetFrontEnd().IsPaused() ? mStill + 1 : 0;
    mRail = rail;
    if (mWay == NewcomerWay::kSparesTheLast) {
        if (mStill == 0 && player.constrictorName.empty()) mHoldBlows = 0;
        mHoldBlows += mHealth >= 0 && player.health < mHealth;
        mHealth = player.health;
        return;
    }
    bool fight = false;
    for (const auto &entry : game.GetObjectManager().objects.pairs) {
        const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
        fight = fight || (monster && monster->GetHealth() > 0 && monster->drawEnabled && !monster->IsHidden());
    }
    // The ride moving on ends the fight; the next held one is emptied into anew.
    if (mStill == 0) mWasted = false;
    if (mStill >= kStillBeforeWaste && fight && !mWasted) mWasting = true;
    if (mWasting && NoGunCanFire(player)) {
        mWasting = false;
        mWasted = true;
    }
    if (mStill == 0) mWasting = false;
}

bool NewcomerHands::Waste(TolvaneGame &game, const Player &player, int pass, Vector2 &move) {
    // Up in a corner of the world, away from every monster, one corner and
    // then the other.
    if (pass % 90 == 0) mWasteCorner = 1 - mWasteCorner;
    const Vector2 goal(mWasteCorner ? kScreenW - 2.0f * kWallMargin : 2.0f * kWallMargin, kWallMargin + 20.0f);
    const Vector2 aim = game.GetAimPoint();
    Vector2 step((goal.x - aim.x) * kAimGain, (goal.y - aim.y) * kAimGain);
    const float most = kAimHeadroom * mLimits.aimPointsPerSecond / kPassesPerSecond;
    const float length = Length(step);
    if (length > most) step = Vector2(step.x * most / length, step.y * most / length);
    move = step;
    mIntent = kWall;
    mTarget.clear();
    return !MonsterUnderCrosshair(player);
}

bool NewcomerHands::SparesTheLast(TolvaneGame &game) const {
    if (mWay != NewcomerWay::kSparesTheLast || mStill < kStillBeforeWaste || mStill > kMostSparedPasses ||
        mHoldBlows >= 2)
        return false;
    int alive = 0;
    for (const auto &entry : game.GetObjectManager().objects.pairs) {
        const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
        alive += monster && monster->GetHealth() > 0 && monster->drawEnabled && !monster->IsHidden();
    }
    return alive == 1;
}

bool NewcomerHands::Wants(TolvaneGame &game, const PickupItem &item) const {
    if (mWay == NewcomerWay::kTakesEverything) return true;
    if (mWay == NewcomerWay::kWastesEveryShot && item.name == "nova_pickup") return true;
    const Player *player = ThePlayer(game);
    std::string kind;
    if (!player || !item.properties.Get<std::string>("type", kind)) return false;
    // Badly hurt, the waster takes the first aid laid for him, as a newcomer
    // would; the one who takes nothing takes only what he must to fire.
    if (mWay == NewcomerWay::kWastesEveryShot && kind == "health" && player->health < kBadlyHurt) return true;
    return NoGunCanFire(*player) && HoldsAGunFiring(*player, kind);
}

void NewcomerHands::TrackSections(TolvaneGame &game, int pass) {
    std::vector<NewcomerFigures::Section> &sections = mFigures.sections;
    const float checkpoint = game.GetWorld().InPlay().levelCheckpoint;
    const bool sameLevel = game.GetFrontEnd().GetLevelName() == mLevel;
    if (sections.empty() || !sameLevel || checkpoint > mCheckpoint) {
        if (!sections.empty() && !sections.back().finished) {
            sections.back().lastPass = pass;
            sections.back().finished = sameLevel;
        }
        NewcomerFigures::Section next;
        next.from = checkpoint > 1.0f ? int(checkpoint) : 0;
        next.firstPass = pass;
        sections.push_back(next);
    }
    mLevel = game.GetFrontEnd().GetLevelName();
    mCheckpoint = checkpoint;
    const Player *player = ThePlayer(game);
    NewcomerFigures::Section &now = sections.back();
    if (!now.finished) now.lastPass = pass;
    if (player && player->GetUIName() == "StatsScreen") now.finished = true;
}

void NewcomerHands::Snapshot(TolvaneGame &game, int pass) {
    TolvaneCamera &camera = RailCamera(game);
    const Vector3 eye = camera.Position();
    std::vector<Seen> seen;
    for (const auto &entry : game.GetObjectManager().objects.pairs) {
        const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
        if (!monster || monster->GetHealth() <= 0 || !monster->drawEnabled || monster->IsHidden()) continue;
        // Up close only the head shows.
        Vector3 centre = monster->BodyCentre();
        float radius = monster->bodySphere.radius;
        Vector2 at;
        if (!camera.Project(centre, at) || !OnScreen(at)) {
            centre = monster->HeadCentre();
            radius = monster->headSphere.radius;
            if (radius <= 0.0f || !camera.Project(centre, at) || !OnScreen(at)) continue;
        }
        Vector2 edge;
        if (!camera.Project(centre + camera.Right() * radius, edge)) continue;
        Seen one;
        one.name = monster->name;
        one.at = at;
        one.radius = Length(Vector2(edge.x - at.x, edge.y - at.y));
        const Vector3 d = centre - eye;
        one.distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        seen.push_back(one);
        mFirstShown.emplace(one.name, pass);
    }
    mHistory.push_back(seen);
    while (int(mHistory.size()) > mLimits.reactionPasses + 1) mHistory.pop_front();
}

void NewcomerHands::TrackAim(TolvaneGame &game, int pass) {
    // Only his own moves count: a death, a cinematic or a load puts the crosshair back.
    if (pass != mLastAimPass + 1) mAimTrail.clear();
    mLastAimPass = pass;
    mAimTrail.push_back(game.GetAimPoint());
    if (mAimTrail.size() > kAimSpan + 1) mAimTrail.pop_front();
    if (mAimTrail.size() < kAimSpan + 1) return;
    const Vector2 d(mAimTrail.back().x - mAimTrail.front().x, mAimTrail.back().y - mAimTrail.front().y);
    const float speed = Length(d) * kPassesPerSecond / float(kAimSpan);
    mFigures.fastestAim = std::max(mFigures.fastestAim, speed);
}

void NewcomerHands::CountShots(TolvaneGame &game, const Player &player, int pass) {
    const int fired = int(game.GetProgress().GetStats().shotsFired), hit = int(game.GetProgress().GetStats().shotsHit);
    const int newFired = fired - mFired, newHit = hit - mHit;
    const bool counted = mFired >= 0 && newFired >= 0 && newHit >= 0;
    mFired = fired;
    mHit = hit;
    if (!counted || newFired == 0) return;
    mFigures.shotsFired += newFired;
    mFigures.shotsHit += newHit;
    const Monster *struck = MonsterUnderCrosshair(player);
    if (mIntent == kWall && !struck) mFigures.wallShots += newFired;
    // His reaction: a hit on the monster he aimed at, from when it first showed.
    if (struck && newHit > 0 && struck->name == mTarget) {
        const auto shown = mFirstShown.find(struck->name);
        if (shown != mFirstShown.end()) {
            const int reaction = pass - shown->second;
            if (mFigures.quickestReaction < 0 || reaction < mFigures.quickestReaction)
                mFigures.quickestReaction = reaction;
        }
    }
}

NewcomerHands::Intent NewcomerHands::ChooseIntent() {
    const float draw = Uniform(0.0f, 1.0f);
    Intent intent = draw < kHitChance ? kHit : draw < kHitChance + kWallChance ? kWall : kNear;
    const NewcomerFigures &f = mFigures;
    if (f.shotsFired >= kSteerAfterShots) {
        const float hits = float(f.shotsHit) / float(f.shotsFired);
        const float walls = float(f.wallShots) / float(f.shotsFired);
        // Well within his limits, so that a window of lucky shots cannot cross them.
        if (walls < mLimits.wallShare + 0.02f)
            intent = kWall;
        else if (intent == kHit && hits > mLimits.hitShare - 0.04f)
            intent = kNear;
    }
    return intent;
}

bool NewcomerHands::Aim(TolvaneGame &game, const Player &player, int pass, Vector2 &move) {
    if (int(mHistory.size()) <= mLimits.reactionPasses) return false;
    TrackAim(game, pass);
    if (mWasting) return Waste(game, player, pass, move);
    if (SparesTheLast(game)) {
        mTarget.clear();
        return false;
    }
    // A pickup he has seen for a while: he lets go of fire to reach for it.
    Vector2 unused;
    if (ReadyPickup(game, pass, unused)) return false;
    // He follows a monster he has noticed as it moves; he notices one only
    // once it has been on the screen for his reaction's time.
    const std::vector<Seen> &stale = mHistory.front();
    const std::vector<Seen> &now = mHistory.back();
    // At each window's start he turns to the nearest, the closest threat.
    const Seen *target = nullptr;
    if (pass < mWindowEnd)
        for (const Seen &one : now)
            if (one.name == mTarget) target = &one;
    if (!target) {
        for (const Seen &one : now) {
            const bool noticed =
                std::any_of(stale.begin(), stale.end(), [&](const Seen &then) { return then.name == one.name; });
            if (noticed && (!target || one.distance < target->distance)) target = &one;
        }
        mWindowEnd = -1;
    }
    if (!target) {
        mTarget.clear();
        return false;
    }
    mTarget = target->name;
    const Weapon *weapon = player.GetCurrentWeapon();
    const float spread = weapon ? weapon->spread : 0.0f;
    if (pass >= mWindowEnd) {
        mIntent = ChooseIntent();
        const float angle = Uniform(0.0f, 6.2831853f);
        float distance = 0.0f;
        if (mIntent == kNear) distance = target->radius + spread + kMissMargin + Uniform(0.0f, 10.0f);
        if (mIntent == kWall) distance = Uniform(kWallNear, kWallFar);
        mOffset = Vector2(std::cos(angle) * distance, std::sin(angle) * distance);
        mWindowEnd = pass + kWindowPasses;
        mFiringInWindow = false;
    }
    Vector2 goal = target->at;
    if (mIntent != kHit) goal = Vector2(goal.x + mOffset.x, goal.y + mOffset.y);
    // Shots he means to miss go into the world, not at the buttons.
    if (mIntent == kWall) {
        goal.x = std::min(std::max(goal.x, kWallMargin), kScreenW - kWallMargin);
        goal.y = std::min(std::max(goal.y, kWallMargin), kScreenH - 2.0f * kWallMargin);
    }
    const Vector2 aim = game.GetAimPoint();
    const Vector2 d(goal.x - aim.x, goal.y - aim.y);
    Vector2 step(d.x * kAimGain, d.y * kAimGain);
    // The aim's filter runs a little past the mouse: he keeps below his speed.
    const float most = kAimHeadroom * mLimits.aimPointsPerSecond / kPassesPerSecond;
    const float length = Length(step);
    if (length > most) step = Vector2(step.x * most / length, step.y * most / length);
    move = step;
    if (getenv("TOLVANE_BOT_TRACE"))
        std::printf("newcomer %d: aim (%.0f %.0f) toward (%.0f %.0f), %s %s, under the crosshair %s\n", pass, aim.x,
                    aim.y, goal.x, goal.y, mIntent == kHit ? "hitting" : mIntent == kNear ? "missing" : "walls",
                    mTarget.c_str(), player.crosshairTrace.object ? player.crosshairTrace.object->name.c_str() : "-");
    const Monster *under = MonsterUnderCrosshair(player);
    const float off = Length(d);
    bool fire = false;
    switch (mIntent) {
    case kHit:
        // Once on it he keeps fire held as he follows it.
        fire = off < (mFiringInWindow ? kFollowReach : kFireReach) || (under && under->name == mTarget);
        break;
    case kNear:
        // A miss is meant: not while the crosshair is on a monster.
        fire = off < kFireReach && !under;
        break;
    case kWall:
        // Into the world as the crosshair sweeps away from the target.
        fire = !under && Length(Vector2(aim.x - target->at.x, aim.y - target->at.y)) >
                             target->radius + spread + kMissMargin;
        break;
    }
    mFiringInWindow = mFiringInWindow || fire;
    return fire;
}

void NewcomerHands::LookOnGameThread(TolvaneGame &game, int pass) {
    if (!Playing(game)) return;
    // A pickup near enough to reach for, on the screen as far as its place
    // tells, is measured in the drawn frame when its next look is due: as it
    // comes into view, halfway through his moment and at its end while it
    // shows clear, and again a while later while it does not.
    TolvaneCamera &camera = RailCamera(game);
    const Vector3 eye = camera.Position();
    std::vector<GameObject *> due;
    for (const auto &entry : game.GetObjectManager().objects.pairs) {
        PickupItem *item = dynamic_cast<PickupItem *>(entry.second.get());
        if (!item) continue;
        // What he would not reach for he does not look at either.
        if (!Wants(game, *item)) {
            mPickupLooks.erase(item->name);
            continue;
        }
        Vector2 at;
        const Vector3 d = item->transform.position - eye;
        const bool inView = item->drawEnabled && camera.Project(item->transform.position, at) && OnScreen(at) &&
                            d.x * d.x + d.y * d.y + d.z * d.z < kReachDistance * kReachDistance;
        if (!inView) {
            mPickupLooks.erase(item->name);
            continue;
        }
        PickupLook &look = mPickupLooks[item->name];
        if (pass >= look.next) due.push_back(item);
    }
    if (due.empty()) return;
    const std::vector<ScreenShare> shares = Measure(game, due);
    const int half = (mLimits.pickupSeenPasses + 1) / 2;
    for (size_t i = 0; i < due.size(); ++i) {
        PickupLook &look = mPickupLooks[due[i]->name];
        if (shares[i].share >= mLimits.pickupClearShare) {
            if (look.clearSince < 0) look.clearSince = pass;
            look.seenFor = pass - look.clearSince;
            look.next = pass + std::max(1, std::min(half, mLimits.pickupSeenPasses - look.seenFor));
            if (look.seenFor >= mLimits.pickupSeenPasses) look.next = pass + half;
        } else {
            look.clearSince = -1;
            look.seenFor = 0;
            look.next = pass + kNotClearWait;
        }
    }
}

const PickupItem *NewcomerHands::ReadyPickup(TolvaneGame &game, int pass, Vector2 &at) {
    TolvaneCamera &camera = RailCamera(game);
    for (const auto &entry : mPickupLooks) {
        const PickupLook &look = entry.second;
        if (look.seenFor < mLimits.pickupSeenPasses || look.taps >= kPickupTries) continue;
        const PickupItem *item = dynamic_cast<const PickupItem *>(game.GetObjectManager().Get(entry.first).get());
        if (item && item->drawEnabled && Wants(game, *item) && camera.Project(item->transform.position, at) &&
            OnScreen(at))
            return item;
    }
    return nullptr;
}

const PickupItem *NewcomerHands::Reach(TolvaneGame &game, int pass, Vector2 &tap) {
    const PickupItem *item = ReadyPickup(game, pass, tap);
    if (!item) return nullptr;
    PickupLook &look = mPickupLooks[item->name];
    ++look.taps;
    ++mFigures.pickupTaps;
    if (mFigures.shortestSeenBeforeTap < 0 || look.seenFor < mFigures.shortestSeenBeforeTap)
        mFigures.shortestSeenBeforeTap = look.seenFor;
    // Still there after the tap: he looks at it afresh before he tries again.
    look.clearSince = -1;
    look.seenFor = 0;
    look.next = pass + kNotClearWait;
    return item;
}

bool NewcomerHands::Shakes(const Player &player, int pass) {
    if (mGrabbedSince < 0) mGrabbedSince = pass;
    return pass - mGrabbedSince >= mLimits.reactionPasses;
}

}  // namespace testkit
