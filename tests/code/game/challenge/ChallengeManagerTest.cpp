#include "code/game/challenge/ChallengeManager.h"

#include <luabind/luabind.hpp>

#include "../ui/FrontEndKit.h"
#include "Engine/UITextBox.h"
#include "Game/ScriptUtil.h"
#include "code/game/script/TolvaneGameScript.h"
#include "kit/DebugCapture.h"
#include "kit/LogCapture.h"
#include "kit/LuaReach.h"
#include "kit/TextCount.h"

namespace {

using Challenge::Manager;

const char *const kChallenges =
    "ScoringConfig = { PointsForMonstersKilled = 100 }\n"
    "challenge:AddChallenge({ title = 'Cull', description = 'Kill two', thumbnailmat = 't', level = 'level1',\n"
    "  skylevel = 'skydome_mars', difficulty = 'trooper', targetKills = 2, EnterLevel = 'EnterCull',\n"
    "  IsChallengeFailed = function(info) return info.health < 0 end,\n"
    "  IsWonAtEndOfLevel = function(info) return info.kills >= info.targetKills end,\n"
    "  MakeSubtitle = function(info) return string.format('%d kills, %s', info.kills,\n"
    "                                     tostring(info.isComplete)) end })\n"
    "challenge:AddChallenge({ title = 'Careful', description = 'No damage', thumbnailmat = 't', level = 'level1',\n"
    "  skylevel = 'skydome_mars', difficulty = 'elite', EnterLevel = 'Missing',\n"
    "  IsChallengeFailed = function(info) return info.damageTaken > 0 end,\n"
    "  IsWonAtEndOfLevel = function(info) return 'yes' end,\n"
    "  MakeSubtitle = function(info) error('no words') end })\n"
    "challenge:AddChallenge({ title = 'Untested', description = '', thumbnailmat = 't', level = 'level1',\n"
    "  skylevel = '', difficulty = 'cadet', EnterLevel = 'EnterCull' })\n";

class ChallengeManagerTest : public frontend::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        files.Add("Challenges.lua", kChallenges);
        LoadFrontEnd();
        manager.reset(new Manager(game->GetProgress()));
        luabind::open(level.GetState());
        ASSERT_EQ(level.RunString("entered = 0\nfunction EnterCull() entered = entered + 1 end\n"), 0);
    }
    void TearDown() override {
        manager.reset();
        FrontEndTest::TearDown();
    }
    void Kill() { game->SendEvent("MonsterDied"); }
    float LevelGlobal(const char *name) {
        return luabind::object_cast<float>(luabind::globals(level.GetState())[name]);
    }

    testkit::DebugCapture debug;
    LuaVM level;
    std::unique_ptr<Manager> manager;
};

TEST_F(ChallengeManagerTest, TheScriptDeclaresTheChallengesOnce) {
    EXPECT_FALSE(manager->IsConfigured());
    manager->ConfigureChallenges();
    ASSERT_EQ(manager->GetNumTotal(), 3);
    manager->ConfigureChallenges();
    EXPECT_EQ(manager->GetNumTotal(), 3);
    std::vector<const Challenge::Challenge *> list{nullptr};
    manager->GetChallenges(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->GetTitle(), "Careful");
    EXPECT_EQ(manager->scoring.pointsForMonstersKilled, 100);

    // An index outside the list keeps the selection but stops the run.
    manager->SetActiveChallengeIndex(1);
    manager->challengeRunning = true;
    for (int bad : {-1, 3}) {
        manager->SetActiveChallengeIndex(bad);
        EXPECT_EQ(manager->GetActiveChallenge(), list[1]);
        EXPECT_FALSE(manager->challengeRunning);
    }
}

TEST_F(ChallengeManagerTest, AScriptErrorKeepsWhatWasAddedBeforeIt) {
    files.Add("Challenges.lua", "challenge:AddChallenge({ title = 'One' })\nerror('broken')\n"
                                "challenge:AddChallenge({ title = 'Two' })\n");
    manager->ConfigureChallenges();
    EXPECT_EQ(manager->GetNumTotal(), 1);
}

TEST_F(ChallengeManagerTest, ARunEntersItsLevelScoresAndIsWonAndSaved) {
    manager->ConfigureChallenges();
    manager->SetActiveChallengeIndex(0);
    manager->ActiveChallengeEnterLevel(level);
    EXPECT_TRUE(manager->challengeRunning);
    EXPECT_EQ(LevelGlobal("entered"), 1.0f);

    Kill();
    manager->Tick();
    EXPECT_FALSE(manager->IsActiveChallengeFailed());
    // The end-of-level test reads the table as the last failure test left it.
    Kill();
    manager->Tick();
    EXPECT_EQ(manager->scoring.GetScore(), 200);
    EXPECT_FALSE(manager->IsActiveChallengeWonAtEndOfLevel());
    EXPECT_FALSE(manager->IsActiveChallengeFailed());
    EXPECT_TRUE(manager->IsActiveChallengeWonAtEndOfLevel());

    manager->CompleteActiveChallengeAndSave();
    manager->ClearActiveChallenge();
    EXPECT_FALSE(manager->IsActive());
    EXPECT_FALSE(manager->challengeRunning);
    EXPECT_EQ(manager->scoring.GetScore(), 0);
    EXPECT_EQ(sound->Count("UI/ChallengeSucceed"), 1);

    // A later start of the program finds the result.
    std::vector<const Challenge::Challenge *> list;
    manager.reset(new Manager(game->GetProgress()));
    manager->ConfigureChallenges();
    manager->GetChallenges(list);
    EXPECT_TRUE(list[0]->IsComplete());
    EXPECT_EQ(list[0]->GetSubtitle(), "2 kills, true");

    // Failing it later keeps the completion; the subtitle is the new one.
    manager->SetActiveChallengeIndex(0);
    manager->ActiveChallengeEnterLevel(level);
    manager->FailActiveChallengeAndSave();
    EXPECT_TRUE(list[0]->IsComplete());
    EXPECT_EQ(list[0]->GetSubtitle(), "0 kills, true");
    EXPECT_EQ(sound->Count("UI/ChallengeFail"), 1);
    EXPECT_TRUE(manager->IsActive());  // the death handling plays it again
}

TEST_F(ChallengeManagerTest, BrokenChallengeFunctionsNeitherCrashNorFailForEver) {
    manager->ConfigureChallenges();
    // A wrong answer and an erroring subtitle: reported, false, saved anyway.
    manager->SetActiveChallengeIndex(1);
    manager->ActiveChallengeEnterLevel(level);
    EXPECT_NE(debug.Errors().find("CHALLENGE 'Careful' ERROR: Missing is not a function."), std::string::npos);
    EXPECT_FALSE(manager->IsActiveChallengeWonAtEndOfLevel());
    EXPECT_NE(debug.Errors().find("ERROR: Unknown lua error in current challenge."), std::string::npos);
    manager->challenges[1]->subtitle = "before";
    manager->FailActiveChallengeAndSave();
    EXPECT_EQ(manager->challenges[1]->GetSubtitle(), "before");
    EXPECT_NE(debug.Out().find("MakeSubtitle gave no text"), std::string::npos);

    // Without a failure test a challenge never fails.
    manager->SetActiveChallengeIndex(2);
    manager->ActiveChallengeEnterLevel(level);
    EXPECT_FALSE(manager->IsActiveChallengeFailed());
    EXPECT_FALSE(manager->IsActiveChallengeWonAtEndOfLevel());
}

// A subtitle function that is missing or not a function: the challenge is
// still listed, and either ending completes or fails it with its old line.
TEST_F(ChallengeManagerTest, AChallengeWithoutASubtitleFunctionEndsBothWaysKeepingItsLine) {
    files.Add("Challenges.lua",
              "challenge:AddChallenge({ title = 'Bare', level = 'level1', difficulty = 'cadet',\n"
              "  IsChallengeFailed = function(info) return false end })\n"
              "challenge:AddChallenge({ title = 'Odd', level = 'level1', difficulty = 'cadet',\n"
              "  IsChallengeFailed = function(info) return false end, MakeSubtitle = 5 })\n");
    manager->ConfigureChallenges();
    ASSERT_EQ(manager->GetNumTotal(), 2);
    for (int index : {0, 1}) {
        Challenge::Challenge &c = *manager->challenges[size_t(index)];
        SCOPED_TRACE(c.GetTitle());
        c.subtitle = "old line";
        manager->SetActiveChallengeIndex(index);
        manager->ActiveChallengeEnterLevel(level);
        manager->FailActiveChallengeAndSave();
        EXPECT_FALSE(c.IsComplete());
        EXPECT_EQ(c.GetSubtitle(), "old line");
        EXPECT_FALSE(manager->challengeRunning);

        manager->ActiveChallengeEnterLevel(level);
        manager->CompleteActiveChallengeAndSave();
        EXPECT_TRUE(c.IsComplete());
        EXPECT_EQ(c.GetSubtitle(), "old line");
    }
    EXPECT_EQ(sound->Count("UI/ChallengeFail"), 2);
    EXPECT_EQ(sound->Count("UI/ChallengeSucceed"), 2);
    EXPECT_NE(debug.Out().find("challenge 'Odd': MakeSubtitle is not a function"), std::string::npos);

    // Both results were saved and come back with the next start.
    manager.reset(new Manager(game->GetProgress()));
    manager->ConfigureChallenges();
    for (int index : {0, 1}) {
        EXPECT_TRUE(manager->challenges[size_t(index)]->IsComplete());
        EXPECT_EQ(manager->challenges[size_t(index)]->GetSubtitle(), "old line");
    }
}

}  // namespace

namespace {

// "level1" as a challenge sees it: the challenge text box, and the entry
// into the active challenge when one loaded the level.
const char *const kChallengeLevel =
    "entered = 0\n"
    "function Challenge_EnterHall() entered = entered + 1 end\n"
    "function LevelInit()\n"
    "  game:CacheMaterial({ classname = 'MaterialBlank', name = 'skydome_mars' })\n"
    "  game:CacheUI({ classname = 'UITextBox', name = 'ChallengeInfo', x = 0, y = 0, w = 200, h = 100,\n"
    "                 font = 'uifont', text = '', visible = false })\n"
    "  CacheCommonWidgets({})\n"
    "end\n"
    "function LevelMain()\n"
    "  if game:IsChallengeActive() then game:ActiveChallengeEnterLevel() end\n"
    "end\n";

class ShippedChallengesTest : public frontend::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        files.Add("Challenges.lua", testkit::ScriptSourceText("Challenges"));
        files.Add("level1.lua", kChallengeLevel);
        // The module configured its challenges before these files existed.
        Restart();
        LoadFrontEnd();
    }
    Manager &manager() { return *game->GetProgress().GetChallengeManager(); }
    // Ticks until the pending challenge load has happened.
    void LoadPending() {
        for (int i = 0; i < 100 && game->GetLoader().IsChallengeLoadPending(); ++i) game->Tick();
        ASSERT_FALSE(game->GetLoader().IsChallengeLoadPending());
    }
};

// The hall's three come first; the later levels' own follow them.
TEST_F(ShippedChallengesTest, TheSampleDeclaresAScoreATimeAndANoDamageChallenge) {
    ASSERT_GE(manager().GetNumTotal(), 3);
    std::vector<const Challenge::Challenge *> list;
    manager().GetChallenges(list);
    list.resize(3);
    EXPECT_EQ(list[0]->targets.targetScore, 1500);
    EXPECT_EQ(list[1]->targets.targetTime, 75);
    EXPECT_EQ(list[2]->targets.targetDamageTaken, 0);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(list[i]->GetLevel(), "level1");
    for (const Challenge::Challenge *c : list) {
        EXPECT_TRUE(ScriptUtil::IsFunction(c->isChallengeFailedFunction)) << c->GetTitle();
        EXPECT_TRUE(ScriptUtil::IsFunction(c->makeSubtitleFunction)) << c->GetTitle();
    }
    EXPECT_EQ(manager().scoring.killsPerMultiplier, 2);
}

TEST_F(ShippedChallengesTest, AChallengeLoadsItsLevelShowsItsTargetsAndFailsOnTheFirstHit) {
    manager().SetActiveChallengeIndex(2);  // Untouched
    game->GetLoader().DeferLevelLoadChallenge(manager().GetActiveChallenge());
    EXPECT_EQ(game->GetProgress().GetDifficulty(), "trooper");
    LoadPending();
    ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "level1");
    EXPECT_TRUE(Visible("ChallengeInfo"));
    EXPECT_TRUE(manager().IsActive());  // kept through the challenge's own load
    game->GetLoader().StartLevel();
    EXPECT_TRUE(manager().challengeRunning);
    float entered = 0;
    ASSERT_TRUE(game->GetWorld().GetGameScript()->GetGlobal("entered", entered));
    EXPECT_EQ(entered, 1.0f);

    game->Tick();
    boost::shared_ptr<UITextBox> info = boost::dynamic_pointer_cast<UITextBox>(Widget("ChallengeInfo"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetText(), "Damage: 0 / 0\n");

    // The first hit fails it: the message, the saved result, a restart
    // under way; without a player nothing more happens.
    Properties hit;
    hit.Set("damageTaken", 3.0f);
    EventHost<Properties>::EventPtr event;
    ASSERT_TRUE(game->GetEvent("PlayerTookDamage", event));
    event->Send(hit);
    game->Tick();
    EXPECT_TRUE(game->GetLoader().IsChallengeStartPending());

    // Without a player the restart never comes: the next load takes the
    // pending start, and any other level after it ends the challenge.
    game->GetLoader().LoadLevel("mainmenu", "", 1.0f);
    ASSERT_FALSE(game->GetLoader().IsChallengeStartPending());
    game->GetLoader().LoadLevel("mainmenu", "", 1.0f);
    EXPECT_FALSE(manager().IsActive());
    EXPECT_FALSE(Visible("ChallengeInfo"));
}

}  // namespace

TEST_F(ChallengeManagerTest, NothingTheChallengesStateHoldsReachesOutsideTheGame) {
    manager->ConfigureChallenges();
    for (const std::string &name : testkit::ReachableOutsideFunctions(manager->luaVM->GetState())) ADD_FAILURE() << name;
}

TEST_F(ChallengeManagerTest, TheListTakesNoMoreChallengesThanAResultsFileHolds) {
    testkit::LogCapture log;
    files.Add("Challenges.lua", "for i = 1, 1100 do challenge:AddChallenge({ title = 'C' .. i }) end\n"
                                "challenge:AddChallenge({ title = string.rep('t', 70000) })\n");
    manager->ConfigureChallenges();
    EXPECT_EQ(manager->GetNumTotal(), int(Challenge::kMaxChallenges));
    EXPECT_EQ(log.out, "LUA ERROR: challenge:AddChallenge: the list holds 1024 challenges, the most it may; refused (and "
                       "further ones like it, silently)\n");
}

// The functions a challenge holds, handed over from a coroutine that is
// then collected, are still called safely.
TEST_F(ChallengeManagerTest, FunctionsAddedFromACoroutineOutliveIt) {
    files.Add("Challenges.lua",
              "local co = coroutine.create(function()\n"
              "  challenge:AddChallenge({ title = 'Co', description = '', thumbnailmat = 't', level = 'level1',\n"
              "    skylevel = '', difficulty = 'cadet', EnterLevel = 'EnterCull',\n"
              "    IsChallengeFailed = function(info) return info.kills > 0 end,\n"
              "    IsWonAtEndOfLevel = function(info) return true end,\n"
              "    MakeSubtitle = function(info) return 'made late' end })\n"
              "end)\n"
              "coroutine.resume(co) co = nil\n"
              "for i = 1, 100 do coroutine.create(function() end) end collectgarbage() collectgarbage()\n");
    manager->ConfigureChallenges();
    ASSERT_EQ(manager->challenges.size(), 1u);
    manager->SetActiveChallengeIndex(0);
    manager->ActiveChallengeEnterLevel(level);
    EXPECT_FALSE(manager->IsActiveChallengeFailed());
    Kill();
    manager->Tick();
    EXPECT_TRUE(manager->IsActiveChallengeFailed());
    EXPECT_TRUE(manager->IsActiveChallengeWonAtEndOfLevel());
    manager->CompleteActiveChallengeAndSave();
    EXPECT_EQ(manager->challenges[0]->GetSubtitle(), "made late");
}

// From the attacker's side: a script's metamethods on what the challenges
// read and write (its globals, the info table it is handed, the level's
// globals) never end the program. Each fault is said in one line, the value
// counts as missing, and the challenge plays on.
TEST_F(ChallengeManagerTest, AScriptsMetamethodsOnWhatTheChallengesUseNeverEndTheGame) {
    const char *const strict =
        "setmetatable(_G, {__index = function(_, k) error('undeclared global ' .. tostring(k), 2) end})\n";
    files.Add("Challenges.lua",
              std::string(kChallenges) +
                  // The usual strict mode, with the scoring never declared.
                  "ScoringConfig = nil\n" + strict +
                  "challenge:AddChallenge({ title = 'Taker', level = 'level1', difficulty = 'cadet',\n"
                  "  EnterLevel = 'Undeclared',\n"
                  "  IsChallengeFailed = function(info)\n"
                  "    rawset(info, 'score', nil)\n"
                  "    setmetatable(info, {__newindex = function() error('the info is mine') end})\n"
                  "    return false\n"
                  "  end,\n"
                  "  MakeSubtitle = function(info) return 'kept ' .. tostring(info.kills) end })\n");
    testkit::LogCapture log;
    manager->ConfigureChallenges();
    ASSERT_EQ(manager->GetNumTotal(), 4);
    EXPECT_EQ(manager->scoring.pointsForMonstersKilled, 0);
    EXPECT_EQ(testkit::CountOf(log.out, "reading the global 'ScoringConfig': "), 1) << log.out;

    // The level's script is strict too: its enter function is looked up.
    ASSERT_EQ(level.RunString(strict), 0);
    log.Clear();
    manager->SetActiveChallengeIndex(3);
    manager->ActiveChallengeEnterLevel(level);
    EXPECT_EQ(testkit::CountOf(log.out, "reading the global 'Undeclared': "), 1) << log.out;
    EXPECT_NE(debug.Errors().find("CHALLENGE 'Taker' ERROR: Undeclared is not a function."), std::string::npos);

    // The info table taken over: every tick's write of the score fails, said
    // the first few times with the rest counted (no second passes
    // meanwhile); the other values are still written.
    log.Clear();
    SetLogClock([]() -> long long { return 0; });
    log.countRepeats = true;
    for (int tick = 0; tick < 100; ++tick) {
        EXPECT_FALSE(manager->IsActiveChallengeFailed());
        Kill();
        manager->Tick();
    }
    SetLogClock(nullptr);
    EXPECT_GE(testkit::CountOf(log.out, "setting 'score' of the challenge's info table: "), 1) << log.out;
    EXPECT_LE(testkit::CountOf(log.out, "setting 'score' of the challenge's info table: "), 5) << log.out;
    EXPECT_NE(log.out.find("the info is mine"), std::string::npos) << log.out;
    manager->CompleteActiveChallengeAndSave();
    EXPECT_EQ(manager->challenges[3]->GetSubtitle(), "kept 100");
}
