#include "kit/BotPlay.h"

#include <boost/pointer_cast.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "code/game/save/CheckpointSavegame.h"
#include "Engine/Camera.h"
#include "Engine/Event.h"
#include "Engine/Properties.h"
#include "Engine/UIElement.h"
#include "System/SystemModuleSound.h"
#include "Target/desktop/DesktopControls.h"
#include "Target/desktop/ShellSignals.h"
#include "code/game/level/LevelList.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/TolvaneGame.h"
#include "code/game/challenge/ChallengeManager.h"
#include "code/game/monsters/Fireball.h"
#include "code/game/monsters/Monster.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "kit/ActionKeys.h"
#include "kit/EndBlows.h"
#include "kit/MeleeFrames.h"
#include "kit/OfferFrames.h"
#include "kit/TextFrames.h"
#include "kit/ScreenShare.h"

namespace testkit {

namespace {

const float kScreenW = 480.0f, kScreenH = 320.0f;
// Share of the distance to the target the crosshair is asked to move each
// pass: the aim is filtered on its way, so a full step would overshoot.
const float kAimGain = 0.3f;
// Fire while the crosshair is this near the target's body (screen points).
const float kFireReach = 28.0f;
// Passes between two taps of the same button.
const int kTapGap = 12;
// Ticks before a fireball's arrival at which the dodge is taken.
const float kDodgeTicks = 7.0f;
// Taps on one pickup before the bot gives it up.
const int kPickupTries = 3;
// The main menu stands, and the challenge starts, from this pass.
const int kChallengeStartPass = 30;
// Lines kept of what reached the player from out of his sight.
const int kUnseenLines = 8;
// At least this share of what a dodge is offered for shows as it comes.
const float kFairShare = 0.25f;
// A charge of the Nova is held this long before it is let go.
const int kNovaChargePasses = 12;
// The ride is held once the camera has not moved along its rail for this many passes.
const int kHeldAfterPasses = 10;
// While a held fight waits for a box, what shows is looked at this often.
const int kSupplyLookEvery = 5;
// Lines kept of held fights no box answered.
const int kDryLines = 8;
// An attacker, as its attack begins, shows at least half of what of it lies
// on the screen in front of the world (the HUD hides no more than half of
// it), its torso's centre on the screen clear of every HUD element, and at
// least the quarter of itself asked of a dodge's source. Of what lies on
// the screen, not of the whole: a big monster swinging at arm's length
// reaches past the screen's edges however it stands, and it is in plain
// view; the quarter of the whole and its torso's centre keep one mostly
// beyond the edge, or mostly behind a crate, from counting.
const float kFairAttackShare = 0.5f;

TolvaneGame *Game() { return dynamic_cast<TolvaneGame *>(gGame); }

boost::shared_ptr<Player> ThePlayer(TolvaneGame &game) {
    return boost::dynamic_pointer_cast<Player>(game.GetPlayer().lock());
}


// Loaded and carried, the shots a gun has left (a gun without end: plenty).
long long ShotsLeft(const Player &player, const Weapon &weapon) {
    if (weapon.infiniteAmmo) return 1000000;
    return (long long)std::max(weapon.magazineCount, 0) + player.GetAmmoCountForType(weapon.ammoType);
}

// Another gun than this one could fire.
bool OtherGunCanFire(const Player &player, const Weapon *than) {
    for (const boost::shared_ptr<Weapon> &weapon : player.weapons)
        if (weapon && weapon.get() != than && ShotsLeft(player, *weapon) > 0) return true;
    return false;
}

bool Visible(TolvaneGame &game, const char *name) {
    boost::shared_ptr<UIElement> widget;
    return game.resources.GetResource(name, widget) && widget->visible;
}

class Bot {
public:
    Bot(const BotOptions &options, BotReport &report, ShellHeadless &shell, OfferFrames *offers = nullptr)
        : mOptions(options), mReport(report), mShell(shell), mOffers(offers) {}

    void Pass(int pass) {
        TolvaneGame *game = Game();
        mReport.passesRun = pass;
        if (!game) return;
        if (mOptions.hands) mOptions.hands->See(*game, pass);
        CountKills(*game);
        if (pass == mOptions.passes - 1) Finish();
        if (mOptions.challenge >= 0 && pass == kChallengeStartPass) StartChallenge(*game);
        if (mOptions.challenge < 0 && pass == 1) game->GetProgress().SetDifficulty(mOptions.difficulty);
        mReport.lastLevel = game->GetFrontEnd().GetLevelName();
        if (getenv("TOLVANE_BOT_TRACE")) Trace(*game, pass);
        WatchChallenge(*game, pass);
        if (mOptions.newGame && game->GetFrontEnd().GetLevelName() == "mainmenu" && !game->GetFrontEnd().GetLoadScreen().enabled) {
            NewGame(*game, pass);
            return;
        }
        if (game->GetFrontEnd().GetLoadScreen().enabled) {
            Release(pass);
            // The loading screen waits for a tap once the level is in.
            if (game->GetFrontEnd().GetLoadScreen().levelLoaded && pass >= mNextTap[kDesktopKeyCount]) {
                testkit::Tap(mShell, pass, 240, 160);
                mNextTap[kDesktopKeyCount] = pass + 20;
            }
            return;
        }
        boost::shared_ptr<Player> player = ThePlayer(*game);
        if (!player) return;
        WatchPlayer(*player);
        WatchDodgeOffers(*game, *player, pass);
        if (player->GetUIName() == "StatsScreen") {
            if (mReport.statsPass < 0) mReport.statsPass = pass;
            if (BotLevelRecord *record = Record(*game, pass)) record->won = true;
            if (mOptions.chain && !IsLastCampaignLevel(game->GetFrontEnd().GetLevelName())) {
                Release(pass);
                NextLevel(*game, pass);
                return;
            }
            End(*game);
            return;
        }
        // The calibration tutorial holds the level until its Continue.
        if (ContinueTutorial(*game, pass)) {
            Release(pass);
            return;
        }
        if (game->GetFrontEnd().IsPaused() || game->GetWorld().IsCinematicRunning() || player->dead != 0) {
            Release(pass);
            return;
        }
        if (mReport.firstPlayPass < 0 && game->GetFrontEnd().GetLevelName() != "mainmenu") mReport.firstPlayPass = pass;
        if (mReport.firstHurtPass < 0 && player->GetHealth() < 100) mReport.firstHurtPass = pass;
        // The monsters met, counted apart from what the frames measure.
        for (const auto &entry : game->GetObjectManager().objects.pairs) {
            const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
            if (monster && monster->GetHealth() > 0 && monster->drawEnabled && !monster->IsHidden())
                mMonstersMet.insert(monster->name);
        }
        mReport.monstersMet = int(mMonstersMet.size());
        if (!mOptions.fight) return;
        if (!player->constrictorName.empty() && (!mOptions.hands || mOptions.hands->Shakes(*player, pass)))
            Tap(pass, DesktopControls::kShakeKey, mReport.shakes);
        // A dodge lasts 20 ticks and saves only in its middle: it is taken
        // when the nearest fireball is a few ticks away, as a player who
        // watches it come would.
        // An offer with no fireball on its way a few passes after it came (a
        // boss's big attack; a fireball offers before it is in the world) is
        // answered once.
        std::string nearest;
        const float fireball = FireballTicksAway(*game, *player, &nearest);
        if (player->dodgeOfferCount > mDodgeOffers) mOfferPass = pass;
        mDodgeOffers = player->dodgeOfferCount;
        const bool otherAttack = fireball < 0.0f && player->dodgeOfferCount > 0 && pass == mOfferPass + 3;
        const int dodgesBefore = mReport.dodges;
        if (mOptions.dodge && (player->coverOfferCount > 0 || (fireball >= 0.0f && fireball <= kDodgeTicks) ||
                               otherAttack || (mOptions.dodgeEveryOffer && player->dodgeOfferCount > 0)))
            Evade(*game, pass);
        if (mReport.dodges != dodgesBefore && mOffers) mOffers->Pressed(pass, nearest, fireball);
        TakePickups(*game, pass);
        Weapon *weapon = player->GetCurrentWeapon();
        // The Nova wants a held charge let go on a target; the bot goes back
        // to the guns it holds fire with while another can fire.
        if (weapon && weapon->isNova && !(mOptions.hands && mOptions.hands->PlaysTheNova()) &&
            OtherGunCanFire(*player, weapon)) {
            Release(pass);
            Tap(pass, KeyFor(kChangeWeaponAction), mReport.weaponChanges);
            return;
        }
        if (weapon && !weapon->MagazineHoldsShot()) {
            Release(pass);
            if (weapon->GetAmmoReservesCount() > 0)
                Tap(pass, KeyFor(kReloadAction), mReport.reloads);
            else
                Tap(pass, KeyFor(kChangeWeaponAction), mReport.weaponChanges);
            return;
        }
        if (mOptions.hands)
            AimWithHands(*game, *player, pass);
        else
            Aim(*game, *player, pass);
    }

    // What stays alive when the play ends.
    void Finish() {
        TolvaneGame *game = Game();
        if (!game) return;
        std::ostringstream alive;
        for (const auto &entry : game->GetObjectManager().objects.pairs) {
            const GameObject *object = entry.second.get();
            if (!object || !object->IsMonster() || object->GetHealth() <= 0) continue;
            alive << object->name << "(" << object->className << ", " << object->GetHealth() << ") ";
        }
        mReport.aliveAtEnd = alive.str();
        mReport.damageDelivered = game->GetProgress().GetStats().damageDelivered;
        mReport.shotsFired = int(game->GetProgress().GetStats().shotsFired);
        mReport.shotsHit = int(game->GetProgress().GetStats().shotsHit);
        mReport.itemsTaken = int(game->GetProgress().GetStats().itemsTaken);
        mReport.itemsTotal = int(game->GetProgress().GetStats().itemsTotal);
        mReport.secretsTaken = int(game->GetProgress().GetStats().secretsTaken);
        mReport.secretsTotal = int(game->GetProgress().GetStats().secretsTotal);
        if (boost::shared_ptr<Player> player = ThePlayer(*game)) mReport.lastHealth = player->GetHealth();
    }

private:
    // What changed since the last pass, for working out why a play went wrong.
    void Trace(TolvaneGame &game, int pass) {
        boost::shared_ptr<Player> player = ThePlayer(game);
        std::ostringstream now;
        now << game.GetFrontEnd().GetLevelName() << " load=" << game.GetFrontEnd().GetLoadScreen().enabled << " paused=" << game.GetFrontEnd().IsPaused()
            << " cine=" << game.GetWorld().IsCinematicRunning() << " pending=" << game.GetLoader().IsChallengeStartPending()
            << " health=" << (player ? player->GetHealth() : -1)
            << " dodge=" << (player ? player->dodgeOfferCount : -1) << " dead=" << (player ? player->dead : -1)
            << " complete=" << (player ? player->deathComplete : false)
            << " deadfx=" << game.GetWorld().Client().GetRailCamera().IsDeadEffectComplete()
            << " sound=" << (player && player->deathSound ? player->deathSound->IsFinished() : -1)
            << " died=" << game.GetProgress().HasPlayerDied() << " weapon="
            << (player && player->GetCurrentWeapon() ? player->GetCurrentWeapon()->name : std::string("-"))
            << " firing=" << mFiring;
        if (now.str() != mTraced || pass % 30 == 0) {
            std::string monsters;
            const Vector3 eye = game.GetWorld().Client().GetRailCamera().Position();
            for (const auto &entry : game.GetObjectManager().objects.pairs) {
                const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
                if (!monster || monster->GetHealth() <= 0) continue;
                char line[160];
                std::snprintf(line, sizeof line, " %s@%.1f", monster->name.c_str(), Length(monster->BodyCentre() - eye));
                monsters += line;
            }
            std::printf("bot %d: %s%s\n", pass, now.str().c_str(), monsters.c_str());
        }
        mTraced = now.str();
    }
    std::string mTraced;

    void StartChallenge(TolvaneGame &game) {
        // As the challenge details' Play: checkpoint file 1 and the chosen challenge.
        Challenge::Manager *manager = game.GetProgress().GetChallengeManager();
        if (!manager) return;
        manager->ConfigureChallenges();
        SetCheckpointFileId(1);
        manager->SetActiveChallengeIndex(mOptions.challenge);
        game.GetLoader().DeferLevelLoadChallenge(manager->GetActiveChallenge());
    }

    void WatchChallenge(TolvaneGame &game, int pass) {
        if (mOptions.challenge < 0 || pass <= kChallengeStartPass) return;
        Challenge::Manager *manager = game.GetProgress().GetChallengeManager();
        // The manager keeps its challenges for the whole run; the active one
        // is let go as soon as it is passed.
        if (const Challenge::Challenge *active = manager ? manager->GetActiveChallenge() : nullptr) {
            mChallenge = active;
            mReport.challengeTitle = active->GetTitle();
            mReport.challengeLevel = active->GetLevel();
            mReport.challengeDifficulty = active->GetDifficulty();
        }
        if (mChallenge && mChallenge->IsComplete() && mReport.challengePassPass < 0) {
            mReport.challengePassPass = pass;
            mEndAt = pass + 30;  // the result is saved; the way back to the menu begins
        }
        // A failure restarts the challenge: a start pending again while its level ran.
        if (game.GetLoader().IsChallengeStartPending() && !mWasPending && mLevelRan) ++mReport.challengeFailures;
        if (!game.GetLoader().IsChallengeStartPending() && game.GetFrontEnd().GetLevelName() != "mainmenu") mLevelRan = true;
        mWasPending = game.GetLoader().IsChallengeStartPending();
        if (mEndAt >= 0 && pass >= mEndAt) End(game);
    }

    // Taps the tutorial's Continue while the tutorial shows; false when it does not.
    bool ContinueTutorial(TolvaneGame &game, int pass) {
        boost::shared_ptr<UIElement> panel, button;
        if (!game.resources.GetResource("TutorialCalibration", panel) || !panel->visible ||
            !game.resources.GetResource("TutorialCalibration_continue", button))
            return false;
        if (pass >= mNextTap[kDesktopKeyCount + 1]) {
            const float x = 0.5f * (button->boundsMin.x + button->boundsMax.x);
            const float y = 0.5f * (button->boundsMin.y + button->boundsMax.y);
            testkit::Tap(mShell, pass, x, y);
            mNextTap[kDesktopKeyCount + 1] = pass + 20;
        }
        return true;
    }

    void WatchPlayer(Player &player) {
        const int health = player.GetHealth();
        if (health < mReport.lowestHealth) mReport.lowestHealth = health;
        BotLevelRecord *record = Record(*Game(), mReport.passesRun);
        if (record) record->lowestHealth = std::min(record->lowestHealth, health);
        if ((player.dead != 0) && !mDeadSeen) {
            ++mReport.deaths;
            if (record) ++record->deaths;
        }
        mDeadSeen = (player.dead != 0);
    }

    // New Game and Cadet on the main menu, as a new player starts.
    void NewGame(TolvaneGame &game, int pass) {
        if (pass < kChallengeStartPass || pass < mNextTap[kDesktopKeyCount + 2]) return;
        const char *button = Visible(game, "MainMenu_difficulty_bg_01") ? "DCadet_button_01" : "MainMenu_button_new_game_01";
        boost::shared_ptr<UIElement> widget;
        if (!game.resources.GetResource(button, widget)) return;
        testkit::Tap(mShell, pass, 0.5f * (widget->boundsMin.x + widget->boundsMax.x),
                     0.5f * (widget->boundsMin.y + widget->boundsMax.y));
        mNextTap[kDesktopKeyCount + 2] = pass + 20;
    }

    // The statistics screen shown whole (a tap shows everything at once),
    // then its Next level.
    void NextLevel(TolvaneGame &game, int pass) {
        if (pass < mNextTap[kDesktopKeyCount + 2]) return;
        mNextTap[kDesktopKeyCount + 2] = pass + 20;
        if (game.GetFrontEnd().GetMenus().GetStatsMenu().IsRevealing()) {
            testkit::Tap(mShell, pass, 240.0f, 160.0f);
            return;
        }
        boost::shared_ptr<UIElement> next;
        if (!game.resources.GetResource("StatsScreen_next", next)) return;
        testkit::Tap(mShell, pass, 0.5f * (next->boundsMin.x + next->boundsMax.x),
                     0.5f * (next->boundsMin.y + next->boundsMax.y));
    }

public:
    // The record of the level being played: a new one whenever another
    // level than the last one's is played.
    BotLevelRecord *Record(TolvaneGame &game, int pass) {
        const std::string level = game.GetFrontEnd().GetLevelName();
        if (level.empty() || level == "mainmenu") return nullptr;
        std::vector<BotLevelRecord> &levels = mReport.levels;
        if (levels.empty() || levels.back().level != level) {
            levels.emplace_back();
            levels.back().level = level;
            levels.back().firstPass = pass;
        }
        levels.back().lastPass = pass;
        return &levels.back();
    }

private:

    void End(TolvaneGame &) {
        Finish();
        RequestShellTermination(true);
    }

    void Tap(int pass, DesktopKey key, int &count) {
        if (pass < mNextTap[key]) return;
        mShell.AddKey(pass, key, true);
        mShell.AddKey(pass + 1, key, false);
        mNextTap[key] = pass + kTapGap;
        ++count;
    }

    // The dodge key, or every other time a click on the dodge button where
    // it is drawn.
    void Evade(TolvaneGame &game, int pass) {
        boost::shared_ptr<UIElement> button;
        if (!mOptions.dodgeByButton || mReport.dodges % 2 == 0 ||
            !game.resources.GetResource("pui_button_evade_01", button)) {
            Tap(pass, KeyFor(kEvadeAction), mReport.dodges);
            return;
        }
        if (pass < mNextTap[kDesktopKeyCount + 3]) return;
        testkit::Tap(mShell, pass, 0.5f * (button->boundsMin.x + button->boundsMax.x),
                     0.5f * (button->boundsMin.y + button->boundsMax.y));
        mNextTap[kDesktopKeyCount + 3] = pass + kTapGap;
        ++mReport.dodges;
    }

    void Hold(int pass, bool down) {
        if (down == mFiring) return;
        ActionKey(mShell, pass, kFireAction, down);
        mFiring = down;
        if (down) mFireSince = pass;
    }
    void Release(int pass) { Hold(pass, false); }

    // Ticks until the nearest fireball aimed at the player reaches him; -1
    // when none flies.
    static float FireballTicksAway(TolvaneGame &game, const Player &player, std::string *name = nullptr) {
        float nearest = -1.0f;
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            const Fireball *fireball = dynamic_cast<const Fireball *>(entry.second.get());
            if (!fireball || !fireball->targetIsPlayer) continue;
            // Its hit test sits at its offset (a ball flown under the eye).
            const Vector3 d = fireball->collisionCentre + fireball->collisionOffset - player.transform.position;
            const float distance = std::max(0.0f, Length(d) - fireball->collisionRadius);
            const float speed = Length(fireball->velocity);
            const float ticks = speed > 1e-4f ? distance / speed : 0.0f;
            if (nearest < 0.0f || ticks < nearest) {
                nearest = ticks;
                if (name) *name = fireball->name;
            }
        }
        return nearest;
    }

    // A pickup is taken as a player takes it: a tap on it where it shows,
    // when nothing stands in front of it; a few tries each at most. Not while
    // fire is held: a player busy shooting reaches for nothing else.
    void TakePickups(TolvaneGame &game, int pass) {
        if (pass < mNextPickupTap || mFiring) return;
        if (mOptions.hands) {
            Vector2 at;
            if (!mOptions.hands->Reach(game, pass, at)) return;
            testkit::Tap(mShell, pass, at.x, at.y);
            mNextPickupTap = pass + kTapGap;
            ++mReport.pickupTaps;
            return;
        }
        TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            const PickupItem *item = dynamic_cast<const PickupItem *>(entry.second.get());
            if (!item || !item->drawEnabled || mPickupTries[item->name] >= kPickupTries) continue;
            Vector2 screen;
            if (!camera.Project(item->transform.position, screen)) continue;
            if (screen.x < 0 || screen.x > kScreenW || screen.y < 0 || screen.y > kScreenH) continue;
            GameObjectManager::GetFirstObjectTouchingLineInfo line;
            if (!game.GetWorld().DoTraceLineFromScreenPoint(screen, line) || line.object.get() != item) continue;
            testkit::Tap(mShell, pass, screen.x, screen.y);
            mNextPickupTap = pass + kTapGap;
            ++mPickupTries[item->name];
            ++mReport.pickupTaps;
            return;
        }
    }
    std::map<std::string, int> mPickupTries;

    static float Length(const Vector3 &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

    void Aim(TolvaneGame &game, const Player &player, int pass) {
        TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
        const Vector3 eye = camera.Position();
        bool found = false;
        float nearest = 0.0f;
        Vector2 target;
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
            if (!monster || monster->GetHealth() <= 0 || !monster->drawEnabled) continue;
            if (mOptions.spares && mOptions.spares(*monster)) continue;
            const Vector3 body = monster->BodyCentre();
            Vector2 screen;
            if (!camera.Project(body, screen)) continue;
            if (screen.x < 0 || screen.x > kScreenW || screen.y < 0 || screen.y > kScreenH) continue;
            const Vector3 d = body - eye;
            const float distance = Length(d);
            if (found && distance >= nearest) continue;
            found = true;
            nearest = distance;
            target = screen;
        }
        if (!found) {
            Release(pass);
            return;
        }
        const Vector2 aim = game.GetAimPoint();
        const float dx = target.x - aim.x, dy = target.y - aim.y;
        mShell.AddMouseAim(pass, dx * kAimGain, dy * kAimGain);
        // The reticle turns red on a target, as the player sees it.
        const bool reticleOnTarget = player.crosshairTrace.object && player.crosshairTrace.object->HasHealth() &&
                                     player.crosshairTrace.object->GetHealth() > 0;
        const bool onTarget = reticleOnTarget || (std::fabs(dx) < kFireReach && std::fabs(dy) < kFireReach);
        Fire(pass, player, onTarget);
    }

    void AimWithHands(TolvaneGame &game, const Player &player, int pass) {
        Vector2 move(0.0f, 0.0f);
        const bool fire = mOptions.hands->Aim(game, player, pass, move);
        if (move.x != 0.0f || move.y != 0.0f) mShell.AddMouseAim(pass, move.x, move.y);
        Fire(pass, player, fire);
    }

    // Fire held or let go; a gun that fires once a press (the shotgun) is
    // pressed again and again.
    void Fire(int pass, const Player &player, bool fire) {
        const Weapon *weapon = player.GetCurrentWeapon();
        if (weapon && weapon->isNova) {
            // A charge held a moment, then let go.
            if (fire && mFiring && pass - mFireSince >= kNovaChargePasses)
                Release(pass);
            else
                Hold(pass, fire);
            return;
        }
        if (fire && mFiring && weapon && !weapon->continuousFire)
            Release(pass);
        else
            Hold(pass, fire);
    }

    // Every death the game announces, from the first pass the bot sees the game.
    void CountKills(TolvaneGame &game) {
        if (mEventsOf == &game) return;
        mEvents.UnSubscribeAllEvents();
        mEvents.Subscribe(&game.GetFrontEnd().GetGameEvents(), "MonsterDied", fastdelegate::MakeDelegate(this, &Bot::OnMonsterDied));
        mEvents.Subscribe(&game.GetFrontEnd().GetGameEvents(), "PlayerTookDamage",
                          fastdelegate::MakeDelegate(this, &Bot::OnPlayerTookDamage));
        mEventsOf = &game;
    }
    void OnMonsterDied(Properties &) { ++mReport.kills; }

    void NoteUnseen(const std::string &line) {
        if (mUnseenLines++ < kUnseenLines) mReport.unseenWhat += mReport.lastLevel + ": " + line + "\n";
    }

    // A blow names what struck it; it is looked at once the tick is over.
    void OnPlayerTookDamage(Properties &payload) {
        std::string attacker;
        if (payload.Get<std::string>("attacker", attacker)) mBlows.push_back(attacker);
    }

    // Each dodge offered has something on its way: a fireball, or a
    // monster's own big attack; as many offers as things.
    void WatchDodgeOffers(TolvaneGame &game, const Player &player, int pass) {
        if (player.dodgeOfferCount <= 0 || player.dead != 0) return;
        int sources = 0;
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            const GameObject *object = entry.second.get();
            const Fireball *fireball = dynamic_cast<const Fireball *>(object);
            const Monster *monster = dynamic_cast<const Monster *>(object);
            sources += (fireball && fireball->targetIsPlayer && fireball->promptShown) || (monster && monster->dodgeShown);
        }
        if (sources == player.dodgeOfferCount) return;
        ++mReport.unseenDodgeOffers;
        NoteUnseen("pass " + std::to_string(pass) + ": " + std::to_string(player.dodgeOfferCount) +
                   " dodge offers for " + std::to_string(sources) + " things on their way");
    }

public:
    // On the game's thread after each pass's tick: every attack begun, dodge
    // offered and blow taken in it, with what of its source the player saw.
    void LookAtTheFrame(int pass) {
        TolvaneGame *game = Game();
        if (game) WatchDryHolds(*game, pass);
        if (!game || game->GetFrontEnd().GetLoadScreen().enabled || game->GetWorld().InPlay().levelSetupInProgress) {
            mBlows.clear();
            return;
        }
        struct Look {
            GameObject *object;
            // kAhead: another ball on its way with its dodge offered, measured
            // only to tell whether a ball it hides was seen.
            enum { kAttack, kDodge, kBlow, kAhead } why;
        };
        std::vector<Look> looks;
        for (const auto &entry : game->GetObjectManager().objects.pairs) {
            GameObject *object = entry.second.get();
            if (Monster *monster = dynamic_cast<Monster *>(object)) {
                unsigned int &begun = mAttacksBegun[monster->name];
                // A level loaded again makes its monsters anew.
                if (monster->attacksBegun < begun) begun = 0;
                // One put down in the tick it began reaches no one.
                if (monster->attacksBegun > begun && monster->GetHealth() > 0)
                    looks.push_back(Look{object, Look::kAttack});
                begun = monster->attacksBegun;
                bool &shown = mDodgeShown[monster->name];
                if (monster->dodgeShown && !shown) looks.push_back(Look{object, Look::kDodge});
                shown = monster->dodgeShown;
            } else if (Fireball *fireball = dynamic_cast<Fireball *>(object)) {
                bool &offered = mDodgeShown[fireball->name];
                if (fireball->targetIsPlayer && fireball->promptShown && !offered)
                    looks.push_back(Look{object, Look::kDodge});
                offered = fireball->promptShown;
            }
        }
        for (const std::string &attacker : mBlows) {
            boost::shared_ptr<GameObject> object = game->GetObjectManager().Get(attacker);
            // Every blow a monster or its fireball dealt followed an attack begun.
            if (dynamic_cast<Monster *>(object.get()) || dynamic_cast<Fireball *>(object.get()) ||
                mDodgeShown.count(attacker))
                ++mReport.blowsTaken;
            if (const Monster *monster = dynamic_cast<Monster *>(object.get())) {
                // Struck and fell in the same pass (shot, or torn apart by a
                // blast): what it showed as it struck can no longer be drawn,
                // and a monster without health strikes no more (MonsterTest).
                if (monster->GetHealth() <= 0) continue;
                looks.push_back(Look{object.get(), Look::kBlow});
            } else if (!mFireballsSeen.count(attacker)) {
                ++mReport.unseenBlows;
                NoteUnseen("pass " + std::to_string(pass) + ": a blow from '" + attacker +
                           (object ? "', never seen" : "', who is not in the level"));
            }
        }
        mBlows.clear();
        if (looks.empty()) return;
        // A ball offered behind another one on its way, in line with the eye:
        // the one in front shows, the offer stands for both, and one dodge
        // answers both. The others offered are measured with it.
        bool ballOffered = false;
        for (const Look &look : looks) ballOffered = ballOffered || (look.why == Look::kDodge && dynamic_cast<Fireball *>(look.object));
        if (ballOffered)
            for (const auto &entry : game->GetObjectManager().objects.pairs) {
                Fireball *fireball = dynamic_cast<Fireball *>(entry.second.get());
                if (!fireball || !fireball->targetIsPlayer || !fireball->dodgeOffered) continue;
                bool listed = false;
                for (const Look &look : looks) listed = listed || look.object == fireball;
                if (!listed) looks.push_back(Look{fireball, Look::kAhead});
            }
        std::vector<GameObject *> objects;
        std::vector<Vector3> torsos;
        for (const Look &look : looks) {
            objects.push_back(look.object);
            const Monster *monster = dynamic_cast<const Monster *>(look.object);
            torsos.push_back(monster ? monster->BodyCentre() : look.object->transform.position);
        }
        const std::vector<ScreenShare> shares = Measure(*game, objects, torsos);
        const std::string level = game->GetFrontEnd().GetLevelName();
        bool offeredBallShows = false;
        for (size_t i = 0; i < looks.size(); ++i)
            offeredBallShows = offeredBallShows || ((looks[i].why == Look::kDodge || looks[i].why == Look::kAhead) &&
                                                    dynamic_cast<Fireball *>(looks[i].object) &&
                                                    shares[i].visiblePixels > 0 && shares[i].share >= kFairShare);
        std::vector<std::string> unfairLooks;
        for (size_t i = 0; i < looks.size(); ++i) {
            const GameObject &object = *looks[i].object;
            const ScreenShare &share = shares[i];
            if (looks[i].why == Look::kAhead) continue;
            char line[448];
            std::snprintf(line, sizeof line,
                          "pass %d: %s '%s' showed %d of %d pixels (%.2f), of %d on the screen (%.2f), %d under the "
                          "HUD or the gun, clear of the HUD %d of %d in front of the world (%.2f)%s",
                          pass, object.className.c_str(), object.name.c_str(), share.visiblePixels,
                          share.unoccludedPixels, double(share.share), share.onScreenPixels, double(share.screenShare),
                          share.underHudPixels, share.clearOfHudPixels, share.clearOfWorldPixels,
                          double(share.hudShare),
                          share.pointClear ? "" : ", its torso's centre under the HUD or off the screen");
            std::string what = line;
            // Nothing of it drawn at all: where it stood against the eye.
            const Camera *camera = game->GetViewCamera();
            if (share.unoccludedPixels == 0 && camera) {
                const Vector3 d = object.transform.position - camera->Position();
                const Monster *monster = dynamic_cast<const Monster *>(&object);
                std::snprintf(line, sizeof line, ", nothing drawn: %.0f away, %.0f ahead, drawn %d, state %d, '%s'",
                              double(d.Length()), double(d.x * camera->Fwd().x + d.y * camera->Fwd().y + d.z * camera->Fwd().z),
                              int(object.drawEnabled), monster ? monster->state : -1,
                              object.modelController.GetAnimationName().c_str());
                what += line;
            }
            std::snprintf(line, sizeof line, "%s", what.c_str());
            const bool attack = looks[i].why == Look::kAttack;
            // An attacker's torso's centre lies on the screen clear of the HUD,
            // and the HUD hides less than half of what of it stands in front
            // of the world on the screen; a dodge's source shows a quarter of
            // itself.
            const bool ballBehindAnother = looks[i].why == Look::kDodge && dynamic_cast<const Fireball *>(&object) &&
                                           share.visiblePixels == 0 && share.onScreenPixels > 0 && offeredBallShows;
            const bool fair = ballBehindAnother || (share.visiblePixels > 0 &&
                                                    (attack ? share.hudShare >= kFairAttackShare && share.pointClear
                                                            : share.share >= kFairShare));
            if (ballBehindAnother) mFireballsSeen.insert(object.name);
            // What is judged: of an attacker, the share the HUD leaves of it.
            const float judged = attack ? share.hudShare : share.share;
            if (dynamic_cast<const Fireball *>(&object) && share.visiblePixels > 0) mFireballsSeen.insert(object.name);
            // A measure of an attack's or an offer's source: counted, the
            // smallest kept with what it was, and one under the fair share
            // named.
            const auto Judge = [&](int &count, float &smallest, std::string &what, int &unfair, const char *as) {
                ++count;
                if (judged < smallest || what.empty()) {
                    smallest = judged;
                    what = level + ": " + line;
                }
                if (!fair) {
                    ++unfair;
                    NoteUnseen(std::string(as) + line);
                    unfairLooks.push_back(object.name + "-" + std::to_string(pass));
                }
            };
            switch (looks[i].why) {
            case Look::kAttack: {
                float &smallest = mReport.smallestAttackShareByLevel.emplace(level, 1.0f).first->second;
                smallest = std::min(smallest, judged);
                Judge(mReport.attackStarts, mReport.smallestAttackShare, mReport.smallestAttackWhat,
                      mReport.unfairAttacks, "an attack begun as ");
                break;
            }
            case Look::kDodge:
                Judge(mReport.dodgeOffersMeasured, mReport.smallestDodgeShare, mReport.smallestDodgeWhat,
                      mReport.unseenDodgeOffers, "a dodge offered as ");
                break;
            case Look::kBlow:
                if (share.visiblePixels == 0) {
                    ++mReport.unseenBlows;
                    NoteUnseen(std::string("a blow as ") + line);
                }
                break;
            case Look::kAhead:
                break;
            }
        }
        // What the player saw of each one judged unfair, for a look.
        for (const std::string &name : unfairLooks) WriteShownFrame(*game, "unfair-" + name);
    }

    // A fight the ride is held in, with no gun the player holds able to
    // fire: from then on a box of ammunition for a gun he holds shows clear
    // of the HUD within three seconds. The longest stretch of play with no
    // gun able to fire is kept too.
    void WatchDryHolds(TolvaneGame &game, int pass) {
        boost::shared_ptr<Player> player = ThePlayer(game);
        const bool playing = player && !game.GetFrontEnd().GetLoadScreen().enabled && !game.GetWorld().InPlay().levelSetupInProgress &&
                             !game.GetFrontEnd().IsPaused() && !game.GetWorld().IsCinematicRunning() && player->dead == 0 &&
                             player->GetUIName() != "StatsScreen";
        BotLevelRecord *record = playing ? Record(game, pass) : nullptr;
        if (!record) {
            mDryFrom = mWaitFrom = -1;
            mStill = 0;
            return;
        }
        float rail = 0.0f;
        game.GetWorld().Client().GetRailCamera().SaveCheckpoint(rail);
        // A grab stops the camera too; that is no fight the ride waits for.
        mStill = rail == mLastRail && player->constrictorName.empty() ? mStill + 1 : 0;
        mLastRail = rail;
        const bool dry = NoGunCanFire(*player);
        if (!dry) {
            mDryFrom = -1;
        } else {
            if (mDryFrom < 0) mDryFrom = pass;
            record->longestDryPasses = std::max(record->longestDryPasses, pass - mDryFrom);
        }
        bool fight = false;
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
            fight = fight || (monster && monster->GetHealth() > 0 && monster->drawEnabled && !monster->IsHidden());
        }
        if (!dry || !fight || mStill < kHeldAfterPasses) {
            mWaitFrom = -1;
            return;
        }
        if (mWaitFrom < 0) {
            mWaitFrom = pass;
            mWaitOver = false;
            ++record->dryHolds;
        }
        if (mWaitOver) return;
        const int waited = pass - mWaitFrom;
        if (waited % kSupplyLookEvery != 0 && waited < kSupplyWithinPasses) return;
        std::vector<GameObject *> boxes;
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            PickupItem *item = dynamic_cast<PickupItem *>(entry.second.get());
            std::string kind;
            if (item && item->drawEnabled && item->properties.Get<std::string>("type", kind) &&
                HoldsAGunFiring(*player, kind))
                boxes.push_back(item);
        }
        // Shown in the layout as shipped and with Swap Buttons on alike.
        const std::vector<std::vector<ScreenShare>> shares = MeasureInBothLayouts(game, boxes);
        float best = 0.0f;
        std::string bestName = "none";
        for (size_t i = 0; i < boxes.size(); ++i) {
            const float share = std::min(shares[0][i].share, shares[1][i].share);
            if (share > best || bestName == "none") {
                best = share;
                bestName = boxes[i]->name;
            }
        }
        if (best >= kNeededBoxShows) {
            mWaitOver = true;
            record->slowestSupplyPasses = std::max(record->slowestSupplyPasses, waited);
            return;
        }
        if (waited < kSupplyWithinPasses) return;
        mWaitOver = true;
        ++record->dryHoldsUnanswered;
        if (mDryLines++ < kDryLines) {
            char line[300];
            const Vector3 eye = game.GetWorld().Client().GetRailCamera().Position();
            std::snprintf(line, sizeof line,
                          "%s: pass %d: held at z %.0f with no gun able to fire since pass %d; %zu boxes of a held "
                          "gun's ammunition, the most shown '%s' %.2f\n",
                          game.GetFrontEnd().GetLevelName().c_str(), pass, double(eye.z), mWaitFrom, boxes.size(), bestName.c_str(),
                          double(best));
            mReport.dryWhat += line;
        }
    }

private:
    int mDryFrom = -1, mWaitFrom = -1, mStill = 0, mDryLines = 0;
    float mLastRail = -1.0f;
    bool mWaitOver = false;
    std::vector<std::string> mBlows;
    std::map<std::string, unsigned int> mAttacksBegun;
    std::map<std::string, bool> mDodgeShown;
    std::set<std::string> mFireballsSeen;
    std::set<std::string> mMonstersMet;
    int mUnseenLines = 0;

    const BotOptions &mOptions;
    BotReport &mReport;
    ShellHeadless &mShell;
    OfferFrames *mOffers;
    std::map<int, int> mNextTap;  // by key; kDesktopKeyCount: the loading screen, the tutorial, menus, the dodge button
    bool mFiring = false;
    int mFireSince = 0;
    int mDodgeOffers = 0;
    int mNextPickupTap = 0;
    int mOfferPass = -100;
    bool mDeadSeen = false;
    bool mWasPending = false;
    bool mLevelRan = false;
    int mEndAt = -1;
    const Challenge::Challenge *mChallenge = nullptr;
    EventClient<Properties> mEvents;
    const TolvaneGame *mEventsOf = nullptr;
};

}  // namespace

bool NoGunCanFire(const Player &player) {
    bool any = false;
    for (const boost::shared_ptr<Weapon> &weapon : player.weapons) {
        if (!weapon) continue;
        any = true;
        if (ShotsLeft(player, *weapon) > 0) return false;
    }
    return any;
}

bool HoldsAGunFiring(const Player &player, const std::string &kind) {
    for (const boost::shared_ptr<Weapon> &weapon : player.weapons)
        if (weapon && kind == AmmoTypeName(weapon->ammoType)) return true;
    return false;
}

BotReport PlayBot(const BotOptions &options) {
    BotReport report;
    Recording rec = StillRecording(options.level, options.passes, options.drawEvery);
    rec.documents = options.documents;
    rec.window = true;
    rec.more = [&](ShellHeadless &shell) {
        // The aim keys' controls send their tilt only once some key is recorded.
        ActionKey(shell, 0, kFireAction, false);
        if (options.more) options.more(shell);
    };
    // A game just started writes the campaign's checkpoint file, whatever
    // an earlier challenge in this process chose.
    SetCheckpointFileId(0);
    std::unique_ptr<Bot> bot;
    HeldRideWatch held(report.held);
    FrameInvariants frames(report.frames);
    ShownFrames shown;
    EndBlowWatch endBlows;
    MeleeFrames melee;
    OfferFrames offers;
    TextFrames text;
    RideFrames ride(report.ride);
    // What the frame shows is measured on the game's thread, where it is drawn.
    rec.onGameThread = [&](int pass) {
        if (bot) bot->LookAtTheFrame(pass);
        TolvaneGame *game = Game();
        if (game) held.Look(*game, pass);
        if (game) frames.Look(*game, pass);
        if (game && options.hands) options.hands->LookOnGameThread(*game, pass);
        if (game) shown.Look(*game, pass);
        if (game) endBlows.Look(*game, pass);
        if (game) melee.Look(*game, pass);
        if (game) offers.Look(*game, pass);
        if (game) text.Look(*game, pass);
        if (game) ride.Look(*game, pass);
    };
    PlayLooking(rec, [&](ShellHeadless &shell, int pass) {
        if (!bot) bot.reset(new Bot(options, report, shell, &offers));
        bot->Pass(pass);
    });
    ExpectHeldRidesGoOn(report.held);
    report.shown = shown.Report();
    report.offers = offers.Report();
    if (getenv("TOLVANE_FRAME_REPORT"))
        std::printf("frames:\n%s%s%s", report.shown.Summary().c_str(), report.offers.Summary().c_str(),
                    report.ride.Rows(options.hands ? "newcomer" : "bot").c_str());
    shown.ExpectFair();
    if (getenv("TOLVANE_FRAME_REPORT")) std::printf("%s", endBlows.Report().Summary().c_str());
    endBlows.ExpectNoneHurt();
    const std::string way = std::string(options.hands ? "other hands" : "bot") + ", " + options.difficulty;
    if (getenv("TOLVANE_FRAME_REPORT")) std::printf("%s", melee.Report().Summary(way).c_str());
    melee.ExpectFair();
    offers.ExpectFair();
    if (getenv("TOLVANE_FRAME_REPORT")) std::printf("%s", text.Report().Summary().c_str());
    text.ExpectApart();
    ExpectRideFrames(report.ride);
    return report;
}

}  // namespace testkit
