#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Application.h"
#include "Engine/InputEvent.h"
#include "Engine/SystemEvents.h"
#include "Engine/UIElement.h"
#include "Engine/UITextBox.h"
#include "System/SystemModuleSound.h"
#include "code/game/TolvaneGame.h"
#include "code/game/save/CheckpointSavegame.h"
#include "kit/LogCapture.h"
#include "kit/RealGame.h"
#include "kit/ScriptSources.h"
#include "kit/SilentSound.h"

namespace frontend {

// Keeps the sounds the menus play and every stop of the background track.
class RecordingSound : public testkit::SilentSound {
public:
    void PlaySound(const char *name) override { played.push_back(name); }
    void StopBackgroundTrack(bool immediate) override { trackStops.push_back(immediate); }
    int Count(const std::string &name) const { return int(std::count(played.begin(), played.end(), name)); }
    std::vector<std::string> played;
    std::vector<bool> trackStops;
};

// "level1" as far as the menus care: its sky material under the name the
// new game asks for.
const char *const kLevel1Script =
    "function LevelInit()\n"
    "  game:CacheMaterial({ classname = 'MaterialBlank', name = 'skydome_mars' })\n"
    "  CacheCommonWidgets({})\n"
    "end\n"
    "function LevelMain() end\n";

// The real game module on in-memory files: the shipped LevelMain and front
// end scripts, a stand-in for "level1", and a documents folder of its own
// for the checkpoints.
class FrontEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(testkit::ScriptSourceText("mainmenu").empty());
        files.Add("LevelMain.lua", testkit::ScriptSourceText("LevelMain"));
        files.Add("mainmenu.lua", testkit::ScriptSourceText("mainmenu"));
        files.Add("MenuWidgets.lua", testkit::ScriptSourceText("MenuWidgets"));
        files.Add("level1.lua", kLevel1Script);
        real.AddEmptyLevels({"level1", "level9", "mainmenu", "skydome"});
        files.Add("level9.lua", "function LevelInit() end\nfunction LevelMain() end\n");
        mSavedSound = gSound;
        gSound = sound;
        ASSERT_TRUE(game = real.Start());
        SetCheckpointFileId(0);
    }
    void TearDown() override {
        real.Stop();
        gSound = mSavedSound;
    }
    // A new module on the same files: it configures its challenges from the
    // files there are now.
    void Restart() {
        real.Stop();
        ASSERT_TRUE(game = real.Start());
        SetCheckpointFileId(0);
    }

    // Adds script lines run after the front end's own LevelInit.
    void ExtendFrontEnd(const std::string &lines) {
        files.Add("mainmenu.lua", testkit::ScriptSourceText("mainmenu") +
                                      "\nlocal contentInit = LevelInit\n"
                                      "function LevelInit()\n  contentInit()\n" +
                                      lines + "\nend\n");
    }
    void LoadFrontEnd() {
        // A level left for the front end has been played a while, so the
        // load releases its widgets (only what was cached since the last
        // unpaused tick is kept).
        if (!game->GetFrontEnd().GetLevelName().empty()) {
            if (game->GetFrontEnd().IsPaused()) game->GetLoader().StartLevel();
            Ticks(1);
        }
        game->GetLoader().LoadLevel("mainmenu", "", 1.0f);
        ASSERT_EQ(game->GetFrontEnd().GetLevelName(), "mainmenu");
        ASSERT_FALSE(game->GetFrontEnd().IsPaused());
    }

    void Ticks(int n) {
        for (int i = 0; i < n; ++i) game->Tick();
    }
    // Ticks until the level load the game waits for has run.
    void RunPendingLoad() {
        for (int i = 0; i < 300 && game->GetLoader().IsLevelLoadPending(); ++i) game->Tick();
        ASSERT_FALSE(game->GetLoader().IsLevelLoadPending());
    }
    // The event a widget's release raises, as a button sends it.
    void Send(const char *event) { gSystemEvents->SendEvent(event); }

    boost::shared_ptr<UIElement> Widget(const std::string &name) {
        boost::shared_ptr<UIElement> widget;
        game->resources.GetResource(name, widget);
        return widget;
    }
    bool Visible(const std::string &name) {
        boost::shared_ptr<UIElement> widget = Widget(name);
        return widget && widget->visible;
    }
    // A text box drawn now: its own flag and every one above it set.
    struct ShownText {
        std::string name, text;
        Vector2 min, max;
    };
    // Every text box drawn in the front end now, with something to say.
    std::vector<ShownText> ShownTexts() {
        std::vector<ShownText> shown;
        AddShownTexts(Widget("DialogueRoot"), shown);
        return shown;
    }
    bool Shows(const std::string &text) {
        for (const ShownText &t : ShownTexts())
            if (t.text == text) return true;
        return false;
    }
    bool Dimmed(const std::string &name) {
        boost::shared_ptr<UIElement> widget = Widget(name);
        return widget && widget->dimmed;
    }

    // A finger put down on the widget's centre and lifted there, hit-tested
    // through the level's dialogue tree as the input handlers do.
    void Touch(const std::string &name) {
        boost::shared_ptr<UIElement> widget = Widget(name);
        boost::shared_ptr<UIElement> root;
        game->resources.GetResource("DialogueRoot", root);
        ASSERT_TRUE(widget && root) << name;
        const Vector2 centre((widget->boundsMin.x + widget->boundsMax.x) * 0.5f,
                             (widget->boundsMin.y + widget->boundsMax.y) * 0.5f);
        for (int phase : {kTouchPhaseBegan, kTouchPhaseEnded}) {
            UIClickData points;
            UIClickDataElement point;
            point.pos = centre;
            point.phase = phase;
            points.elements.push_back(point);
            root->HitTest(points);
        }
    }

    bool AtRoot() {
        return Visible("MainMenu_Logo") && Visible("TextMainMenu") && !Visible("MainMenu_difficulty_bg_01");
    }
    bool DifficultyShown() {
        return Visible("MainMenu_difficulty_bg_01") && !Visible("MainMenu_Logo") && !Visible("TextMainMenu");
    }
    bool Confirming() { return Visible("ConfirmNewGame") && !Visible("MainMenu_difficulty_selection_buttons"); }
    bool Choosing() { return !Visible("ConfirmNewGame") && Visible("MainMenu_difficulty_selection_buttons"); }

    void WriteCheckpoint(CheckpointFileId file, const char *map, const char *sky, const char *difficulty) {
        SetCheckpointFileId(file);
        CheckpointSaveData data;
        data.mapName = map;
        data.skyName = sky;
        data.difficulty = difficulty;
        data.checkpointNumber = 1.0f;
        ASSERT_TRUE(WriteCheckpointToDisk(data));
    }

    testkit::RealGame real;
    testkit::TempDir &docs = real.docs;
    testkit::MemoryFiles &files = real.files;
    // The shipped front end asks for pictures and a font these files lack.
    testkit::LogCapture log;
    boost::shared_ptr<RecordingSound> sound{new RecordingSound};
    TolvaneGame *game = nullptr;

private:
    void AddShownTexts(const boost::shared_ptr<UIElement> &widget, std::vector<ShownText> &shown) {
        if (!widget || !widget->visible) return;
        if (const UITextBox *box = dynamic_cast<const UITextBox *>(widget.get()))
            if (!box->GetText().empty()) shown.push_back({box->name, box->GetText(), box->boundsMin, box->boundsMax});
        for (const boost::shared_ptr<UIElement> &child : widget->children) AddShownTexts(child, shown);
    }

    boost::shared_ptr<SystemModuleSound> mSavedSound;
};

}  // namespace frontend
