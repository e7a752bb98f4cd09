// Swap Buttons played through the shipped HUD script: the saved setting at
// a level's start and the pause menu's toggle during play move the HUD's
// buttons to the other side, and the desktop's keys press them where they
// are shown.
#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <map>
#include <string>
#include <vector>

#include "Engine/UIElement.h"
#include "Engine/GameInterface.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/TolvaneGame.h"
#include "kit/EndToEnd.h"
#include "kit/TempDir.h"
#include "code/game/player/Player.h"
#include "code/game/ui/HudKeys.h"
#include "kit/ActionKeys.h"

namespace {

// The level runs, its caption gone, from here on.
const int kPlayPass = testkit::kStartLevelTapPass + 200;
const float kScreenWidth = 480.0f;

// The buttons that change sides; the change button is the minigun's, in hand at the start.
const char *const kSwapped[] = {"pui_button_fire_01", "pui_button_reload_01", "pui_button_evade_01",
                                "pui_weapon_minigun"};
// Stays where it is.
const char *const kPause = "pui_button_pause";

TolvaneGame *Game() { return dynamic_cast<TolvaneGame *>(gGame); }

struct Seen {
    std::map<std::string, float> left, right, top;
    Vector2 fireKey{-1.0f, -1.0f};    // where the fire key presses
    Vector2 changeKey{-1.0f, -1.0f};  // where the change-weapon key presses
    int weaponsHeld = 0;
};

Seen Look() {
    Seen seen;
    TolvaneGame *game = Game();
    if (!game) return seen;
    std::vector<std::string> names(std::begin(kSwapped), std::end(kSwapped));
    names.push_back(kPause);
    for (const std::string &name : names) {
        boost::shared_ptr<UIElement> widget;
        if (!game->GetResourceManager().GetResource(name, widget) || !widget) continue;
        seen.left[name] = widget->boundsMin.x;
        seen.right[name] = widget->boundsMax.x;
        seen.top[name] = widget->boundsMin.y;
    }
    if (boost::shared_ptr<Player> player = boost::dynamic_pointer_cast<Player>(game->GetPlayer().lock())) {
        auto keyPoint = [&player](const char *action, Vector2 &point) {
            if (boost::shared_ptr<UIElement> button = HudButton(*player, action))
                point = (button->boundsMin + button->boundsMax) * 0.5f;
        };
        keyPoint(testkit::kFireAction, seen.fireKey);
        keyPoint(testkit::kChangeWeaponAction, seen.changeKey);
        for (const auto &weapon : player->weapons) seen.weaponsHeld += weapon ? 1 : 0;
    }
    return seen;
}

void SaveSwap(const testkit::TempDir &docs, bool swapped) {
    UserDefaults::Standard().Open(docs.File("defaults.json"));
    UserDefaults::Standard().SetBool("controlswapenabled", swapped);
    UserDefaults::Standard().Synchronize();
    UserDefaults::Standard().Open(std::string());
}

testkit::Recording InLevel1(const std::string &documents, int passes) {
    testkit::Recording rec;
    rec.startLevel = "level1";
    rec.documents = documents;
    rec.sway = false;
    rec.holdStill = true;
    rec.window = true;
    rec.passes = passes;
    rec.drawEvery = 100000;
    return rec;
}

// b is a mirrored left to right, at the same height.
void ExpectMirrored(const Seen &a, const Seen &b) {
    for (const char *name : kSwapped) {
        ASSERT_TRUE(a.left.count(name) && b.left.count(name)) << name;
        EXPECT_FLOAT_EQ(b.left.at(name), kScreenWidth - a.right.at(name)) << name;
        EXPECT_FLOAT_EQ(b.top.at(name), a.top.at(name)) << name;
    }
    ASSERT_TRUE(a.left.count(kPause) && b.left.count(kPause));
    EXPECT_FLOAT_EQ(b.left.at(kPause), a.left.at(kPause));
    EXPECT_FLOAT_EQ(b.fireKey.x, kScreenWidth - a.fireKey.x);
    EXPECT_FLOAT_EQ(b.fireKey.y, a.fireKey.y);
    EXPECT_FLOAT_EQ(b.changeKey.x, kScreenWidth - a.changeKey.x);
}

void ExpectSame(const Seen &a, const Seen &b) {
    for (const char *name : kSwapped) {
        ASSERT_TRUE(a.left.count(name) && b.left.count(name)) << name;
        EXPECT_FLOAT_EQ(b.left.at(name), a.left.at(name)) << name;
    }
    EXPECT_FLOAT_EQ(b.fireKey.x, a.fireKey.x);
}

Seen PlayWithSaved(bool swapped, std::vector<HeadlessFrame> *frames) {
    testkit::TempDir docs;
    SaveSwap(docs, swapped);
    testkit::Recording rec = InLevel1(docs.Path(), kPlayPass + 2);
    if (frames) rec.shots = {kPlayPass};
    Seen seen;
    rec.more = [&](ShellHeadless &shell) { shell.AddCall(kPlayPass, [&] { seen = Look(); }); };
    std::vector<HeadlessFrame> got = testkit::PlayRecording(rec);
    if (frames) *frames = got;
    return seen;
}

TEST(SwapButtonsEndToEnd, TheSavedSettingPutsTheButtonsOnTheOtherSideFromTheLevelsStart) {
    const Seen standard = PlayWithSaved(false, nullptr);
    // Fire on the right, reload and change weapon on the left, as designed.
    ASSERT_TRUE(standard.left.count("pui_button_fire_01"));
    EXPECT_GT(standard.left.at("pui_button_fire_01"), kScreenWidth / 2);
    EXPECT_LT(standard.right.at("pui_button_reload_01"), kScreenWidth / 2);
    EXPECT_GT(standard.fireKey.x, kScreenWidth / 2);
    // More than one weapon in hand: the change button shows, and its key finds it.
    EXPECT_GT(standard.weaponsHeld, 1);
    EXPECT_GE(standard.changeKey.x, 0.0f);
    EXPECT_LT(standard.changeKey.x, kScreenWidth / 2);

    std::vector<HeadlessFrame> frames;
    const Seen swapped = PlayWithSaved(true, &frames);
    ExpectMirrored(standard, swapped);
    ASSERT_EQ(frames.size(), 1u);
    testkit::ExpectLikeReference(frames[0], "swap_buttons_level1");
}

// Taps a row of the pause menu where it is shown.
void TapRow(ShellHeadless &shell, int pass, const char *name) {
    shell.AddCall(pass, [&shell, pass, name] {
        boost::shared_ptr<UIElement> row;
        TolvaneGame *game = Game();
        if (!game || !game->GetResourceManager().GetResource(name, row) || !row) return;
        const float x = (row->boundsMin.x + row->boundsMax.x) / 2, y = (row->boundsMin.y + row->boundsMax.y) / 2;
        ShellTouchEvent down, up;
        down.touches.push_back(ShellTouch{x, y, 0});
        up.touches.push_back(ShellTouch{x, y, 3});
        down.changed = up.changed = 1;
        shell.AddTouches(pass + 1, kShellTouchesBegan, down);
        shell.AddTouches(pass + 3, kShellTouchesEnded, up);
    });
}

void PauseKey(ShellHeadless &shell, int pass) {
    testkit::ActionKey(shell, pass, testkit::kPauseAction, true);
    testkit::ActionKey(shell, pass + 1, testkit::kPauseAction, false);
}

const char *const kSwapRow = "PauseMenu_pframe_bar_04";
const char *const kResumeRow = "PauseMenu_pframe_bar_01";

TEST(SwapButtonsEndToEnd, ThePauseMenusToggleMovesTheButtonsAtOnceAndBack) {
    testkit::TempDir docs;
    // Look, pause, the Swap Buttons row, resume, look; the same again.
    const int pause1 = kPlayPass + 10, resume1 = pause1 + 20, pause2 = resume1 + 20, resume2 = pause2 + 20;
    testkit::Recording rec = InLevel1(docs.Path(), resume2 + 20);
    std::vector<Seen> seen;
    std::vector<bool> saved;
    auto look = [&] {
        seen.push_back(Look());
        saved.push_back(UserDefaults::Standard().GetBool("controlswapenabled", false));
    };
    rec.more = [&](ShellHeadless &shell) {
        shell.AddCall(pause1, look);
        PauseKey(shell, pause1);
        TapRow(shell, pause1 + 8, kSwapRow);
        TapRow(shell, resume1, kResumeRow);
        shell.AddCall(resume1 + 10, look);
        PauseKey(shell, pause2);
        TapRow(shell, pause2 + 8, kSwapRow);
        TapRow(shell, resume2, kResumeRow);
        shell.AddCall(resume2 + 10, look);
    };
    testkit::PlayRecording(rec);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(saved, (std::vector<bool>{false, true, false}));
    ExpectMirrored(seen[0], seen[1]);
    ExpectSame(seen[0], seen[2]);
}

}  // namespace
