/*
 * Plays the game headless for tests, either under a probe that is called on each pass or under the
 * bot, and checks what comes out. PlayProbed builds a private copy of the content, scripts the
 * input and runs the shell to its end. The bot functions go through PlayBotPrinting, which returns
 * the report and the printed lines together, and the Expect functions then judge both. Other
 * helpers work on the running game from inside a pass, or on the checkpoint and challenge files in
 * a documents folder before or after a run.
 */
#include "kit/LevelPlay.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <boost/pointer_cast.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Engine/UIElement.h"
#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/UserDefaults.h"
#include "code/game/TolvaneGame.h"
#include "code/game/challenge/ChallengeRecord.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/objects/BreakableObject.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/CheckpointSavegame.h"
#include "code/game/save/Settings.h"
#include "code/game/script/TolvaneGameScript.h"
#include "code/game/shell/AccelFilter.h"
#include "code/game/shell/TolvaneAppDelegate.h"
#include "kit/DebugCapture.h"
#include "kit/EndToEnd.h"
#include "kit/FrameScan.h"
#include "kit/ScopedEnv.h"
#include "kit/TempDir.h"

namespace testkit {

// The probe sees the game as the previous pass left it, before the shell's own work for this one.
// The count goes up even while there is no game, so the numbers match the shell's passes rather
// than the game's.
void ProbedShell::BeforeGamePass() {
    TolvaneGame *game = Game();
    if (game && probe) probe(pass, *game);
    ++pass;
    ShellHeadless::BeforeGamePass();
}

// The caller gets no result: what a test wants to know has to be gathered by the probe or through
// play.frames. A failed copy of the content ends the function before anything is played.
void PlayProbed(const std::string &level, int passes, const Probe &probe, const ProbedPlay &play) {
    ScopedEnv env;
    TempDir content, fresh;
    std::error_code error;
    std::filesystem::copy(DesktopResourceFolder(), content.Path(), std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    // The line goes at the end of the copied script, where a later assignment wins over an earlier
    // one. The temporary stream closes with this statement, so the text is on disk before the game
    // reads it.
    std::ofstream(content.File("TolvaneGame.lua"), std::ios::app) << "\nStartLevel = \"" << level << "\"\n";
    // A folder given by the caller outlives the run, so its files can be prepared before and
    // looked at afterwards; the fresh one goes when this function returns.
    const std::string docs = play.documents.empty() ? fresh.Path() : play.documents;
    env.Set("TOLVANE_DATA", content.Path().c_str());
    env.Set("TOLVANE_DOCUMENTS", docs.c_str());
    UserDefaults::Standard().Open(docs + "/defaults.json");
    AccelResetFilter();
    ProbedShell shell;
    shell.probe = probe;
    shell.SetPasses(passes);
    shell.SetDrawSample(play.drawEvery);
    for (int pass : play.captures) shell.CaptureFrame(pass);
    ShellTouchEvent tap;
    // A finger goes down in the middle of the 480 x 320 screen and comes up two passes later, to
    // tap the loading screen away.
    tap.touches.push_back(ShellTouch{240.0f, 160.0f, 0});
    tap.changed = 1;
    shell.AddTouches(kStartLevelTapPass, kShellTouchesBegan, tap);
    tap.touches[0].phase = 3;
    shell.AddTouches(kStartLevelTapPass + 2, kShellTouchesEnded, tap);
    // The same tilt on each pass keeps the device still in the hand, and the fixed seed below
    // takes chance out of the comparison between runs.
    for (int pass = 0; pass < passes; ++pass) shell.AddTilt(pass, -0.15, 0.05, -0.98);
    shell.AddRandomSeed(1, 1234);
    FrameScan scan;
    // The scan has to be attached before the run to see its frames.
    scan.Watch(shell);
    int status;
    {
        // The delegate lives in a block of its own, so it is gone before the frames are copied and
        // judged, while the shell it refers to still exists.
        TolvaneAppDelegate delegate(shell);
        status = shell.Run(delegate);
        delegate.ReleaseServices();
    }
    if (play.frames)
        for (const HeadlessFrame &frame : shell.Frames()) play.frames->push_back(Shrink(frame));
    scan.ExpectClean();
    EXPECT_EQ(status, 0);
    // The standard defaults and the tilt filter are shared by the whole process, so both are set
    // again for whatever test comes next.
    UserDefaults::Standard().Open(std::string());
    AccelResetFilter();
}

// Null before there is a game and also when gGame is of another type.
TolvaneGame *Game() { return dynamic_cast<TolvaneGame *>(gGame); }

// The lock is let go on return, so the pointer does not keep the player alive. Ask again on each
// pass rather than store it.
Player *ThePlayer(TolvaneGame &game) { return dynamic_cast<Player *>(game.GetPlayer().lock().get()); }

bool Exists(TolvaneGame &game, const std::string &name) { return bool(game.GetObjectManager().Get(name)); }

// Meant to be called on pass after pass: it does nothing until the named level sits paused behind
// its loading screen with no load pending, and then starts it.
void StartWhenLoaded(TolvaneGame &game, const std::string &level) {
    if (game.GetFrontEnd().GetLevelName() == level && game.GetFrontEnd().IsPaused() && game.GetFrontEnd().GetLoadScreen().enabled &&
        !game.GetLoader().IsLevelLoadPending() && !game.GetLoader().IsCheckpointLoadPending())
        game.GetLoader().StartLevel();
}

bool TapWidget(ShellHeadless &shell, TolvaneGame &game, const std::string &name, int pass) {
    boost::shared_ptr<UIElement> widget;
    if (!game.resources.GetResource(name, widget)) return false;
    // The tap goes to the middle of the widget's bounds: from 100 to 140 across, it lands at 120.
    // A name that is not among the resources sends no tap and gives false.
    Tap(shell, pass, 0.5f * (widget->boundsMin.x + widget->boundsMax.x), 0.5f * (widget->boundsMin.y + widget->boundsMax.y));
    return true;
}

float RailPosition(TolvaneGame &game) {
    float position = 0.0f;
    game.GetWorld().Client().GetRailCamera().SaveCheckpoint(position);
    return position;
}

bool ReadCheckpointIn(const std::string &documents, CheckpointSaveData &out) {
    FILE *file = fopen((documents + "/checkpoint").c_str(), "rb");
    if (!file) return false;
    CheckpointRecordBytes bytes;
    const size_t count = fread(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    // A file shorter than a record is refused before decoding, which leaves out as the caller had
    // it.
    if (count != bytes.size()) return false;
    DecodeCheckpointRecord(bytes, out);
    return true;
}

void WriteCheckpointIn(const std::string &documents, const CheckpointSaveData &data) {
    CheckpointRecordBytes bytes;
    EncodeCheckpointRecord(data, bytes);
    std::ofstream(documents + "/checkpoint", std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// The index counts title lines from 0 in file order, so it relies on the list having each title on
// a line of its own, spaced exactly as searched for. A title that is not there gives -1.
int ChallengeIndex(const std::string &title) {
    std::ifstream file(DesktopResourceFolder() + "/Challenges.lua");
    int index = 0;
    for (std::string line; std::getline(file, line);) {
        const size_t at = line.find("title = \"");
        if (at == std::string::npos) continue;
        // Nine characters lie before the title itself, title = and the opening quote. The closing
        // quote is compared too, so "Run" does not match "Run 2".
        if (line.compare(at + 9, title.size() + 1, title + "\"") == 0) return index;
        ++index;
    }
    return -1;
}

// The capture spans the whole ride, so lines holds what was printed from start to end, ready for
// FaultLines.
BotReport PlayBotPrinting(const BotOptions &options, std::string &lines) {
    DebugCapture capture;
    BotReport report = PlayBot(options);
    lines = capture.All();
    return report;
}

BotReport PlayBotFromEmptyCheckpoint(const std::string &level, int checkpoint, const Vector3 &at, int passes,
                                     std::string &lines) {
    BotOptions options;
    options.level = level;
    options.dodge = false;
    options.passes = passes;
    // Capturing at by reference works because the ride is over before this call returns.
    return PlayBotFromEmptyCheckpoint(
        options, checkpoint, [&](TolvaneCamera &camera) { camera.JumpToNearestPoint(at); }, lines);
}

// The options are taken by value since their more hook is replaced here. At the chosen pass the
// running level is turned into a checkpoint with empty guns, saved and loaded straight back, and
// the bot plays on from there.
BotReport PlayBotFromEmptyCheckpoint(BotOptions options, int checkpoint,
                                     const std::function<void(TolvaneCamera &)> &place, std::string &lines,
                                     const std::vector<std::string> &give) {
    // The level runs from a few passes after its loading screen's tap.
    const int save = kStartLevelTapPass + 10;
    // The caller's hook is copied out first; calling options.more from inside its own replacement
    // would recurse without end.
    const std::function<void(ShellHeadless &)> more = options.more;
    options.more = [&](ShellHeadless &shell) {
        if (more) more(shell);
        // The call runs later, during the ride, yet may refer to this function's arguments because
        // PlayBotPrinting below returns only after the ride.
        shell.AddCall(save, [&] {
            TolvaneGame *game = Game();
            Player *player = game ? ThePlayer(*game) : nullptr;
            if (!player) return;
            place(game->GetWorld().Client().GetRailCamera());
            if (TolvaneGameScript *script = game->GetWorld().GetGameScript()) {
                // Each name is pasted into the Lua text as a field of PlayerWeapons, and
                // luaL_dostring gives 0 when the text ran without error. Without a game script the
                // weapons are passed over silently.
                for (const std::string &weapon : give)
                    EXPECT_EQ(luaL_dostring(script->GetState(),
                                            ("game:Get('player1'):Message('GiveWeapon', PlayerWeapons." + weapon + ")")
                                                .c_str()),
                              0)
                        << weapon;
            }
            game->GetWorld().SetLevelCheckpoint(float(checkpoint));
            // Emptied after the weapons are given, so that ammunition coming with them goes too,
            // and before the save, so that the record holds empty guns.
            for (AmmoType kind : {Shells, Bullets, Cells}) player->SetAmmoCountForType(kind, 0);
            for (unsigned int slot = 0; slot < 3; ++slot) player->SetWeaponMagazineCount(slot, 0);
            ::SaveCheckpoint();
            game->GetLoader().DeferLoadCheckpoint(true);
        });
    };
    return PlayBotPrinting(options, lines);
}

// With a checkpoint to start from, the recording gets no level name and the record is put in the
// documents folder, which must exist by then. RideToPlay, told that the ride is resumed, asks for
// that record to be loaded.
Recording LevelRide(const std::string &level, int passes, const std::string &documents,
                    const CheckpointSaveData *from) {
    Recording rec = StillRecording(from ? std::string() : level, passes, kOnlyCaptures);
    rec.documents = documents;
    rec.window = true;
    if (from) WriteCheckpointIn(documents, *from);
    return rec;
}

// Called on each pass, this takes the ride through its loading screens and returns null until the
// wanted level is in play. nextTap belongs to the caller and has to keep its value from call to
// call.
Player *RideToPlay(ShellHeadless &shell, const std::string &level, bool resumed, int pass, int &nextTap) {
    TolvaneGame *game = Game();
    if (pass == 1) SetHelpTextEnabled(false);
    if (!game) return nullptr;
    // Resume, as the main menu's.
    if (resumed && pass == 30) game->GetLoader().DeferLoadCheckpoint(false);
    if (game->GetFrontEnd().GetLoadScreen().enabled) {
        if (game->GetFrontEnd().GetLoadScreen().levelLoaded && pass >= nextTap) {
            Tap(shell, pass, 240.0f, 160.0f);
            // Taps are at least 20 passes apart: after one at pass 100, the next comes at pass 120
            // if the loading screen is still there.
            nextTap = pass + 20;
        }
        return nullptr;
    }
    if (game->GetFrontEnd().GetLevelName() != level || game->GetWorld().InPlay().levelSetupInProgress) return nullptr;
    return ThePlayer(*game);
}

// The objects are gathered first and dealt with afterwards, because taking pickups and breaking
// crates can change the very collection being walked. The shared pointers keep them alive in
// between.
Takings TakeEverything(TolvaneGame &game, Player &player) {
    Takings takings;
    std::vector<boost::shared_ptr<GameObject> > pickups, crates;
    for (const auto &entry : game.GetObjectManager().objects.pairs) {
        const boost::shared_ptr<GameObject> &object = entry.second;
        if (PickupItem *item = dynamic_cast<PickupItem *>(object.get())) {
            bool fromCrate = false;
            item->properties.Get<bool>(BreakableObject::kItemFromBreakableKey, fromCrate);
            // Uncounted pickups are listed as supplies. A counted one that came from a crate is in
            // no list, but it is still taken with the others.
            if (!PickupItem::Counted(*item))
                takings.supplies.push_back(item->name);
            else if (!fromCrate)
                (item->isSecret ? takings.secrets : takings.items).push_back(item->name);
            pickups.push_back(object);
        } else if (dynamic_cast<BreakableObject *>(object.get()) && object->GetHealth() > 0) {
            Properties::const_iterator where;
            // Breakables that hold no item are left standing and unlisted.
            if (!object->properties.Find(Hash("spawn_item"), where)) continue;
            takings.crates.push_back(object->name);
            crates.push_back(object);
        }
    }
    for (const boost::shared_ptr<GameObject> &item : pickups) {
        player.TakePickup(*item, &game.GetProgress());
        game.GetObjectManager().Release(item);
    }
    for (const boost::shared_ptr<GameObject> &crate : crates) {
        Properties damage;
        damage.Set("damage", 100000.0f);
        // One blow far above ordinary health breaks the crate. What falls out was not there when
        // the pickups were gathered, so this call does not take it.
        crate->RecvMessage("TakeDamage", damage);
    }
    return takings;
}

void ExpectTheBotFinishesFromEmptyCheckpoint(const std::string &level, const EmptyCheckpoint &checkpoint, int items,
                                             int secrets, const std::vector<std::string> &allowed) {
    std::string lines;
    const BotReport report =
        PlayBotFromEmptyCheckpoint(level, checkpoint.number, Vector3(0.0f, 72.0f, checkpoint.z), 30 * 60 * 4, lines);
    EXPECT_EQ(FaultLines(lines, allowed), "");
    ExpectStatisticsReachedAlive(report);
    EXPECT_EQ(report.itemsTotal, items);
    EXPECT_EQ(report.secretsTotal, secrets);
    ExpectNothingFromOutOfSight(report);
    std::printf("%s from checkpoint %d with empty guns: statistics at pass %d, %d kills, %d pickup taps; %s\n",
                level.c_str(), checkpoint.number, report.statsPass, report.kills, report.pickupTaps,
                SightFigures(report).c_str());
}

// GoogleTest takes letters and digits in such names and wants them unique, so two checkpoints of a
// suite cannot share a number.
std::string EmptyCheckpointName(const ::testing::TestParamInfo<EmptyCheckpoint> &info) {
    return "Checkpoint" + std::to_string(info.param.number);
}

// The difficulty alone names the test, so a suite can hold one ride for each difficulty.
std::string RideName(const ::testing::TestParamInfo<Ride> &info) { return info.param.difficulty; }

BotOptions RideOptions(const std::string &level, const Ride &ride, int passes) {
    BotOptions options;
    options.level = level;
    options.difficulty = ride.difficulty;
    options.dodge = ride.dodge;
    options.passes = passes;
    return options;
}

// A negative statsPass means that the statistics screen was not reached. Deaths are checked apart
// from that, since a ride can die and still arrive.
void ExpectStatisticsReachedAlive(const BotReport &report) {
    EXPECT_GE(report.statsPass, 0) << "no statistics screen in " << report.passesRun << " passes; deaths "
                                   << report.deaths << ", lowest health " << report.lowestHealth
                                   << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.deaths, 0);
}

std::string SightFigures(const BotReport &report) {
    char line[160];
    std::snprintf(line, sizeof line, "%d attacks begun, the least shown of what of an attacker lay on the screen %.2f", report.attackStarts,
                  double(report.smallestAttackShare));
    // The first text is copied into figures before line is written over. The descriptions are
    // joined as strings, so their length does not count against the buffer.
    std::string figures = line + (" (" + report.smallestAttackWhat + ")");
    std::snprintf(line, sizeof line, "; %d dodges offered, the least of their source on screen %.2f",
                  report.dodgeOffersMeasured, double(report.smallestDodgeShare));
    figures += line + (" (" + report.smallestDodgeWhat + ")");
    // The smallest share of each level's attackers.
    for (const auto &level : report.smallestAttackShareByLevel) {
        // Comparing with the first entry puts the heading before that one and a comma before the
        // rest, as in "; by level: a 0.40, b 0.55".
        std::snprintf(line, sizeof line, "%s %s %.2f", level == *report.smallestAttackShareByLevel.begin() ? "; by level:" : ",",
                      level.first.c_str(), double(level.second));
        figures += line;
    }
    return figures;
}

void ExpectNothingFromOutOfSight(const BotReport &report) {
    // A ride that measured nothing would pass whatever the game did; one
    // whose monsters all fell before they struck has nothing to measure.
    if (report.blowsTaken > 0) {
        EXPECT_GT(report.attackStarts, 0) << report.blowsTaken << " blows taken from " << report.monstersMet
                                          << " monsters met, no attack start measured";
    }
    EXPECT_EQ(report.unfairAttacks, 0) << report.unseenWhat;
    EXPECT_EQ(report.unseenBlows, 0) << report.unseenWhat;
    EXPECT_EQ(report.unseenDodgeOffers, 0) << report.unseenWhat;
    ExpectSuppliedWhenDry(report);
    ExpectFairFrames(report.frames);
}

// The unanswered holds of the levels are added up, so one bad level fails the whole ride, and a
// report without levels passes.
void ExpectSuppliedWhenDry(const BotReport &report) {
    int unanswered = 0;
    for (const BotLevelRecord &level : report.levels) unanswered += level.dryHoldsUnanswered;
    EXPECT_EQ(unanswered, 0) << "held fights with no gun able to fire and no box of its ammunition shown:\n"
                             << report.dryWhat;
}

std::string TableRows(const BotReport &report, const std::string &way) {
    std::string rows;
    for (const BotLevelRecord &level : report.levels) {
        char row[300];
        // Passes become seconds at 30 to the second, so 45 passes print as 1.5 s. A negative
        // supply time stands for no measurement and prints as 0.0.
        std::snprintf(row, sizeof row,
                      "BOT TABLE | %s | %s | %s | %d | %d | %.1f s | %d held dry, %d unanswered, slowest box %.1f s\n",
                      level.level.c_str(), way.c_str(), level.won ? "won" : "not won", level.deaths,
                      level.lowestHealth, level.longestDryPasses / 30.0, level.dryHolds, level.dryHoldsUnanswered,
                      level.slowestSupplyPasses < 0 ? 0.0 : level.slowestSupplyPasses / 30.0);
        rows += row;
    }
    return rows + FrameRows(report.frames, way);
}

void PrintRide(const BotOptions &options, const BotReport &report) {
    std::printf("%s on %s: statistics at pass %d, lowest health %d, %d of %d shots hit for %.0f damage, %d kills, "
                "%d reloads, %d changes, %d shakes, %d dodges, %d pickup taps, items %d / %d, secrets %d / %d; "
                "%s\n",
                options.level.c_str(), options.difficulty.c_str(), report.statsPass, report.lowestHealth,
                report.shotsHit, report.shotsFired, report.damageDelivered, report.kills, report.reloads,
                report.weaponChanges, report.shakes, report.dodges, report.pickupTaps, report.itemsTaken,
                report.itemsTotal, report.secretsTaken, report.secretsTotal, SightFigures(report).c_str());
    // Flushed so that the line appears even if the process ends abruptly later on.
    std::fflush(stdout);
}

// Reads the result back from disk instead of believing the report: a challenge is given just the
// title, level and difficulty that the bot met, the saved results are loaded onto it, and it is
// asked whether it is complete.
bool SavedAsPassed(const std::string &documents, const BotReport &report) {
    // A challenge known only by its identity lacks its script's functions; it says so.
    DebugCapture quiet;
    Properties identity;
    identity.Set<std::string>("title", report.challengeTitle);
    identity.Set<std::string>("level", report.challengeLevel);
    identity.Set<std::string>("difficulty", report.challengeDifficulty);
    Challenge::ChallengeList saved;
    saved.emplace_back(new Challenge::Challenge);
    saved.back()->ReadTable(identity);
    Challenge::LoadResults(documents + "/challenges", saved);
    return saved.back()->IsComplete();
}

// The options' own challenge and documents are replaced. An unknown title adds a failure and
// returns an empty run without playing.
ChallengeRun PlayChallenge(const std::string &title, BotOptions options) {
    ChallengeRun run;
    options.challenge = ChallengeIndex(title);
    if (options.challenge < 0) {
        ADD_FAILURE() << "no challenge \"" << title << "\" in the list";
        return run;
    }
    TempDir docs;
    options.documents = docs.Path();
    run.report = PlayBotPrinting(options, run.lines);
    // Has to be read here, before the temporary folder goes with docs at the end of the function.
    run.saved = SavedAsPassed(docs.Path(), run.report);
    return run;
}

void ExpectPassedAndSaved(const ChallengeRun &run, const std::string &title, const std::string &level) {
    const BotReport &report = run.report;
    EXPECT_EQ(report.challengeTitle, title);
    EXPECT_EQ(report.challengeLevel, level);
    // Only rides on cadet satisfy this, whatever difficulty the options asked for.
    EXPECT_EQ(report.challengeDifficulty, "cadet");
    EXPECT_GE(report.challengePassPass, 0) << "not passed in " << report.passesRun << " passes; failures "
                                           << report.challengeFailures << ", deaths " << report.deaths
                                           << ", lowest health " << report.lowestHealth
                                           << ", left alive: " << report.aliveAtEnd;
    EXPECT_EQ(report.challengeFailures, 0);
    EXPECT_TRUE(run.saved) << title << " is not saved as passed";
    ExpectNothingFromOutOfSight(report);
    std::printf("%s: passed at pass %d; %s\n", title.c_str(), report.challengePassPass, SightFigures(report).c_str());
}

// Returns the lines that report a fault, or nothing when there are none. The words in allowed work
// together: with "ERROR" and "door", a line is excused if it contains both, so "ERROR: lift" is
// still returned.
std::string FaultLines(const std::string &lines, const std::vector<std::string> &allowed) {
    std::istringstream in(lines);
    std::string found;
    for (std::string line; std::getline(in, line);) {
        const bool fault = line.find("ERROR") != std::string::npos || line.find("Unknown message") != std::string::npos;
        // An empty list has to start as not excused, or the loop below would leave it true and let
        // each fault through.
        bool excused = !allowed.empty();
        for (const std::string &word : allowed) excused = excused && line.find(word) != std::string::npos;
        if (fault && !excused) found += line + "\n";
    }
    return found;
}

BotReport ExpectTheBotReachesTheStatisticsScreen(const BotOptions &options, const std::vector<std::string> &allowed,
                                                 std::string *lines) {
    std::string printed;
    const BotReport report = PlayBotPrinting(options, printed);
    EXPECT_EQ(FaultLines(printed, allowed), "");
    ExpectStatisticsReachedAlive(report);
    ExpectNothingFromOutOfSight(report);
    PrintRide(options, report);
    // The printed lines are needed here for the fault check in either case; the caller gets them
    // only when it passes somewhere to put them.
    if (lines) *lines = printed;
    return report;
}

ChallengeRun ExpectTheBotPassesTheChallenge(const std::string &title, const std::string &level,
                                            const BotOptions &options, const std::vector<std::string> &allowed) {
    const ChallengeRun run = PlayChallenge(title, options);
    EXPECT_EQ(FaultLines(run.lines, allowed), "");
    ExpectPassedAndSaved(run, title, level);
    return run;
}

// Equips and saves at pass 50, spoils the inventory and loads at loadPass, and compares at
// lookPass. These passes must come in that order and within reload.passes, or the comparison sees
// the default values.
void ExpectTheCheckpointReloadsWithTheInventory(const CheckpointReload &reload, const Held &stored) {
    bool levelIn = false;
    Held reloaded;
    PlayProbed(reload.level, reload.passes, [&](int pass, TolvaneGame &game) {
        if (reload.look) reload.look(pass, game);
        if (pass == 50) {
            Equip(game, stored);
            if (reload.save) reload.save(game);
        }
        if (pass == reload.loadPass) {
            // A different inventory is put in the player's hands first, so a load that restores
            // nothing is noticed. That works only if stored differs from this one.
            Equip(game, Held{"minigun", 2, 7});
            game.GetLoader().DeferLoadCheckpoint(true);
        }
        // Tried on each later pass, because the level becomes ready at a pass not known
        // beforehand.
        if (pass > reload.loadPass) StartWhenLoaded(game, reload.level);
        if (pass == reload.lookPass) {
            levelIn = game.GetFrontEnd().GetLevelName() == reload.level && !game.GetWorld().InPlay().levelSetupInProgress;
            reloaded = Holding(game);
        }
    }, reload.play);
    EXPECT_TRUE(levelIn) << reload.level << " is not in again at pass " << reload.lookPass;
    EXPECT_EQ(reloaded, stored);
}

// Lets a failed comparison print what was held in readable form.
std::ostream &operator<<(std::ostream &out, const Held &held) {
    return out << held.weapon << " shells " << held.shells << " bullets " << held.bullets;
}

// Cells are not part of what is compared. Without a player, or without a weapon in hand, the
// fields concerned keep their defaults.
Held Holding(TolvaneGame &game) {
    Held held;
    if (Player *player = ThePlayer(game)) {
        if (player->GetCurrentWeapon()) held.weapon = player->GetCurrentWeapon()->name;
        held.shells = player->GetAmmoCountForType(Shells);
        held.bullets = player->GetAmmoCountForType(Bullets);
    }
    return held;
}

// Does nothing without a player, so a test that equips too early finds out only when it compares.
void Equip(TolvaneGame &game, const Held &held) {
    Player *player = ThePlayer(game);
    if (!player) return;
    player->SetCurrentWeapon(held.weapon);
    player->SetAmmoCountForType(Shells, held.shells);
    player->SetAmmoCountForType(Bullets, held.bullets);
}

}  // namespace testkit
