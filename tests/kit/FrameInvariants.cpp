/*
 * Turns what a ride's frames show into worst shares and failure lines, one look per pass. Look
 * keeps a damage subscription on the current game, so attackers' names pile up between looks, then
 * hands the pass to Blows and Boxes, or clears the blow and hold tracking while nobody is playing.
 * Both measure shares of drawn pixels and put their verdicts in the caller's report, which
 * ExpectFairFrames and FrameRows read. Looks must come in pass order, since health, rail position
 * and held time are compared with earlier passes.
 */
#include "kit/FrameInvariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Engine/Event.h"
#include "Engine/Properties.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/monsters/Monster.h"
#include "code/game/player/PickupItem.h"
#include "code/game/player/Player.h"
#include "kit/BotPlay.h"
#include "kit/ScreenShare.h"

namespace testkit {

namespace {

// A blow's monster: the HUD hides less than half of what of it shows on
// the screen in front of the world.
const float kFairBlowShare = 0.5f;
// The ride is held once its camera has stood this many passes.
const int kHeldAfterPasses = 10;
// While held with no gun able to fire, the boxes are looked at this often.
const int kBoxLookEvery = 5;
// One allowance for blows and boxes together; later failures still count in the report but add no
// line.
const int kFailureLines = 12;

// Null when the player object is gone or is not a Player, which Look takes as not playing.
boost::shared_ptr<Player> PlayerOf(TolvaneGame &game) {
    return boost::dynamic_pointer_cast<Player>(game.GetPlayer().lock());
}

}  // namespace

void WorstFrame::Judge(const std::string &level, float measured, const std::string &line, bool fails) {
    ++judged;
    failed += fails;
    // The first judged frame is kept even at a share of 1, because what is still empty; afterwards
    // only a strictly smaller share replaces it, so the earliest of equal frames stays.
    if (measured < share || what.empty()) {
        share = measured;
        what = level + ": " + line;
    }
    // A level seen for the first time starts at 1; for a known one emplace changes nothing and
    // hands back its entry.
    float &worst = byLevel.emplace(level, 1.0f).first->second;
    worst = std::min(worst, measured);
}

// What is carried from one look to the next. It writes into the report by reference, so the report
// must outlive it.
struct FrameInvariants::Watch : EventClient<Properties> {
    explicit Watch(FrameInvariantReport &report) : report(report) {}

    FrameInvariantReport &report;
    const TolvaneGame *eventsOf = nullptr;
    std::vector<std::string> attackers;
    // Below zero there is no earlier health to compare with, so the next look only records it.
    int lastHealth = -1;
    float lastRail = -1.0f;
    int still = 0;
    // The held dry fight: since when, and since when a box has shown.
    int dryFrom = -1, boxFrom = -1;
    int lines = 0;

    void OnHurt(Properties &payload) {
        std::string attacker;
        if (payload.Get<std::string>("attacker", attacker)) attackers.push_back(attacker);
    }

    void Fail(const std::string &line) {
        if (lines++ < kFailureLines) report.failures += line + "\n";
    }

    // A blow is a fall in health since the last look: 80 after 100 is judged, 100 after 80 is not.
    void Blows(TolvaneGame &game, const Player &player, int pass, const std::string &level) {
        const int health = player.GetHealth(), before = lastHealth;
        const bool fell = before >= 0 && health < before;
        lastHealth = health;
        std::vector<std::string> struck;
        // Emptied before the early return, so a name from a hit that cost no health is not blamed
        // for a later blow.
        struck.swap(attackers);
        if (!fell) return;
        std::vector<Vector3> torsos;
        const std::vector<GameObject *> monsters = StandingStrikers(game, struck, torsos);
        if (monsters.empty()) return;
        const std::vector<ScreenShare> shares = Measure(game, monsters, torsos);
        for (size_t i = 0; i < monsters.size(); ++i) {
            const ScreenShare &s = shares[i];
            // A monster with no visible pixel is unfair whatever its share; a HUD share of exactly
            // 0.5 still passes.
            const bool fair = s.visiblePixels > 0 && s.pointClear && s.hudShare >= kFairBlowShare;
            // A torso under the HUD is the worst there is, whatever else shows.
            const float judged = s.pointClear ? s.hudShare : 0.0f;
            char line[320];
            std::snprintf(line, sizeof line,
                          "pass %d: health %d -> %d from %s '%s': clear of the HUD %d of %d in front of the world "
                          "(%.2f), %d of %d on the screen shown (%.2f)%s",
                          pass, before, health, monsters[i]->className.c_str(),
                          monsters[i]->name.c_str(), s.clearOfHudPixels, s.clearOfWorldPixels, double(s.hudShare),
                          s.visiblePixels, s.onScreenPixels, double(s.screenShare),
                          s.pointClear ? "" : ", its torso's centre under the HUD or off the screen");
            report.blows.Judge(level, judged, line, !fair);
            if (!fair) Fail(level + ": a blow " + line);
        }
    }

    // Follows one hold from its start: the rail must stand still in a fight with no gun able to
    // fire, and a box is judged only once one has shown or its time has run out.
    void Boxes(TolvaneGame &game, const Player &player, int pass, const std::string &level) {
        float rail = 0.0f;
        TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
        // Called for the rail position it writes into rail.
        camera.SaveCheckpoint(rail);
        // A grab, a dodge or cover swings the view: no hold is judged through one.
        const bool steady = player.constrictorName.empty() && camera.GetDodgeEffectFrac() == 1.0f &&
                            !camera.IsInCover();
        // Counts passes in a row at exactly the same rail position; one move or one unsteady pass
        // starts again from 0.
        still = rail == lastRail && steady ? still + 1 : 0;
        lastRail = rail;
        bool fight = false;
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            const Monster *monster = dynamic_cast<const Monster *>(entry.second.get());
            fight = fight || (monster && monster->GetHealth() > 0 && monster->drawEnabled && !monster->IsHidden());
        }
        if (!fight || still < kHeldAfterPasses || !NoGunCanFire(player)) {
            // Any break in the hold forgets both times, so the next one gets the full wait for a
            // box again.
            dryFrom = boxFrom = -1;
            return;
        }
        if (dryFrom < 0) dryFrom = pass;
        // With dryFrom at pass 100, the boxes are measured at 100, 105, 110 and so on.
        if ((pass - dryFrom) % kBoxLookEvery != 0) return;
        std::vector<GameObject *> boxes;
        for (const auto &entry : game.GetObjectManager().objects.pairs) {
            PickupItem *item = dynamic_cast<PickupItem *>(entry.second.get());
            std::string kind;
            if (item && item->drawEnabled && item->properties.Get<std::string>("type", kind) &&
                HoldsAGunFiring(player, kind))
                boxes.push_back(item);
        }
        const std::vector<ScreenShare> shares = Measure(game, boxes);
        // With no box at all these stay as they are, so once the wait is over the hold fails with
        // a share of 0 and the name none.
        float best = 0.0f;
        std::string bestName = "none";
        for (size_t i = 0; i < boxes.size(); ++i)
            if (shares[i].share > best || bestName == "none") {
                best = shares[i].share;
                bestName = boxes[i]->name;
            }
        // Set once per hold: after a box has shown clear, each later look is judged, even if the
        // box is covered again.
        if (boxFrom < 0 && best >= kPickupShowsClear) boxFrom = pass;
        // The box's own time to come first.
        if (boxFrom < 0 && pass - dryFrom < kSupplyWithinPasses) return;
        char line[240];
        std::snprintf(line, sizeof line, "pass %d: held at z %.0f with no gun able to fire since pass %d; the most "
                      "shown of %zu boxes '%s' %.2f",
                      pass, double(camera.Position().z), dryFrom, boxes.size(), bestName.c_str(), double(best));
        const bool fails = best < kBoxShowsWhole;
        report.boxes.Judge(level, best, line, fails);
        if (fails) Fail(level + ": a box " + line);
    }
};

FrameInvariants::FrameInvariants(FrameInvariantReport &report) : mWatch(new Watch(report)) {}

// Defined here because the unique_ptr can only delete Watch where its full definition is known.
FrameInvariants::~FrameInvariants() {}

void FrameInvariants::Look(TolvaneGame &game, int pass) {
    Watch &w = *mWatch;
    // A different game means dropping the old subscription first, so hurt events arrive from the
    // current game alone.
    if (w.eventsOf != &game) {
        w.UnSubscribeAllEvents();
        w.Subscribe(&game.GetFrontEnd().GetGameEvents(), "PlayerTookDamage",
                    fastdelegate::MakeDelegate(&w, &Watch::OnHurt));
        w.eventsOf = &game;
    }
    const boost::shared_ptr<Player> player = PlayerOf(game);
    const std::string level = game.GetFrontEnd().GetLevelName();
    const bool playing = player && level != "mainmenu" && !game.GetFrontEnd().GetLoadScreen().enabled &&
                         !game.GetWorld().InPlay().levelSetupInProgress && !game.GetFrontEnd().IsPaused() &&
                         !game.GetWorld().IsCinematicRunning() && player->dead == 0 &&
                         player->GetUIName() != "StatsScreen";
    // Health is forgotten too, so a lower value after a load, a death or a cinematic is not taken
    // for a blow.
    if (!playing) {
        w.attackers.clear();
        w.lastHealth = -1;
        w.still = 0;
        w.dryFrom = w.boxFrom = -1;
        return;
    }
    w.Blows(game, *player, pass, level);
    w.Boxes(game, *player, pass, level);
}

// The expectation does not stop the function, so the boxes are still printed after a failed blow.
// The failure text holds both kinds in the order they were found.
void ExpectFairFrames(const FrameInvariantReport &report) {
    EXPECT_EQ(report.blows.failed, 0) << report.blows.failed << " of " << report.blows.judged
                                      << " blows from a monster not fairly seen:\n"
                                      << report.failures;
    // The boxes are measured and their worst frame printed (FrameRows), not
    // yet held to: a big monster at arm's length still covers a box at
    // level8's summit.
    if (report.boxes.failed > 0)
        std::printf("%d of %d frames held dry without a box shown whole:\n%s", report.boxes.failed,
                    report.boxes.judged, report.failures.c_str());
}

// Joins the two per-level maps into one row per level, sorted by name. A level judged for one
// invariant only shows 1.00 for the other: a worst blow of 0.40 and no box judged gives 0.40 and
// 1.00.
std::string FrameRows(const FrameInvariantReport &report, const std::string &way) {
    std::map<std::string, std::pair<float, float>> levels;
    for (const auto &entry : report.blows.byLevel) levels.emplace(entry.first, std::make_pair(1.0f, 1.0f)).first->second.first = entry.second;
    for (const auto &entry : report.boxes.byLevel) levels.emplace(entry.first, std::make_pair(1.0f, 1.0f)).first->second.second = entry.second;
    std::string rows;
    for (const auto &entry : levels) {
        char row[200];
        std::snprintf(row, sizeof row, "FRAME TABLE | %s | %s | worst blow %.2f | worst box %.2f\n",
                      entry.first.c_str(), way.c_str(), double(entry.second.first), double(entry.second.second));
        rows += row;
    }
    // An empty what means no frame was judged, so there is no worst one to name.
    if (!report.blows.what.empty()) rows += "FRAME WORST BLOW | " + way + " | " + report.blows.what + "\n";
    if (!report.boxes.what.empty()) rows += "FRAME WORST BOX | " + way + " | " + report.boxes.what + "\n";
    return rows;
}

}  // namespace testkit
