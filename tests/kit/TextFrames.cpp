/*
 * Measures, frame by frame, how many drawn points of a text lie over a button, the gun or another
 * text. Look gathers the shown texts and buttons from the widget trees, draws each alone into a
 * mask, and compares the masks. The worst text of the frame then goes into the running totals,
 * kept for the whole ride and per level. Summary and ExpectApart only read those totals, so they
 * belong after the last Look.
 */
#include "kit/TextFrames.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "Engine/UIActionCinematic.h"
#include "Engine/UIElement.h"
#include "Engine/UITextBox.h"
#include "System/SystemModuleGfx.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "kit/DrawnAlone.h"
#include "kit/LevelPlay.h"
#include "kit/ShownFrames.h"

namespace testkit {

namespace {

typedef boost::shared_ptr<UIElement> WidgetPtr;

WidgetPtr Named(TolvaneGame &game, const char *name) {
    WidgetPtr widget;
    game.resources.GetResource(name, widget);
    return widget;
}

// A text shown now: what to draw for it (a caption's whole cinematic, whose
// fade its text follows) and what it says.
struct Shown {
    WidgetPtr draw;
    std::string words;
    // Where its parent's place puts it: a child draws inside its parent's.
    float ox = 0.0f, oy = 0.0f;
};

// Draws element alone where the tree puts it.
void DrawAt(const WidgetPtr &element, float ox, float oy) {
    // The offset covers the parents only; the element's own x and y are not in it. The push and
    // pop keep the shift from reaching whatever is drawn next.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(ox, oy, 0.0f);
    element->Draw();
    glPopMatrix();
}

// False for anything but a text box, and for a box holding only blanks, so an emptied caption is
// not judged. In the blank case words has still been overwritten.
bool Says(const UIElement &element, std::string &words) {
    const UITextBox *box = dynamic_cast<const UITextBox *>(&element);
    if (!box) return false;
    words = box->GetText();
    return words.find_first_not_of(" \t\n") != std::string::npos;
}

// The dialogue layer's texts, in shown branches only.
void DialogueTexts(const WidgetPtr &element, std::vector<Shown> &out, float ox = 0.0f, float oy = 0.0f) {
    if (!element || !element->visible) return;
    std::string words;
    if (dynamic_cast<UIActionCinematic *>(element.get())) {
        // The first visible child with words stands for the whole cinematic. Returning after it
        // keeps one caption from being listed twice and then judged as lying over itself.
        for (const WidgetPtr &child : element->children)
            if (child && child->visible && Says(*child, words)) {
                out.push_back({element, words, ox, oy});
                return;
            }
        return;
    }
    if (Says(*element, words)) out.push_back({element, words, ox, oy});
    // Offsets add up on the way down: under a root at (10, 20), a child at (5, 5) passes (15, 25)
    // to its own children.
    for (const WidgetPtr &child : element->children) DialogueTexts(child, out, ox + element->x, oy + element->y);
}

// The shown buttons of a HUD tree (what answers a touch), with their parents' places.
void Buttons(const WidgetPtr &element, std::vector<Shown> &out, float ox = 0.0f, float oy = 0.0f) {
    if (!element || !element->visible) return;
    if (!element->event.empty() || !element->pressEvent.empty()) {
        out.push_back({element, element->name, ox, oy});
        // The button is drawn with its subtree, so its children are not listed again.
        return;
    }
    for (const WidgetPtr &child : element->children) Buttons(child, out, ox + element->x, oy + element->y);
}

// Grows each set point into a square reaching by points to every side. With by = 2 a point becomes
// 5 by 5, but one in the corner (0, 0) becomes 3 by 3, since what falls off the screen is dropped.
ScreenMask Widened(const ScreenMask &mask, int by) {
    ScreenMask wide;
    for (int y = 0; y < ScreenMask::kHeight; ++y)
        for (int x = 0; x < ScreenMask::kWidth; ++x) {
            if (!mask.At(x, y)) continue;
            for (int dy = -by; dy <= by; ++dy)
                for (int dx = -by; dx <= by; ++dx) {
                    const int wx = x + dx, wy = y + dy;
                    // Without the x limits a point past the right edge would land at the start of
                    // the next row.
                    if (wx >= 0 && wy >= 0 && wx < ScreenMask::kWidth && wy < ScreenMask::kHeight)
                        wide.on[size_t(wy) * ScreenMask::kWidth + wx] = 1;
                }
        }
    return wide;
}

std::string Line(const TextWorst &w) {
    std::ostringstream out;
    out << w.judged << " judged, " << w.failed << " failed";
    // Before the first judged frame worst is still -1 and where is empty, so neither is printed.
    if (w.judged > 0) out << ", worst " << w.worst << " points (" << w.where << ")";
    return out.str();
}

}  // namespace

std::string TextFramesReport::Summary() const {
    std::ostringstream out;
    out << "TEXT apart: " << Line(all) << "\n";
    for (const auto &level : byLevel) out << "  TEXT " << level.first << ": " << Line(level.second) << "\n";
    return out.str();
}

// Judges one frame. The early returns come before the totals are touched, so judged counts only
// frames where a text had something to meet.
void TextFrames::Look(TolvaneGame &game, int pass) {
    if (!gGfx || pass % kTextLookEvery != 0) return;
    FrontEnd &front = game.GetFrontEnd();
    const std::string level = front.GetLevelName();
    if (front.IsPaused() || level == "mainmenu" || !game.GetWorld().IsLevelLoaded() ||
        front.GetLoadScreen().enabled)
        return;
    const bool barred = front.IsLetterBoxed();

    std::vector<Shown> texts;
    DialogueTexts(Named(game, "DialogueRoot"), texts);
    WidgetPtr prints = Named(game, "CenterPrintElements"), print = Named(game, "CenterPrint");
    std::string words;
    if (prints && prints->visible && print && print->visible && Says(*print, words)) texts.push_back({print, words});
    Player *player = ThePlayer(game);
    WidgetPtr hud = player ? player->widgets[Player::kWidgetRoot].lock() : WidgetPtr();
    // The HUD (with its notice) is drawn only without the bars.
    const bool hudDrawn = !barred && hud && hud->visible && game.GetWorld().InPlay().worldVisible;
    WidgetPtr notice = Named(game, "CheckpointMessage");
    if (hudDrawn && notice && notice->visible && Says(*notice, words)) texts.push_back({notice, words});
    WidgetPtr prompt = Named(game, "TextTapP");
    if (barred && prompt && prompt->visible && Says(*prompt, words)) texts.push_back({prompt, words});
    if (texts.empty()) return;

    std::vector<Shown> buttons;
    Weapon *weapon = player ? player->GetCurrentWeapon() : nullptr;
    if (hudDrawn) {
        Buttons(hud, buttons);
        if (weapon && weapon->interfaceWidget) Buttons(weapon->interfaceWidget, buttons);
    }
    const bool gunDrawn = hudDrawn && weapon && weapon->active && weapon->visible && !player->dead;
    // A lone text with no button and no gun beside it has nothing to lie over, so the frame is not
    // counted.
    if (texts.size() < 2 && buttons.empty() && !gunDrawn) return;

    // inks[i] is the mask of texts[i]; the comparison below relies on the two lists keeping the
    // same order.
    std::vector<ScreenMask> inks;
    for (const Shown &text : texts) inks.push_back(DrawnInOverlay([&] { DrawAt(text.draw, text.ox, text.oy); }));
    // The buttons stand still: their pixels are drawn once for each layout they take.
    std::ostringstream layout;
    // The key holds name, place and size: a button A at (10, 20), 30 wide and 40 high, adds
    // "A@10,20,30,40;". Anything else that should cause a redraw must be added to it. The cache is
    // static, so it outlives this object.
    for (const Shown &button : buttons)
        layout << button.draw->name << "@" << button.ox + button.draw->x << "," << button.oy + button.draw->y << ","
               << button.draw->w << "," << button.draw->h << ";";
    static std::map<std::string, ScreenMask> layouts;
    auto known = layouts.find(layout.str());
    if (known == layouts.end()) {
        ScreenMask all;
        for (const Shown &button : buttons) {
            const ScreenMask one = DrawnInOverlay([&] { DrawAt(button.draw, button.ox, button.oy); });
            for (size_t i = 0; i < one.on.size(); ++i) all.on[i] = all.on[i] || one.on[i];
        }
        // Keeps the cache to 65 layouts at most. Clearing must come before the insert, because
        // buttonMask refers to the entry inside the map.
        if (layouts.size() > 64) layouts.clear();
        known = layouts.emplace(layout.str(), all).first;
    }
    const ScreenMask &buttonMask = known->second;
    // Stays blank when no gun is drawn, so its overlap with any text is then zero.
    ScreenMask gun;
    if (gunDrawn) {
        gGfx->FrameBegin();
        game.GetWorld().GetLevel()->Draw(game.GetWorld().Client(), false);
        gun = DrawnAlone([&] {
            // The states are set inside the callback so that they hold when OnDraw runs, whatever
            // was drawn before.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glDisable(GL_FOG);
            glMatrixMode(GL_MODELVIEW);
            weapon->OnDraw();
        });
    }

    // The worst text of the frame: the most of its points over something.
    int worst = 0;
    std::string what = "nothing over";
    for (size_t i = 0; i < texts.size(); ++i) {
        const ScreenMask &ink = inks[i];
        const int overButton = ink.Overlap(buttonMask), overGun = ink.Overlap(gun);
        int overText = 0;
        std::string other;
        for (size_t j = 0; j < texts.size(); ++j) {
            if (j == i) continue;
            // Counts this text's points that come within the gap of the other's ink. If one ends
            // at x = 10 and the other starts at 12, the widened mask reaches back to 10 and
            // touches; a start at 13 reaches only 11 and is clear.
            const int near = Widened(inks[j], kTextGap).Overlap(ink);
            if (near > overText) {
                overText = near;
                other = texts[j].words;
            }
        }
        // The largest overlap counts, not the sum: 3 points over a button and 3 over the gun make
        // 3, which passes the limit of 4. On a tie the button is named before the gun, and the gun
        // before a text.
        const int most = std::max(overButton, std::max(overGun, overText));
        if (most <= worst) continue;
        worst = most;
        std::ostringstream line;
        line << "\"" << texts[i].words << "\" (" << texts[i].draw->name << ") over ";
        if (most == overButton)
            line << "a HUD button";
        else if (most == overGun)
            line << "the gun";
        else
            line << "\"" << other << "\"";
        line << (barred ? ", bars in" : "");
        what = line.str();
    }
    const bool failed = worst > kTextOverPoints;
    std::ostringstream where;
    where << level << " pass " << pass << ": " << what;
    // Must be worked out before the loop below raises all.worst. Failing frames of 9, 7 and 12
    // points in turn write pictures for 9 and 12 only.
    const bool writeIt = failed && worst > mReport.all.worst;
    for (TextWorst *w : {&mReport.all, &mReport.byLevel[level]}) {
        ++w->judged;
        if (failed) ++w->failed;
        // As worst starts at -1, even a first frame with no overlap records its place.
        if (worst > w->worst) {
            w->worst = worst;
            w->where = where.str();
        }
    }
    if (writeIt) WriteShownFrame(game, "text-" + std::to_string(pass));
}

// A ride on which no frame was judged passes too, as failed is then still 0.
void TextFrames::ExpectApart() const {
    EXPECT_EQ(mReport.all.failed, 0) << "a text shows over a HUD button, the gun or another text; worst: "
                                     << mReport.all.where;
}

}  // namespace testkit
