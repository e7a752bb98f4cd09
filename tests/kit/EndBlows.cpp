/*
 * Follows the player's health from pass to pass and records the losses he could not fight back
 * against. Look compares it with the last pass's: a loss under cover is noted at once, while one
 * taken with no monster fighting is held back. The next monster's death discards the held blows,
 * and the statistics screen turns those left into notes. Note feeds both the total and the level's
 * count, which Summary prints and ExpectNoneHurt tests.
 */
#include "kit/EndBlows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "code/game/TolvaneGame.h"
#include "code/game/level/ScreenFader.h"
#include "code/game/monsters/Monster.h"
#include "code/game/player/Player.h"
#include "kit/LevelPlay.h"

namespace testkit {

namespace {

std::string Line(const EndBlowWorst &w) {
    std::ostringstream out;
    out << w.blows << " blows, the worst took " << w.worstLoss;
    if (!w.where.empty()) out << " (" << w.where << ")";
    return out.str();
}

}  // namespace

std::string EndBlowReport::Summary() const {
    std::ostringstream out;
    out << "BLOW-END: " << Line(all) << "\n";
    for (const auto &level : byLevel) out << "  BLOW-END " << level.first << ": " << Line(level.second) << "\n";
    return out.str();
}

void EndBlowWatch::Note(const std::string &level, int pass, int before, int after, const std::string &why) {
    char where[400];
    std::snprintf(where, sizeof where, "%s pass %d: %d -> %d %s", level.c_str(), pass, before, after, why.c_str());
    // The level's entry is made on first use. Only a greater loss replaces the worst, so among
    // equal ones the first stays.
    for (EndBlowWorst *w : {&mReport.all, &mReport.byLevel[level]}) {
        ++w->blows;
        if (before - after > w->worstLoss) {
            w->worstLoss = before - after;
            w->where = where;
        }
    }
}

void EndBlowWatch::Look(TolvaneGame &game, int pass) {
    Player *player = ThePlayer(game);
    FrontEnd &front = game.GetFrontEnd();
    World &world = game.GetWorld();
    if (!player || front.GetLoadScreen().enabled || world.InPlay().levelSetupInProgress) {
        // Forgetting the player makes the next playable pass start afresh, even with the same
        // object, so a health change during loading is not taken for a blow.
        mPlayer = nullptr;
        return;
    }
    const std::string level = front.GetLevelName();
    const bool covered = world.IsCinematicRunning() || front.IsLetterBoxed() || front.GetFader().active;
    // A new player only sets the starting values here, as there is no earlier health to compare
    // with. The report is kept, so counts add up over all levels watched.
    if (player != mPlayer) {
        mPlayer = player;
        mHealth = player->health;
        mWasCovered = covered;
        mDied = mAtResults = false;
        mDead.clear();
        mSinceLastDeath.clear();
        mLastDeath.clear();
        return;
    }
    const int health = player->health;
    // A failed challenge ends its try through the player's death: the rule's
    // own end, no blow.
    const bool challengeEnds = game.GetProgress().Run().challengeStartPending;
    if (health < mHealth && !mAtResults && !challengeEnds) {
        if (covered || mWasCovered) {
            const char *why = world.IsCinematicRunning() ? "in a cinematic"
                              : front.IsLetterBoxed()     ? "under the bars"
                                                          : "under a fade";
            Note(level, pass, mHealth, health, why);
        } else {
            std::string standing;
            bool fighting = false;
            for (const auto &entry : game.GetObjectManager().objects.pairs) {
                const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
                if (monster && monster->GetHealth() > 0 && !monster->hasDied) {
                    standing += " " + monster->name + (monster->stoodDown ? " (stood down)" : "");
                    // A stood-down monster is listed in the text but does not keep the fight
                    // going.
                    fighting = fighting || !monster->stoodDown;
                }
            }
            // With a monster still in the fight, the fight has not ended.
            if (!fighting) mSinceLastDeath.push_back(Blow{pass, mHealth, health, standing});
        }
    }
    // A monster that falls in the pass of a blow fell in the fight that dealt it.
    for (const auto &entry : game.GetObjectManager().objects.pairs) {
        const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
        if (!monster || !monster->hasDied) continue;
        // Holds the last dead object seen under each name, so a body lying there for many passes
        // counts as one death, while another object of that name counts anew.
        const void *&dead = mDead[monster->name];
        if (dead == monster) continue;
        dead = monster;
        mDied = true;
        mSinceLastDeath.clear();
        mLastDeath = monster->name + " at pass " + std::to_string(pass);
    }
    // Taken over after healing too: 50, 70, 60 over three passes is one loss of 10.
    mHealth = health;
    mWasCovered = covered;
    // Which death was the last is known only now, so the held blows are judged here, once. From
    // then on mAtResults stops further blows being counted until the watch starts afresh.
    if (!mAtResults && player->GetUIName() == "StatsScreen") {
        mAtResults = true;
        // Whatever hurt him after the last monster fell came after the fight.
        if (mDied)
            for (const Blow &blow : mSinceLastDeath)
                Note(level, blow.pass, blow.before, blow.after,
                     "after the last fight's end (" + mLastDeath + "; standing:" + blow.standing + ")");
    }
}

void EndBlowWatch::ExpectNoneHurt() const {
    EXPECT_EQ(mReport.all.blows, 0) << "the player was hurt under bars, a fade or after the last fight; worst: "
                                    << mReport.all.where;
}

}  // namespace testkit
