// A newcomer's hands for the bot (kit/BotPlay.h): a player who turns the
// crosshair slowly, reacts late to what he sees, hits at most half his shots
// and sends a fifth of them into the walls, and reaches only for a pickup he
// has seen clear of the HUD for a moment. Every choice comes from its own
// seeded numbers, so a ride plays the same each time.
//
// Three ways of playing: he takes every pickup he sees (the Nova included);
// or none but a box of ammunition for a gun he holds once none of them can
// fire; or he takes the Nova and, at every fight the ride is held in,
// empties every gun he holds into the walls before he fights on with what
// is laid for him (taking only that, as the second way does). Two more take
// nothing but what they need, as the second way: one lets the last monster
// of each held fight come to him unshot, to see what it does, until it has
// struck him twice (or twenty seconds have passed); one dodges at every
// offer (BotOptions::dodgeEveryOffer).
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Math/Vector2.h"
#include "kit/BotPlay.h"

class GameObject;

namespace testkit {

enum class NewcomerWay { kTakesEverything, kTakesNothing, kWastesEveryShot, kSparesTheLast, kDodgesEveryOffer };

struct NewcomerLimits {
    // The crosshair moves at most this far a second (screen points: about the screen's width).
    float aimPointsPerSecond = 480.0f;
    // What he acts on is this many passes old (a thirtieth of a second each: 267 ms).
    int reactionPasses = 8;
    // At most this share of his shots hit, and at least this share go at the walls.
    float hitShare = 0.5f;
    float wallShare = 0.2f;
    // He taps a pickup only once it has shown, at least this share of it
    // clear of the HUD and the gun, for this many passes.
    int pickupSeenPasses = 15;
    float pickupClearShare = 0.5f;
};

// What the newcomer did, to check that he played as one, and how the ride went.
struct NewcomerFigures {
    int shotsFired = 0, shotsHit = 0, wallShots = 0;
    // The fastest the crosshair moved over a third of a second (points a second).
    float fastestAim = 0.0f;
    // The fewest passes from a monster's first showing to a shot of his aimed
    // at it that struck it (-1: none struck).
    int quickestReaction = -1;
    // Pickups tapped, and the fewest passes any had shown clear before its tap (-1: none).
    int pickupTaps = 0, shortestSeenBeforeTap = -1;
    // Stretches of the ride, each from where it began (0: the level's start,
    // else the checkpoint) to the next checkpoint saved or the statistics
    // screen, in passes.
    struct Section {
        int from = 0;
        int firstPass = -1, lastPass = -1;
        bool finished = false;
    };
    std::vector<Section> sections;
};

class NewcomerHands : public BotHands {
public:
    explicit NewcomerHands(unsigned int seed, const NewcomerLimits &limits = NewcomerLimits(),
                           NewcomerWay way = NewcomerWay::kTakesEverything);

    void See(TolvaneGame &game, int pass) override;
    bool Aim(TolvaneGame &game, const Player &player, int pass, Vector2 &move) override;
    const PickupItem *Reach(TolvaneGame &game, int pass, Vector2 &tap) override;
    bool Shakes(const Player &player, int pass) override;
    bool PlaysTheNova() const override { return mWay == NewcomerWay::kWastesEveryShot; }
    // Every few passes, what shows of the pickups in view, counted in the
    // drawn frame's pixels (kit/ScreenShare.h).
    void LookOnGameThread(TolvaneGame &game, int pass) override;

    const NewcomerFigures &Figures() const { return mFigures; }
    const NewcomerLimits &Limits() const { return mLimits; }

private:
    struct Seen {
        std::string name;
        Vector2 at;
        float radius = 0.0f;    // on the screen
        float distance = 0.0f;  // from the eye
    };
    enum Intent { kHit, kNear, kWall };
    void Snapshot(TolvaneGame &game, int pass);
    void CountShots(TolvaneGame &game, const Player &player, int pass);
    void TrackAim(TolvaneGame &game, int pass);
    void TrackSections(TolvaneGame &game, int pass);

    Intent ChooseIntent();
    // Whether he reaches for that pickup at all, the way he plays.
    bool Wants(TolvaneGame &game, const PickupItem &item) const;
    // The waster's held fights: each one begun, he empties his guns.
    void TrackHolds(TolvaneGame &game, const Player &player);
    bool Waste(TolvaneGame &game, const Player &player, int pass, Vector2 &move);
    // The one who spares a held fight's last monster: it is the only one
    // left and has not yet struck him twice in this hold.
    bool SparesTheLast(TolvaneGame &game) const;
    // A pickup he has seen clear long enough and may tap, and where it shows.
    const PickupItem *ReadyPickup(TolvaneGame &game, int pass, Vector2 &at);
    float Uniform(float low, float high);

    NewcomerLimits mLimits;
    NewcomerWay mWay;
    std::mt19937 mRandom;
    // The rail's place a pass ago and the passes it has stood; the held
    // fight he is emptying his guns in, and whether this one is emptied.
    float mRail = -1.0f;
    int mStill = 0;
    bool mWasting = false, mWasted = false;
    // His health a pass ago and the blows he took in this hold.
    int mHealth = -1, mHoldBlows = 0;
    int mWasteCorner = 0;
    NewcomerFigures mFigures;
    // What showed, pass by pass, for the last reaction's worth of passes.
    std::deque<std::vector<Seen> > mHistory;
    std::map<std::string, int> mFirstShown;
    // The target and what he means to do with it until the window ends.
    std::string mTarget;
    Intent mIntent = kHit;
    Vector2 mOffset;
    int mWindowEnd = -1;
    bool mFiringInWindow = false;
    // The stats' counts a pass ago (a checkpoint load may set them back).
    int mFired = -1, mHit = -1;
    // The crosshair over the last third of a second.
    std::deque<Vector2> mAimTrail;
    int mLastAimPass = -2;
    // Each pickup in view: since when it has shown clear (-1: it does not),
    // for how long as last looked at, when it is looked at next, and the taps
    // on it.
    struct PickupLook {
        int clearSince = -1, seenFor = 0, next = 0, taps = 0;
    };
    std::map<std::string, PickupLook> mPickupLooks;
    int mGrabbedSince = -1;
    float mCheckpoint = -1.0f;
    std::string mLevel;
};

}  // namespace testkit
