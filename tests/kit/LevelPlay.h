// What the level plays share: the shipped content started in one level with
// a look into the game before each pass, the bot's play with the lines it
// printed, a challenge found in the list and read back from the results
// file, and the printed lines that must not show.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Math/Vector3.h"
#include "Target/desktop/ShellHeadless.h"
#include "kit/BotPlay.h"

class Player;
class TolvaneCamera;
class TolvaneGame;
struct CheckpointSaveData;

namespace testkit {

using Probe = std::function<void(int pass, TolvaneGame &game)>;

// The headless shell that lets a test look at the game before each pass,
// on the game thread, while the game stands between two passes.
class ProbedShell : public ShellHeadless {
public:
    void BeforeGamePass() override;
    Probe probe;
    int pass = 0;
};

struct ProbedPlay {
    // Where the game's documents go; empty: a fresh folder.
    std::string documents;
    // Passes whose frames are drawn and handed back at quarter size.
    std::vector<int> captures;
    // Every pass is drawn, or only every so many (and the captures).
    int drawEvery = 1;
    std::vector<HeadlessFrame> *frames = nullptr;
};

// Plays the shipped content from the start of level for the given passes,
// the loading screen tapped away at pass 40 and the device held still.
void PlayProbed(const std::string &level, int passes, const Probe &probe, const ProbedPlay &play = ProbedPlay());

TolvaneGame *Game();
Player *ThePlayer(TolvaneGame &game);
bool Exists(TolvaneGame &game, const std::string &name);
// A level loaded behind its loading screen starts as the screen's tap would.
void StartWhenLoaded(TolvaneGame &game, const std::string &level);
// A finger down on the middle of the game's widget of that name at pass,
// lifted two passes later; false when the game has no such widget.
bool TapWidget(ShellHeadless &shell, TolvaneGame &game, const std::string &name, int pass);
// How far along its rail the camera is.
float RailPosition(TolvaneGame &game);
// The checkpoint record in the documents folder; false when there is none whole.
bool ReadCheckpointIn(const std::string &documents, CheckpointSaveData &out);
// Leaves the record there, as a player's earlier run would have.
void WriteCheckpointIn(const std::string &documents, const CheckpointSaveData &data);

// A challenge's place in the shipped challenge list: every challenge
// declares its title on a line of its own, in the list's order (-1: none).
int ChallengeIndex(const std::string &title);

// The bot's play, with everything it printed.
BotReport PlayBotPrinting(const BotOptions &options, std::string &lines);

// A bot's ride on one difficulty, with or without dodging; a test named by
// the difficulty.
struct Ride {
    const char *difficulty;
    bool dodge;
};
std::string RideName(const ::testing::TestParamInfo<Ride> &info);
// The bot's options for that ride of the level, for at most that many passes.
BotOptions RideOptions(const std::string &level, const Ride &ride, int passes);

// The bot's ride of a level on Cadet from one of its checkpoints saved with
// empty guns: the level starts, its camera is set down on the point (the
// checkpoint's trigger) and the checkpoint saved there with no ammunition in
// hand or carried, then loaded back as after a death; the bot plays on
// from it for at most that many passes.
BotReport PlayBotFromEmptyCheckpoint(const std::string &level, int checkpoint, const Vector3 &at, int passes,
                                     std::string &lines);
// A ride of a level in the window's landscape, undrawn, that many passes
// long, with its documents folder: from the level's start, or (given a
// checkpoint) from the main menu resumed at that checkpoint, which the
// folder then holds, as a player's earlier run would have left it.
Recording LevelRide(const std::string &level, int passes, const std::string &documents,
                    const CheckpointSaveData *from = nullptr);
// What a player does at each pass of such a ride until the level plays:
// help texts off (a calibration tutorial would hold the ride), Resume at pass
// 30 when resumed, a tap on the loading screen once the level is in. Its
// player once the level plays (loaded, set up, the loading screen gone);
// null before. nextTap keeps the taps apart.
Player *RideToPlay(ShellHeadless &shell, const std::string &level, bool resumed, int pass, int &nextTap);

// Takes every pickup there is, as a tap on it would, and breaks every crate
// that holds one. What was there, by name: the loose items and secrets
// taken (a crate's content counts with its crate), the crates broken, and
// the boxes a supply laid for a player short (no items of the level).
struct Takings {
    std::vector<std::string> items, secrets, crates, supplies;
};
Takings TakeEverything(TolvaneGame &game, Player &player);

// The same for a ride of the given options, the camera set down by place;
// the weapons named in give (of the level's PlayerWeapons, "nova") are
// handed over before the checkpoint is saved, as their pickups hand them.
BotReport PlayBotFromEmptyCheckpoint(BotOptions options, int checkpoint,
                                     const std::function<void(TolvaneCamera &)> &place, std::string &lines,
                                     const std::vector<std::string> &give = {});
// A checkpoint of a level by its number and the z of its trigger on the rail
// (which runs along z at x 0); a test named by the number.
struct EmptyCheckpoint {
    int number;
    float z;
};
std::string EmptyCheckpointName(const ::testing::TestParamInfo<EmptyCheckpoint> &info);
// The bot's ride from the empty checkpoint (four minutes at most) reaches the
// statistics screen alive, printing no fault line but the allowed ones, and
// the results count the level's items and secrets once: the level's start,
// run again, builds what the saved totals hold already.
void ExpectTheBotFinishesFromEmptyCheckpoint(const std::string &level, const EmptyCheckpoint &checkpoint, int items,
                                             int secrets, const std::vector<std::string> &allowed);

// The ride reached the statistics screen and the player never died; what
// went wrong is said otherwise.
void ExpectStatisticsReachedAlive(const BotReport &report);
// Every attack began, and every dodge was offered, with a fair share of its
// source on the screen; no blow came from a monster not on it or a fireball
// never seen.
// The ride's attacks begun and dodges offered, each with the least share
// of its source the player saw on screen, and what that was: a line's end.
std::string SightFigures(const BotReport &report);
// Nothing reached the player from out of his sight (as above), and no fight
// the ride was held in left him without a way to fight: whenever no gun he
// held could fire, a box of ammunition for one of them showed clear of the
// HUD within three seconds (ExpectSuppliedWhenDry).
void ExpectNothingFromOutOfSight(const BotReport &report);
void ExpectSuppliedWhenDry(const BotReport &report);
// The ride's rows of the bot table, one a level it entered: the level, the
// way it was played, won, deaths, lowest health, the longest time with no
// gun able to fire, and the held fights with no gun able to fire (answered
// and the slowest box).
std::string TableRows(const BotReport &report, const std::string &way);
// One line of how the ride went, for the log.
void PrintRide(const BotOptions &options, const BotReport &report);

// Whether the results file in the documents folder keeps the report's
// challenge as passed.
bool SavedAsPassed(const std::string &documents, const BotReport &report);

// A level's challenge played by the bot from the challenge list, on a
// fresh documents folder, with what it printed and whether the results
// file kept it as passed.
struct ChallengeRun {
    BotReport report;
    std::string lines;
    bool saved = false;
};
ChallengeRun PlayChallenge(const std::string &title, BotOptions options);
// The challenge of that title on that level, on Cadet, passed without a
// failure and saved so, and nothing reached the player from out of his sight.
void ExpectPassedAndSaved(const ChallengeRun &run, const std::string &title, const std::string &level);

// A headless play at full speed may miss a sound event ("Failed to get event").
const std::vector<std::string> kMissedSound = {"Failed to get event"};

// The printed lines that speak of an error or an unknown message, each
// ended by a newline, but those holding every one of the allowed words.
std::string FaultLines(const std::string &lines, const std::vector<std::string> &allowed = kMissedSound);

// Cadet by a player who never dodges, Trooper by one who does: the two rides
// each level is played on.
const std::vector<Ride> kCadetAndTrooper = {{"cadet", false}, {"trooper", true}};

// The bot's ride reaches the statistics screen alive, printing no fault line
// but the allowed ones, and nothing reaches the player from out of his sight;
// one line of how it went is printed. The report, and what it printed when
// lines is given, for the level's own checks.
BotReport ExpectTheBotReachesTheStatisticsScreen(const BotOptions &options,
                                                 const std::vector<std::string> &allowed = kMissedSound,
                                                 std::string *lines = nullptr);

// The level's challenge of that title played by the bot is passed and saved
// (as ExpectPassedAndSaved), printing no fault line but the allowed ones; the
// run, for the level's own checks.
ChallengeRun ExpectTheBotPassesTheChallenge(const std::string &title, const std::string &level,
                                            const BotOptions &options,
                                            const std::vector<std::string> &allowed = kMissedSound);

}  // namespace testkit

namespace testkit {

// What the player holds: the weapon in hand and the reserve of shells and bullets.
struct Held {
    std::string weapon;
    unsigned int shells = 0, bullets = 0;
    bool operator==(const Held &o) const { return weapon == o.weapon && shells == o.shells && bullets == o.bullets; }
};
std::ostream &operator<<(std::ostream &out, const Held &held);
Held Holding(TolvaneGame &game);
// Puts the weapon in hand with the given reserve.
void Equip(TolvaneGame &game, const Held &held);

// A level's checkpoint saved and loaded back as after a death, in one play
// of the level from its start: at pass 50 the player is handed the stored
// inventory and save has the checkpoint saved (the ride set down on its
// trigger, or the save made outright); at the load pass the player is handed
// other things (a minigun, 2 shells, 7 bullets) and the checkpoint is loaded,
// its level started once in. look sees the game at every pass, before that.
struct CheckpointReload {
    std::string level;
    int passes = 260;
    std::function<void(TolvaneGame &)> save;
    int loadPass = 60;
    // The pass at which the reload is looked at.
    int lookPass = 250;
    Probe look;
    ProbedPlay play;
};
// At the look pass the level is in and set up, and the player holds what
// was stored.
void ExpectTheCheckpointReloadsWithTheInventory(const CheckpointReload &reload, const Held &stored);

}  // namespace testkit
