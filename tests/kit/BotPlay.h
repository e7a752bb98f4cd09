// A player made of code: plays the whole game headless through the desktop's
// keys and mouse, as a new player would. Each pass it turns the crosshair
// toward the nearest live monster on screen (the mouse's aim, by the
// monster's body projected into the view), holds fire while the crosshair
// is on it, reloads an empty weapon, changes an exhausted one, taps the
// pickups it sees, dodges when
// the HUD offers a dodge, shakes a grab off and taps the loading screen
// away. It plays the Nova only while no other gun it holds can fire. It
// looks at the game between passes, while the game thread waits; on the
// game's own thread after each pass it measures, in drawn pixels
// (kit/ScreenShare.h), what the player saw of each attacker as its attack
// began, of each thing a dodge was offered for, and of each monster whose
// blow landed; and whenever the ride is held in a fight while no gun the
// player holds can fire, whether a box of ammunition for one of them shows
// three quarters clear of the HUD, in the layout as shipped and with Swap
// Buttons on alike, within three seconds.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Math/Vector2.h"
#include "Target/desktop/ShellHeadless.h"
#include "kit/EndToEnd.h"
#include "kit/FrameInvariants.h"
#include "kit/HeldRides.h"
#include "kit/OfferFrames.h"
#include "kit/RideFrames.h"
#include "kit/ShownFrames.h"

class Monster;
class PickupItem;
class Player;
class TolvaneGame;

namespace testkit {

// Another player's hands on the same keys and mouse: how he aims, when he
// fires, what he reaches for and how soon he shakes a grab off. The bot asks
// them instead of its own sure hands, and goes on doing the rest itself
// (the loading screen, reloads, weapon changes, dodges).
class BotHands {
public:
    virtual ~BotHands() {}
    // Every pass the bot sees the game, before it does anything.
    virtual void See(TolvaneGame &game, int pass) {}
    // A weapon in hand that can fire: the mouse's move this pass (screen
    // points) and whether fire is held.
    virtual bool Aim(TolvaneGame &game, const Player &player, int pass, Vector2 &move) = 0;
    // The pickup to tap now and where; null for none. Not asked while fire is held.
    virtual const PickupItem *Reach(TolvaneGame &game, int pass, Vector2 &tap) = 0;
    // Whether a grab is shaken off now.
    virtual bool Shakes(const Player &player, int pass) { return true; }
    // The bot's own sure hands play the Nova only when nothing else can
    // fire; hands that answer true play it whenever it is in hand.
    virtual bool PlaysTheNova() const { return false; }
    // On the game's thread before each pass, where a look may draw.
    virtual void LookOnGameThread(TolvaneGame &game, int pass) {}
};

struct BotOptions {
    // The level started straight away (as Recording::startLevel), or empty
    // for a challenge (below) or New Game from the main menu.
    std::string level;
    // From the main menu: New Game on Cadet, as a new player starts.
    bool newGame = false;
    // At each statistics screen Next level leads on, until the campaign's
    // last level's screen ends the play.
    bool chain = false;
    std::string difficulty = "cadet";
    // The challenge to play, by its index in the challenge list (-1: none).
    int challenge = -1;
    // Where the documents folder is; empty: a fresh one.
    std::string documents;
    // The most passes to play; the play ends early at the statistics screen
    // or, for a challenge, when it is decided.
    int passes = 30 * 60 * 5;
    int drawEvery = 1000000;
    bool dodge = true;
    // A dodge taken as soon as one is offered, whatever comes.
    bool dodgeEveryOffer = false;
    // Every other dodge a click on the dodge button instead of its key.
    bool dodgeByButton = false;
    // Off: the bot only watches (a player who stands still).
    bool fight = true;
    // More recording (looks, captures) on the shell.
    std::function<void(ShellHeadless &)> more;
    // Null: the bot's own hands.
    std::shared_ptr<BotHands> hands;
    // Monsters the bot's own hands leave alone for now, as a player who
    // lets one come to see what it does; null: none.
    std::function<bool(const Monster &)> spares;
};

// What the ride did in one level it entered (a level entered again after
// a death at its start, or at a checkpoint, is the same entry).
struct BotLevelRecord {
    std::string level;
    bool won = false;  // its statistics screen showed
    int deaths = 0;
    int lowestHealth = 100;
    // The longest stretch of play with no gun the player held able to fire
    // (magazine and reserve), in passes.
    int longestDryPasses = 0;
    // Waits in a held fight with no gun able to fire, and those in which no
    // box of a held gun's ammunition showed three quarters of itself clear
    // of the HUD, in both layouts, within three seconds; the slowest one
    // that did show, in passes (-1: none waited).
    int dryHolds = 0, dryHoldsUnanswered = 0, slowestSupplyPasses = -1;
    int firstPass = -1, lastPass = -1;
};

// A pickup shows clear of the HUD when at least this share of it does.
const float kPickupShowsClear = 0.5f;
// In a held fight with no gun able to fire, such a box shows within this many passes.
const int kSupplyWithinPasses = 90;

struct BotReport {
    int statsPass = -1;         // the pass the statistics screen showed (-1: never)
    int challengePassPass = -1;  // the pass a challenge was saved as passed
    int challengeFailures = 0;   // challenge failures seen
    // The challenge played: what the results file knows it by.
    std::string challengeTitle, challengeLevel, challengeDifficulty;
    int deaths = 0;
    int lowestHealth = 100;
    int kills = 0;               // "MonsterDied" events
    int dodges = 0, reloads = 0, weaponChanges = 0, shakes = 0;
    int pickupTaps = 0;
    int passesRun = 0;
    int lastHealth = -1;
    // Passes from the end of the level's opening (its first pass of play) to the first damage taken (-1: none).
    int firstPlayPass = -1, firstHurtPass = -1;
    std::string lastLevel;
    // From the statistics tracker when the play ended.
    float damageDelivered = 0.0f;
    int shotsFired = 0, shotsHit = 0;
    // Monsters left alive and their health when the play ended (for a report of what failed).
    std::string aliveAtEnd;
    // What the player saw, counted in the drawn frame's pixels clear of the
    // HUD and the gun as a share of what the thing would cover unoccluded
    // (kit/ScreenShare.h): of each attacker as its attack began, and of each
    // fireball or monster a dodge was offered for as the offer came.
    int attackStarts = 0, dodgeOffersMeasured = 0;
    // The live monsters the ride showed (by name), counted between passes
    // apart from what is measured; the blows the player took from monsters
    // and their fireballs, each of which followed an attack begun: a ride
    // with a blow must have measured attack starts (one whose monsters all
    // fell before they struck has nothing to measure).
    int monstersMet = 0, blowsTaken = 0;
    // The smallest shares seen (1 when nothing was measured), and where: of
    // an attacker, the share of what of it lies on the screen.
    float smallestAttackShare = 1.0f, smallestDodgeShare = 1.0f;
    std::string smallestAttackWhat, smallestDodgeWhat;
    std::map<std::string, float> smallestAttackShareByLevel;
    // Attacks begun with less than half of what of the attacker lies on the
    // screen showing (or less than a quarter of the whole), or with its
    // torso's centre under a HUD element or off the screen; blows the player
    // took from a monster none of which showed, or
    // from a fireball never seen; passes on which a dodge was offered for
    // something less than a quarter of which showed (or for nothing). Each
    // with a line that says what and where.
    int unfairAttacks = 0, unseenBlows = 0, unseenDodgeOffers = 0;
    std::string unseenWhat;
    // The player's items and secrets as the statistics counted them when the
    // play ended: taken and in the level.
    int itemsTaken = 0, itemsTotal = 0, secretsTaken = 0, secretsTotal = 0;
    // Every level the ride entered, in order; a line for each wait in a held
    // fight with no gun able to fire that no box answered in time.
    std::vector<BotLevelRecord> levels;
    std::string dryWhat;
    // The held rides met (kit/HeldRides.h): each ride fails when one stood past its time.
    HeldRideReport held;
    // The blows and boxes judged on their frames (kit/FrameInvariants.h).
    FrameInvariantReport frames;
    // What every frame showed of the sign, the ends and the gun
    // (kit/ShownFrames.h); a ride fails the running test when a check
    // failed on some frame.
    ShownFramesReport shown;
    // Whether each dodge offer on screen could be taken (kit/OfferFrames.h).
    OfferFramesReport offers;
    // The view and the needed boxes on every frame (kit/RideFrames.h).
    RideFramesReport ride;
};

// No gun the player holds can fire: each has nothing in its magazine and
// nothing of its kind carried (a gun without end never runs dry). False
// for a player without guns.
bool NoGunCanFire(const Player &player);
// Whether a gun the player holds fires that kind ("bullets", "shells", "cells").
bool HoldsAGunFiring(const Player &player, const std::string &kind);

BotReport PlayBot(const BotOptions &options);

}  // namespace testkit
