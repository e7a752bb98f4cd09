#include "code/game/ui/StatsMenuHandler.h"

#include <map>

#include "Engine/UITextBox.h"
#include "FrontEndKit.h"
#include "System/SystemModulePlatform.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/level/LevelList.h"
#include "code/game/save/Cheats.h"
#include "code/game/save/LevelRecords.h"
#include "code/game/save/UnlockRules.h"

namespace {

// A level that caches the shipped statistics screen and shows it from its
// script, as the sample level ends. A par of 0 keeps the play time, which
// runs on the platform's clock, out of the numbers.
const char *const kLevelWithScreen =
    "require('StatsScreen')\n"
    "function LevelInit() StatsScreen_Cache() CacheCommonWidgets({ 'StatsScreen' }) end\n"
    "function LevelMain() end\n"
    "function EndLevel() StatsScreen_Show(0) end\n";

// The sounds and the background track as the screen drives them.
class StatsSound : public frontend::RecordingSound {
public:
    void StopEverything() override { calls.push_back("StopEverything"); }
    void StartBackgroundTrack(const std::string &name, float) override { calls.push_back("Start " + name); }
    std::vector<std::string> calls;
};

// The revealed elements, with the tick each step shows them on.
const std::map<std::string, int> kRevealTicks = {
    {"TextAccuracyC", 30},  {"TextAccuracyN", 45},    {"TextHeadshotsC", 60},    {"TextHeadshotsN", 75},
    {"TextItemsC", 90},     {"TextItemsN", 105},      {"TextSecretsC", 120},     {"TextSecretsN", 135},
    {"TextParC", 150},      {"TextParN", 165},        {"TextHealthBonusC", 180}, {"TextHealthBonusN", 195},
    {"TextTotalScoreN", 225}, {"TextRankStats", 255}};

class StatsScreenTest : public frontend::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        files.Add("StatsScreen.lua", testkit::ScriptSourceText("StatsScreen"));
        gSound = statsSound;
        // Records and unlocks go to a store of the test's own.
        UserDefaults::Standard().Open(docs.Path() + "/defaults.json");
    }
    void TearDown() override {
        UserDefaults::Standard().Open(std::string());
        FrontEndTest::TearDown();
    }

    // Plays `level` at the difficulty, with the tracker's counts set, and
    // ends it on the statistics screen.
    void PlayAndEnd(const std::string &level, const char *difficulty, uint32_t hits = 150) {
        files.Add(level + ".lua", kLevelWithScreen);
        game->GetProgress().SetDifficulty(difficulty);
        game->GetLoader().LoadLevel(level, "", 1.0f);
        ASSERT_EQ(game->GetFrontEnd().GetLevelName(), level);
        game->GetLoader().StartLevel();
        game->GetProgress().GetStats().shotsFired = 200;
        game->GetProgress().GetStats().shotsHit = hits;
        game->GetProgress().GetStats().headshots = 30;
        statsSound->calls.clear();
        game->CallScriptFunction("EndLevel");
    }
    StatsMenuHandler &Screen() { return game->GetFrontEnd().GetMenus().GetStatsMenu(); }
    std::string Text(const std::string &name) {
        boost::shared_ptr<UITextBox> box = boost::dynamic_pointer_cast<UITextBox>(Widget(name));
        return box ? box->GetText() : std::string("(none)");
    }
    CheckpointSaveData SavedCheckpoint() {
        CheckpointSaveData data;
        EXPECT_TRUE(ReadCheckpointFromDisk(data));
        return data;
    }

    boost::shared_ptr<StatsSound> statsSound{new StatsSound};
};

TEST_F(StatsScreenTest, TheRowsAreRevealedOneByOneWithTheirSoundsAndCountUp) {
    PlayAndEnd("level3", "veteran");
    EXPECT_EQ(statsSound->calls, (std::vector<std::string>{"StopEverything", "Start BackgroundTracks/somber_01"}));
    EXPECT_EQ(Text("TextLevel1"), "level3");
    EXPECT_EQ(Text("TextAccuracyC"), "75%");
    EXPECT_EQ(Text("TextRankStats"), "D");
    // Written at once and never hidden.
    EXPECT_TRUE(Visible("TextLevel1"));
    EXPECT_TRUE(Visible("TextUnlocked"));
    for (const auto &entry : kRevealTicks) EXPECT_FALSE(Visible(entry.first)) << entry.first;

    std::map<std::string, int> shownOn;
    std::vector<std::string> sounds;
    for (int tick = 1; tick <= 255; ++tick) {
        statsSound->played.clear();
        Ticks(1);
        for (const auto &entry : kRevealTicks)
            if (Visible(entry.first) && !shownOn.count(entry.first)) shownOn[entry.first] = tick;
        sounds.insert(sounds.end(), statsSound->played.begin(), statsSound->played.end());
        if (tick == 74) {
            EXPECT_EQ(Text("TextAccuracyN"), "112500");  // its count's last tick
        }
        if (tick < 255) {
            EXPECT_TRUE(Screen().IsRevealing()) << tick;
        }
    }
    EXPECT_EQ(shownOn, kRevealTicks);
    EXPECT_FALSE(Screen().IsRevealing());
    EXPECT_EQ(Screen().GetRevealStepCount(), 0u);
    // Items, secrets and both bonuses are 0 here and do not count.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "UI/RevealCount"), 3);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "UI/Reveal"), 11);
    EXPECT_EQ(Text("TextTotalScoreN"), "142500");
    EXPECT_EQ(Text("TextItemsN"), "0");
}

TEST_F(StatsScreenTest, ACountingStepShowsEvenStepsAndItsTargetOnTheLast) {
    PlayAndEnd("level3", "cadet");
    struct Case {
        uint32_t target;
        const char *first, *secondLast;
        const char *sound;
    };
    const Case cases[] = {{90, "3", "87", "UI/RevealCount"}, {29, "0", "0", "UI/Reveal"},
                          {30, "1", "29", "UI/RevealCount"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        statsSound->played.clear();
        CountingUIWidget step(Widget("TextParN"), 2, c.target, 30);
        EXPECT_FALSE(Visible("TextParN"));
        step.Tick();
        EXPECT_FALSE(Visible("TextParN"));
        step.Tick();
        EXPECT_TRUE(Visible("TextParN"));
        EXPECT_EQ(statsSound->played, std::vector<std::string>{c.sound});
        EXPECT_EQ(Text("TextParN"), c.first);
        for (int i = 2; i < 30; ++i) step.Tick();
        EXPECT_EQ(Text("TextParN"), c.secondLast);
        EXPECT_FALSE(step.IsFinished());
        step.Tick();
        EXPECT_EQ(Text("TextParN"), std::to_string(c.target));
        EXPECT_TRUE(step.IsFinished());
    }
}

// Everything still hidden shows at once with one reveal sound: a sound for
// each on the same tick would sum to one loud crack.
TEST_F(StatsScreenTest, ATapFromTheThirtiethRevealTickShowsEverythingAtOnceWithOneSound) {
    PlayAndEnd("level3", "trooper");
    Ticks(29);
    game->SendEvent("Tap");
    EXPECT_TRUE(Screen().IsRevealing());
    EXPECT_FALSE(Visible("TextAccuracyC"));
    Ticks(1);
    ASSERT_TRUE(Visible("TextAccuracyC"));
    statsSound->played.clear();
    game->SendEvent("Tap");
    EXPECT_FALSE(Screen().IsRevealing());
    for (const auto &entry : kRevealTicks) EXPECT_TRUE(Visible(entry.first)) << entry.first;
    EXPECT_EQ(statsSound->played, std::vector<std::string>{"UI/Reveal"});
    EXPECT_EQ(Text("TextAccuracyN"), "75000");
    EXPECT_EQ(Text("TextTotalScoreN"), "95000");
    // After the reveal a tap changes nothing, and Next level shows nothing
    // more, so it plays no reveal.
    game->SendEvent("Tap");
    EXPECT_EQ(statsSound->played.size(), 1u);
    Send("NextLevel");
    EXPECT_EQ(statsSound->played.size(), 1u);
}

TEST_F(StatsScreenTest, APausedGameHoldsTheReveal) {
    PlayAndEnd("level3", "trooper");
    Ticks(40);
    game->GetFrontEnd().Pause(true);
    Ticks(100);
    EXPECT_EQ(Screen().GetRevealTicks(), 40u);
    EXPECT_FALSE(Visible("TextAccuracyN"));
    game->GetFrontEnd().Pause(false);
    Ticks(5);
    EXPECT_TRUE(Visible("TextAccuracyN"));
}

TEST_F(StatsScreenTest, NextLevelAsksForTheFollowingLevelAtTheStoredDifficultyAndItsCheckpointIsWritten) {
    struct Case {
        const char *level, *difficulty, *next, *sky;
    };
    const Case cases[] = {{"level3", "veteran", "level4", ""},
                          {"level1", "cadet", "level2", "skydome_mars"},
                          {"level7", "elite", "level8", "skydome_night"},
                          {"level9", "trooper", "mainmenu", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        PlayAndEnd(c.level, c.difficulty);
        const CheckpointSaveData saved = SavedCheckpoint();
        EXPECT_EQ(saved.mapName, c.next);
        EXPECT_EQ(saved.skyName, c.sky);
        EXPECT_EQ(saved.difficulty, c.difficulty);
        EXPECT_EQ(saved.checkpointNumber, 1.0f);
        EXPECT_EQ(saved.stats.shotsFired, 0u);
        // The button is named for where it goes.
        const bool toMenu = std::string(c.next) == "mainmenu";
        EXPECT_EQ(Text("StatsScreen_next_text"), GetLocalizedStringForKey(toMenu ? "ST_MAIN_MENU" : "ST_NEXT"));

        Ticks(40);
        statsSound->trackStops.clear();
        game->GetProgress().SetDifficulty("changed since");
        Send("NextLevel");
        // The button shows everything at once, whenever it is pressed.
        EXPECT_FALSE(Screen().IsRevealing());
        EXPECT_TRUE(Visible("TextRankStats"));
        EXPECT_EQ(statsSound->trackStops, std::vector<bool>{false});
        EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
        EXPECT_EQ(game->GetLoader().GetDeferredMapName(), c.next);
        EXPECT_EQ(game->GetLoader().GetDeferredSkyName(), c.sky);
        EXPECT_EQ(game->GetProgress().GetDifficulty(), c.difficulty);
        RunPendingLoad();
    }
    // After the last campaign level there is nothing to resume.
    PlayAndEnd("level8", "veteran");
    EXPECT_FALSE(IsCheckpointPresent());
    EXPECT_EQ(Text("StatsScreen_next_text"), GetLocalizedStringForKey("ST_MAIN_MENU"));
    Send("NextLevel");
    EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "mainmenu");
}

// Each level of the list leads to the next campaign level with its sky; the
// campaign's last level and the bonus maps lead to the front end.
TEST(StatsScreenNextLevel, FollowsTheLevelList) {
    for (int i = 0; i < LevelCount(); ++i) {
        const LevelListRow &level = ListedLevel(i);
        SCOPED_TRACE(level.name);
        Properties bag;
        StatsMenuHandler::GetPropertiesForNextLevel(level.name, bag);
        const LevelListRow *next = NextLevel(level.name);
        std::string map, sky = "(not set)";
        bag.Get("mapname", map);
        bag.Get("skyname", sky);
        EXPECT_EQ(map, next ? next->name : "mainmenu");
        EXPECT_EQ(sky, next ? next->sky : "(not set)");
    }
    // A level off the list leads to the front end.
    for (const char *name : {"devtest", "zoo_items", "level0"}) {
        Properties bag;
        StatsMenuHandler::GetPropertiesForNextLevel(name, bag);
        std::string map;
        bag.Get("mapname", map);
        EXPECT_EQ(map, "mainmenu") << name;
    }
}

TEST_F(StatsScreenTest, NextLevelBeforeAnyScoreOnlyStopsTheTrack) {
    LoadFrontEnd();
    Send("NextLevel");
    EXPECT_EQ(statsSound->trackStops, std::vector<bool>{false});
    EXPECT_FALSE(game->GetLoader().IsLevelLoadPending());
}

TEST_F(StatsScreenTest, TheRecordIsKeptOnlyWhenBeaten) {
    PlayAndEnd("level3", "trooper", 150);  // 75000 + 20000 points
    PlayAndEnd("level3", "trooper", 100);  // 50000 + 30000
    unsigned int score = 0;
    GetLevelStats("level3").Get("score", score);
    EXPECT_EQ(score, 95000u);
    PlayAndEnd("level3", "elite", 200);  // 200000 + 30000
    GetLevelStats("level3").Get("score", score);
    EXPECT_EQ(score, 230000u);
    std::string rank, difficulty;
    GetLevelStats("level3").Get("rank", rank);
    GetLevelStats("level3").Get("difficulty", difficulty);
    EXPECT_EQ(rank, "C");
    EXPECT_EQ(difficulty, "elite");
}

// A difficulty none of the game's (a planted challenge's, say) would write a
// key of its own into the saved unlocks and a best score no play can reach:
// the result is shown and said, never kept. A level started without a
// choice (no text) plays as cadet and is kept.
TEST_F(StatsScreenTest, AResultAtADifficultyNoneOfTheGamesIsShownButNotKept) {
    const auto kept = [] {
        unsigned int score = 0;
        return GetLevelStats("level3").Get("score", score) && score > 0;
    };
    // The next level's free-play unlocks, by difficulty.
    const auto unlockedAt = [](const std::string &difficulty) {
        return UserDefaults::Standard().GetDictionary("UnlockDataForlevel4").count(difficulty) > 0;
    };
    log.Clear();
    PlayAndEnd("level3", "nightmare", 150);
    Ticks(300);
    // Scored as the lowest difficulty, as any text the game does not know.
    const std::string shownRank = Text("TextRankStats"), shownTotal = Text("TextTotalScoreN");
    EXPECT_FALSE(kept());
    EXPECT_FALSE(unlockedAt("nightmare"));
    EXPECT_TRUE(log.Has("ERROR: the result of 'level3' at the difficulty 'nightmare' is not kept: that is none of the game's"));

    for (const char *difficulty : {"", "cadet", "trooper"}) {
        SCOPED_TRACE(difficulty);
        WhyDoYouHateYourselfSoMuch();
        PlayAndEnd("level3", difficulty, 150);
        Ticks(300);
        EXPECT_TRUE(kept());
        if (*difficulty) {
            EXPECT_TRUE(unlockedAt(difficulty));
        }
        if (std::string(difficulty) == "cadet") {
            EXPECT_EQ(Text("TextRankStats"), shownRank);
            EXPECT_EQ(Text("TextTotalScoreN"), shownTotal);
        }
    }
}

TEST_F(StatsScreenTest, ALevelWithoutTheScreenIsStillScoredAndItsStepsEndAtOnce) {
    files.Add("level3.lua", std::string(kLevelWithScreen) + "function LevelInit() CacheCommonWidgets({}) end\n");
    game->GetProgress().SetDifficulty("cadet");
    game->GetLoader().LoadLevel("level3", "", 1.0f);
    game->GetLoader().StartLevel();
    game->CallScriptFunction("EndLevel");
    EXPECT_TRUE(Screen().IsRevealing());
    Ticks(1);
    EXPECT_FALSE(Screen().IsRevealing());
    EXPECT_EQ(SavedCheckpoint().mapName, "level4");
}

// A listed level the content lacks is no level: the list leaves it out at
// start, and the campaign leads past it; a checkpoint naming it is set aside.
TEST_F(StatsScreenTest, ALevelTheContentLacksIsLeftOffTheListAndTheCampaignLeadsPastIt) {
    files.Remove("level2.lua");
    log.Clear();
    Restart();
    EXPECT_TRUE(log.Has("ERROR: Levels.lua: level row 2: 'level2' is not a level: the content has no script of "
                        "that name; the row is left out\n"))
        << log.out;
    EXPECT_EQ(FindLevel("level2"), nullptr);
    PlayAndEnd("level1", "cadet");
    EXPECT_EQ(SavedCheckpoint().mapName, "level3");
    WriteCheckpoint(0, "level2", "skydome_mars", "cadet");
    LoadFrontEnd();
    log.Clear();
    Send("OnClickMainMenu_Resume");
    Ticks(70);
    EXPECT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
    EXPECT_FALSE(game->GetLoader().IsCheckpointLoadPending());
    EXPECT_FALSE(Dimmed("MainMenu_button_new_game_01"));
    EXPECT_FALSE(IsCheckpointPresent());
    EXPECT_NE(log.out.find("names 'level2', which is not a level on the list"), std::string::npos) << log.out;
}

}  // namespace
