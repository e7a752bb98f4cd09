// Nothing hurts the player where he cannot fight back: looked at after each
// pass of a ride, his health may not fall
// - under a cinematic, the letterbox's bars or a screen fade (over the pass
//   that began or ended under one), nor
// - from the level's last fight's end (the last monster that died before
//   its statistics screen showed) to that screen.
// A level entered again (a reload, the next level) is watched afresh.
#pragma once

#include <map>
#include <string>
#include <vector>

class Player;
class TolvaneGame;

namespace testkit {

struct EndBlowWorst {
    int blows = 0;       // blows that broke the rule
    int worstLoss = 0;   // the most health one such blow took
    std::string where;   // the level, the pass, the health before and after, and why
};

struct EndBlowReport {
    EndBlowWorst all;
    std::map<std::string, EndBlowWorst> byLevel;
    std::string Summary() const;
};

class EndBlowWatch {
public:
    void Look(TolvaneGame &game, int pass);
    const EndBlowReport &Report() const { return mReport; }
    // Fails the running test when a blow broke the rule, naming the worst.
    void ExpectNoneHurt() const;

private:
    void Note(const std::string &level, int pass, int before, int after, const std::string &why);

    EndBlowReport mReport;
    const Player *mPlayer = nullptr;
    int mHealth = 0;
    bool mWasCovered = false, mDied = false, mAtResults = false;
    std::map<std::string, const void *> mDead;
    // Blows since the last monster died: (pass, health before, health after).
    struct Blow {
        int pass, before, after;
        std::string standing;  // the monsters standing then
    };
    std::string mLastDeath;  // the last monster that fell, and when
    std::vector<Blow> mSinceLastDeath;
};

}  // namespace testkit
