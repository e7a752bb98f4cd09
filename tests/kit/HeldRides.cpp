/*
 * Follows the ride's camera from pass to pass and reports holds that last too long. A pass first
 * has to count as free play; then an unmoving rail position turns into a hold, and the monsters
 * left decide which of two clocks runs, one for an empty fight and one for a fight out of sight.
 * The clocks count passes of play rather than the caller's pass number, which appears only in the
 * report's text.
 */
#include "kit/HeldRides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Engine/CameraAnim.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/monsters/Monster.h"
#include "code/game/player/Player.h"
#include "kit/ScreenShare.h"

namespace testkit {

namespace {

// The camera has stood still on its rail this many passes of play: held.
const int kHeldAfterPasses = 10;
// While monsters are left, what shows is looked at this often.
const int kLookEvery = 10;
const int kMostLines = 8;

}  // namespace

// Ends the hold alone; the count of passes played, the last rail position and the lines already
// written carry on.
void HeldRideWatch::Reset() {
    mHeld = false;
    mStill = 0;
    mEmptyFor = 0;
}

void HeldRideWatch::Look(TolvaneGame &game, int pass) {
    Player *player = dynamic_cast<Player *>(game.GetPlayer().lock().get());
    World &world = game.GetWorld();
    FrontEnd &front = game.GetFrontEnd();
    // A pause stops the clocks of a hold; it neither ends it nor counts.
    if (player && front.IsPaused() && !front.GetLoadScreen().enabled && !world.InPlay().levelSetupInProgress) return;
    const ScreenFader &fader = front.GetFader();
    const bool playing = player && !front.GetLoadScreen().enabled && !world.InPlay().levelSetupInProgress &&
                         !world.IsCinematicRunning() && !world.IsWaitingForTap() && player->dead == 0 &&
                         !world.InPlay().levelOver && player->GetUIName() == "PlayerMain" &&
                         !(fader.active && fader.direction > 0.0f);
    TolvaneCamera &camera = world.Client().GetRailCamera();
    float rail = 0.0f;
    // SaveCheckpoint is used here to read the rail position into rail.
    camera.SaveCheckpoint(rail);
    const unsigned int frames = camera.path ? camera.path->GetNumFrames() : 0u;
    // The rail's end is the level's: its last stretch ends in the results.
    const bool atEnd = frames <= 2 || rail >= float(frames - 2);
    const bool free = player && player->constrictorName.empty() && !camera.IsInCover() && camera.constrictedFrac == 0.0f;
    if (!playing || !free) {
        // The position is kept even outside play, so the first pass back is compared with where
        // the camera stood just before.
        mLastRail = rail;
        Reset();
        return;
    }
    ++mPlay;
    // The slightest movement starts the count again; the tenth unchanged pass in a row makes a
    // hold.
    mStill = rail == mLastRail ? mStill + 1 : 0;
    mLastRail = rail;
    if (mStill < kHeldAfterPasses) {
        mHeld = false;
        mEmptyFor = 0;
        return;
    }
    if (!mHeld) {
        mHeld = true;
        mStuckSaid = mUnseenSaid = false;
        // The clock of sight starts at this pass, and the first look is due at once.
        mLastShown = mNextLook = mPlay;
        ++mReport.holds;
    }
    // What the ride may wait for: every monster alive and in the fight (one
    // stood down has been left behind).
    std::vector<GameObject *> left;
    for (const auto &entry : game.GetObjectManager().objects.pairs) {
        Monster *monster = dynamic_cast<Monster *>(entry.second.get());
        if (monster && monster->GetHealth() > 0 && monster->drawEnabled && !monster->IsHidden() && !monster->stoodDown)
            left.push_back(monster);
    }
    const Vector3 eye = camera.Position();
    char line[320];
    if (left.empty()) {
        // Monsters that turn up later in the same hold get their full time to show themselves,
        // counted from the last empty pass.
        mLastShown = mNextLook = mPlay;
        // At the rail's end the level's own end takes over.
        if (atEnd) return;
        ++mEmptyFor;
        mReport.longestEmptyPasses = std::max(mReport.longestEmptyPasses, mEmptyFor);
        // With a limit of 210 passes the 211th is reported, as 7 s, and once in a hold however
        // long it goes on.
        if (mEmptyFor > kRideOnWithinPasses && !mStuckSaid) {
            mStuckSaid = true;
            ++mReport.stuck;
            std::snprintf(line, sizeof line, "%s: pass %d: the ride held at (%.0f, %.0f, %.0f) with nothing left for %d s\n",
                          front.GetLevelName().c_str(), pass, double(eye.x), double(eye.y), double(eye.z),
                          mEmptyFor / 30);
            // Only the first eight lines are kept, while the counts of broken rules go on rising.
            if (mLines++ < kMostLines) mReport.what += line;
        }
        return;
    }
    mEmptyFor = 0;
    if (mPlay >= mNextLook) {
        mNextLook = mPlay + kLookEvery;
        const std::vector<ScreenShare> shares = Measure(game, left);
        for (const ScreenShare &share : shares)
            if (share.share >= kWaitedShowsShare) mLastShown = mPlay;
    }
    // The count also grows between looks, so a monster in plain view still leaves up to 9 here.
    const int unseen = mPlay - mLastShown;
    mReport.longestUnseenPasses = std::max(mReport.longestUnseenPasses, unseen);
    if (unseen > kWaitedShowsWithinPasses && !mUnseenSaid) {
        mUnseenSaid = true;
        ++mReport.unseen;
        std::string names;
        for (const GameObject *object : left) {
            const Vector3 d = object->transform.position - eye;
            char one[120];
            std::snprintf(one, sizeof one, " '%s' at (%.0f, %.0f, %.0f) from the eye", object->name.c_str(), double(d.x),
                          double(d.y), double(d.z));
            names += one;
        }
        std::snprintf(line, sizeof line, "%s: pass %d: the ride held at (%.0f, %.0f, %.0f) for %d s with nothing of its "
                      "fight in sight:", front.GetLevelName().c_str(), pass, double(eye.x), double(eye.y), double(eye.z),
                      unseen / 30);
        if (mLines++ < kMostLines) mReport.what += line + names + "\n";
    }
}

void ExpectHeldRidesGoOn(const HeldRideReport &report) {
    EXPECT_EQ(report.stuck, 0) << "held rides that stood with nothing left:\n" << report.what;
    EXPECT_EQ(report.unseen, 0) << "held rides with nothing of their fight in sight:\n" << report.what;
}

}  // namespace testkit
