/*
 * Judges during a played ride whether the player could fairly see the melee monsters that struck
 * him or stood close enough to strike. Look is called with the pass number and first makes sure
 * damage events of the current game are heard. While the level is really being played, it then
 * hands over to two checks: one for a drop in health, one for monsters waiting at reach. Both
 * measure screen shares, turn them into a verdict and add it to one report, which outlives level
 * changes, while the running state is dropped whenever play stops. Summary and ExpectFair read
 * that report at the end.
 */
#include "kit/MeleeFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Engine/Event.h"
#include "Engine/Properties.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/monsters/Monster.h"
#include "code/game/player/Player.h"
#include "kit/ScreenShare.h"
#include "kit/ShownFrames.h"

namespace testkit {

namespace {

// Blows and reaches share this limit; it caps only the text, and the failed counts still take in
// every failure.
const int kFailureLines = 12;
// Looks in a row out of reach that end a wait at reach.
const int kReachLeftLooks = 2;
// Turns counted passes into the seconds reported: a wait of 45 passes reads as 1.5 s.
const float kPassesPerSecond = 30.0f;

// Of what of the monster shows in front of the world, the share neither
// the HUD nor the gun covers.
float UncoveredShare(const ScreenShare &s) {
    // With 30 pixels visible and 10 under the HUD the share is 30 / 40 = 0.75. A monster wholly
    // hidden by the world has nothing in front, and the test for zero keeps that from being a
    // division by zero.
    const int inFront = s.visiblePixels + s.underHudPixels;
    return inFront > 0 ? float(s.visiblePixels) / float(inFront) : 0.0f;
}

// Fairly seen with the HUD and the gun as cover; what is judged: the share
// uncovered, none while its torso's centre is covered or off the screen.
bool FairlySeen(const ScreenShare &s, float &judged) {
    // A covered torso centre counts as 0 whatever the share, so a monster 0.9 uncovered but with
    // its centre hidden fails and also ranks as the worst case in the report.
    judged = s.pointUncovered ? UncoveredShare(s) : 0.0f;
    return s.visiblePixels > 0 && s.pointUncovered && judged >= kBlowShowsClear;
}

std::string Line(int pass, const Monster &monster, const ScreenShare &s) {
    char line[360];
    std::snprintf(line, sizeof line,
                  "pass %d: %s '%s' state %d: clear of the HUD and the gun %d of %d in front of the world (%.2f), "
                  "%d of %d on the screen%s",
                  pass, monster.className.c_str(), monster.name.c_str(), monster.state, s.visiblePixels,
                  s.visiblePixels + s.underHudPixels, double(UncoveredShare(s)), s.visiblePixels, s.onScreenPixels,
                  s.pointUncovered ? "" : ", its torso's centre covered or off the screen");
    return line;
}

}  // namespace

// What must last from one Look to the next. The report only grows; the attackers, the last health
// and the waits describe unbroken play and are cleared together when it stops.
struct MeleeFrames::Watch : EventClient<Properties> {
    MeleeFramesReport report;
    const TolvaneGame *eventsOf = nullptr;
    std::vector<std::string> attackers;
    // -1 means no earlier reading, so the first pass of play only records the health and judges no
    // blow.
    int lastHealth = -1;
    int lines = 0;
    // By monster: the passes it has stood at reach since the player last
    // saw it fairly, and whether that wait has failed already.
    struct Wait {
        int passes = 0;
        bool failed = false;
        std::string what;
        // Looks in a row it has stood out of reach: at the edge of its
        // reach as the ride comes on, one look out does not end its wait.
        int outLooks = 0;
    };
    // The monsters serve as keys only and are not dereferenced from here, so an entry may outlast
    // its monster; the text needed for the report is already stored in the wait.
    std::map<const Monster *, Wait> waits;

    // Events arrive between Looks, so names are gathered here and used by the next call of Blows.
    // A payload without an attacker adds nothing.
    void OnHurt(Properties &payload) {
        std::string attacker;
        if (payload.Get<std::string>("attacker", attacker)) attackers.push_back(attacker);
    }

    void Fail(const std::string &line) {
        if (lines++ < kFailureLines) report.failures += line + "\n";
    }

    // Adds one judged case to a check. A strict comparison keeps the earliest of equal worst
    // cases, and an empty where marks that there is none yet, so the first measure is taken
    // whatever its value.
    static void Note(MeleeWorst &check, bool higherIsWorse, float measure, bool fails, const std::string &level,
                     const std::string &what) {
        ++check.judged;
        check.failed += fails;
        const bool first = check.where.empty();
        if (first || (higherIsWorse ? measure > check.worst : measure < check.worst)) {
            check.worst = measure;
            check.where = level + ": " + what;
        }
        // emplace leaves an existing level's entry alone and returns it, so a new level starts at
        // this measure and a known one is lowered or raised to the worse of the two.
        auto entry = check.byLevel.emplace(level, measure);
        float &worst = entry.first->second;
        worst = higherIsWorse ? std::max(worst, measure) : std::min(worst, measure);
    }

    // A blow is a fall in health since the previous pass, matched with the attackers named in
    // between. It has to run on every pass of play, or the two readings would span more than one
    // pass.
    void Blows(TolvaneGame &game, const Player &player, int pass, const std::string &level) {
        const int health = player.GetHealth(), before = lastHealth;
        lastHealth = health;
        std::vector<std::string> struck;
        // Emptied before the early returns, so that names from a pass without loss of health are
        // not blamed for a later blow.
        struck.swap(attackers);
        if (before < 0 || health >= before) return;
        std::vector<Vector3> torsos;
        const std::vector<GameObject *> monsters = StandingStrikers(game, struck, torsos);
        if (monsters.empty()) return;
        const std::vector<ScreenShare> shares = Measure(game, monsters, torsos);
        for (size_t i = 0; i < monsters.size(); ++i) {
            float judged = 0.0f;
            const bool fair = FairlySeen(shares[i], judged);
            const std::string line = "health " + std::to_string(before) + " -> " + std::to_string(health) + ", " +
                                     Line(pass, static_cast<Monster &>(*monsters[i]), shares[i]);
            Note(report.blows, false, judged, !fair, level, line);
            if (!fair) {
                Fail(level + ": BLOW " + line);
                WriteShownFrame(game, "blow-" + monsters[i]->name + "-" + std::to_string(pass));
            }
        }
    }

    // Follows each monster at reach from look to look by building the next set of waits in kept;
    // whatever is missing from it at the end has ended its wait. Returning early for a dodge or
    // cover leaves the waits as they were, so they pause rather than end.
    void Reaches(TolvaneGame &game, const Player &player, int pass, const std::string &level) {
        if (pass % kReachLookEvery != 0) return;
        TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
        // A dodge or cover takes the view away on purpose: those passes do
        // not count.
        if (camera.GetDodgeEffectFrac() != 1.0f || camera.IsInCover()) return;
        std::vector<GameObject *> near;
        std::vector<Vector3> torsos;
        // Those gone or dead wait no more this pass; those out of reach for
        // a second look running neither.
        std::map<const Monster *, Wait> kept;
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            Monster *monster = dynamic_cast<Monster *>(entry.second.get());
            if (!monster || monster->GetHealth() <= 0 || !monster->drawEnabled || monster->IsHidden() ||
                monster->stoodDown || monster->meleeDamage <= 0.0f)
                continue;
            const Vector3 d = monster->transform.position - player.transform.position;
            // Distance is taken flat, height left out: 3 along x and 4 along z make 5.
            if (std::hypot(d.x, d.z) > monster->meleeRange + kReachSlack) {
                auto waiting = waits.find(monster);
                // A first look out of reach keeps the wait without lengthening it; the second
                // makes outLooks 2 and lets it end. A wait that has failed is dropped at once, so
                // the monster's return starts a new one.
                if (waiting != waits.end() && !waiting->second.failed && ++waiting->second.outLooks < kReachLeftLooks)
                    kept[monster] = waiting->second;
                continue;
            }
            near.push_back(monster);
            torsos.push_back(monster->BodyCentre());
        }
        if (!near.empty()) {
            const std::vector<ScreenShare> shares = Measure(game, near, torsos);
            for (size_t i = 0; i < near.size(); ++i) {
                const Monster *monster = static_cast<const Monster *>(near[i]);
                float judged = 0.0f;
                // Leaving a seen monster out of kept is what ends its wait. One seen fairly at its
                // first look never had a wait and is not judged.
                if (FairlySeen(shares[i], judged)) continue;
                Wait wait = waits.count(monster) ? waits[monster] : Wait();
                wait.outLooks = 0;
                if (wait.passes == 0) wait.what = Line(pass, *monster, shares[i]);
                wait.passes += kReachLookEvery;
                // The failure is noted once, with the length at this look; the wait stays in kept
                // marked failed, so staying unseen longer does not count it again.
                if (wait.passes > kReachShowsWithinPasses && !wait.failed) {
                    wait.failed = true;
                    const std::string line = "at reach unseen since " + wait.what + "; now " + Line(pass, *monster, shares[i]);
                    Fail(level + ": REACH " + line);
                    WriteShownFrame(game, "reach-" + monster->name + "-" + std::to_string(pass));
                    Note(report.reaches, true, float(wait.passes) / kPassesPerSecond, true, level, line);
                }
                kept[monster] = wait;
            }
        }
        // A wait ended (seen fairly, gone, or out of reach) is judged by its length.
        for (const auto &entry : waits) {
            // Failed waits were noted when they failed. Those left never went past the limit, so
            // they are noted as passed.
            if (kept.count(entry.first) || entry.second.failed) continue;
            const float seconds = float(entry.second.passes) / kPassesPerSecond;
            Note(report.reaches, true, seconds, false, level, "waited " + std::to_string(entry.second.passes) +
                                                                    " passes at reach from " + entry.second.what);
        }
        waits.swap(kept);
    }
};

std::string MeleeFramesReport::Summary(const std::string &way) const {
    std::string rows;
    char row[160];
    for (const auto &entry : blows.byLevel) {
        std::snprintf(row, sizeof row, "BLOW | %s | %s | least uncovered %.2f\n", entry.first.c_str(), way.c_str(),
                      double(entry.second));
        rows += row;
    }
    for (const auto &entry : reaches.byLevel) {
        std::snprintf(row, sizeof row, "REACH | %s | %s | longest unseen at reach %.1f s\n", entry.first.c_str(),
                      way.c_str(), double(entry.second));
        rows += row;
    }
    // The worst case is appended outside the fixed buffer, since its text can be longer than the
    // 160 characters of a row.
    std::snprintf(row, sizeof row, "BLOW | %s | %d judged, %d failed%s", way.c_str(), blows.judged, blows.failed,
                  blows.where.empty() ? "\n" : "; worst: ");
    rows += row + (blows.where.empty() ? std::string() : blows.where + "\n");
    std::snprintf(row, sizeof row, "REACH | %s | %d judged, %d failed%s", way.c_str(), reaches.judged,
                  reaches.failed, reaches.where.empty() ? "\n" : "; worst: ");
    rows += row + (reaches.where.empty() ? std::string() : reaches.where + "\n");
    return rows;
}

// Constructor and destructor are defined here because Watch is complete only in this file.
MeleeFrames::MeleeFrames() : mWatch(new Watch) {}

MeleeFrames::~MeleeFrames() {}

const MeleeFramesReport &MeleeFrames::Report() const { return mWatch->report; }

void MeleeFrames::Look(TolvaneGame &game, int pass) {
    Watch &w = *mWatch;
    // Subscribes once per game; a new game drops the old subscription first.
    if (w.eventsOf != &game) {
        w.UnSubscribeAllEvents();
        w.Subscribe(&game.GetFrontEnd().GetGameEvents(), "PlayerTookDamage",
                    fastdelegate::MakeDelegate(&w, &Watch::OnHurt));
        w.eventsOf = &game;
    }
    Player *player = dynamic_cast<Player *>(game.GetPlayer().lock().get());
    const std::string level = game.GetFrontEnd().GetLevelName();
    // The player is tested first, since the later conditions read through the pointer.
    const bool playing = player && level != "mainmenu" && !game.GetFrontEnd().GetLoadScreen().enabled &&
                         !game.GetWorld().InPlay().levelSetupInProgress && !game.GetFrontEnd().IsPaused() &&
                         !game.GetWorld().IsCinematicRunning() && player->dead == 0 &&
                         player->GetUIName() != "StatsScreen" && !game.IsLevelOver();
    if (!playing) {
        // Waits cut off here are dropped unjudged, and forgetting the health keeps a restart or a
        // new level from looking like a blow.
        w.attackers.clear();
        w.lastHealth = -1;
        w.waits.clear();
        return;
    }
    w.Blows(game, *player, pass, level);
    w.Reaches(game, *player, pass, level);
}

// Both checks are reported even if the first fails. A ride in which nothing was judged passes too.
void MeleeFrames::ExpectFair() const {
    const MeleeFramesReport &r = mWatch->report;
    EXPECT_EQ(r.blows.failed, 0) << r.blows.failed << " of " << r.blows.judged
                                 << " blows from a monster not fairly seen (the HUD and the gun as cover):\n"
                                 << r.failures;
    EXPECT_EQ(r.reaches.failed, 0) << r.reaches.failed << " of " << r.reaches.judged
                                   << " monsters at reach not fairly seen within " << kReachShowsWithinPasses / 30
                                   << " s:\n"
                                   << r.failures;
}

}  // namespace testkit
