/*
 * Checks the text the challenge HUD writes into its text box, with current values in front of
 * their goals. The fixture adds a box named ChallengeInfo to the front end and ties a Hud to it;
 * Show ticks that Hud once and returns what the box then holds. Score and multiplier are passed
 * in, while the other values come from the play data. Stats and kills carry over between the steps
 * of a test, so the order of its steps matters.
 */
#include "code/game/challenge/ChallengeHud.h"

#include <climits>

#include "../ui/FrontEndKit.h"
#include "Engine/UITextBox.h"
#include "System/SystemModulePlatform.h"
#include "code/game/challenge/AggregatePlayData.h"
#include "kit/DebugCapture.h"

namespace {

using Challenge::ChallengeTargets;
using Challenge::Hud;

class ChallengeHudTest : public frontend::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // Has to precede LoadFrontEnd for the box to exist when it is looked up. The text 'before'
        // lets a test tell an untouched box from one that was written.
        ExtendFrontEnd(
            "game:CacheUI({ classname = 'UITextBox', name = 'ChallengeInfo', x = 0, y = 0, w = 200, h = 100,\n"
            "               font = 'uifont', text = 'before' })\n");
        LoadFrontEnd();
        box = boost::dynamic_pointer_cast<UITextBox>(Widget("ChallengeInfo"));
        ASSERT_TRUE(box);
        data.reset(new AggregatePlayData(game->GetProgress()));
        hud.reset(new Hud(box));
    }
    void TearDown() override {
        hud.reset();
        data.reset();
        box.reset();
        FrontEndTest::TearDown();
    }
    std::string Show(const ChallengeTargets &targets, int score = 0, int multiplier = 1) {
        hud->Tick(targets, data.get(), score, multiplier);
        return box->GetText();
    }
    void PlayFor(double seconds) {
        // Asks the platform how long a million ticks last and inverts it. If that were 1000 ms,
        // there would be 1000 ticks per ms and 75.9 seconds would become 75,900,000 ticks. The 0.5
        // rounds to the nearest tick, and the result replaces the earlier play time.
        const double ticksPerMs = 1e6 / gPlatform->SystemClockTicksToMilliseconds(1000000);
        game->GetProgress().GetStats().elapsedTicks = uint64_t(seconds * 1000.0 * ticksPerMs + 0.5);
    }
    // The play time is read through the platform's clock.
    testkit::DebugCapture platform;
    boost::shared_ptr<UITextBox> box;
    std::unique_ptr<AggregatePlayData> data;
    std::unique_ptr<Hud> hud;
};

TEST_F(ChallengeHudTest, OneLinePerTargetTheChallengeHas) {
    ChallengeTargets none;
    EXPECT_EQ(Show(none), "");  // sent, and empty

    ChallengeTargets kills;
    kills.targetKills = 20;
    for (int i = 0; i < 3; ++i) game->SendEvent("MonsterDied");
    EXPECT_EQ(Show(kills), "Kills: 3 / 20\n");

    ChallengeTargets score;
    score.targetScore = 5000;
    // A score target brings the multiplier line along even without a multiplier target; setting
    // one only adds the goal.
    EXPECT_EQ(Show(score, 1200, 2), "Score: 1,200 / 5,000\nMultiplier: 2\n");
    score.targetMultiplier = 4;
    EXPECT_EQ(Show(score, 1200, 2), "Score: 1,200 / 5,000\nMultiplier: 2 / 4\n");

    ChallengeTargets time;
    time.targetTime = 90;
    PlayFor(75.9);
    EXPECT_EQ(Show(time), "Time: 1:15 / 1:30\n");
    time.targetTime = 600;
    PlayFor(605.2);
    EXPECT_EQ(Show(time), "Time: 10:05 / 10:00\n");

    ChallengeTargets accuracy;
    accuracy.targetAccuracy = 0.755f;
    EXPECT_EQ(Show(accuracy), "Accuracy: 100% / 75%\n");
    game->GetProgress().GetStats().shotsFired = 3;
    game->GetProgress().GetStats().shotsHit = 2;
    // Both sides are cut to whole percents: 2 of 3 is 66, and the goal of 0.755 shows as 75.
    EXPECT_EQ(Show(accuracy), "Accuracy: 66% / 75%\n");

    ChallengeTargets all;
    all.targetItemsTaken = 4;
    all.targetDamageTaken = 50;
    all.targetSecretsTaken = 1;
    all.targetKills = 10;
    game->GetProgress().GetStats().itemsTaken = 2;
    game->GetProgress().GetStats().secretsTaken = 1;
    // The lines keep the HUD's own order, not the order of assignment above; the 3 kills are those
    // sent at the start.
    EXPECT_EQ(Show(all), "Items: 2 / 4\nDamage: 0 / 50\nKills: 3 / 10\nSecrets: 1 / 1\n");
}

TEST_F(ChallengeHudTest, ScoresAreGroupedInThousandsWithTheSignInFront) {
    const struct {
        int value;
        const char *text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {-7, "-7"},
                 {1000, "1,000"},
                 {1000000, "1,000,000"},
                 {-1234567, "-1,234,567"},
                 {INT_MAX, "2,147,483,647"},
                 {INT_MIN, "-2,147,483,648"}};
    ChallengeTargets targets;
    // Zero counts as a target that is set, so the line still appears.
    targets.targetScore = 0;
    for (const auto &c : cases)
        EXPECT_EQ(Show(targets, c.value), std::string("Score: ") + c.text + " / 0\nMultiplier: 1\n") << c.value;
}

TEST_F(ChallengeHudTest, WithoutAWidgetOrPlayDataNothingHappens) {
    ChallengeTargets kills;
    kills.targetKills = 1;
    hud->Tick(kills, nullptr, 0, 1);
    EXPECT_EQ(box->GetText(), "before");
    Hud empty{boost::shared_ptr<UIElement>()};
    empty.Tick(kills, data.get(), 0, 1);
    // There is no box to read, so the Hud's own string shows that the tick composed nothing.
    EXPECT_TRUE(empty.text.empty());
}

}  // namespace
