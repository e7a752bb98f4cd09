// The game played headless on the desktop's keys and mouse, as in the window:
// into "level1" by the front end, then the arrow keys, the mouse and the HUD
// keys through the shell's controls, the queue and the game, with the crosshair,
// the weapon, the pause state and the saved settings looked at between passes.
#include <gtest/gtest.h>

#include <boost/pointer_cast.hpp>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Engine/GameInterface.h"
#include "Engine/UIElement.h"
#include "System/SystemModuleGfx.h"
#include "Target/desktop/DesktopControls.h"
#include "Target/desktop/ShellSignals.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/ui/HudKeys.h"
#include "code/game/ui/KeyBindings.h"
#include "code/game/ui/LetterBox.h"
#include "code/game/ui/LoadScreen.h"
#include "kit/ActionKeys.h"
#include "kit/EndToEnd.h"
#include "kit/LevelPlay.h"
#include "kit/TempDir.h"

namespace {

using testkit::KeyFor;
using testkit::kChangeWeaponAction;
using testkit::kEvadeAction;
using testkit::kFireAction;
using testkit::kPauseAction;
using testkit::kReloadAction;

// New Game, Cadet and the loading screen's tap, as the other play-throughs;
// the HUD is up and the ride quiet from kPlayPass on.
const int kPlayPass = 300;
// Passes for the aim to settle after a key, with room to spare.
const int kSettle = 45;

testkit::Recording IntoLevel1(const std::string &documents) {
    testkit::Recording rec;
    rec.presses = {{40, 96, 96}, {70, 240, 144}, {130, 240, 160}};
    rec.documents = documents;
    rec.sway = false;
    rec.window = true;
    return rec;
}

void Hold(ShellHeadless &shell, DesktopKey key, int from, int passes) {
    shell.AddKey(from, key, true);
    shell.AddKey(from + passes, key, false);
}

Vector2 Aim() { return gGame ? gGame->GetAimPoint() : Vector2(-1.0f, -1.0f); }

TolvaneGame *Game() { return dynamic_cast<TolvaneGame *>(gGame); }

boost::shared_ptr<Player> CurrentPlayer() {
    return gGame ? boost::dynamic_pointer_cast<Player>(gGame->GetPlayer().lock()) : boost::shared_ptr<Player>();
}

int Magazine() {
    boost::shared_ptr<Player> player = CurrentPlayer();
    return player && player->GetCurrentWeapon() ? player->GetCurrentWeapon()->magazineCount : -1;
}

std::string WeaponName() {
    boost::shared_ptr<Player> player = CurrentPlayer();
    return player && player->GetCurrentWeapon() ? player->GetCurrentWeapon()->name : std::string();
}

int Rotation() { return gGfx ? gGfx->GetDisplayRotation() : 0; }

// A documents folder whose settings a player of the phone left: the other
// landscape side.
void SaveTurnedSide(const testkit::TempDir &docs) {
    UserDefaults::Standard().Open(docs.File("defaults.json"));
    UserDefaults::Standard().SetNumber("StartupOrientation", 1);
    UserDefaults::Standard().Synchronize();
    UserDefaults::Standard().Open(std::string());
}

// Left, Right, Up, Down and the mouse, each in turn, on a profile.
void ExpectAimFollowsKeysAndMouse(bool turnedAndCalibrated) {
    testkit::TempDir docs;
    if (turnedAndCalibrated) SaveTurnedSide(docs);
    testkit::Recording rec = IntoLevel1(docs.Path());
    int start = kPlayPass;
    if (turnedAndCalibrated) {
        // Aim up and left, then Calibrate in the pause menu (which resumes):
        // that aim is the centre from then on.
        rec.presses.push_back({kPlayPass + 20, 206, 96});
        start = kPlayPass + 40;
    }
    std::vector<Vector2> seen;
    std::vector<int> rotations;
    auto look = [&seen, &rotations] {
        seen.push_back(Aim());
        rotations.push_back(Rotation());
    };
    // Left, Right, Up, Down in turn, then the mouse right and up.
    const int left = start, right = left + kSettle + 10, up = right + kSettle + 20, down = up + kSettle + 10,
              mouse = down + kSettle + 20, end = mouse + 10 + kSettle;
    rec.passes = end + 2;
    rec.more = [&](ShellHeadless &shell) {
        if (turnedAndCalibrated) {
            Hold(shell, DesktopControls::kAimUpKey, kPlayPass - 20, 12);
            Hold(shell, DesktopControls::kAimLeftKey, kPlayPass - 20, 12);
            shell.AddKey(kPlayPass, KeyFor(kPauseAction), true);
            shell.AddKey(kPlayPass + 1, KeyFor(kPauseAction), false);
        }
        shell.AddCall(left, look);
        Hold(shell, DesktopControls::kAimLeftKey, left, 10);
        shell.AddCall(right, look);
        Hold(shell, DesktopControls::kAimRightKey, right, 20);
        shell.AddCall(up, look);
        Hold(shell, DesktopControls::kAimUpKey, up, 10);
        shell.AddCall(down, look);
        Hold(shell, DesktopControls::kAimDownKey, down, 20);
        shell.AddCall(mouse, look);
        for (int i = 0; i < 6; ++i) shell.AddMouseAim(mouse + i, 10.0f, 0.0f);
        for (int i = 0; i < 4; ++i) shell.AddMouseAim(mouse + 6 + i, 0.0f, -10.0f);
        shell.AddCall(end, look);
    };
    testkit::PlayRecording(rec);
    ASSERT_EQ(seen.size(), 6u);
    // Calibrated or not, the aim starts in the middle.
    EXPECT_NEAR(seen[0].x, 240.0f, 4.0f);
    EXPECT_NEAR(seen[0].y, 160.0f, 4.0f);
    // Left: a third of the way to the left edge (a third of a second of a second's reach).
    EXPECT_NEAR(seen[1].x - seen[0].x, -80.0f, 12.0f);
    EXPECT_NEAR(seen[1].y, seen[0].y, 3.0f);
    // Right, twice as long: as far to the right of the middle.
    EXPECT_NEAR(seen[2].x - seen[0].x, 80.0f, 12.0f);
    EXPECT_NEAR(seen[2].y, seen[0].y, 3.0f);
    // Up (the screen's y grows downward), then Down twice as long.
    EXPECT_NEAR(seen[3].y - seen[2].y, -53.0f, 10.0f);
    EXPECT_NEAR(seen[3].x, seen[2].x, 3.0f);
    EXPECT_NEAR(seen[4].y - seen[2].y, 53.0f, 10.0f);
    // The mouse: 60 points right and 40 up, followed one for one.
    EXPECT_NEAR(seen[5].x - seen[4].x, 60.0f, 8.0f);
    EXPECT_NEAR(seen[5].y - seen[4].y, -40.0f, 8.0f);
    // The window never turned.
    for (int r : rotations) EXPECT_EQ(r, -90);
}

TEST(DesktopControlsEndToEnd, KeysAndTheMouseMoveTheCrosshairTheWayTheyPointOnAFreshProfile) {
    ExpectAimFollowsKeysAndMouse(false);
}

TEST(DesktopControlsEndToEnd, KeysAndTheMouseMoveTheCrosshairTheWayTheyPointWhateverWasSavedOrCalibrated) {
    // The other landscape side saved by an earlier run, and a calibration
    // made with the aim off-centre.
    ExpectAimFollowsKeysAndMouse(true);
}

// Up held in the main menu and in the pause menu, on a profile.
void ExpectMenusTurnNothing(bool turnedSaved) {
    testkit::TempDir docs;
    if (turnedSaved) SaveTurnedSide(docs);
    const int expectedSaved = turnedSaved ? 1 : -1;
    testkit::Recording rec = IntoLevel1(docs.Path());
    // Up for two seconds in the main menu before New Game, and again in
    // the pause menu, then Down as long there.
    for (testkit::Press &p : rec.presses) p.pass += 70;
    const int menuEnd = 65, paused = kPlayPass + 80, pausedEnd = paused + 130;
    rec.passes = pausedEnd + 2;
    std::vector<int> rotations, saved;
    std::vector<bool> pausedSeen;
    auto look = [&] {
        rotations.push_back(Rotation());
        saved.push_back(UserDefaults::Standard().GetInteger("StartupOrientation", -1));
        pausedSeen.push_back(Game() && Game()->GetFrontEnd().IsPaused());
    };
    rec.more = [&](ShellHeadless &shell) {
        Hold(shell, DesktopControls::kAimUpKey, 2, 60);
        shell.AddCall(menuEnd, look);
        shell.AddKey(paused, KeyFor(kPauseAction), true);
        shell.AddKey(paused + 1, KeyFor(kPauseAction), false);
        Hold(shell, DesktopControls::kAimUpKey, paused + 5, 60);
        shell.AddCall(paused + 65, look);
        Hold(shell, DesktopControls::kAimDownKey, paused + 66, 60);
        shell.AddCall(pausedEnd, look);
    };
    testkit::PlayRecording(rec);
    ASSERT_EQ(rotations.size(), 3u);
    for (size_t i = 0; i < rotations.size(); ++i) {
        EXPECT_EQ(rotations[i], -90) << i;
        EXPECT_EQ(saved[i], expectedSaved) << i;
    }
    EXPECT_FALSE(pausedSeen[0]);
    EXPECT_TRUE(pausedSeen[1]);
    EXPECT_TRUE(pausedSeen[2]);
    // Nor in the file.
    UserDefaults reread;
    reread.Open(docs.File("defaults.json"));
    EXPECT_EQ(reread.GetInteger("StartupOrientation", -1), expectedSaved);
}

TEST(DesktopControlsEndToEnd, HoldingAnAimKeyInTheMenusTurnsNothingAndSavesNothingOnAFreshProfile) {
    ExpectMenusTurnNothing(false);
}

TEST(DesktopControlsEndToEnd, HoldingAnAimKeyInTheMenusTurnsNothingAndChangesNoSavedSide) {
    ExpectMenusTurnNothing(true);
}

TEST(DesktopControlsEndToEnd, AnAimKeyHeldHalfTheWayLeavesTheCrosshairHalfWayAndItStays) {
    testkit::TempDir docs;
    testkit::Recording rec = IntoLevel1(docs.Path());
    std::vector<Vector2> seen;
    auto look = [&seen] { seen.push_back(Aim()); };
    const int half = kPlayPass, edge = half + 100, back = edge + 80;
    rec.passes = back + kSettle + 2;
    rec.more = [&](ShellHeadless &shell) {
        shell.AddCall(half, look);
        // About a second from the middle to the edge at the lowest cursor speed: half of it.
        Hold(shell, DesktopControls::kAimRightKey, half, 15);
        shell.AddCall(half + 15 + kSettle, look);
        shell.AddCall(half + 95, look);
        // Held on well past the edge: it stops there, and Left brings it back at once.
        Hold(shell, DesktopControls::kAimRightKey, edge, 60);
        shell.AddCall(edge + 60 + 15, look);
        Hold(shell, DesktopControls::kAimLeftKey, back, 15);
        shell.AddCall(back + kSettle, look);
    };
    testkit::PlayRecording(rec);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_NEAR(seen[0].x, 240.0f, 3.0f);
    EXPECT_NEAR(seen[1].x, 360.0f, 15.0f);
    EXPECT_NEAR(seen[2].x, seen[1].x, 2.0f);
    EXPECT_NEAR(seen[3].x, 480.0f, 6.0f);
    EXPECT_NEAR(seen[4].x, 360.0f, 15.0f);
    for (const Vector2 &p : seen) EXPECT_NEAR(p.y, 160.0f, 3.0f);
}

// A dodge is a reflex: the dodge key and the dodge button dodge as they go
// down, not when they are let go (held a moment, the offer's ball would
// have landed by then).
TEST(DesktopControlsEndToEnd, TheDodgeKeyAndButtonDodgeAsTheyGoDown) {
    testkit::TempDir docs;
    testkit::Recording rec = IntoLevel1(docs.Path());
    std::vector<float> dodge;
    auto look = [&dodge] {
        TolvaneGame *game = Game();
        dodge.push_back(game ? game->GetWorld().Client().GetRailCamera().GetDodgeEffectFrac() : -1.0f);
    };
    const int key = kPlayPass + 2, button = kPlayPass + 40;
    rec.passes = button + 20;
    rec.more = [&](ShellHeadless &shell) {
        // One offer open throughout.
        shell.AddCall(kPlayPass, [] {
            if (boost::shared_ptr<Player> player = CurrentPlayer()) player->RecvMessage("ShowDodge");
        });
        Hold(shell, KeyFor(kEvadeAction), key, 15);
        shell.AddCall(key + 3, look);  // 0: the key still down
        shell.AddCall(button, [&shell, button] {
            boost::shared_ptr<UIElement> evade;
            TolvaneGame *game = Game();
            if (!game || !game->resources.GetResource("pui_button_evade_01", evade)) return;
            const float x = 0.5f * (evade->boundsMin.x + evade->boundsMax.x);
            const float y = 0.5f * (evade->boundsMin.y + evade->boundsMax.y);
            shell.AddMouse(button + 1, x, y, 0);
            shell.AddMouse(button + 12, x, y, 3);
        });
        shell.AddCall(button + 4, look);  // 1: the button still held
    };
    testkit::PlayRecording(rec);
    ASSERT_EQ(dodge.size(), 2u);
    EXPECT_LT(dodge[0], 1.0f) << "no dodge while the key is held";
    EXPECT_LT(dodge[1], 1.0f) << "no dodge while the button is held";
}

TEST(DesktopControlsEndToEnd, HudKeysPressTheirButtonsOnlyWhereATouchWould) {
    testkit::TempDir docs;
    testkit::Recording rec = IntoLevel1(docs.Path());
    struct Look {
        Vector2 aim;
        int magazine;
        std::string weapon;
        bool paused;
        float dodge;
        bool window;
    };
    std::vector<Look> seen;
    auto look = [&seen] {
        TolvaneGame *game = Game();
        seen.push_back(Look{Aim(), Magazine(), WeaponName(), game && game->GetFrontEnd().IsPaused(),
                            game ? game->GetWorld().Client().GetRailCamera().GetDodgeEffectFrac() : -1.0f,
                            game && game->GetFrontEnd().GetMenus().GetPauseMenu().IsPauseMenuVisible()});
    };
    auto tap = [](ShellHeadless &shell, DesktopKey key, int pass) { Hold(shell, key, pass, 1); };
    // The ride past kPlayPass + 110 takes the HUD away for a while; the pause comes after.
    const int menu = 20, fire = kPlayPass, dodge = fire + 48, change = dodge + 12, reload = change + 31,
              pause = kPlayPass + 180, end = pause + 40;
    rec.passes = end + 2;
    rec.more = [&](ShellHeadless &shell) {
        // In the main menu there is no HUD: Escape pauses nothing.
        tap(shell, KeyFor(kPauseAction), menu);
        shell.AddCall(menu + 3, look);  // 0
        // Fire held a second and a half while Left moves the aim.
        shell.AddCall(fire, look);  // 1
        Hold(shell, KeyFor(kFireAction), fire, 45);
        Hold(shell, DesktopControls::kAimLeftKey, fire, 20);
        shell.AddCall(fire + 46, look);  // 2
        // Dodge: dimmed (nothing) until a dodge is offered, then it dodges.
        tap(shell, KeyFor(kEvadeAction), dodge);
        shell.AddCall(dodge + 3, [&look] {
            look();  // 3
            if (boost::shared_ptr<Player> player = CurrentPlayer()) player->RecvMessage("ShowDodge");
        });
        tap(shell, KeyFor(kEvadeAction), dodge + 6);
        shell.AddCall(dodge + 10, look);  // 4
        // Change weapon takes the shotgun; one shot, then Reload loads a shell.
        tap(shell, KeyFor(kChangeWeaponAction), change);
        shell.AddCall(change + 18, look);  // 5
        tap(shell, KeyFor(kFireAction), change + 20);
        shell.AddCall(reload, look);  // 6
        tap(shell, KeyFor(kReloadAction), reload);
        shell.AddCall(reload + 45, look);  // 7
        // Pause; while paused no other HUD key does anything, and Escape
        // presses the window's Resume.
        tap(shell, KeyFor(kPauseAction), pause);
        shell.AddCall(pause + 3, look);  // 8
        tap(shell, KeyFor(kChangeWeaponAction), pause + 6);
        tap(shell, KeyFor(kReloadAction), pause + 9);
        Hold(shell, KeyFor(kFireAction), pause + 12, 10);
        shell.AddCall(pause + 25, look);  // 9
        tap(shell, KeyFor(kPauseAction), pause + 27);
        shell.AddCall(end, look);  // 10
    };
    testkit::PlayRecording(rec);
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_FALSE(seen[0].paused);
    // A burst, and the aim moved left meanwhile.
    EXPECT_EQ(seen[1].weapon, "minigun");
    EXPECT_LT(seen[2].magazine, seen[1].magazine - 5);
    EXPECT_LT(seen[2].aim.x, seen[1].aim.x - 100.0f);
    EXPECT_EQ(seen[3].dodge, 1.0f);
    EXPECT_LT(seen[4].dodge, 1.0f);
    EXPECT_EQ(seen[5].weapon, "shotgun");
    EXPECT_EQ(seen[6].magazine, seen[5].magazine - 1);
    EXPECT_EQ(seen[7].magazine, seen[5].magazine);
    EXPECT_TRUE(seen[8].paused);
    EXPECT_TRUE(seen[9].paused);
    EXPECT_EQ(seen[9].weapon, seen[8].weapon);
    EXPECT_EQ(seen[9].magazine, seen[8].magazine);
    EXPECT_TRUE(seen[9].window);
    EXPECT_FALSE(seen[10].paused);
    EXPECT_FALSE(seen[10].window);
}

// Fire held into a pause and let go while the window is up: after Escape
// resumes, the gun is quiet.
TEST(DesktopControlsEndToEnd, FireLetGoWhilePausedDoesNotFireOnAfterTheResume) {
    testkit::TempDir docs;
    testkit::Recording rec = IntoLevel1(docs.Path());
    struct Look {
        int magazine;
        bool paused;
    };
    std::vector<Look> seen;
    auto look = [&seen] {
        TolvaneGame *game = Game();
        seen.push_back(Look{Magazine(), game && game->GetFrontEnd().IsPaused()});
    };
    const int fire = kPlayPass;
    rec.passes = fire + 72;
    rec.more = [&](ShellHeadless &shell) {
        shell.AddCall(fire, look);  // 0
        Hold(shell, KeyFor(kFireAction), fire, 20);
        shell.AddCall(fire + 9, look);  // 1
        Hold(shell, KeyFor(kPauseAction), fire + 10, 1);
        shell.AddCall(fire + 14, look);  // 2
        shell.AddCall(fire + 30, look);  // 3: the key went up at fire + 20
        Hold(shell, KeyFor(kPauseAction), fire + 32, 1);
        shell.AddCall(fire + 36, look);  // 4
        shell.AddCall(fire + 70, look);  // 5
    };
    testkit::PlayRecording(rec);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_LT(seen[1].magazine, seen[0].magazine);
    EXPECT_TRUE(seen[2].paused);
    EXPECT_TRUE(seen[3].paused);
    EXPECT_EQ(seen[3].magazine, seen[2].magazine);
    EXPECT_FALSE(seen[4].paused);
    EXPECT_FALSE(seen[5].paused);
    EXPECT_EQ(seen[5].magazine, seen[4].magazine);
}

// The crosshair's place before every pass from `from` to `to`, with a mouse
// move or a key recorded in between by `record`.
std::vector<Vector2> AimTrack(int from, int to, const std::function<void(ShellHeadless &)> &record) {
    testkit::TempDir docs;
    testkit::Recording rec = IntoLevel1(docs.Path());
    std::vector<Vector2> track;
    rec.passes = to + 2;
    rec.more = [&](ShellHeadless &shell) {
        for (int pass = from; pass <= to; ++pass) shell.AddCall(pass, [&track] { track.push_back(Aim()); });
        record(shell);
    };
    testkit::PlayRecording(rec);
    return track;
}

// The first index from `start` where the crosshair's x has left where it was there.
size_t FirstMove(const std::vector<Vector2> &track, size_t start) {
    size_t i = start;
    while (i < track.size() && std::fabs(track[i].x - track[start].x) < 0.5f) ++i;
    return i;
}

// Ticks from `start` (an index into the track) until the crosshair's x stays
// within `tolerance` of where it comes to rest; -1 when it never does.
int TicksToSettle(const std::vector<Vector2> &track, size_t start, float tolerance) {
    if (track.empty() || start >= track.size()) return -1;
    const float rest = track.back().x;
    for (size_t i = start; i < track.size(); ++i) {
        bool stays = true;
        for (size_t j = i; j < track.size() && stays; ++j) stays = std::fabs(track[j].x - rest) <= tolerance;
        if (stays) return int(i - start);
    }
    return -1;
}

// The desktop's aim is exact, not a sensor's: the crosshair follows a mouse
// move and an arrow key with only the client's own halfway step per tick.
// The input reaches the game after the tick of the pass it came in, so the
// crosshair starts to move on the next one. A 200-point mouse move is then
// within 5 % in four ticks and within 2 % in six; a held key moves it from
// its first tick, faster over the first few, and after the release it moves
// less than a point a tick within four ticks.
TEST(DesktopControlsEndToEnd, TheCrosshairSettlesSoonAfterAMouseMoveAndStopsSoonAfterAKey) {
    const int move = kPlayPass;
    const std::vector<Vector2> mouse =
        AimTrack(move, move + 40, [&](ShellHeadless &shell) { shell.AddMouseAim(move, 200.0f, 0.0f); });
    ASSERT_EQ(mouse.size(), 41u);
    EXPECT_NEAR(mouse.front().x, 240.0f, 3.0f);
    EXPECT_NEAR(mouse.back().x - mouse.front().x, 200.0f, 6.0f);
    const size_t first = FirstMove(mouse, 0);
    EXPECT_LE(first, 2u) << "passes before the crosshair answers a mouse move";
    const int within5 = TicksToSettle(mouse, first, 10.0f), within2 = TicksToSettle(mouse, first, 4.0f);
    EXPECT_GE(within5, 0);
    EXPECT_LE(within5, 4) << "ticks for a 200-point mouse move to come within 5 %";
    EXPECT_LE(within2, 6) << "ticks for a 200-point mouse move to come within 2 %";

    const int press = kPlayPass, release = press + 30;
    const std::vector<Vector2> key = AimTrack(press, release + 30, [&](ShellHeadless &shell) {
        shell.AddKey(press, DesktopControls::kAimRightKey, true);
        shell.AddKey(release, DesktopControls::kAimRightKey, false);
    });
    ASSERT_EQ(key.size(), 61u);
    EXPECT_LE(FirstMove(key, 0), 2u) << "passes before the crosshair answers a key";
    // Each of the first steps longer than the one before, then a steady speed
    // (three passes take five 0.02-second samples).
    std::vector<float> steps;
    for (size_t i = 1; i < 6; ++i) steps.push_back(key[i].x - key[i - 1].x);
    for (size_t i = 2; i < 4; ++i) EXPECT_GT(steps[i], steps[i - 1]) << i;
    EXPECT_NEAR(key[29].x - key[26].x, key[26].x - key[23].x, 1.0f);
    EXPECT_GT(key[29].x - key[26].x, 10.0f);
    // Within two points of its rest, so that every later step is less than one.
    const int stop = TicksToSettle(key, size_t(release - press), 2.0f);
    std::printf("mouse: answers after %d passes, within 5%% in %d ticks, within 2%% in %d; key: stops %d ticks "
                "after its release\n",
                int(first), within5, within2, stop);
    EXPECT_GE(stop, 0);
    EXPECT_LE(stop, 4) << "ticks for the crosshair to stop after the key's release";
}

// The loading screen's "Click to go on" answers the keyboard as it answers a
// click: each key the bindings give to the tap on the world, pressed and let
// go through the window's controls, starts the level.
// Each key the bindings give to the tap on the world, with a fresh
// undrawn recording into level1 to play it in.
void ForEachTapKey(const std::function<void(DesktopKey, testkit::Recording &)> &play) {
    const std::vector<DesktopKey> keys = KeyBindings::InUse().KeysFor(kWorldTapAction);
    ASSERT_FALSE(keys.empty());
    for (DesktopKey key : keys) {
        SCOPED_TRACE(DesktopKeyName(key));
        testkit::TempDir docs;
        testkit::Recording rec = IntoLevel1(docs.Path());
        rec.drawEvery = INT_MAX;
        play(key, rec);
    }
}

TEST(DesktopControlsEndToEnd, TheTapKeysGoOnFromTheLoadingScreenAsAClickDoes) {
    ForEachTapKey([](DesktopKey key, testkit::Recording &rec) {
        rec.presses.pop_back();  // no click on the loading screen
        rec.passes = 500;
        int waiting = -1, pressed = -1, started = -1;
        testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
            TolvaneGame *game = Game();
            if (!game || game->GetFrontEnd().GetLevelName() != "level1") return;
            const LoadScreen &screen = game->GetFrontEnd().GetLoadScreen();
            if (screen.enabled && screen.levelLoaded) {
                if (waiting < 0) waiting = pass;
                // Well after the screen takes taps at all.
                if (pressed < 0 && pass >= waiting + 15) {
                    shell.AddKey(pass, key, true);
                    shell.AddKey(pass + 2, key, false);
                    pressed = pass;
                }
            } else if (waiting >= 0 && started < 0) {
                started = pass;
                RequestShellTermination(true);
            }
        });
        ASSERT_GE(waiting, 0) << "no loading screen waited for a tap";
        ASSERT_GE(pressed, 0);
        ASSERT_GE(started, 0) << "the key did not start the level";
        EXPECT_LT(started, pressed + 10);
    });
}

// Over level1's opening caption, its "Click to go on" showing, each tap key
// ends the caption as a click on the picture does: the cinematic is over a
// few passes after the key is let go, long before its own time.
TEST(DesktopControlsEndToEnd, TheTapKeysEndACaptionThatAsksForAClick) {
    ForEachTapKey([](DesktopKey key, testkit::Recording &rec) {
        rec.passes = 400;
        int released = -1, ended = -1;
        testkit::PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
            TolvaneGame *game = Game();
            if (!game || game->GetFrontEnd().GetLevelName() != "level1" || game->GetFrontEnd().GetLoadScreen().enabled)
                return;
            LetterBox &box = game->GetFrontEnd().GetLetterBox();
            boost::shared_ptr<UIElement> prompt = box.tapPrompt.lock();
            if (released < 0) {
                if (!box.enabled || !box.SkipAllowed() || !prompt || !prompt->visible) return;
                shell.AddKey(pass, key, true);
                shell.AddKey(pass + 2, key, false);
                released = pass + 2;
            } else if (ended < 0 && !game->GetWorld().IsCinematicRunning()) {
                ended = pass;
                RequestShellTermination(true);
            }
        });
        ASSERT_GE(released, 0) << "no caption asked for a click";
        ASSERT_GE(ended, 0) << "the caption never ended";
        EXPECT_LE(ended, released + 10) << "the key did not end the caption";
    });
}

// What a key held through a scene change meets: the shell's mouse clicks
// (through the window's controls, while the game holds the key's press on
// its HUD button), from the main menu's Resume into "level1" at a saved
// checkpoint, then a death or Save and Quit while the key stays down.
enum class HeldThrough { kDeath, kSaveAndQuit };

struct HeldKeyPlay {
    int startedAgain = -1;  // the pass the level started after the scene change
    int loadScreenAgain = -1;
    int magazineAtStart = -1, magazineLater = -1;
    bool resumedFromMenuAgain = false;
};

HeldKeyPlay PlayWithAKeyHeld(DesktopKey key, HeldThrough through) {
    testkit::TempDir docs;
    {
        CheckpointSaveData saved;
        saved.mapName = "level1";
        saved.skyName = "skydome_mars";
        saved.difficulty = "cadet";
        saved.checkpointNumber = 2.0f;
        saved.railPosition = 60.0f;
        saved.inventory.weaponName = "minigun";
        saved.inventory.bullets = 200;
        saved.inventory.shells = 20;
        saved.inventory.valid = true;
        testkit::WriteCheckpointIn(docs.Path(), saved);
    }
    testkit::Recording rec;
    rec.documents = docs.Path();
    rec.passes = 1400;
    rec.drawEvery = INT_MAX;
    rec.sway = false;
    rec.window = true;
    HeldKeyPlay seen;
    enum Step { kMenu, kFirstLoad, kPlaying, kChanged, kMenuAgain, kLoadAgain, kStarted } step = kMenu;
    int nextClick = 0, startedPass = -1, keyDown = -1;
    rec.more = [&](ShellHeadless &shell) {
        shell.SetPassHook([&](int pass) {
            TolvaneGame *game = testkit::Game();
            if (!game || pass < 30) return;
            auto click = [&](const Vector2 &at) {
                if (pass < nextClick) return;
                shell.AddMouse(pass, at.x, at.y, 0);
                shell.AddMouse(pass + 2, at.x, at.y, 3);
                nextClick = pass + 20;
            };
            auto resume = [&]() {
                boost::shared_ptr<UIElement> button;
                if (game->GetFrontEnd().GetLevelName() != "mainmenu" || game->GetLoader().IsLevelLoadPending() ||
                    game->GetLoader().IsCheckpointLoadPending() ||
                    !game->resources.GetResource("MainMenu_button_resume_game_01", button))
                    return;
                click(Vector2(0.5f * (button->boundsMin.x + button->boundsMax.x),
                              0.5f * (button->boundsMin.y + button->boundsMax.y)));
            };
            const bool waitsForTap = game->GetFrontEnd().GetLevelName() == "level1" && game->GetFrontEnd().GetLoadScreen().enabled &&
                                     game->GetFrontEnd().GetLoadScreen().levelLoaded;
            const bool playing = game->GetFrontEnd().GetLevelName() == "level1" && !game->GetFrontEnd().GetLoadScreen().enabled &&
                                 !game->GetFrontEnd().IsPaused() && !game->GetWorld().InPlay().levelSetupInProgress;
            switch (step) {
            case kMenu:
                // Clicked again until it takes (the menu may still be fading in).
                resume();
                if (game->GetLoader().IsCheckpointLoadPending()) step = kFirstLoad;
                break;
            case kFirstLoad:
                if (waitsForTap) click(Vector2(240.0f, 160.0f));
                if (playing) {
                    step = kPlaying;
                    startedPass = pass;
                }
                break;
            case kPlaying:
                if (pass == startedPass + 20) {
                    shell.AddKey(pass, key, true);
                    keyDown = pass;
                }
                if (keyDown < 0 || pass < keyDown + 10) break;
                if (through == HeldThrough::kDeath) {
                    Properties hit;
                    hit.Set("damage", 1000.0f);
                    if (Player *player = testkit::ThePlayer(*game)) player->RecvMessage("TakeDamage", hit);
                    step = kChanged;
                } else if (!game->GetFrontEnd().IsPaused()) {
                    shell.AddKey(pass, KeyFor(kPauseAction), true);
                    shell.AddKey(pass + 1, KeyFor(kPauseAction), false);
                    nextClick = pass + 10;
                    step = kChanged;
                }
                break;
            case kChanged:
                if (through == HeldThrough::kSaveAndQuit) {
                    boost::shared_ptr<UIElement> window = game->GetFrontEnd().GetMenus().GetPauseMenu().pauseMenu.lock();
                    boost::shared_ptr<UIElement> button;
                    if (game->GetFrontEnd().GetLevelName() == "level1" && window && game->GetFrontEnd().GetMenus().GetPauseMenu().IsPauseMenuVisible() &&
                        (button = ShownButton(window, "OnClickPause_SaveAndQuit")))
                        click(Vector2(0.5f * (button->boundsMin.x + button->boundsMax.x),
                                      0.5f * (button->boundsMin.y + button->boundsMax.y)));
                    if (game->GetFrontEnd().GetLevelName() == "mainmenu") step = kMenuAgain;
                    break;
                }
                if (waitsForTap) {
                    seen.loadScreenAgain = pass;
                    step = kLoadAgain;
                }
                break;
            case kMenuAgain:
                resume();
                if (game->GetLoader().IsCheckpointLoadPending()) {
                    seen.resumedFromMenuAgain = true;
                    step = kLoadAgain;
                }
                break;
            case kLoadAgain:
                if (waitsForTap) {
                    if (seen.loadScreenAgain < 0) seen.loadScreenAgain = pass;
                    click(Vector2(240.0f, 160.0f));
                }
                if (playing) {
                    seen.startedAgain = pass;
                    if (Player *player = testkit::ThePlayer(*game))
                        if (player->GetCurrentWeapon()) seen.magazineAtStart = player->GetCurrentWeapon()->magazineCount;
                    step = kStarted;
                }
                break;
            case kStarted:
                if (pass == seen.startedAgain + 30) {
                    if (Player *player = testkit::ThePlayer(*game))
                        if (player->GetCurrentWeapon()) seen.magazineLater = player->GetCurrentWeapon()->magazineCount;
                    // Only now is the key let go.
                    shell.AddKey(pass, key, false);
                }
                if (pass == seen.startedAgain + 35) RequestShellTermination(true);
                break;
            }
        });
    };
    RequestShellTermination(false);
    testkit::PlayRecording(rec);
    RequestShellTermination(false);
    return seen;
}

// Fire held from before the death through the checkpoint's loading screen:
// a click on the screen still starts the level, and the gun, its key never
// let go, stays quiet once it has.
TEST(DesktopControlsEndToEnd, AKeyHeldAcrossADeathLeavesTheLoadingScreenTakingClicks) {
    const HeldKeyPlay seen = PlayWithAKeyHeld(KeyFor(kFireAction), HeldThrough::kDeath);
    ASSERT_GE(seen.loadScreenAgain, 0) << "no loading screen after the death";
    ASSERT_GE(seen.startedAgain, 0) << "the click on the loading screen did not start the level";
    EXPECT_LT(seen.startedAgain - seen.loadScreenAgain, 40);
    EXPECT_EQ(seen.magazineLater, seen.magazineAtStart);
}

// Dodge held into the pause menu, through Save and Quit, the main menu's
// Resume and the loading screen: every click lands.
TEST(DesktopControlsEndToEnd, AKeyHeldAcrossSaveAndQuitLeavesTheLoadingScreenTakingClicks) {
    const HeldKeyPlay seen = PlayWithAKeyHeld(KeyFor(kEvadeAction), HeldThrough::kSaveAndQuit);
    ASSERT_TRUE(seen.resumedFromMenuAgain) << "never back on the main menu's Resume";
    ASSERT_GE(seen.loadScreenAgain, 0) << "no loading screen after Resume";
    ASSERT_GE(seen.startedAgain, 0) << "the click on the loading screen did not start the level";
    EXPECT_LT(seen.startedAgain - seen.loadScreenAgain, 40);
}

}  // namespace
