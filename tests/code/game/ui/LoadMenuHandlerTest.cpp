/*
 * Drives the two level lists of the front end, the campaign's level select and the bonus maps,
 * through touches and sent events, and reads back what the widgets show. Records written to the
 * defaults store and the cheat decide which levels are open. A chosen level travels from the list
 * to the difficulty menu, through the new-game confirmation where a checkpoint exists, and on to
 * the loader. The tests also check that both lists take their names, titles, pictures and skies
 * from one levels table, and what happens when that table has no campaign.
 */
#include "code/game/ui/LoadMenuHandler.h"

#include "Engine/Material.h"
#include "Engine/UITextBox.h"
#include "FrontEndKit.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/level/LevelList.h"
#include "code/game/save/Cheats.h"
#include "code/game/save/LevelRecords.h"
#include "code/game/ui/MapsMenuHandler.h"

namespace {

using frontend::FrontEndTest;

// The fixture for both lists. It adds a private record store to the front-end kit, so a record
// saved in one test cannot unlock a level in another.
class LevelListsTest : public FrontEndTest {
protected:
    // Records and unlocks go to a store of the test's own.
    void SetUp() override {
        FrontEndTest::SetUp();
        UserDefaults::Standard().Open(docs.Path() + "/defaults.json");
    }
    void TearDown() override {
        // Standard() is shared by the whole process, so it is moved off this test's file before
        // the base fixture is taken down.
        UserDefaults::Standard().Open(std::string());
        FrontEndTest::TearDown();
    }
    std::string Text(const std::string &name) {
        boost::shared_ptr<UITextBox> box = boost::dynamic_pointer_cast<UITextBox>(Widget(name));
        // A widget that is missing or is no text box gives "(none)", so the comparison fails with
        // a readable message and no null pointer is followed.
        return box ? box->GetText() : std::string("(none)");
    }
    // The thumbnails shown, by number.
    std::vector<int> ShownThumbnails() {
        // Collecting every visible number, rather than stopping at the first, makes a picture left
        // showing from the previous level fail the test. The lock picture has no number and is not
        // counted.
        std::vector<int> shown;
        for (int i = 1; i <= 8; ++i)
            if (Visible("thumbnail_lvl_0" + std::to_string(i))) shown.push_back(i);
        return shown;
    }
    // Only the level, difficulty and score vary. The par, secrets and rank texts are fixed, and
    // the campaign test below expects these same strings on screen.
    void SaveRecord(const char *level, const char *difficulty, unsigned int score) {
        Properties record;
        record.Set("difficulty", difficulty);
        record.Set("partime", "4:05 / 5:00");
        record.Set("secrets", "1 / 2");
        record.Set("score", score);
        record.Set("rank", "A-");
        SaveLevelStats(level, record);
    }
};

TEST_F(LevelListsTest, TheLevelSelectStepsRoundTheEightLevelsBothWays) {
    LoadFrontEnd();
    Touch("MainMenu_button_free_play_01");
    ASSERT_TRUE(Visible("LoadGameMenu"));
    EXPECT_EQ(ShownThumbnails(), std::vector<int>{1});
    Touch("LoadGameMenu_prev");
    // currentLevel counts from 0 and the thumbnails from 1: stepping back from index 0 wraps to 7,
    // which shows thumbnail 8.
    EXPECT_EQ(game->GetFrontEnd().GetMenus().GetLoadMenu().currentLevel, 7);
    EXPECT_EQ(ShownThumbnails(), std::vector<int>{8});
    Touch("LoadGameMenu_next");
    EXPECT_EQ(ShownThumbnails(), std::vector<int>{1});
    for (int i = 0; i < 3; ++i) Touch("LoadGameMenu_next");
    EXPECT_EQ(ShownThumbnails(), std::vector<int>{4});
    // The level shown survives the trip into a level and back.
    LoadFrontEnd();
    EXPECT_EQ(game->GetFrontEnd().GetMenus().GetLoadMenu().currentLevel, 3);
    EXPECT_EQ(ShownThumbnails(), std::vector<int>{4});
    Touch("MainMenu_button_free_play_01");
    Touch("LoadGameMenu_back");
    EXPECT_TRUE(AtRoot());
    EXPECT_FALSE(Visible("LoadGameMenu"));
}

TEST_F(LevelListsTest, ALockedLevelIsShownLockedWithItsEmptyRecordAndCannotBeChosen) {
    LoadFrontEnd();
    Touch("MainMenu_button_free_play_01");
    EXPECT_EQ(Text("TextLevelTitle"), "level1");
    EXPECT_FALSE(Visible("thumbnail_lvl_lock"));
    EXPECT_FALSE(Dimmed("thumbnail_lvl_01"));
    // The first level is open without any record. The second is locked because nothing has been
    // saved for level1 and the cheat is not on.
    Touch("LoadGameMenu_next");
    EXPECT_EQ(Text("TextLevelTitle"), "LOCKED");
    EXPECT_TRUE(Visible("thumbnail_lvl_lock"));
    EXPECT_TRUE(Dimmed("thumbnail_lvl_02"));
    EXPECT_EQ(Text("TextScoreNR"), "0");
    for (const char *name : {"TextParCR", "TextSecretsCR", "TextRankStatsR", "TextDifficultyNR"})
        EXPECT_EQ(Text(name), "NO_SCORE") << name;
    // Play on a locked level must leave everything as it was: the list stays up, the difficulty
    // menu stays away and its map source is unchanged.
    Touch("LoadGameMenu_play");
    EXPECT_TRUE(Visible("LoadGameMenu"));
    EXPECT_FALSE(DifficultyShown());
    EXPECT_EQ(game->GetFrontEnd().GetMenus().GetDifficultyMenu().startingMapSource, DifficultyMenuHandler::FromMainMenu);
}

TEST_F(LevelListsTest, AnUnlockedLevelOpensTheDifficultyWithItsSkyOnTheCampaignFile) {
    struct Case {
        int index;
        const char *sky;
    };
    // The index is one less than the number in the level's name, so 4 means level5. The middle
    // case is a level with no sky of its own, which must reach the loader as an empty name rather
    // than as the sky of the case before.
    const Case cases[] = {{4, "skydome_hell"}, {2, ""}, {7, "skydome_night"}};
    // A record at veteran for level4 unlocks level5 and shows its texts.
    SaveRecord("level4", "veteran", 1234);
    // The record on level4 opens only level5. The other two cases, level3 and level8, have no
    // record before them and depend on the cheat.
    YouAreADirtyCheater();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        LoadFrontEnd();
        // Only the campaign's file holds a checkpoint, and the other is selected.
        WriteCheckpoint(0, "level2", "", "cadet");
        SetCheckpointFileId(1);
        // The index is set directly instead of by stepping, so UpdateScreen has to follow to bring
        // the title, picture and lock into line with it.
        game->GetFrontEnd().GetMenus().GetLoadMenu().currentLevel = c.index;
        game->GetFrontEnd().GetMenus().GetLoadMenu().UpdateScreen();
        Touch("MainMenu_button_free_play_01");
        EXPECT_FALSE(Visible("thumbnail_lvl_lock"));
        Touch("LoadGameMenu_play");
        EXPECT_TRUE(DifficultyShown());
        EXPECT_FALSE(Visible("LoadGameMenu"));
        EXPECT_EQ(game->GetFrontEnd().GetMenus().GetDifficultyMenu().startingMap, "level" + std::to_string(c.index + 1));
        EXPECT_EQ(game->GetFrontEnd().GetMenus().GetDifficultyMenu().startingSky, c.sky);
        Touch("DCadet_button_01");
        EXPECT_TRUE(Confirming());  // file 0 was selected
        Touch("ConfirmNewGame_yes");
        // The loader must still hold both names after the confirmation, which shows that they
        // survive the extra step between choosing a difficulty and starting the level.
        EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "level" + std::to_string(c.index + 1));
        EXPECT_EQ(game->GetLoader().GetDeferredSkyName(), c.sky);
        // The level (a stand-in of the kit's) loads.
        Ticks(24);
        EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "level" + std::to_string(c.index + 1));
        // RemoveCheckpoint is given no file number, so file 0 is selected first. A checkpoint left
        // behind would carry over into the next case.
        SetCheckpointFileId(0);
        RemoveCheckpoint();
    }
    LoadFrontEnd();
    // Index 3 is level4, the level the record was saved for. Its stored tag "veteran" appears as
    // the display key DIFF_HARD, while the other texts are shown as saved.
    game->GetFrontEnd().GetMenus().GetLoadMenu().currentLevel = 3;
    game->GetFrontEnd().GetMenus().GetLoadMenu().UpdateScreen();
    EXPECT_EQ(Text("TextScoreNR"), "1234");
    EXPECT_EQ(Text("TextDifficultyNR"), "DIFF_HARD");
    EXPECT_EQ(Text("TextParCR"), "4:05 / 5:00");
    EXPECT_EQ(Text("TextSecretsCR"), "1 / 2");
    EXPECT_EQ(Text("TextRankStatsR"), "A-");
}

TEST_F(LevelListsTest, TheBonusMapsShowTheirFirstPageAndChooseLevel9OnTheBonusFile) {
    LoadFrontEnd();
    Touch("MainMenu_button_maps_01");
    ASSERT_TRUE(Visible("MapsGameMenu"));
    MapsMenuHandler &maps = game->GetFrontEnd().GetMenus().GetMapsMenu();
    ASSERT_EQ(BonusLevel(0).name, "level9");
    // A page holds two maps and the count rounds up: one map gives (1 + 1) / 2 = 1 page, three
    // give 2. The checks that follow are written against the count, so they hold however many
    // bonus maps the table lists.
    EXPECT_EQ(MapsMenuHandler::GetPageCount(), (BonusLevelCount() + 1) / 2);
    EXPECT_TRUE(Dimmed("maps_up_arrow"));
    EXPECT_EQ(Dimmed("maps_down_arrow"), BonusLevelCount() <= 2);
    EXPECT_TRUE(Visible("MapsMenuRow1"));
    EXPECT_EQ(Visible("MapsMenuRow2"), BonusLevelCount() > 1);
    EXPECT_EQ(Text("TextBLevelTitle_01"), "level9");
    EXPECT_FALSE(Dimmed("thumb_Bonuslvl_01"));
    EXPECT_EQ(Text("TextScoreBMS_01"), "0");
    for (const char *name : {"TextParBMC_01", "TextSecretsBMS_01", "TextRankStatsBM_01", "TextDifficultyBMD_01"})
        EXPECT_EQ(Text(name), "NO_SCORE") << name;
    // Every value shown follows its label, close on its line: none stands alone.
    const std::vector<ShownText> shown = ShownTexts();
    for (const ShownText &value : shown) {
        if (value.text != "NO_SCORE") continue;
        // A label must end at most 8 units left of the value and overlap it in height: for a value
        // starting at x = 100, the label's right edge lies between 92 and 100. Other NO_SCORE
        // texts are ruled out, or two bare values side by side would pass as labelled.
        const bool labelled = std::any_of(shown.begin(), shown.end(), [&](const ShownText &label) {
            return label.text != "NO_SCORE" && label.max.x <= value.min.x && value.min.x - label.max.x <= 8.0f &&
                   label.min.y < value.max.y && value.min.y < label.max.y;
        });
        EXPECT_TRUE(labelled) << value.name << " shows its value alone";
    }
    // With one page both events must be ignored; with more, the second undoes the first. Either
    // way the list ends on page 0.
    Send("OnClickMaps_PageDown");
    Send("OnClickMaps_PageUp");
    EXPECT_EQ(maps.page, 0);

    // A select for the hidden second row names no map and is ignored.
    if (BonusLevelCount() == 1) {
        Send("OnClickMaps_SelectMap2");
        EXPECT_TRUE(Visible("MapsGameMenu"));
        EXPECT_EQ(game->GetFrontEnd().GetMenus().GetDifficultyMenu().startingMapSource, DifficultyMenuHandler::FromMainMenu);
    }

    // Only the bonus file holds a checkpoint, and the other is selected.
    WriteCheckpoint(1, "level9", "", "cadet");
    SetCheckpointFileId(0);
    Touch("thumb_Bonuslvl_01");
    EXPECT_TRUE(DifficultyShown());
    EXPECT_EQ(game->GetFrontEnd().GetMenus().GetDifficultyMenu().startingMap, "level9");
    EXPECT_EQ(game->GetFrontEnd().GetMenus().GetDifficultyMenu().startingSky, "");
    // The source now says the map came from the bonus list, unlike the choices that leave it at
    // FromMainMenu.
    EXPECT_EQ(game->GetFrontEnd().GetMenus().GetDifficultyMenu().startingMapSource, DifficultyMenuHandler::FromMaps);
    Touch("DCadet_button_01");
    EXPECT_TRUE(Confirming());  // file 1 was selected

    LoadFrontEnd();
    Touch("MainMenu_button_maps_01");
    Touch("MapsGameMenu_back");
    EXPECT_TRUE(AtRoot());
}

// Both views show the levels of the one list: each campaign level's own
// picture and title in turn, then the bonus maps with theirs.
TEST_F(LevelListsTest, TheViewsShowTheLevelsOfTheList) {
    // Without the cheat a locked level would show LOCKED in place of its own title, and the title
    // check below would fail.
    YouAreADirtyCheater();
    LoadFrontEnd();
    Touch("MainMenu_button_free_play_01");
    for (int i = 0; i < CampaignLevelCount(); ++i) {
        const LevelListRow &level = CampaignLevel(i);
        SCOPED_TRACE(level.name);
        EXPECT_EQ(LoadMenuHandler::GetScriptLevelNameForIndex(i), level.name);
        EXPECT_EQ(LoadMenuHandler::GetScriptSkyboxNameForIndex(i), level.sky);
        EXPECT_TRUE(Visible(level.picture));
        EXPECT_EQ(Text("TextLevelTitle"), level.title);
        // One step after each level, the last included, so the loop ends by wrapping round to the
        // first level, as the check after it expects.
        Touch("LoadGameMenu_next");
    }
    EXPECT_TRUE(Visible(CampaignLevel(0).picture));
    Touch("LoadGameMenu_back");

    Touch("MainMenu_button_maps_01");
    ASSERT_EQ(MapsMenuHandler::GetMapCount(), BonusLevelCount());
    const LevelListRow &map = BonusLevel(0);
    EXPECT_EQ(Text("TextBLevelTitle_01"), map.title);
    boost::shared_ptr<Material> picture;
    // The table's picture name gets the prefix "mmui_" to form the material's name. The row must
    // hold that very material object, not merely a similar one.
    ASSERT_TRUE(game->resources.GetResource(std::string("mmui_") + map.picture, picture));
    EXPECT_EQ(Widget("thumb_Bonuslvl_01")->material, picture);
}

TEST_F(LevelListsTest, DifficultyTagsShowTheirDisplayKeys) {
    const std::pair<const char *, const char *> tags[] = {{"cadet", "DIFF_EASY"},     {"trooper", "DIFF_MED"},
                                                          {"veteran", "DIFF_HARD"},   {"elite", "DIFF_ELITE"},
                                                          {"NO_SCORE", "NO_SCORE"},   {"Elite", "Elite"}};
    // Tags are matched exactly. Text that is no known tag, such as "NO_SCORE" or "Elite" with a
    // capital, comes back unchanged, so an empty record can go through the same call.
    for (const auto &t : tags) EXPECT_EQ(GetLocalizedStringForDifficultyTag(t.first), t.second);
    EXPECT_EQ(LoadMenuHandler::GetScriptLevelNameForIndex(0), "level1");
    // The count itself is one past the last valid index, and asking for its sky gives an empty
    // name.
    EXPECT_EQ(LoadMenuHandler::GetScriptSkyboxNameForIndex(CampaignLevelCount()), "");
}

// A levels table without a campaign: the menu says so, Free Play and New
// Game are dimmed and open nothing, and no level load starts; the bonus map
// is still there.
TEST_F(LevelListsTest, WithoutACampaignTheViewsChooseNothing) {
    // This table replaces the shipped one and holds a single bonus row. Restart is needed for the
    // game to read it, and the assertion after it makes sure the campaign really is empty before
    // the menus are judged.
    files.Add("Levels.lua", "Levels = { { name = 'level9', title = 'level9', sky = '', picture = 'thumbnail_lvl_09',"
                            " bonus = true } }\n");
    Restart();
    ASSERT_EQ(CampaignLevelCount(), 0);
    LoadFrontEnd();
    EXPECT_TRUE(Shows("MM_NO_LEVELS"));
    Touch("MainMenu_button_free_play_01");
    EXPECT_FALSE(Visible("LoadGameMenu"));
    Touch("MainMenu_button_new_game_01");
    EXPECT_FALSE(DifficultyShown());
    // Neither touch may have queued a level, since there is no first level to name.
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
    EXPECT_FALSE(Dimmed("MainMenu_button_maps_01"));
    Touch("MainMenu_button_maps_01");
    EXPECT_TRUE(Visible("MapsGameMenu"));
}

}  // namespace
