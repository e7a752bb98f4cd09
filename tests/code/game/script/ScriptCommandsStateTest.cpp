/*
 * Runs the game's script commands through real Lua calls in a started game and checks what each
 * one changed in the camera, fader, sound log, stores or checkpoint record. The fixture loads a
 * small level held in memory, wraps a snippet in a Lua function and calls it the way the game
 * calls its script functions. Recording objects, widgets, sound and graphics services keep what
 * reaches them, so tests compare calls rather than output. State carries over from one snippet to
 * the next within a test, so the order of table rows matters, while each test starts its own game.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <boost/pointer_cast.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/Material.h"
#include "Engine/Model.h"
#include "Engine/SystemEvents.h"
#include "Engine/Texture.h"
#include "Engine/UIElement.h"
#include "Game/GameObject.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModulePlatform.h"
#include "Target/desktop/UserDefaults.h"
#include "Engine/LuaVM.h"
#include "code/game/TolvaneGame.h"
#include "code/game/hooks/CheckpointHooks.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/level/TolvaneScene.h"
#include "code/game/player/Player.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/Settings.h"
#include "code/game/script/TolvaneGameScript.h"
#include "formats/MapWriter.h"
#include "kit/LogCapture.h"
#include "kit/RealGame.h"
#include "kit/SilentSound.h"
#include "kit/TempDir.h"
#include "kit/XanWriter.h"

typedef std::vector<std::string> Lines;

namespace {

// The script the fixture serves as LevelMain.lua. LevelInit and LevelMain do nothing, so the level
// adds no effects of its own, and ResumeMainThread prints a word by which the caption test sees
// that the script was resumed.
const char *const kLevelMain =
    "SlashKickMinX, SlashKickMinY, SlashKickMinZ = 0, 0, 0\n"
    "SlashKickMaxX, SlashKickMaxY, SlashKickMaxZ = 0, 0, 0\n"
    "CameraOvershootScalePerFrame = 0\n"
    "function LevelInit() end\n"
    "function LevelMain() end\n"
    "function ResumeMainThread() DebugPrint('resumed\\n') end\n";

// Remembers every call of the sound service the commands use.
class SoundLog : public testkit::SilentSound {
public:
    void PlaySound(const char *name) override { Add("Play " + std::string(name)); }
    void StartBackgroundTrack(const std::string &name, float volume) override {
        // std::to_string writes a float with six decimals, so a volume of 0.5 is kept as
        // "0.500000"; expected lines must use that form.
        Add("Start " + name + " " + std::to_string(volume));
    }
    void QueueBackgroundTrack(const std::string &name, float volume) override {
        Add("Queue " + name + " " + std::to_string(volume));
    }
    void StopBackgroundTrack(bool immediate) override { Add(immediate ? "Stop now" : "Stop"); }
    void SetBackgroundTrackVolume(float volume) override { Add("Volume " + std::to_string(volume)); }
    void LoadSound(const char *name) override { Add("Load " + std::string(name)); }
    void UnloadSound(const char *name) override { Add("Unload " + std::string(name)); }
    void Add(const std::string &line) { calls.push_back(line); }
    // Public so that tests can empty it before a step and then compare the whole list, which also
    // catches calls nobody expected.
    Lines calls;
};

// A graphics module that only remembers the clear colour.
class ClearColourGfx : public SystemModuleGfx {
public:
    bool IsValid() override { return false; }
    bool Initialize(void *) override { return false; }
    void FrameBegin() override {}
    void FrameEnd(bool) override {}
    int GetDisplayWidth() override { return 480; }
    int GetDisplayHeight() override { return 320; }
    int GetDisplayRotation() override { return 0; }
    void SetDisplayRotation(int) override {}
    void SetDisplayDimensions(int, int) override {}
    bool LoadTexture2D(const std::string &, TextureInfo &) override { return false; }
    void UnloadTexture2D(const std::string &) override {}
    void SetupView(const Matrix &, const Matrix &) override {}
    void SetClearColor(float r, float g, float b, float a) override {
        clear[0] = r, clear[1] = g, clear[2] = b, clear[3] = a;
    }
    void BindTexture2D(unsigned int, unsigned int) override {}
    // Starts outside the range of a colour, so a colour that was never set cannot pass for one
    // that was.
    float clear[4] = {-1, -1, -1, -1};
};

// A world object that keeps the messages it is sent.
class Recipient : public GameObject {
public:
    // One handler serves all three messages and keeps just the payload's name, so a test can tell
    // how many messages came and what they named, but not which of the three was sent.
    explicit Recipient(Properties &props) : GameObject(props) {
        for (const char *m : {"GiveWeapon", "ShowCheckpointMessage", "SkipToTrigger"})
            HandleMessage(m, fastdelegate::MakeDelegate(this, &Recipient::Keep));
    }
    void OnFrameTick() override {}
    void Keep(Properties &payload) {
        std::string name;
        payload.Get<std::string>("name", name);
        // Added whether or not the payload had a name, so the number of entries is the number of
        // messages.
        received.push_back(name);
    }
    Lines received;
};

// A widget that keeps each text sent to it, in order, so a test can check both the texts and how
// often they were sent.
class SetTextSink : public UIElement {
public:
    explicit SetTextSink(Properties &props) : UIElement(props) {
        HandleMessage("SetText", fastdelegate::MakeDelegate(this, &SetTextSink::Keep));
    }
    void Keep(Properties &payload) {
        // Unlike the empty string, so that a message carrying an empty text can be told from one
        // carrying no text at all.
        std::string text = "<none>";
        payload.Get<std::string>("text", text);
        texts.push_back(text);
    }
    Lines texts;
};

// Counts the events it is subscribed to, so a test can require that a command raised its event
// exactly once.
class Calibration : public EventClient<SystemEventData> {
public:
    void On(SystemEventData &) { ++count; }
    int count = 0;
};

// Gives each test its own running game with "level1" loaded. The sound, graphics and settings
// services are global, so TearDown must undo what SetUp and the tests put there.
class ScriptCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Created only when there is none yet, so a later test in the same process uses the one
        // already present.
        if (!gPlatform) SystemModulePlatform::Create();
        // The settings live in the test's own documents folder.
        UserDefaults::Standard().Open(docs.Path() + "/defaults.json");
        // The script, the map and the .xan file have to be in the in-memory files before LoadLevel
        // asks for them below.
        files.Add("LevelMain.lua", kLevelMain);
        // A rail along +Z that turns a quarter round from frame 5 on.
        std::vector<formats::PathKey> rail;
        // Ten keys, one unit apart in z. The last four numbers are a quaternion: 0, 0, 0, 1 is no
        // turn, while y and w of 0.7071, the sine and cosine of 45 degrees, make a turn of 90
        // degrees about Y.
        for (int i = 0; i < 10; ++i)
            rail.push_back(i < 5 ? formats::PathKey{0, 0, float(i), 0, 0, 0, 1}
                                 : formats::PathKey{0, 0, float(i), 0, 0.70710677f, 0, 0.70710677f});
        files.Add("level1.map", formats::MapFile(rail, {}, {}, {{}}));
        files.Add("level1.xan", formats::XanFile({}));
        // gSound owns the log; the fixture's pointer only borrows it and is good until TearDown
        // resets gSound. It is installed before the game starts, so the game finds it from the
        // beginning.
        gSound.reset(sound = new SoundLog);
        ASSERT_TRUE(game = real.Start());
        game->GetLoader().LoadLevel("level1", "", 1.0f);
        // Run and Global use the level's script without checking it, so a level that came up
        // without one has to stop the test here.
        ASSERT_TRUE(game->GetWorld().GetGameScript());
        // Drops whatever the start of the level asked of the sound service, so that tests count
        // from nothing.
        sound->calls.clear();
    }
    void TearDown() override {
        // The game is stopped first, while the sound and graphics services it may still call
        // exist.
        real.Stop();
        gSound.reset();
        gGfx.reset();
        UserDefaults::Standard().Open(std::string());
    }
    // Runs the lines as a function of the level's script, called the way the
    // game calls its script functions; true when it ran without error.
    bool Run(const std::string &lines) {
        lua_State *L = game->GetWorld().GetGameScript()->GetState();
        // Each call replaces the global Step. Names a snippet assigns without "local" become
        // globals that outlive the call, which is how a later Global("tips") can read a result.
        const std::string chunk = "function Step()\n" + lines + "\nend";
        // This only defines the function, so a failure here is a snippet that does not parse: a
        // mistake in the test, reported as a failure at once. An error while the snippet runs
        // comes out of CallFunction instead and merely makes Run return false, for tests that
        // expect it.
        if (luaL_dostring(L, chunk.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            // Takes the error message off the stack, so the next call finds it empty.
            lua_settop(L, 0);
            return false;
        }
        return game->GetWorld().GetGameScript()->CallFunction("Step");
    }
    // A global the script set, as a string ("true", "-1", ...).
    std::string Global(const char *name) {
        lua_State *L = game->GetWorld().GetGameScript()->GetState();
        // Goes through Lua's own tostring because the C function lua_tostring gives null for
        // booleans and nil. lua_insert turns the stack from value, tostring into tostring, value,
        // the order lua_call needs. A global that was never set reads as "nil".
        lua_getglobal(L, name);
        lua_getglobal(L, "tostring");
        lua_insert(L, -2);
        lua_call(L, 1, 1);
        // Copied before the pop, since Lua's string may be collected once it is off the stack.
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    boost::shared_ptr<Recipient> AddObject(const char *name, float x, float y, float z) {
        Properties p;
        p.Set("name", std::string(name));
        p.Set("tx", x);
        p.Set("ty", y);
        p.Set("tz", z);
        boost::shared_ptr<Recipient> object(new Recipient(p));
        // The object goes straight into the store instead of being spawned by the game, so its
        // link back to the manager is set by hand. The Release row later checks that this link is
        // cleared.
        object->manager = &game->GetObjectManager();
        game->GetObjectManager().objects.Set(name, object);
        return object;
    }
    // Puts a recording widget straight into the game's widget store under the name commands look
    // up. Its position and size are all 0, as the tests read only its texts.
    boost::shared_ptr<SetTextSink> AddWidget(const char *name) {
        Properties p;
        p.Set("name", std::string(name));
        for (const char *k : {"x", "y", "w", "h"}) p.Set(k, 0.0f);
        boost::shared_ptr<SetTextSink> widget(new SetTextSink(p));
        game->resources.widgets.objects.Set(name, widget);
        return widget;
    }
    // Looked up at each call and not kept, because a test may restart the game and replace the
    // pointer.
    TolvaneCamera &Camera() { return game->GetWorld().Client().GetRailCamera(); }

    // Must stay above docs and files: members are built in the order they are declared, and both
    // references bind to parts of this one.
    testkit::RealGame real;
    testkit::TempDir &docs = real.docs;
    testkit::MemoryFiles &files = real.files;
    SoundLog *sound = nullptr;
    TolvaneGame *game = nullptr;
};

}  // namespace

// Each row runs a snippet in the same game and then checks the part it should have changed. Some
// rows build on the one before: the second Pause(0.5) shows that pausing again keeps the game
// paused instead of toggling it, and StopCinematic ends what the row above it started. The on/off
// commands that take a number treat 0.5 or 1 as on and 0 or -1 as off.
TEST_F(ScriptCommandsTest, EachCommandActsOnItsOwner) {
    boost::shared_ptr<Recipient> crate = AddObject("crate", 0, 0, 0);
    AddObject("node", 1, 2, 3);
    boost::shared_ptr<SetTextSink> label = AddWidget("Label");
    Calibration calibration;
    gSystemEvents->AddEvent("OnClickPause_Calibrate");
    calibration.Subscribe(gSystemEvents, "OnClickPause_Calibrate",
                          fastdelegate::MakeDelegate(&calibration, &Calibration::On));
    struct Row {
        const char *script;
        std::function<void()> check;
    };
    // A nil or empty sound name reaches no sound call: the first row makes four calls and only the
    // two with 'Level1' are logged. ZoomFov holds its angle between 1 and 179, so 500 becomes 179,
    // both 0 and -20 become 1, and 45.5 is kept.
    const std::vector<Row> rows = {
        {"game:LoadSound('Level1') game:LoadSound(nil) game:UnloadSound('Level1') game:UnloadSound('')",
         [&] { EXPECT_EQ(sound->calls, (Lines{"Load Level1", "Unload Level1"})); }},
        {"game:StartSound('UI/Ping') game:StartSound('')", [&] { EXPECT_EQ(sound->calls, Lines{"Play UI/Ping"}); }},
        {"game:StartBackgroundTrack('Music/A') game:QueueBackgroundTrack('Music/B') "
         "game:SetBackgroundTrackVolume(0.5) game:StopBackgroundTrack(true)",
         [&] {
             // The script gives neither track a volume, and both are passed on with 0.025.
             EXPECT_EQ(sound->calls,
                       (Lines{"Start Music/A 0.025000", "Queue Music/B 0.025000", "Volume 0.500000", "Stop now"}));
         }},
        {"game:SetCameraSpeed(5, 0)",
         [&] {
             EXPECT_EQ(Camera().targetSpeed, 5.0f);
             // An ease of 0 would never move the speed, and it is stored as 0.1 instead; the 0.5
             // of the next row is kept as given.
             EXPECT_FLOAT_EQ(Camera().speedEase, 0.1f);
         }},
        {"game:SetCameraSpeed(3, 0.5)",
         [&] {
             EXPECT_EQ(Camera().targetSpeed, 3.0f);
             EXPECT_EQ(Camera().speedEase, 0.5f);
         }},
        {"game:SetCameraMaxTurnDegPerFrame(7) game:SetCameraTurnFracPerFrame(0.5)",
         [&] {
             // 30 degrees asked: half of it is 15, the limit 7.
             const float before = Camera().Pitch();
             Camera().Rotate(Vector3(30, 0, 0));
             Camera().TickLerp();
             EXPECT_NEAR(Camera().Pitch() - before, 7.0f, 1e-3f);
         }},
        {"game:SetFadeColor(0.25, 0.5, 0.75) game:SetFadeBlack()",
         [&] {
             EXPECT_TRUE(game->GetFrontEnd().GetFader().active);
             // SetFadeBlack covers the screen fully at once, but in the colour set last: here
             // 0.25, 0.5, 0.75 and not black.
             EXPECT_EQ(game->GetFrontEnd().GetFader().fraction, 1.0f);
             EXPECT_EQ(game->GetFrontEnd().GetFader().red, 0.25f);
             EXPECT_EQ(game->GetFrontEnd().GetFader().green, 0.5f);
             EXPECT_EQ(game->GetFrontEnd().GetFader().blue, 0.75f);
         }},
        {"game:EnableFade(0)", [&] { EXPECT_FALSE(game->GetFrontEnd().GetFader().active); }},
        {"game:EnableFade(0.5)", [&] { EXPECT_TRUE(game->GetFrontEnd().GetFader().active); }},
        {"game:StartFadeIn(0.5)",
         [&] {
             // The sign of direction tells the two fades apart: -1 for in, 1 for out. The script's
             // number becomes the rate unchanged.
             EXPECT_EQ(game->GetFrontEnd().GetFader().direction, -1.0f);
             EXPECT_EQ(game->GetFrontEnd().GetFader().rate, 0.5f);
         }},
        {"game:StartFadeOut(0.25)",
         [&] {
             EXPECT_EQ(game->GetFrontEnd().GetFader().direction, 1.0f);
             EXPECT_EQ(game->GetFrontEnd().GetFader().rate, 0.25f);
         }},
        {"game:LetterBoxOn(0.1, true, false)",
         [&] {
             EXPECT_EQ(game->GetFrontEnd().GetLetterBox().rate, 0.1f);
             // The letter box has the same kind of sign: 1 while it comes on, -1 while it goes
             // off.
             EXPECT_EQ(game->GetFrontEnd().GetLetterBox().direction, 1.0f);
         }},
        {"game:LetterBoxOff(0.2)",
         [&] {
             EXPECT_EQ(game->GetFrontEnd().GetLetterBox().rate, 0.2f);
             EXPECT_EQ(game->GetFrontEnd().GetLetterBox().direction, -1.0f);
         }},
        {"game:EnableLetterBox(1)", [&] { EXPECT_TRUE(game->GetFrontEnd().GetLetterBox().IsEnabled()); }},
        {"game:EnableLetterBox(-1)", [&] { EXPECT_FALSE(game->GetFrontEnd().GetLetterBox().IsEnabled()); }},
        {"game:ZoomFov(500)", [&] { EXPECT_EQ(Camera().zoomTarget, 179.0f); }},
        {"game:ZoomFov(0)", [&] { EXPECT_EQ(Camera().zoomTarget, 1.0f); }},
        {"game:ZoomFov(-20)", [&] { EXPECT_EQ(Camera().zoomTarget, 1.0f); }},
        {"game:ZoomFov(45.5)", [&] { EXPECT_EQ(Camera().zoomTarget, 45.5f); }},
        {"game:StartDeadEffect()", [&] { EXPECT_GT(Camera().deadRate, 0.0f); }},
        {"game:StopDeadEffect()", [&] { EXPECT_LT(Camera().deadRate, 0.0f); }},
        {"game:Pause(0)", [&] { EXPECT_FALSE(game->GetFrontEnd().IsPaused()); }},
        {"game:Pause(0.5)", [&] { EXPECT_TRUE(game->GetFrontEnd().IsPaused()); }},
        {"game:Pause(0.5)", [&] { EXPECT_TRUE(game->GetFrontEnd().IsPaused()); }},
        {"game:Pause(-1)", [&] { EXPECT_FALSE(game->GetFrontEnd().IsPaused()); }},
        {"game:SetCoverNode('node')", [&] { EXPECT_EQ(Camera().coverPos, Vector3(1, 2, 3)); }},
        {"game:Calibrate()", [&] { EXPECT_EQ(calibration.count, 1); }},
        {"tips = game:ToolTipsEnabled() swap = game:ControlSwapEnabled()",
         [&] {
             // This test stores neither setting, so these are the defaults: tips on, controls not
             // swapped.
             EXPECT_EQ(Global("tips"), "true");
             EXPECT_EQ(Global("swap"), "false");
         }},
        {"game:HideSky(true)",
         [&] {
             // Hiding the sky shows as its fog range being pulled in to 0 to 64. The range is
             // ordinary scene state, so a later fog command can overwrite it.
             EXPECT_EQ(game->GetWorld().GetLevel()->GetSkybox().fogStart, 0.0f);
             EXPECT_EQ(game->GetWorld().GetLevel()->GetSkybox().fogEnd, 64.0f);
         }},
        {"game:SetUIWidgetText({widget = 'Label', text = 'HELLO'})",
         [&] { EXPECT_EQ(label->texts, Lines{"HELLO"}); }},
        {"game:StartCinematic() on = game:CinematicIsEnabled()",
         [&] {
             EXPECT_TRUE(game->GetWorld().IsCinematicRunning());
             EXPECT_EQ(Global("on"), "true");
         }},
        {"game:StopCinematic() on = game:CinematicIsEnabled()",
         [&] {
             EXPECT_FALSE(game->GetWorld().IsCinematicRunning());
             EXPECT_EQ(Global("on"), "false");
         }},
        {"game:LoadCheckpoint()",
         [&] {
             // The command only asks for the load: it is still pending when the script call
             // returns, and the level running the script is not replaced under it.
             EXPECT_TRUE(game->GetLoader().IsCheckpointLoadPending());
             EXPECT_FLOAT_EQ(game->GetFrontEnd().GetFader().rate, 1.0f / 60.0f);
         }},
        {"game:SetIsWorldVisible(false)", [&] { EXPECT_FALSE(game->GetWorld().InPlay().worldVisible); }},
        {"game:PostSkipChunks()", [&] { EXPECT_FALSE(game->GetWorld().InPlay().levelSetupInProgress); }},
        {"game:Release('crate')",
         [&] {
             EXPECT_FALSE(game->GetObjectManager().Get("crate"));
             // The test's own pointer keeps the crate alive after the store has let it go, so its
             // manager link can still be read and must be null.
             EXPECT_EQ(crate->manager, nullptr);
         }},
        {"won = game:IsActiveChallengeWonAtEndOfLevel() active = game:IsChallengeActive() "
         "last = game:GetChallengeCheckpointEnd() game:ActiveChallengeEnterLevel()",
         [&] {
             // No challenge is selected, so the questions answer false, false and -1, and entering
             // the level with none does nothing that gets logged.
             EXPECT_EQ(Global("won"), "false");
             EXPECT_EQ(Global("active"), "false");
             EXPECT_EQ(Global("last"), "-1");
         }},
    };
    for (const Row &row : rows) {
        // Emptied for each row, as the sound rows compare the whole list and would otherwise see
        // the calls of earlier rows.
        sound->calls.clear();
        testkit::LogCapture log;
        EXPECT_TRUE(Run(row.script)) << row.script;
        row.check();
        EXPECT_EQ(log.errors, "") << row.script;
        EXPECT_EQ(log.out, "") << row.script;
        // The checks sit in lambdas that do not know their row, so the row is named here. The loop
        // ends at the first failure because later rows would start from whatever state the failed
        // one left.
        if (HasFailure()) {
            ADD_FAILURE() << "first failing row: " << row.script;
            break;
        }
    }
}

// None of these calls is a Lua error: Run stays true and the script goes on. What differs is the
// channel, as some calls are reported among the errors, one is printed, and others do nothing
// silently.
TEST_F(ScriptCommandsTest, CommandsReportWhatTheyCannotDo) {
    boost::shared_ptr<SetTextSink> quiet = AddWidget("Quiet");
    struct Row {
        const char *script;
        // Compared as a whole, so a row fails on an extra or repeated message as well as on a
        // missing one.
        const char *errors;
        const char *prints;
    } rows[] = {
        {"game:Release('nobody')",
         "WARNING: ObjectManager::Release: tried to release null object\n"
         "ERROR: Tried to release unknown object 'nobody'\n",
         ""},
        {"game:SetCoverNode('')", "ERROR: SetCoverNode called with empty node name\n", ""},
        {"game:SetCoverNode('gone')", "ERROR: SetCoverNode: no node named 'gone'\n", ""},
        {"game:SetFogParameters(3)", "ERROR: Ignored SetFogParameters call for non-table parameter\n", ""},
        {"game:SetUIWidgetText('x')", "ERROR: Ignored SetUIWidgetText call for non-table parameter\n", ""},
        {"game:UpdateResultsScreen(nil)", "ERROR: Ignored UpdateStatsScreen call for non-table parameter\n", ""},
        {"game:GiveWeapon(true)", "ERROR: Ignored GiveWeapon call for non-table parameter\n", ""},
        {"game:SetUIWidgetText({widget = 'Quiet'})", "ERROR: Missing required property 'text'\n", ""},
        {"game:SetUIWidgetText({text = 5})",
         "WARNING: PROPERTY 'text' failed to cast\n"
         "ERROR: Missing required property 'text'\n"
         "ERROR: Missing required property 'widget'\n",
         ""},
        {"game:JumpCameraToNearestPoint('ghost')", "", "JumpSplineToNearestPoint: can't find object named 'ghost'\n"},
        // Silent: no such widget, and no player for the player's commands.
        {"game:StartActionCinematic('nowhere', 'T', 1, 30, 1, true)", "", ""},
        {"game:SetUIWidgetText({widget = 'nowhere', text = 'T'})", "", ""},
        {"game:GiveWeapon({name = 'w'}) game:SetPlayerHealth(5) game:SetAmmo(0, 5)", "", ""},
        // No challenge selected: nothing to complete or fail.
        {"game:CompleteActiveChallengeAndSave() game:FailActiveChallengeAndSave()", "", ""},
        // The level's end without its par time scores it against a par of 0.
        {"game:UpdateResultsScreen({score = 10})", "ERROR: Missing required property 'partime'\n", ""},
    };
    for (const Row &row : rows) {
        testkit::LogCapture log;
        EXPECT_TRUE(Run(row.script)) << row.script;
        EXPECT_EQ(log.errors, row.errors) << row.script;
        EXPECT_EQ(log.prints, row.prints) << row.script;
    }
    // The text missing, the widget is given the empty text.
    EXPECT_EQ(quiet->texts, Lines{""});
}

// These wrong types raise a Lua error that ends the snippet, so Run returns false, unlike the
// non-table parameters of the test above, which are logged and ignored.
TEST_F(ScriptCommandsTest, WrongArgumentTypesAreScriptErrorsAndTheGameGoesOn) {
    testkit::LogCapture log;
    // Remembered rather than assumed, so the test does not depend on whether a freshly loaded
    // level is paused.
    const bool wasPaused = game->GetFrontEnd().IsPaused();
    // Types are not converted: Pause wants a number and refuses true, HideSky wants a boolean and
    // refuses 1.
    EXPECT_FALSE(Run("game:Pause(true)"));
    EXPECT_FALSE(Run("game:HideSky(1)"));
    EXPECT_FALSE(Run("game:ZoomFov('wide')"));
    EXPECT_EQ(game->GetFrontEnd().IsPaused(), wasPaused);
    EXPECT_NE(log.out.find("LUA ERROR: "), std::string::npos);
    EXPECT_TRUE(Run("game:Pause(0)"));
    EXPECT_FALSE(game->GetFrontEnd().IsPaused());
}

// The rows are cumulative: each gives the full state after it ran, so the 50 bullets of the third
// row stand in the rows after it until SetAmmo(1, 101) raises them to the cap of 100.
TEST_F(ScriptCommandsTest, PlayerCommandsTruncateTheirNumbers) {
    boost::shared_ptr<SetTextSink> healthText = AddWidget("pui_health_text");
    // The pointer is cached after the spawn, since GetPlayer below hands out a weak pointer to the
    // cached player.
    ASSERT_TRUE(Run("game:Spawn({ classname = 'Player', name = 'player1' }) game:CachePlayerPointer()"));
    boost::shared_ptr<Player> player = boost::dynamic_pointer_cast<Player>(game->GetPlayer().lock());
    ASSERT_TRUE(player);
    // Drops the texts that spawning may have sent, leaving only those caused by the rows.
    healthText->texts.clear();
    testkit::LogCapture log;
    struct Row {
        const char *script;
        // Fractions are cut towards zero: 57.9 gives 57, and -3.5 gives -3, not -4. Negative
        // health is kept as it is.
        int health;
        // Kinds 0, 1 and 2 are shells, bullets and cells, and the kind is cut like the count: 2.9
        // means cells. There 9 and then -5 ends at 0, as a negative count is held at 0. Kinds 7
        // and -1 change nothing, and 0/0 as a count leaves the shells alone.
        unsigned shells, bullets, cells;
    } rows[] = {
        {"game:SetPlayerHealth(57.9)", 57, 0, 0, 0},
        {"game:SetPlayerHealth(-3.5)", -3, 0, 0, 0},
        {"game:SetAmmo(1, 50.7)", -3, 0, 50, 0},
        {"game:SetAmmo(2.9, 9) game:SetAmmo(2.9, -5)", -3, 0, 50, 0},
        {"game:SetAmmo(0, 0/0)", -3, 0, 50, 0},
        // Never past what the player can carry (the cap is 100 where the
        // level sets no maximum): a checkpoint would keep it.
        {"game:SetAmmo(0, 3e9)", -3, 100, 50, 0},
        {"game:SetAmmo(0, 1e30) game:SetAmmo(1, 101)", -3, 100, 100, 0},
        {"game:SetAmmo(7, 5) game:SetAmmo(-1, 5)", -3, 100, 100, 0},
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(Run(row.script));
        EXPECT_EQ(player->health, row.health) << row.script;
        EXPECT_EQ(player->GetAmmoCountForType(Shells), row.shells) << row.script;
        EXPECT_EQ(player->GetAmmoCountForType(Bullets), row.bullets) << row.script;
        EXPECT_EQ(player->GetAmmoCountForType(Cells), row.cells) << row.script;
    }
    // The health text follows the health, showing nothing below 0; nothing is reported.
    EXPECT_EQ(healthText->texts, (Lines{" 57", "  0"}));
    EXPECT_EQ(log.errors, "");

    // The entry under the number 1 has no string key; it must not keep the rest of the table from
    // reaching the weapon.
    ASSERT_TRUE(Run("game:GiveWeapon({classname = 'Weapon', name = 'shotgun', [1] = 'x'})"));
    EXPECT_TRUE(player->DoesHaveWeapon("shotgun"));
}

// Both settings are changed from C++ after the script was loaded, each to the opposite of its
// default, so a value remembered from the start would show up as a wrong answer.
TEST_F(ScriptCommandsTest, SettingsAreReadAnewOnEveryCall) {
    SetHelpTextEnabled(false);
    SetControlToggle(true);
    ASSERT_TRUE(Run("tips = game:ToolTipsEnabled() swap = game:ControlSwapEnabled()"));
    EXPECT_EQ(Global("tips"), "false");
    EXPECT_EQ(Global("swap"), "true");
}

TEST_F(ScriptCommandsTest, FreeingResourcesTakesThemOutOfTheStore) {
    Properties m;
    m.Set("classname", std::string("MaterialBlank"));
    m.Set("name", std::string("rock"));
    boost::shared_ptr<Material> material;
    game->resources.CreateResource(material, m);
    ASSERT_TRUE(material);
    // This pointer and the two below are dropped before the script runs, so the test itself holds
    // none of the resources when they are freed.
    material.reset();
    Properties d;
    d.Set("name", std::string("crate"));
    boost::shared_ptr<Model> model(new Model(d));
    model->manager = &game->resources.models;
    game->resources.models.objects.Set("crate", model);
    model.reset();
    Properties t;
    t.Set("filename", std::string("rock.pvr"));
    boost::shared_ptr<Texture> texture(new Texture(t));
    texture->manager = &game->resources.textures;
    // The texture was given a file name and no name, so it is stored under the name it took
    // itself; the script and the lookup below both use "rock.pvr".
    game->resources.textures.objects.Set(texture->name, texture);
    texture.reset();

    ASSERT_TRUE(Run("game:FreeMaterial('rock') game:FreeModel('crate') game:FreeTexture('rock.pvr')"));
    boost::shared_ptr<Material> m2;
    boost::shared_ptr<Model> d2;
    boost::shared_ptr<Texture> t2;
    EXPECT_FALSE(game->resources.GetResource("rock", m2));
    EXPECT_FALSE(game->resources.GetResource("crate", d2));
    EXPECT_FALSE(game->resources.GetResource("rock.pvr", t2));
}

TEST_F(ScriptCommandsTest, SetClearColourClearsInThatColourWithFullAlpha) {
    ClearColourGfx *gfx = new ClearColourGfx;
    // gGfx takes ownership; the raw pointer serves for reading the colour until TearDown resets
    // gGfx.
    gGfx.reset(gfx);
    ASSERT_TRUE(Run("game:SetClearColor(0.1, 0.2, 0.3)"));
    // An exact comparison holds, since Lua's 0.1 narrowed to float is the same value as the
    // literal 0.1f.
    EXPECT_EQ(gfx->clear[0], 0.1f);
    EXPECT_EQ(gfx->clear[1], 0.2f);
    EXPECT_EQ(gfx->clear[2], 0.3f);
    EXPECT_EQ(gfx->clear[3], 1.0f);
}

// Colour parts are read in the order r, g, b, a, and reading stops at the first one missing. The
// sky and the clear colour take what was read over the defaults 0, 0, 0, 1, so a table with r =
// 0.5 and b = 0.5 but no g gives 0.5, 0, 0, 1. The world keeps its old colour in both incomplete
// cases here. The fog range is handled apart from the colour.
TEST_F(ScriptCommandsTest, FogSetsTheWorldAndTheSkyAsFarAsTheColourWasRead) {
    ClearColourGfx *gfx = new ClearColourGfx;
    gGfx.reset(gfx);
    TolvaneScene &world = game->GetWorld().GetLevel()->GetScene();
    SkyboxScene &sky = game->GetWorld().GetLevel()->GetSkybox();
    typedef std::vector<float> Floats;
    // Copies the four floats into a vector, so that a whole colour is compared and printed in one
    // check.
    auto Colour = [](const TolvaneScene &s) { return Floats(s.fogColor, s.fogColor + 4); };
    auto Clear = [&] { return Floats(gfx->clear, gfx->clear + 4); };

    ASSERT_TRUE(Run("game:SetFogParameters({r = 0.5, g = 0.25, b = 0.125, a = 0.75, fogstart = 10, fogend = 90})"));
    // The casts give both scenes the common base type that the braced list needs.
    for (const TolvaneScene *s : {static_cast<const TolvaneScene *>(&world), static_cast<const TolvaneScene *>(&sky)}) {
        EXPECT_EQ(Colour(*s), (Floats{0.5f, 0.25f, 0.125f, 0.75f}));
        EXPECT_EQ(s->fogStart, 10.0f);
        EXPECT_EQ(s->fogEnd, 90.0f);
    }
    EXPECT_EQ(Clear(), (Floats{0.5f, 0.25f, 0.125f, 0.75f}));

    // Only the range: the world keeps its colour, the sky takes the defaults.
    ASSERT_TRUE(Run("game:SetFogParameters({fogstart = 20, fogend = 80})"));
    EXPECT_EQ(Colour(world), (Floats{0.5f, 0.25f, 0.125f, 0.75f}));
    EXPECT_EQ(Colour(sky), (Floats{0, 0, 0, 1}));
    EXPECT_EQ(Clear(), (Floats{0, 0, 0, 1}));
    EXPECT_EQ(world.fogStart, 20.0f);
    EXPECT_EQ(sky.fogEnd, 80.0f);

    // No "g": "b" is not read after it.
    ASSERT_TRUE(Run("game:SetFogParameters({r = 0.5, b = 0.5})"));
    EXPECT_EQ(Colour(world), (Floats{0.5f, 0.25f, 0.125f, 0.75f}));
    EXPECT_EQ(Colour(sky), (Floats{0.5f, 0, 0, 1}));
    // The table names no range, so the start set by the call before it stays.
    EXPECT_EQ(world.fogStart, 20.0f);

    // A hidden sky has its hidden range overwritten.
    ASSERT_TRUE(Run("game:HideSky(true) game:SetFogParameters({fogstart = 5, fogend = 50})"));
    EXPECT_EQ(sky.fogStart, 5.0f);
    EXPECT_EQ(sky.fogEnd, 50.0f);

    // A limit of the wrong type warns once and counts as missing.
    testkit::LogCapture log;
    ASSERT_TRUE(Run("game:SetFogParameters({fogstart = 'near'})"));
    EXPECT_EQ(log.errors, "WARNING: PROPERTY 'fogstart' failed to cast\n");
    // Both scenes keep the 5 of the previous call.
    EXPECT_EQ(world.fogStart, 5.0f);
    EXPECT_EQ(sky.fogStart, 5.0f);
}

TEST_F(ScriptCommandsTest, FogBeforeAnyLevelDoesNothing) {
    real.Stop();  // a module that has loaded no level
    // The old game is gone, so the fixture's pointer has to be replaced before Run uses it. Run
    // also relies on a script being there even though no level has been loaded.
    ASSERT_TRUE(game = real.Start());
    testkit::LogCapture log;
    ASSERT_TRUE(Run("game:SetFogParameters({r = 1, g = 1, b = 1, a = 1}) game:HideSky(true)"));
    // Nor is a table read without a level to take it.
    ASSERT_TRUE(Run("game:SetFogParameters({fogstart = 'near'})"));
    // The table with 'near' caused a cast warning in the test above; silence here shows that its
    // values were not even looked at.
    EXPECT_EQ(log.Text(), "");
}

TEST_F(ScriptCommandsTest, JumpingTheCameraFacesTheNewPlaceAtOnceAndSkipsTheVisibilitySequence) {
    // With keys one unit apart, z = 5.3 lies between frames 5 and 6, on the part of the rail that
    // has already turned.
    AddObject("door", 1, 0, 5.3f);
    ASSERT_EQ(Camera().railPosition, 0.0f);
    ASSERT_TRUE(Run("game:JumpCameraToNearestPoint('door')"));
    EXPECT_GT(Camera().railPosition, 5.0f);
    // The rail turns a quarter round there; the view is already turned.
    EXPECT_GT(std::fabs(Camera().Yaw()), 45.0f);
    // No gap is left between the view and where it is heading, so the turn was not left to be
    // eased in over later ticks.
    EXPECT_NEAR(Camera().Yaw(), Camera().TargetYaw(), 1e-3f);

    // The first jump worked without an object of this name. Once there is one, the jump sends it a
    // single message carrying the name of the jump's target.
    boost::shared_ptr<Recipient> vis = AddObject("ObjectVisManager", 0, 0, 0);
    ASSERT_TRUE(Run("game:JumpCameraToNearestPoint('door')"));
    EXPECT_EQ(vis->received, Lines{"door"});
}

TEST_F(ScriptCommandsTest, SaveCheckpointSavesAndShowsTheMessageOnlyWithAPlayer) {
    // No player has been cached yet; the record must be written all the same.
    ASSERT_TRUE(Run("game:SaveCheckpoint(3)"));
    EXPECT_EQ(game->GetWorld().InPlay().levelCheckpoint, 3.0f);
    CheckpointSaveData saved;
    ASSERT_TRUE(ReadCheckpointFromDisk(saved));
    EXPECT_EQ(saved.mapName, "level1");
    EXPECT_EQ(saved.checkpointNumber, 3.0f);

    // Takes the name the player would have, so that CachePlayerPointer finds it and the checkpoint
    // message lands in its list.
    boost::shared_ptr<Recipient> player = AddObject("player1", 0, 0, 0);
    ASSERT_TRUE(Run("game:CachePlayerPointer() game:SaveCheckpoint(2)"));
    EXPECT_EQ(player->received.size(), 1u);
    ASSERT_TRUE(ReadCheckpointFromDisk(saved));
    // A 2 replaces the 3 saved earlier: the record holds the latest save, not the furthest one.
    EXPECT_EQ(saved.checkpointNumber, 2.0f);
}

namespace {

// Spends this thread's processor time, as a machine short of memory or
// time-shared spends it inside the game's own work.
void BurnProcessorTime(double seconds) {
    // Reads the thread's processor clock, not wall time, so time during which the thread is
    // switched out does not count. That is also why this loops instead of sleeping, as sleep would
    // hardly move this clock.
    const auto cpu = [] {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + now.tv_nsec * 1e-9;
    };
    const double start = cpu();
    while (cpu() - start < seconds) {
    }
}

// A checkpoint's record kept by a machine that stalls while the game writes it.
class StallingCheckpoints : public CheckpointHooks {
public:
    // Keeps a reference to the hooks it wraps, so they must outlive it. Saving burns 0.3 seconds
    // and then passes the data on; loading is passed on directly.
    explicit StallingCheckpoints(CheckpointHooks &real) : real(real) {}
    void SaveCheckpoint(CheckpointSaveData &data) override {
        BurnProcessorTime(0.3);
        real.SaveCheckpoint(data);
    }
    void LoadCheckpoint(CheckpointSaveData &data) override { real.LoadCheckpoint(data); }
    CheckpointHooks &real;
};

}  // namespace

TEST_F(ScriptCommandsTest, ASlowCheckpointWriteIsNotChargedToTheScriptsTick) {
    // Registration takes the whole set of owners at once, so all the current ones are gathered
    // first and only the checkpoint entry is exchanged.
    GameHookOwners owners;
    owners.state = CurrentGameStateHooks();
    owners.shots = CurrentShotHooks();
    owners.death = CurrentPlayerDeathHooks();
    owners.checkpoints = CurrentCheckpointHooks();
    owners.menus = CurrentMenuHooks();
    owners.screen = CurrentScreenHooks();
    owners.script = CurrentScriptHooks();
    owners.world = CurrentWorldHooks();
    owners.progress = CurrentProgressHooks();
    owners.loads = CurrentLoadHooks();
    // Copied before the exchange below, so that it still holds the real checkpoint hooks when they
    // are put back.
    const GameHookOwners kept = owners;
    ASSERT_TRUE(owners.checkpoints);
    StallingCheckpoints stalling(*owners.checkpoints);
    owners.checkpoints = &stalling;
    RegisterGameHookOwners(game, owners);

    testkit::LogCapture log;
    // Puts both script calls into one tick. If the 0.3 seconds of the save were charged to the
    // script, the second call would be the one to suffer.
    LuaVM::BeginTick();
    const bool saved = Run("game:SaveCheckpoint(2)");
    // The tick's other script calls still run: the ride's triggers and relays.
    const bool after = Run("AfterTheSave = true");
    LuaVM::EndTick();
    // Put back before the first check: stalling is a local, and an ASSERT that fails leaves the
    // function early, which would leave the game with a dangling pointer.
    RegisterGameHookOwners(game, kept);

    EXPECT_TRUE(saved);
    EXPECT_TRUE(after);
    EXPECT_EQ(Global("AfterTheSave"), "true");
    // Searches for the word alone, so any message about the budget fails the test, whatever its
    // wording.
    EXPECT_EQ(log.Text().find("budget"), std::string::npos) << log.Text();
    CheckpointSaveData record;
    ASSERT_TRUE(ReadCheckpointFromDisk(record));
    EXPECT_EQ(record.checkpointNumber, 2.0f);
}

namespace {

// Garbage whose freeing is slow, as freeing the objects a level dropped is
// on a loaded machine.
int BurnOnCollection(lua_State *) {
    BurnProcessorTime(0.3);
    return 0;
}

}  // namespace

TEST_F(ScriptCommandsTest, ASlowCollectionAtACheckpointIsNotChargedToTheScriptsTick) {
    lua_State *L = game->GetWorld().GetGameScript()->GetState();
    // One byte is enough, as only the finalizer matters. The pushes and pops below balance:
    // setfield takes the function, setmetatable the table and setglobal the userdata, which leaves
    // the global as its one reference.
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, &BurnOnCollection);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "SlowGarbage");

    testkit::LogCapture log;
    LuaVM::BeginTick();
    // Clearing the global makes the userdata garbage just before the save, so a collection at the
    // checkpoint runs the 0.3 second finalizer inside this tick.
    const bool saved = Run("SlowGarbage = nil game:SaveCheckpoint(2)");
    const bool after = Run("AfterTheSave = true");
    LuaVM::EndTick();

    EXPECT_TRUE(saved);
    EXPECT_TRUE(after);
    EXPECT_EQ(Global("AfterTheSave"), "true");
    EXPECT_EQ(Global("SlowGarbage"), "nil");
    EXPECT_EQ(log.Text().find("budget"), std::string::npos) << log.Text();
    CheckpointSaveData record;
    ASSERT_TRUE(ReadCheckpointFromDisk(record));
    EXPECT_EQ(record.checkpointNumber, 2.0f);
}

TEST_F(ScriptCommandsTest, ReturnToMainMenuTwiceRequestsOnceAndStopsTheTrackTwice) {
    ASSERT_TRUE(Run("game:ReturnToMainMenu() game:ReturnToMainMenu()"));
    // The menu is not loaded inside the call: its name is kept as a pending load while the screen
    // fades out.
    EXPECT_TRUE(game->GetLoader().IsLevelLoadPending());
    EXPECT_EQ(game->GetLoader().GetDeferredMapName(), "mainmenu");
    // "Stop" and not "Stop now": the track is not asked to end immediately. Each call sends its
    // own stop, even with the load already pending.
    EXPECT_EQ(sound->calls, (Lines{"Stop", "Stop"}));
    EXPECT_EQ(game->GetFrontEnd().GetFader().direction, 1.0f);
}

TEST_F(ScriptCommandsTest, ACaptionStartedFromTheScriptResumesItWhenItsDisplayEnds) {
    Properties p;
    p.Set("classname", std::string("UIActionCinematic"));
    p.Set("name", std::string("Caption"));
    for (const char *k : {"x", "y", "w", "h"}) p.Set(k, 10.0f);
    boost::shared_ptr<UIElement> caption;
    ASSERT_TRUE(game->resources.CreateResource(caption, p));
    // The same widget is stored under a second name, and this has to happen before
    // FindLevelWidgets so that the search can meet it.
    game->resources.widgets.objects.Set("DialogueRoot", caption);
    game->GetFrontEnd().FindLevelWidgets();
    // The game must not be paused, or the clock that measures the caption's display would not
    // advance.
    game->GetFrontEnd().Pause(false);

    testkit::LogCapture log;
    // The 2 is the display time in seconds and the last argument asks for the script to be resumed
    // afterwards. At 30 ticks a second that is 60 ticks.
    ASSERT_TRUE(Run("game:StartActionCinematic('Caption', 'abc', 2, 30, 0.5, true)"));
    // Widgets tick before the game clock steps: the 61st tick is the first
    // to see two seconds gone.
    for (int i = 0; i < 60; ++i) game->Tick();
    EXPECT_EQ(log.prints.find("resumed"), std::string::npos);
    game->Tick();
    EXPECT_NE(log.prints.find(" -lua- resumed\n"), std::string::npos) << log.prints;

    // The word printed by the first caption would otherwise count against the second.
    log.Clear();
    ASSERT_TRUE(Run("game:StartActionCinematic('Caption', 'abc', 2, 30, 0.5, false)"));
    // Well past the 61 ticks the display needs, so the caption has ended, as its being hidden
    // confirms, and still nothing was resumed.
    for (int i = 0; i < 100; ++i) game->Tick();
    EXPECT_EQ(log.prints.find("resumed"), std::string::npos);
    EXPECT_FALSE(caption->visible);
}

// No infinite or NaN number reaches the world or a save through a command:
// a command given one, directly or inside its tables, does nothing and says
// so in one line; the script's call goes on.
TEST_F(ScriptCommandsTest, ACommandGivenANumberThatIsNotFiniteDoesNothing) {
    ASSERT_TRUE(Run("game:Spawn({ classname = 'Player', name = 'player1' }) game:CachePlayerPointer()"));
    boost::shared_ptr<Player> player = boost::dynamic_pointer_cast<Player>(game->GetPlayer().lock());
    ASSERT_TRUE(player);
    AddWidget("Caption");
    ClearColourGfx *gfx = new ClearColourGfx;
    gGfx.reset(gfx);
    // What every one of the commands below would change.
    auto state = [&] {
        // Everything is written into one string, so a single comparison per command covers all of
        // it, and a failure prints the old and new state side by side.
        const ScreenFader &f = game->GetFrontEnd().GetFader();
        std::string s;
        for (float v : {Camera().targetSpeed, Camera().speedEase, f.rate, f.direction, f.red, f.green,
                        f.blue, gfx->clear[0], float(player->health), float(game->GetWorld().InPlay().levelCheckpoint)})
            s += std::to_string(v) + " ";
        for (AmmoType kind : {Shells, Bullets, Cells}) s += std::to_string(player->GetAmmoCountForType(kind)) + " ";
        s += std::to_string(f.active) + std::to_string(game->GetFrontEnd().IsPaused()) + std::to_string(game->GetFrontEnd().IsLetterBoxed());
        s += " objects " + std::to_string(game->GetObjectManager().objects.pairs.size());
        s += " sounds " + std::to_string(sound->calls.size());
        s += " weapons " + std::to_string(player->DoesHaveWeapon("n"));
        s += " saved " + std::to_string(IsCheckpointPresent());
        return s;
    };
    const char *const commands[] = {
        "game:SetCameraSpeed(%s, 0.5)",
        "game:SetCameraSpeed(1, %s)",
        "game:SetCameraMaxTurnDegPerFrame(%s)",
        "game:SetCameraTurnFracPerFrame(%s)",
        "game:StartFadeIn(%s)",
        "game:StartFadeOut(%s)",
        "game:SetFadeColor(0, %s, 0)",
        "game:EnableFade(%s)",
        "game:LetterBoxOn(%s, true, true)",
        "game:LetterBoxOff(%s)",
        "game:EnableLetterBox(%s)",
        "game:SetBackgroundTrackVolume(%s)",
        "game:ZoomFov(%s)",
        "game:Pause(%s)",
        "game:SaveCheckpoint(%s)",
        "game:StartActionCinematic('Caption', 'T', 1, %s, 1, false)",
        "game:SetAmmo(0, %s)",
        "game:SetAmmo(%s, 5)",
        "game:SetPlayerHealth(%s)",
        "game:SetClearColor(0, 0, %s)",
        // Inside the tables of the commands that take them, and of messages.
        "game:Spawn({ classname = 'Dummy', name = 'planted', tx = %s })",
        "game:SetFogParameters({ r = 0, g = 0, b = 0, a = 1, fogstart = %s })",
        "game:GiveWeapon({ classname = 'Weapon', name = 'n', nova_projectile_definition = { speed = %s } })",
        "game:Get('player1'):Message('GiveWeapon', { classname = 'Weapon', name = 'n', { { %s } } })",
        "game:CacheEmitterDef({ name = 'e', ColorKeys = { [0] = { r = %s } } })",
    };
    // The state includes whether a checkpoint exists. It has to start as no, or a save that
    // slipped through would leave the string unchanged.
    RemoveCheckpoint();
    const std::string before = state();
    // Written as Lua expressions and pasted into the snippet: 0/0 is NaN, and the other two are
    // plus and minus infinity.
    for (const char *value : {"0/0", "1/0", "-1/0"}) {
        for (const char *command : commands) {
            char line[256];
            snprintf(line, sizeof line, command, value);
            SCOPED_TRACE(line);
            testkit::LogCapture log;
            // Reaching the second assignment proves that the refused command returned to the
            // script; a raised Lua error would have left went_on at false.
            ASSERT_TRUE(Run(std::string("went_on = false ") + line + " went_on = true"));
            EXPECT_EQ(Global("went_on"), "true");
            // Compared with the state from before the first command, so even a small change by one
            // command shows in every round after it.
            EXPECT_EQ(state(), before);
            // One line, naming the command and its argument.
            EXPECT_EQ(log.out.find("LUA ERROR: "), log.out.rfind("LUA ERROR: ")) << log.out;
            // The comparison above also holds when nothing was logged, since both searches then
            // give npos; this check and the next require the report to be there.
            EXPECT_NE(log.out.find(": argument "), std::string::npos) << log.out;
            EXPECT_NE(log.out.find("; the command does nothing\n"), std::string::npos) << log.out;
        }
    }
    // The same commands with a finite number act as ever.
    ASSERT_TRUE(Run("game:SetCameraSpeed(2, 0.5) game:SetPlayerHealth(40) game:SaveCheckpoint(2)"));
    EXPECT_EQ(Camera().targetSpeed, 2.0f);
    EXPECT_EQ(player->health, 40);
    EXPECT_TRUE(IsCheckpointPresent());
}

// Each advancing tick multiplies the gap to the target speed by 1 - ease: an
// ease up to 2 is the script's own (from 1 the speed swings across the
// target, ever closer), and only one past 2, which would widen the gap every
// tick, is held at 2, where the gap never grows.
TEST_F(ScriptCommandsTest, AnEaseIsKeptUnlessItWouldDriveTheSpeedAway) {
    const struct Case {
        const char *script;
        // The ease expected to be stored. From a gap of 4, an ease of 1.5 gives 4, -2, 1 and so on
        // towards 0, and 2 gives 4, -4, 4. An ease of 2.5 left as it is would give 4, -6, 9, which
        // is why it is held at 2.
        float ease;
    } cases[] = {{"game:SetCameraSpeed(4, 0.5)", 0.5f}, {"game:SetCameraSpeed(4, 1)", 1.0f},
                 {"game:SetCameraSpeed(4, 1.5)", 1.5f}, {"game:SetCameraSpeed(4, 1.99)", 1.99f},
                 {"game:SetCameraSpeed(4, 2)", 2.0f},   {"game:SetCameraSpeed(4, 2.5)", 2.0f},
                 {"game:SetCameraSpeed(4, 1e30)", 2.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        // The target is 4 in every case, so starting from 0 makes the first gap 4, the bound used
        // below.
        Camera().speed = 0.0f;
        ASSERT_TRUE(Run(c.script));
        EXPECT_EQ(Camera().speedEase, c.ease);
        float widest = 0.0f;
        // The count suits the slowest case: at 1.99 the gap shrinks to 0.99 of itself each tick,
        // which leaves about two billionths of it after 2000 ticks.
        for (int i = 0; i < 2000; ++i) {
            // Put back each time, so that 2000 ticks at this speed do not run off the ten-key
            // rail.
            Camera().railPosition = 0.0f;
            Camera().Tick();
            widest = std::max(widest, std::fabs(Camera().speed - 4.0f));
        }
        EXPECT_LE(widest, 4.0f);
        // At exactly 2 the speed swings between 0 and 8 without end, so it is not expected to
        // settle at 4.
        if (c.ease < 2.0f) {
            EXPECT_NEAR(Camera().speed, 4.0f, 1e-3f);
        }
    }
}

// The ride's speed and ease are finite, and stay so as the ride goes: an
// ease past 2 would overshoot further each frame, and a speed of the
// largest numbers would run the rail's position past them.
TEST_F(ScriptCommandsTest, TheRideStaysFiniteWhateverFiniteSpeedAScriptSets) {
    // The first script has an ease above 2. The others use speeds just under the largest float,
    // about 3.4e38, where adding two steps together would already be infinite.
    for (const char *script :
         {"game:SetCameraSpeed(1, 3)", "game:SetCameraSpeed(-3e38, 1)", "game:SetCameraSpeed(3e38, 1)"}) {
        SCOPED_TRACE(script);
        ASSERT_TRUE(Run(script));
        // Unlike in the test above, the position is not put back between ticks, because its
        // build-up over the ride is what could overflow.
        for (int i = 0; i < 200; ++i) Camera().Tick();
        EXPECT_TRUE(std::isfinite(Camera().speed));
        EXPECT_TRUE(std::isfinite(Camera().railPosition));
        // The next script starts from the same place and at rest, without the speed the last one
        // reached.
        Camera().railPosition = 0.0f;
        Camera().speed = 0.0f;
    }
}
