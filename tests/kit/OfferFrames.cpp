/*
 * Judges, pass by pass, whether a dodge offered on screen could really be taken. Look first
 * settles the presses still open, using the camera and the blows heard since the last look, then
 * measures the prompt's words and button. Pressed relies on what that look left behind, the words'
 * strength and the view's step aside, so it must follow the Look of its own pass. Each verdict
 * goes through Note into the ride's totals and the level's, which Summary prints and ExpectFair
 * turns into test failures.
 */
#include "kit/OfferFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "Engine/Event.h"
#include "Engine/Properties.h"
#include "Engine/UIElement.h"
#include "Engine/UITextBox.h"
#include "System/SystemModuleGfx.h"
#include "System/SystemModulePlatform.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/ui/KeyBindings.h"
#include "kit/LevelPlay.h"

namespace testkit {

// What the player was hit by, as the game announces it.
struct OfferFrames::Events {
    explicit Events(OfferFrames &frames) : frames(frames) {}
    void OnTookDamage(Properties &payload) {
        std::string attacker;
        if (payload.Get<std::string>("attacker", attacker)) frames.OnBlow(attacker);
    }
    OfferFrames &frames;
    EventClient<Properties> client;
};

namespace {

boost::shared_ptr<UIElement> Named(TolvaneGame &game, const char *name) {
    boost::shared_ptr<UIElement> widget;
    game.resources.GetResource(name, widget);
    return widget;
}

// A widget's ink now against its ink drawn whole: at full opacity and, for
// a button, lit. The whole is drawn once for each look the widget takes.
double WholeShare(UIElement &widget) {
    // Measured before the opacity and dimming are touched below, so it is the ink as the player
    // sees it.
    const double now = WidgetInk(widget);
    std::ostringstream key;
    // The key holds what changes the whole ink: place, size, scale, colour, material and text.
    // Opacity and dimming stay out, since the whole is drawn with both overridden; a fading prompt
    // thus reuses one entry.
    key << widget.name << "|" << widget.x << "," << widget.y << "," << widget.w << "," << widget.h << "|"
        << widget.scale << "|" << widget.color[0] << "," << widget.color[1] << "," << widget.color[2] << "|"
        << widget.material.get();
    if (UITextBox *text = dynamic_cast<UITextBox *>(&widget)) key << "|" << text->GetText();
    static std::map<std::string, double> wholeInks;
    auto known = wholeInks.find(key.str());
    double whole = 0.0;
    if (known != wholeInks.end()) {
        whole = known->second;
    } else {
        const float alpha = widget.color[3];
        const bool dimmed = widget.dimmed;
        widget.color[3] = 1.0f;
        widget.dimmed = false;
        whole = WidgetInk(widget);
        widget.color[3] = alpha;
        widget.dimmed = dimmed;
        // Text and position can vary without end over a long ride, so the store is emptied once it
        // passes 256 looks; a look still in use is simply drawn again.
        if (wholeInks.size() > 256) wholeInks.clear();
        wholeInks[key.str()] = whole;
    }
    // A widget with no ink even when whole gives 0, not a division by zero.
    return whole > 0.0 ? now / whole : 0.0;
}

// The same text box carries other warnings too, so its string decides. Both forms match: the
// localized string as it stands, and the string with the names of the keys in use filled in.
bool SaysDodge(const UIElement &words) {
    const UITextBox *text = dynamic_cast<const UITextBox *>(&words);
    if (!text) return false;
    const std::string dodge = GetLocalizedStringForKey("WARNING_DODGE");
    return text->GetText() == dodge || text->GetText() == KeyBindings::InUse().FillKeyNames(dodge);
}

std::string Line(const char *name, const FrameWorst &w) {
    std::ostringstream out;
    out << name << ": " << w.judged << " judged, " << w.failed << " failed";
    if (w.judged > 0) out << ", worst " << w.worst << " (" << w.where << ")";
    return out.str();
}

}  // namespace

void OfferFrames::OnBlow(const std::string &attacker) { mBlows.push_back(attacker); }

void OfferFrames::Look(TolvaneGame &game, int pass) {
    // Subscribes once for each game: the bare pointer given to the delegate stays good because
    // mEvents holds the object. A different game gets a new Events in place of the old.
    if (mEventsOf != &game) {
        mEvents = std::make_shared<Events>(*this);
        mEvents->client.Subscribe(&game.GetFrontEnd().GetGameEvents(), "PlayerTookDamage",
                                  fastdelegate::MakeDelegate(mEvents.get(), &Events::OnTookDamage));
        mEventsOf = &game;
    }
    FrontEnd &front = game.GetFrontEnd();
    Player *player = ThePlayer(game);
    const bool playing = player && !front.GetLoadScreen().enabled && !front.IsPaused() && !front.IsLetterBoxed() &&
                         game.GetWorld().InPlay().worldVisible && player->dead == 0 &&
                         player->GetUIName() == "PlayerMain";
    // Presses from the level before are dropped unjudged, and mLevel is the name Note files
    // verdicts under, so this comes before any judging.
    if (front.GetLevelName() != mLevel) {
        mPresses.clear();
        mLevel = front.GetLevelName();
    }
    // Runs even when not playing, since that is how open presses get dropped. It must come before
    // mBlows is cleared, as it matches those blows to the fireballs of timed presses.
    LookAtPresses(game, pass, playing);
    mBlows.clear();
    // Cleared ahead of the early returns below, so a press after a look that found no full prompt
    // is ignored by Pressed.
    mDodgeWordsFull = false;
    if (!playing) return;

    boost::shared_ptr<UIElement> words = Named(game, "Text_dodge_cover_warning_01");
    boost::shared_ptr<UIElement> button = Named(game, "pui_button_evade_01");
    if (!words || !words->visible || words->color[3] <= 0.0f || !gGfx) return;
    const double wordsShare = WholeShare(*words);
    if (wordsShare < kOfferWordsFull) return;
    // The shake's words stand over a dimmed button by right: a grab shuts the dodge.
    if (!SaysDodge(*words)) return;
    mDodgeWordsFull = true;
    // A missing or hidden button counts as 0 and fails the check. One drawn at half its ink gives
    // 0.5, under kOfferButtonLit (0.75), and fails as well.
    const double lit = button && button->visible ? WholeShare(*button) : 0.0;
    std::string what = "the words at " + std::to_string(int(wordsShare * 100)) + "%, the button at " +
                       std::to_string(int(lit * 100)) + "%";
    if (const UITextBox *text = dynamic_cast<const UITextBox *>(words.get())) what += " (\"" + text->GetText() + "\")";
    Note(&OfferChecks::buttonLit, float(lit), lit < kOfferButtonLit, what, pass);
}

void OfferFrames::Pressed(int pass, const std::string &fireball, float ticks) {
    // Only a press made on the dodge prompt's words at full strength is judged.
    if (!mDodgeWordsFull) return;
    Press press;
    press.pass = pass;
    // A press while a dodge already runs starts none (the view is aside
    // already): its fireball is not judged, only the step.
    press.timed = !fireball.empty() && ticks >= kOfferTimedLeast && ticks <= kOfferTimedTicks &&
                  mAsideNow < kOfferStill;
    // Ticks from 5 to 7 count, both ends included: 6 ticks with the view 1.5 aside is timed, 4.5
    // ticks is not, nor is -1 for no fireball. An untimed press keeps an empty name and is judged
    // on its step alone.
    if (press.timed) press.fireball = fireball;
    mPresses.push_back(press);
}

void OfferFrames::LookAtPresses(TolvaneGame &game, int pass, bool playing) {
    TolvaneCamera &camera = game.GetWorld().Client().GetRailCamera();
    // The eye against its rail point, across the view: a dodge's step.
    Vector3 right = camera.FwdNoOffset().Cross(Vector3(0.0f, 1.0f, 0.0f));
    // With the view straight up or down the cross product is zero and there is no direction across
    // it, so the step reads 0. Otherwise the absolute value makes a step to the left count like
    // one to the right.
    const bool across = right.Normalize() != 0.0f;
    const float aside = across ? std::fabs((camera.Position() - camera.PositionNoOffset()).Dot(right)) : 0.0f;
    mAsideNow = aside;
    std::vector<Press> open;
    for (Press &press : mPresses) {
        // A ride broken off (a death, the pause, bars) judges nothing more of it.
        if (!playing) continue;
        // Keeps the furthest step seen, so a dodge that has already swung back by the time of
        // judging still counts. The pass of the press itself is left out.
        if (pass > press.pass) press.aside = std::max(press.aside, aside);
        // What the game held just after, for a failure's line.
        if (pass <= press.pass + 3) {
            Player *player = ThePlayer(game);
            char state[160];
            std::snprintf(state, sizeof state, " [%d: offers %d/%d, dodge %.2f, held '%s']", pass - press.pass,
                          player ? player->dodgeOfferCount : -1, player ? player->coverOfferCount : -1,
                          double(camera.GetDodgeEffectFrac()), player ? player->constrictorName.c_str() : "");
            press.state += state;
        }
        for (const std::string &attacker : mBlows) press.landed = press.landed || attacker == press.fireball;
        // A press at pass 100 is judged at the first look from pass 108 on; a furthest step of
        // 11.9 fails and 12.0 passes. The judged flag keeps a press that waits on its fireball
        // from being counted twice.
        if (!press.judged && pass >= press.pass + kOfferAnswerPasses) {
            char what[160];
            std::snprintf(what, sizeof what, "pressed at pass %d, the view %.1f aside by pass %d", press.pass,
                          double(press.aside), pass);
            Note(&OfferChecks::keyAnswers, press.aside, press.aside < kOfferStepAside, what + press.state, press.pass);
            press.judged = true;
        }
        // A timed one is kept until its fireball lands or is gone.
        const bool gone = press.timed && !game.GetObjectManager().Get(press.fireball);
        // A fireball that has left the object manager without a blow in its name missed. If it
        // struck and vanished before the same look, landed wins and the check fails.
        if (press.timed && (press.landed || gone)) {
            Note(&OfferChecks::timedMiss, press.landed ? 0.0f : 1.0f, press.landed,
                 "the fireball '" + press.fireball + (press.landed ? "' landed" : "' missed") +
                     ", the key pressed for it at pass " + std::to_string(press.pass),
                 press.pass);
            // Ends the wait for the fireball, which may come before the step is judged. The press
            // stays open until both verdicts are in.
            press.timed = false;
        }
        if (!press.judged || press.timed) open.push_back(press);
    }
    // Presses skipped above while not playing were not copied to open, so the swap discards them.
    mPresses.swap(open);
}

void OfferFrames::Note(FrameWorst OfferChecks::*check, float measure, bool failed, const std::string &what,
                       int pass) {
    std::ostringstream where;
    where << mLevel << " pass " << pass << ": " << what;
    // Lower is worse for all three measures, and none is negative, so a worst below zero means
    // nothing noted yet. Ties keep the earlier case, so among landed fireballs (all 0) the first
    // is named. A level gets its entry with its first verdict.
    for (FrameWorst *w : {&(mReport.all.*check), &(mReport.byLevel[mLevel].*check)}) {
        ++w->judged;
        if (failed) ++w->failed;
        if (w->worst < 0.0f || measure < w->worst) {
            w->worst = measure;
            w->where = where.str();
        }
    }
}

std::string OfferFramesReport::Summary() const {
    std::ostringstream out;
    out << "OFFER " << Line("button lit under full words", all.buttonLit) << "\n"
        << "OFFER " << Line("key steps aside", all.keyAnswers) << "\n"
        << "OFFER " << Line("timed ball misses", all.timedMiss) << "\n";
    for (const auto &level : byLevel)
        out << "  OFFER " << level.first << ": " << Line("button", level.second.buttonLit) << "; "
            << Line("key", level.second.keyAnswers) << "; " << Line("ball", level.second.timedMiss) << "\n";
    return out.str();
}

// A check that judged nothing has no failures and passes; the judged counts in Summary tell
// whether a ride put it to the test.
void OfferFrames::ExpectFair() const {
    const OfferChecks &all = mReport.all;
    EXPECT_EQ(all.buttonLit.failed, 0) << "the dodge prompt's words at full strength over a dimmed button on "
                                        << all.buttonLit.failed << " frames; the worst: " << all.buttonLit.where;
    EXPECT_EQ(all.keyAnswers.failed, 0) << "a press of the dodge key on its prompt stepped nothing aside "
                                         << all.keyAnswers.failed << " times; the worst: " << all.keyAnswers.where;
    EXPECT_EQ(all.timedMiss.failed, 0) << "a fireball a dodge was timed for landed " << all.timedMiss.failed
                                        << " times; the first worst: " << all.timedMiss.where;
}

}  // namespace testkit
