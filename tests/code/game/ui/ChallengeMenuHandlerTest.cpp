/*
 * Drives the challenge list and its details view inside a running front end, using a generated
 * script of challenges. The tests open the list through OpenList, send events or touch widgets by
 * name, then read back visibility, dimming, text and the game's load state. The list is a window
 * of four rows starting at challengeIndex, so the texts, arrows and touched rows checked here
 * follow from that one offset. Starting a challenge leaves the list for the details view and ends
 * in a pending load.
 */
#include "code/game/ui/ChallengeMenuHandler.h"

#include <fstream>
#include <string>

#include "Engine/UITextBox.h"
#include "FrontEndKit.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/challenge/ChallengeManager.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/ui/ChallengeDetailsHandler.h"

namespace {

// n challenges on level1 (unlocked from the start) but the last on level3.
std::string ChallengeScript(int n) {
    // Titles and descriptions carry the zero-based index, so a row's text tells which challenge it
    // shows. For n = 3, C0 and C1 are on level1 and C2 is on level3; for n = 1 the single
    // challenge is the level3 one.
    std::string script;
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        script += "challenge:AddChallenge({ title = 'C" + std::to_string(i) + "', description = 'D" +
                  std::to_string(i) + "', thumbnailmat = 'mmui_thumbnail_lvl_01', level = '" +
                  (last ? "level3" : "level1") +
                  "', skylevel = '', difficulty = 'elite', checkpointA = 2, EnterLevel = 'E',\n"
                  "  IsChallengeFailed = function() return false end,\n"
                  "  IsWonAtEndOfLevel = function() return true end,\n"
                  "  MakeSubtitle = function() return 'ok' end })\n";
    }
    return script;
}

class ChallengeMenuTest : public frontend::FrontEndTest {
protected:
    void SetUp() override {
        // The defaults are opened before the base set-up and, in TearDown, again only after the
        // base has finished, so the front end lives wholly between the two.
        UserDefaults::Standard().Open(std::string());
        FrontEndTest::SetUp();
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        UserDefaults::Standard().Open(std::string());
    }
    // The front end with n challenges, the list opened by its button.
    void OpenList(int n) {
        // The script has to be in place before the restart and the load, or the front end would
        // come up without these challenges.
        files.Add("Challenges.lua", ChallengeScript(n));
        Restart();
        LoadFrontEnd();
        // A list left open comes back with the front end.
        if (!Visible("ChallengesMenu")) Touch("MainMenu_button_challenge_01");
        // A failed ASSERT returns from this helper only; the calling test carries on after it.
        ASSERT_TRUE(Visible("ChallengesMenu"));
    }
    std::string Text(const std::string &name) {
        boost::shared_ptr<UITextBox> box = boost::dynamic_pointer_cast<UITextBox>(Widget(name));
        return box ? box->GetText() : "<none>";
    }
    ChallengeMenuHandler &list() { return game->GetFrontEnd().GetMenus().GetChallengeMenu(); }
};

TEST_F(ChallengeMenuTest, RowsShowTheirChallengesAndEmptyRowsAreHidden) {
    OpenList(3);
    for (int r = 1; r <= 3; ++r) EXPECT_TRUE(Visible("bar_CH_0" + std::to_string(r))) << r;
    EXPECT_FALSE(Visible("bar_CH_04"));
    EXPECT_EQ(Text("TextCH_Name_01"), "C0");
    EXPECT_TRUE(Visible("ch_icon_open_01"));
    EXPECT_FALSE(Visible("ch_icon_pass_01"));
    // The last one's level is locked for free play: its lock shows.
    EXPECT_FALSE(Visible("ch_thumbnail_lock_01"));
    EXPECT_TRUE(Visible("ch_thumbnail_lock_03"));
    // Three challenges fit into the four rows, so there is no page to move to: both arrows are
    // dimmed and a page down leaves the index at 0.
    EXPECT_TRUE(Dimmed("challenge_up_arrow"));
    EXPECT_TRUE(Dimmed("challenge_down_arrow"));
    Send("OnChallengePageDown");
    EXPECT_EQ(list().challengeIndex, 0);
}

TEST_F(ChallengeMenuTest, PagesMoveByFourAndStopAtAFullLastPage) {
    const struct {
        int count;
        // Each step is an event and the index expected after it, kept between 0 and count - 4.
        // With 9 challenges, 0 + 4 = 4, then 8 is cut to 5 and stays there; going up, 5 - 4 = 1,
        // then -3 is cut to 0.
        std::vector<std::pair<const char *, int> > steps;
    } cases[] = {{5, {{"OnChallengePageDown", 1}, {"OnChallengePageUp", 0}}},
                 {9,
                  {{"OnChallengePageDown", 4},
                   {"OnChallengePageDown", 5},
                   {"OnChallengePageDown", 5},
                   {"OnChallengePageUp", 1},
                   {"OnChallengePageUp", 0}}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        // The expected indices of each case count from a list that starts at its top.
        list().challengeIndex = 0;
        OpenList(c.count);
        for (const auto &step : c.steps) {
            Send(step.first);
            EXPECT_EQ(list().challengeIndex, step.second);
            EXPECT_EQ(Dimmed("challenge_up_arrow"), step.second == 0);
            // Four rows from the index reach the end when index + 4 is at least the count: with 9
            // challenges, 5 + 4 = 9 dims the arrow, while 4 + 4 = 8 leaves C8 still to come.
            EXPECT_EQ(Dimmed("challenge_down_arrow"), step.second + 4 >= c.count);
            EXPECT_EQ(Text("TextCH_Name_01"), "C" + std::to_string(step.second));
        }
    }
}

TEST_F(ChallengeMenuTest, ARowOpensItsDetailsWhosePlayStartsTheChallenge) {
    OpenList(9);
    Send("OnChallengePageDown");  // position 4
    Touch("bar_CH_02");          // the sixth challenge
    EXPECT_FALSE(Visible("ChallengesMenu"));
    EXPECT_TRUE(Visible("ChallengeDetailsMenu"));
    // Row 2 of the page at index 4 is index 4 + 1 = 5, and titles count from 0 as well.
    EXPECT_EQ(game->GetFrontEnd().GetMenus().GetChallengeDetails().challengeIndex, 5);
    EXPECT_EQ(Text("TextChallengeTitle_01"), "C5");
    EXPECT_EQ(Text("TextChDetails_01"), "D5");
    EXPECT_FALSE(Dimmed("CDplay"));

    // Back shows the list at the same page.
    Touch("CDback");
    EXPECT_TRUE(Visible("ChallengesMenu"));
    EXPECT_EQ(list().challengeIndex, 4);

    // The last challenge's level is locked: Play is dimmed.
    Send("OnChallengePageDown");  // position 5: the last page
    // Row 4 of the page at index 5 is index 5 + 3 = 8, the one challenge on level3.
    Touch("bar_CH_04");
    EXPECT_EQ(Text("TextChallengeTitle_01"), "C8");
    EXPECT_TRUE(Dimmed("CDplay"));
    EXPECT_TRUE(Dimmed("thumb_Challengelvl_01"));
    Touch("CDback");

    // The list is still at index 5 after Back, so its first row is C5, whose level1 can be played.
    Touch("bar_CH_01");
    Send("OnChallengeDetailsPlay");
    // Checkpoints now go to the second file.
    CheckpointSaveData data;
    // Writing a checkpoint shows which file is selected: only the second one may appear on disk.
    data.mapName = "level1";
    ASSERT_TRUE(WriteCheckpointToDisk(data));
    EXPECT_TRUE(std::ifstream(docs.File("checkpointb")).good());
    EXPECT_FALSE(std::ifstream(docs.File("checkpoint")).good());
    EXPECT_FALSE(Visible("ChallengeDetailsMenu"));
    ASSERT_TRUE(game->IsChallengeActive());
    EXPECT_EQ(game->GetProgress().GetChallengeManager()->GetActiveChallenge()->GetTitle(), "C5");
    // No tick has run since Play was sent, so the load is still waiting and its map can be read
    // from the loader.
    EXPECT_TRUE(game->GetLoader().IsChallengeLoadPending());
    EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "level1");
    EXPECT_EQ(game->GetProgress().GetDifficulty(), "elite");
}

TEST_F(ChallengeMenuTest, BackClosesTheListWhichReopensAtItsPage) {
    OpenList(9);
    Send("OnChallengePageDown");
    Send("OnChallengeListBack");
    EXPECT_FALSE(Visible("ChallengesMenu"));
    EXPECT_TRUE(AtRoot());
    Touch("MainMenu_button_challenge_01");
    EXPECT_TRUE(Visible("ChallengesMenu"));
    EXPECT_EQ(list().challengeIndex, 4);
    EXPECT_EQ(Text("TextCH_Name_01"), "C4");
}

}  // namespace
