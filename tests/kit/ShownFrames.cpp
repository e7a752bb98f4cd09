#include "kit/ShownFrames.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "Engine/UIElement.h"
#include "Engine/UITextBox.h"
#include "System/SystemModuleGfx.h"
#include "Target/desktop/ShellHeadless.h"
#include "code/game/TolvaneGame.h"
#include "code/game/challenge/ChallengeManager.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/level/OrthoPass.h"
#include "code/game/level/ScreenFader.h"
#include "code/game/level/TolvaneCamera.h"
#include "code/game/level/TolvaneClient.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "code/game/save/Settings.h"
#include "kit/LevelPlay.h"

namespace testkit {

namespace {

const int kW = 480, kH = 320;
// A pixel of play differs from the frame without it by more than this in
// some channel; a frame gone black is this dark nearly everywhere.
const int kPlayDiffers = 24;
const int kDark = 12;
const int kPlayShowsThrough = 40;

// A rectangle of screen points, x1 and y1 past its last.
struct Rect {
    int x0 = 0, y0 = 0, x1 = kW, y1 = kH;
};

// The frame buffer read over a rectangle of screen points (RGB; points off
// the buffer black). Its memory is kept from read to read: a frame's worth
// taken anew for every look cost more than the drawing.
struct Frame {
    Rect r;
    std::vector<uint8_t> rgb;
    const uint8_t *At(int x, int y) const { return &rgb[(size_t(y - r.y0) * size_t(r.x1 - r.x0) + size_t(x - r.x0)) * 3]; }
};

// Where each screen point lies in the frame buffer, from the 2-D pass's own
// projection (turned as the display is); worked out once per viewport.
struct PointMap {
    GLint viewport[4] = {0, 0, 0, 0};
    // Per screen point: its pixel's column and row in the viewport, -1 off the buffer.
    std::vector<int> fx, fy;
};

const PointMap &Points() {
    static PointMap map;
    GLfloat projection[16];
    GLint viewport[4];
    OrthoBegin();
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    OrthoEnd();
    glMatrixMode(GL_MODELVIEW);
    if (!map.fx.empty() && std::equal(viewport, viewport + 4, map.viewport)) return map;
    std::copy(viewport, viewport + 4, map.viewport);
    const int w = viewport[2], h = viewport[3];
    map.fx.assign(size_t(kW) * kH, -1);
    map.fy.assign(size_t(kW) * kH, -1);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float clip[4];
            for (int r = 0; r < 4; ++r) clip[r] = projection[r] * px + projection[4 + r] * py + projection[12 + r];
            if (clip[3] == 0.0f) continue;
            const int fx = int((clip[0] / clip[3] + 1.0f) * 0.5f * float(w));
            const int fy = int((clip[1] / clip[3] + 1.0f) * 0.5f * float(h));
            if (fx < 0 || fy < 0 || fx >= w || fy >= h) continue;
            map.fx[size_t(y) * kW + x] = fx;
            map.fy[size_t(y) * kW + x] = fy;
        }
    return map;
}

// Reads only the frame buffer's pixels under the rectangle.
void ReadFrame(Frame &frame, const Rect &r = Rect()) {
    const PointMap &map = Points();
    int bx0 = INT_MAX, by0 = INT_MAX, bx1 = -1, by1 = -1;
    for (int y = r.y0; y < r.y1; ++y) {
        const int *fx = &map.fx[size_t(y) * kW], *fy = &map.fy[size_t(y) * kW];
        for (int x = r.x0; x < r.x1; ++x) {
            if (fx[x] < 0) continue;
            bx0 = std::min(bx0, fx[x]);
            bx1 = std::max(bx1, fx[x]);
            by0 = std::min(by0, fy[x]);
            by1 = std::max(by1, fy[x]);
        }
    }
    frame.r = r;
    frame.rgb.assign(size_t(r.x1 - r.x0) * size_t(r.y1 - r.y0) * 3, 0);
    if (bx1 < 0) return;
    const int bw = bx1 - bx0 + 1, bh = by1 - by0 + 1;
    static std::vector<uint8_t> rgba;
    rgba.resize(size_t(bw) * size_t(bh) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(map.viewport[0] + bx0, map.viewport[1] + by0, bw, bh, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    uint8_t *out = frame.rgb.data();
    for (int y = r.y0; y < r.y1; ++y) {
        const int *fx = &map.fx[size_t(y) * kW], *fy = &map.fy[size_t(y) * kW];
        for (int x = r.x0; x < r.x1; ++x, out += 3) {
            if (fx[x] < 0) continue;
            const uint8_t *in = &rgba[(size_t(fy[x] - by0) * size_t(bw) + size_t(fx[x] - bx0)) * 4];
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
}

// The pixels a draw covers, over a frame cleared to a colour none of the
// game's pictures is made of (magenta); draw sets up its own state. Counted
// on the frame buffer as it lies (a share of two counts needs no turn to
// the screen's points).
int CountDrawn(const std::function<void()> &draw) {
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    static std::vector<uint8_t> rgba;
    rgba.resize(size_t(viewport[2]) * size_t(viewport[3]) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], viewport[2], viewport[3], GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int count = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const uint8_t *p = &rgba[i];
        count += std::abs(p[0] - 255) > 8 || p[1] > 8 || std::abs(p[2] - 255) > 8;
    }
    return count;
}

int Brightness(const uint8_t *p) { return std::max(p[0], std::max(p[1], p[2])); }

// The ink a widget draws over black: the sum of its pixels' brightness,
// read over its own rectangle and a margin (the prompts' widgets hang from
// a root at the screen's corner, so their places are the screen's).
double Ink(UIElement &widget) {
    const int margin = 12;
    Rect r;
    r.x0 = std::max(0, int(widget.x) - margin);
    r.y0 = std::max(0, int(widget.y) - margin);
    r.x1 = std::min(kW, int(widget.x + widget.w) + margin);
    r.y1 = std::min(kH, int(widget.y + widget.h) + margin);
    if (r.x1 <= r.x0 || r.y1 <= r.y0) r = Rect();
    gGfx->FrameBegin();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    OrthoBegin();
    widget.Draw();
    OrthoEnd();
    glMatrixMode(GL_MODELVIEW);
    static Frame frame;
    ReadFrame(frame, r);
    double ink = 0.0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) ink += Brightness(frame.At(x, y)) / 255.0;
    return ink;
}

// Its ink as drawn now against its ink at full opacity. The latter is drawn
// once for each look the widget takes (its place, size, colour and words).
double InkShare(UIElement &widget, double &full) {
    const double now = Ink(widget);
    std::ostringstream key;
    key << widget.name << "|" << widget.x << "," << widget.y << "," << widget.w << "," << widget.h << "|"
        << widget.scale << "|" << widget.color[0] << "," << widget.color[1] << "," << widget.color[2] << "|"
        << widget.material.get();
    if (UITextBox *text = dynamic_cast<UITextBox *>(&widget)) key << "|" << text->GetText();
    static std::map<std::string, double> fullInks;
    auto known = fullInks.find(key.str());
    if (known != fullInks.end() && !widget.voobEnabled && !widget.jiggleEnabled) {
        full = known->second;
    } else {
        const float alpha = widget.color[3];
        widget.color[3] = 1.0f;
        full = Ink(widget);
        widget.color[3] = alpha;
        if (fullInks.size() > 256) fullInks.clear();
        fullInks[key.str()] = full;
    }
    return full > 0.0 ? now / full : 0.0;
}

boost::shared_ptr<UIElement> Widget(TolvaneGame &game, const char *name) {
    boost::shared_ptr<UIElement> widget;
    game.resources.GetResource(name, widget);
    return widget;
}

// The frame as the game draws it now.
const Frame &DrawnFrame(TolvaneGame &game, Frame &into) {
    gGfx->FrameBegin();
    game.OnDraw();
    ReadFrame(into);
    return into;
}

// For a frame written out as it is: one at a time.
Frame &Scratch() {
    static Frame frame;
    return frame;
}

bool WritePng(const Frame &frame, const std::string &path) {
    HeadlessFrame out;
    out.width = kW;
    out.height = kH;
    out.rgba.resize(size_t(kW) * kH * 4);
    for (size_t i = 0; i < size_t(kW) * kH; ++i) {
        std::copy(&frame.rgb[i * 3], &frame.rgb[i * 3] + 3, &out.rgba[i * 4]);
        out.rgba[i * 4 + 3] = 255;
    }
    return WriteFramePng(path, out);
}

bool WriteFrame(const Frame &frame, const std::string &name) {
    const char *dir = getenv("TOLVANE_FRAME_SHOTS");
    if (!dir || !*dir) return false;
    return WritePng(frame, std::string(dir) + "/" + name + ".png");
}

std::string Line(const char *name, const FrameWorst &w) {
    std::ostringstream out;
    out << name << ": " << w.judged << " judged, " << w.failed << " failed";
    if (w.judged > 0) out << ", worst " << w.worst << " (" << w.where << ")";
    return out.str();
}

}  // namespace

double WidgetInk(UIElement &widget) { return Ink(widget); }

bool WriteShownFrame(TolvaneGame &game, const std::string &name) {
    const char *dir = getenv("TOLVANE_FRAME_SHOTS");
    if (!dir || !*dir || !gGfx) return false;
    return WriteFrame(DrawnFrame(game, Scratch()), name);
}

bool WriteFramePngOfScreen(const std::string &path) {
    ReadFrame(Scratch());
    return WritePng(Scratch(), path);
}

std::string ShownFramesReport::Summary() const {
    std::ostringstream out;
    out << Line("sign's words", all.signWords) << "\n"
        << Line("ends clear of play", all.endsClear) << "\n"
        << Line("held gun in view", all.gunInView) << "\n"
        << Line("a failure says so", all.failureSaid) << "\n";
    for (const auto &level : byLevel)
        out << "  " << level.first << ": " << Line("words", level.second.signWords) << "; "
            << Line("ends", level.second.endsClear) << "; " << Line("gun", level.second.gunInView) << "\n";
    return out.str();
}

void ShownFrames::Note(FrameWorst FrameChecks::*check, bool lowerIsWorse, float measure, bool failed,
                           const std::string &level, const std::string &what, int pass) {
    std::ostringstream where;
    where << level << " pass " << pass << ": " << what;
    for (FrameWorst *w : {&(mReport.all.*check), &(mReport.byLevel[level].*check)}) {
        ++w->judged;
        if (failed) ++w->failed;
        const bool worse = w->worst < 0.0f || (lowerIsWorse ? measure < w->worst : measure > w->worst);
        if (worse) {
            w->worst = measure;
            w->where = where.str();
        }
    }
}

void ShownFrames::Look(TolvaneGame &game, int pass) {
    if (!gGfx) return;
    LookAtSign(game, pass);
    LookAtEnds(game, pass);
    if (pass % kGunLookEvery == 0) LookAtGun(game, pass);
}

void ShownFrames::LookAtSign(TolvaneGame &game, int pass) {
    // The sign is drawn only with the player's HUD: not paused, no bars.
    FrontEnd &front = game.GetFrontEnd();
    if (front.IsPaused() || front.IsLetterBoxed() || !game.GetWorld().InPlay().worldVisible) return;
    Player *player = ThePlayer(game);
    if (!player || player->GetUIName() != "PlayerMain") return;
    boost::shared_ptr<UIElement> sign = Widget(game, "warning_01");
    boost::shared_ptr<UIElement> words = Widget(game, "Text_dodge_cover_warning_01");
    if (!sign || !sign->visible) return;
    double signFull = 0.0, wordsFull = 0.0;
    const double signShare = InkShare(*sign, signFull);
    if (signShare < kSignShows) return;
    double wordsShare = 0.0;
    if (words && words->visible) wordsShare = InkShare(*words, wordsFull);
    std::string what = "the sign at " + std::to_string(int(signShare * 100)) + "%, its words at " +
                       std::to_string(int(wordsShare * 100)) + "%";
    if (boost::shared_ptr<UITextBox> text = boost::dynamic_pointer_cast<UITextBox>(words))
        what += " (\"" + text->GetText() + "\")";
    const bool failed = wordsShare < kWordsShow;
    const FrameWorst &worst = mReport.all.signWords;
    const bool writeIt = failed && (worst.worst < 0.0f || wordsShare < worst.worst);
    Note(&FrameChecks::signWords, true, float(wordsShare), failed, front.GetLevelName(), what, pass);
    if (writeIt) WriteFrame(DrawnFrame(game, Scratch()), "sign-words-" + std::to_string(pass));
}

void ShownFrames::LookAtEnds(TolvaneGame &game, int pass) {
    FrontEnd &front = game.GetFrontEnd();
    const std::string level = front.GetLevelName();
    boost::shared_ptr<UIElement> stats = Widget(game, "StatsScreen");
    const bool results = stats && stats->visible && !game.GetWorld().InPlay().worldVisible;

    // A challenge's end: passed (its result saved) until the main menu
    // comes, or failed (its start pending again) until it starts again.
    Challenge::Manager *manager = game.GetProgress().GetChallengeManager();
    const Challenge::Challenge *active = manager ? manager->GetActiveChallenge() : nullptr;
    const bool pending = game.GetLoader().IsChallengeStartPending();
    if (active && !pending && level != "mainmenu") {
        mLevelRan = true;
        mPassedChallenge = active;
    }
    const bool passed = mPassedChallenge && static_cast<const Challenge::Challenge *>(mPassedChallenge)->IsComplete() &&
                        level != "mainmenu";
    if (level == "mainmenu") mPassedChallenge = nullptr;
    const bool failed = pending && mLevelRan && level != "mainmenu";
    if (!pending && !passed) mEndWentBlack = false;
    if (mInFailure && !failed) {
        Note(&FrameChecks::failureSaid, true, float(mFailureWordPixels), mFailureWordPixels <= kEndPlayPixels, level,
             "a failed challenge's end, its word shown on " + std::to_string(mFailureWordPixels) + " pixels at most",
             pass);
        mFailureWordPixels = 0;
    }
    mInFailure = failed;
    if (!passed && !failed && !results) return;
    if (front.IsPaused()) return;

    // The frame as drawn, and again without anything of play: the HUD, the
    // weapons' buttons, reticle and model, the prompts, messages, captions
    // and the centre print (unless it is the end's own word).
    static Frame drawnFrame, bareFrame, wordlessFrame;
    const Frame &drawn = DrawnFrame(game, drawnFrame);
    std::vector<std::pair<boost::shared_ptr<UIElement>, bool>> hidden;
    for (const char *name : {"PlayerMain", "PlayerPrompts", "PlayerMessages", "CheckpointMessage", "ChallengeInfo",
                             "DialogueRoot", "pui_weapon_minigun", "pui_weapon_shotgun", "pui_weapon_nova"}) {
        if (boost::shared_ptr<UIElement> widget = Widget(game, name)) {
            hidden.push_back({widget, widget->visible});
            widget->visible = false;
        }
    }
    boost::shared_ptr<UITextBox> print = boost::dynamic_pointer_cast<UITextBox>(Widget(game, "CenterPrint"));
    const bool endsOwnWord = print && print->GetText() == "Challenge Failed";
    if (boost::shared_ptr<UIElement> printed = Widget(game, "CenterPrintElements")) {
        if (!endsOwnWord) {
            hidden.push_back({printed, printed->visible});
            printed->visible = false;
        }
    }
    Player *player = ThePlayer(game);
    Weapon *weapon = player ? player->GetCurrentWeapon() : nullptr;
    const bool weaponShown = weapon && weapon->visible;
    if (weapon) weapon->visible = false;
    const Frame &bare = DrawnFrame(game, bareFrame);
    // The end's own word, as much of it as shows.
    boost::shared_ptr<UIElement> prints = Widget(game, "CenterPrintElements");
    if (failed && endsOwnWord && prints && prints->visible) {
        prints->visible = false;
        const Frame &wordless = DrawnFrame(game, wordlessFrame);
        prints->visible = true;
        int word = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t *a = bare.At(x, y), *b = wordless.At(x, y);
                bool differs = false;
                for (int c = 0; c < 3; ++c) differs = differs || std::abs(int(a[c]) - int(b[c])) > kPlayDiffers;
                word += differs;
            }
        mFailureWordPixels = std::max(mFailureWordPixels, word);
    }
    for (auto &widget : hidden) widget.first->visible = widget.second;
    if (weapon) weapon->visible = weaponShown;

    int play = 0, lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t *a = drawn.At(x, y), *b = bare.At(x, y);
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs = differs || std::abs(int(a[c]) - int(b[c])) > kPlayDiffers;
            play += differs;
            lit += Brightness(b) > kDark;
        }
    // Once an end has gone black, play never shows through again: what is
    // lit beyond the end's own word counts as play.
    std::string what = results ? "the statistics screen" : passed ? "a challenge passed" : "a challenge failed";
    int through = 0;
    if (!results) {
        if (lit < kW * kH / 100) mEndWentBlack = true;
        else if (mEndWentBlack) through = lit;
    }
    const int shown = play + (through > kPlayShowsThrough ? through : 0);
    what += ", " + std::to_string(play) + " pixels of HUD or play text";
    if (through > 0) what += ", " + std::to_string(through) + " lit after black";
    const bool fails = play > kEndPlayPixels || through > kPlayShowsThrough;
    const FrameWorst &worst = mReport.all.endsClear;
    const bool writeIt = fails && shown > worst.worst;
    Note(&FrameChecks::endsClear, false, float(shown), fails, level, what, pass);
    if (writeIt) WriteFrame(drawn, "ends-" + std::to_string(pass));
}

void ShownFrames::LookAtGun(TolvaneGame &game, int pass) {
    FrontEnd &front = game.GetFrontEnd();
    // A cinematic (the bars in) shows no gun, as it shows no HUD.
    if (front.IsPaused() || front.IsLetterBoxed() || !game.GetWorld().IsLevelLoaded() ||
        !game.GetWorld().InPlay().worldVisible)
        return;
    if (front.GetLevelName() == "mainmenu") return;
    Player *player = ThePlayer(game);
    Weapon *weapon = player ? player->GetCurrentWeapon() : nullptr;
    if (!weapon || !weapon->active || !weapon->visible || player->dead) return;
    // Being changed: lowered away or raised into view (a raise at a
    // reload's end is no change: the gun stays in view through it).
    if ((weapon->state == Weapon::Raise && !weapon->raiseAfterReload) || weapon->state == Weapon::Lower) return;

    // In the world's view, as the frame sets it up.
    TolvaneClient &client = game.GetWorld().Client();
    auto drawGun = [&] {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_FOG);
        glMatrixMode(GL_MODELVIEW);
        weapon->OnDraw();
    };
    gGfx->FrameBegin();
    game.GetWorld().GetLevel()->Draw(client, false);
    const int now = CountDrawn(drawGun);
    // The same gun in the same pose at its place of rest: its offset, on the
    // side of the buttons' layout, turned by nothing.
    const Vector3 position = weapon->drawPosition, angles = weapon->drawAngles;
    weapon->drawPosition = weapon->modelOffset;
    if (IsControlToggleEnabled()) weapon->drawPosition.x = -weapon->drawPosition.x;
    weapon->drawAngles = Vector3(0.0f, 0.0f, 0.0f);
    const int rest = CountDrawn(drawGun);
    weapon->drawPosition = position;
    weapon->drawAngles = angles;
    int &most = mGunAtRest[weapon->name];
    most = std::max(most, rest);
    if (most == 0) return;
    const float share = std::min(1.0f, float(now) / float(most));
    const bool failed = share < kGunInView;
    std::ostringstream what;
    what << weapon->name << " " << int(share * 100) << "% in view (state " << int(weapon->state) << ", aim "
         << int(client.aimPoint.x) << "," << int(client.aimPoint.y) << ", at " << position.x << "," << position.y
         << "," << position.z << " turned " << angles.x << "," << angles.y << ", '"
         << weapon->modelController.GetAnimationName() << "' at " << weapon->modelController.GetAnimationPosition()
         << ", lens " << client.GetRailCamera().FOVDeg() << ")";
    const FrameWorst &worst = mReport.all.gunInView;
    const bool writeIt = failed && (worst.worst < 0.0f || share < worst.worst);
    Note(&FrameChecks::gunInView, true, share, failed, front.GetLevelName(), what.str(), pass);
    if (writeIt) WriteFrame(DrawnFrame(game, Scratch()), "gun-" + std::to_string(pass));
}

void ShownFrames::ExpectFair() const {
    const FrameChecks &all = mReport.all;
    EXPECT_EQ(all.signWords.failed, 0) << "the warning sign shows without its words; worst: " << all.signWords.where;
    EXPECT_EQ(all.endsClear.failed, 0) << "play shows over an end; worst: " << all.endsClear.where;
    EXPECT_EQ(all.gunInView.failed, 0) << "the held gun is out of view; worst: " << all.gunInView.where;
    EXPECT_EQ(all.failureSaid.failed, 0) << "a failed challenge ends without a word; " << all.failureSaid.where;
}

}  // namespace testkit
