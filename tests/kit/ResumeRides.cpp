#include "kit/ResumeRides.h"

#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

#include "Engine/InputEvent.h"
#include "Engine/UITextBox.h"
#include "Target/desktop/ShellSignals.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/monsters/Monster.h"
#include "code/game/objects/Blow.h"
#include "code/game/player/Player.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/Settings.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace testkit {

namespace {

const int kSecond = 30;
const int kRidePasses = 30 * 60 * 6;
// Still on its rail this many passes of play: held.
const int kHeldAfterPasses = 10;
const int kQuickShotPasses = 2 * kSecond;

// The texts of the story: the centre print and the levels' timed captions.
const char *const kStoryTexts[] = {"CenterPrint", "IntroCaptionText", "Level7CaptionText", "Level8CaptionText"};

bool Standing(const Monster &monster) {
    return monster.GetHealth() > 0 && !monster.hasDied && !monster.stoodDown && !monster.IsHidden() &&
           monster.drawEnabled;
}

// Watches one ride: what it met, from its start or from a mark on.
class MetWatch {
public:
    // Before a pass of play.
    void Look(TolvaneGame &game, int pass);
    // From now on: what stands and holds now counts as met.
    void Mark(TolvaneGame &game);
    const RideMet &Met() const { return mMet; }

private:
    RideMet mMet;
    std::map<std::string, const void *> mSeen;
    std::map<std::string, std::string> mShownText;
    float mLastRail = -1.0f;
    int mStill = 0;
    bool mHeld = false, mTapAsked = false;
};

void MetWatch::Mark(TolvaneGame &game) {
    mMet = RideMet();
    for (const auto &entry : game.GetObjectManager().objects.pairs) {
        const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
        if (!monster || !Standing(*monster)) continue;
        mSeen[monster->name] = monster;
        // One the level has left behind at the checkpoint goes as soon as it
        // is out of sight; a ride resumed there starts without it, as meant.
        if (!monster->StandDownAsked()) ++mMet.monsters[monster->className];
    }
    // A hold or a tap under way goes on as it was: only those begun later count.
}

void MetWatch::Look(TolvaneGame &game, int) {
    for (const auto &entry : game.GetObjectManager().objects.pairs) {
        const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
        if (!monster || !Standing(*monster)) continue;
        const void *&seen = mSeen[monster->name];
        if (seen == monster) continue;
        seen = monster;
        ++mMet.monsters[monster->className];
    }
    for (const char *name : kStoryTexts) {
        boost::shared_ptr<UIElement> widget;
        game.resources.GetResource(name, widget);
        boost::shared_ptr<UITextBox> box = boost::dynamic_pointer_cast<UITextBox>(widget);
        std::string shown;
        if (box && box->visible && box->color[3] > 0.0f) shown = box->GetText();
        std::string &last = mShownText[name];
        if (!shown.empty() && shown != last) mMet.captions.push_back(shown);
        last = shown;
    }
    World &world = game.GetWorld();
    const bool tap = world.IsWaitingForTap();
    if (tap && !mTapAsked) ++mMet.taps;
    mTapAsked = tap;
    Player *player = ThePlayer(game);
    TolvaneCamera &camera = world.Client().GetRailCamera();
    const bool free = player && player->constrictorName.empty() && !camera.IsInCover() &&
                      camera.constrictedFrac == 0.0f && !tap && !world.IsCinematicRunning();
    const float rail = RailPosition(game);
    mStill = free && rail == mLastRail ? mStill + 1 : 0;
    mLastRail = rail;
    const bool held = mStill >= kHeldAfterPasses;
    if (held && !mHeld) ++mMet.holds;
    mHeld = held;
}

struct RideResult {
    bool toResults = false;
    // The unbroken ride: each checkpoint saved, its record and what was met from it on.
    std::vector<int> numbers;
    std::vector<CheckpointSaveData> records;
    std::vector<MetWatch> fromCheckpoint;
    MetWatch whole;
    // The monster let pass: the unbroken ride's first, by name.
    std::string spared;
};

// One ride of the level to its results; from the record given, resumed as
// the main menu's Resume does once the level has started.
RideResult RideOnce(const std::string &level, ResumeFight fight, const CheckpointSaveData *from,
                    const std::string &spare) {
    RideResult result;
    result.spared = spare;
    TempDir documents;
    bool resumeAsked = false, reloaded = from == nullptr;
    float checkpointSeen = 1.0f;
    std::map<std::string, int> firstShown;
    std::string &spared = result.spared;
    int heldFor = 0;
    float lastRail = -1.0f;
    // A resumed ride starts at the main menu, whose Resume loads the record.
    PlayProbed(from ? "mainmenu" : level, kRidePasses, [&](int pass, TolvaneGame &game) {
        if (pass == 1) SetHelpTextEnabled(false);
        Player *player = ThePlayer(game);
        FrontEnd &front = game.GetFrontEnd();
        World &world = game.GetWorld();
        if (from && !resumeAsked) {
            if (pass < kSecond || front.GetLevelName() != "mainmenu" || front.GetLoadScreen().enabled) return;
            resumeAsked = true;
            WriteCheckpointIn(documents.Path(), *from);
            game.GetLoader().DeferLoadCheckpoint(false);
            return;
        }
        if (!player || front.GetLoadScreen().enabled || world.InPlay().levelSetupInProgress) {
            if (front.GetLoadScreen().enabled) StartWhenLoaded(game, level);
            if (resumeAsked) reloaded = true;
            heldFor = 0;
            return;
        }
        if (result.toResults || front.IsPaused()) return;
        if (player->GetUIName() == "StatsScreen") {
            result.toResults = true;
            RequestShellTermination(true);
            return;
        }
        player->godMode = true;
        if (!player->constrictorName.empty()) player->OnShake(EV_Shake());
        if (!reloaded || game.GetLoader().IsCheckpointLoadPending()) return;

        result.whole.Look(game, pass);
        for (MetWatch &watch : result.fromCheckpoint) watch.Look(game, pass);
        // What shows as a checkpoint is reached (its own notice, a caption
        // of the same moment) is the point itself; what comes after counts.
        if (!from) {
            const float checkpoint = world.InPlay().levelCheckpoint;
            if (checkpoint > checkpointSeen) {
                checkpointSeen = checkpoint;
                CheckpointSaveData record;
                if (ReadCheckpointIn(documents.Path(), record)) {
                    result.numbers.push_back(int(checkpoint));
                    result.records.push_back(record);
                    result.fromCheckpoint.push_back(result.whole);
                    result.fromCheckpoint.back().Mark(game);
                }
            }
        }

        if (world.IsWaitingForTap()) game.SendEvent("Tap");
        // The way of fighting, the same in every ride.
        const float rail = RailPosition(game);
        heldFor = rail == lastRail ? heldFor + 1 : 0;
        lastRail = rail;
        // Whatever holds the ride is put down; in the quick ways, everything else two seconds after it shows.
        if (fight != ResumeFight::kQuick && heldFor >= kHeldAfterPasses) world.KillEnemiesCheat();
        if (fight == ResumeFight::kWhenHeld) return;
        // Chosen first, then put down: a fall may add to the objects or take from them.
        std::vector<boost::shared_ptr<GameObject>> due;
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            Monster *monster = dynamic_cast<Monster *>(entry.second.get());
            if (!monster || !Standing(*monster)) continue;
            const auto at = firstShown.emplace(monster->name, pass).first;
            if (spared.empty()) spared = monster->name;
            if (pass - at->second < kQuickShotPasses) continue;
            if (fight == ResumeFight::kSparesTheFirst && monster->name == spared) continue;
            due.push_back(entry.second);
        }
        for (const boost::shared_ptr<GameObject> &monster : due) {
            Properties damage = TakeDamagePayload(Blow(100000.0f).FromExplosion());
            monster->RecvMessage("TakeDamage", damage);
        }
    }, ProbedPlay{documents.Path(), {}, 1000000, nullptr});
    RequestShellTermination(false);
    return result;
}

bool operator==(const RideMet &a, const RideMet &b) {
    return a.monsters == b.monsters && a.captions == b.captions && a.holds == b.holds && a.taps == b.taps;
}

}  // namespace

std::string RideMet::Describe() const {
    std::ostringstream out;
    out << "monsters {";
    const char *sep = "";
    for (const auto &kind : monsters) {
        out << sep << kind.first << " x" << kind.second;
        sep = ", ";
    }
    out << "}, captions [";
    sep = "";
    for (const std::string &caption : captions) {
        out << sep << '"' << caption << '"';
        sep = ", ";
    }
    out << "], holds " << holds << ", taps " << taps;
    return out.str();
}

bool ResumeComparison::Same() const { return resumedToResults && unbroken == resumed; }

std::string ResumeRideReport::Summary() const {
    std::ostringstream out;
    for (const ResumeComparison &c : checkpoints) {
        out << "RESUME " << level << " checkpoint " << c.checkpoint << ": ";
        if (c.Same()) {
            out << "same: " << c.unbroken.Describe() << "\n";
            continue;
        }
        if (!c.resumedToResults) out << "(the resumed ride never reached the results) ";
        out << "unbroken " << c.unbroken.Describe() << "; resumed " << c.resumed.Describe() << "\n";
    }
    return out.str();
}

ResumeRideReport RideResumingEveryCheckpoint(const std::string &level, ResumeFight fight) {
    ResumeRideReport report;
    report.level = level;
    RideResult unbroken = RideOnce(level, fight, nullptr, std::string());
    report.unbrokenToResults = unbroken.toResults;
    for (size_t i = 0; i < unbroken.records.size(); ++i) {
        ResumeComparison c;
        c.checkpoint = unbroken.numbers[i];
        c.unbroken = unbroken.fromCheckpoint[i].Met();
        RideResult resumed = RideOnce(level, fight, &unbroken.records[i], unbroken.spared);
        c.resumedToResults = resumed.toResults;
        c.resumed = resumed.whole.Met();
        report.checkpoints.push_back(c);
    }
    std::printf("%s", report.Summary().c_str());
    return report;
}

void ExpectResumedRidesMeetTheSame(const ResumeRideReport &report) {
    EXPECT_TRUE(report.unbrokenToResults) << report.level << ": the unbroken ride never reached the results";
    EXPECT_FALSE(report.checkpoints.empty()) << report.level << ": the ride saved no checkpoint";
    for (const ResumeComparison &c : report.checkpoints)
        EXPECT_TRUE(c.Same()) << report.level << " resumed at checkpoint " << c.checkpoint
                              << " meets otherwise than the unbroken ride:\n  unbroken " << c.unbroken.Describe()
                              << "\n  resumed  " << c.resumed.Describe()
                              << (c.resumedToResults ? "" : "\n  and never reached the results");
}

}  // namespace testkit
