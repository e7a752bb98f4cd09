#include "kit/ScreenShare.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Engine/Material.h"
#include "Engine/UIElement.h"
#include "System/SystemModuleGfx.h"
#include "code/game/TolvaneGame.h"
#include "code/game/level/OrthoPass.h"
#include "code/game/level/TolvaneGameLevel.h"
#include "code/game/monsters/Monster.h"
#include "code/game/objects/AmbientModel.h"
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "kit/KeptBlocks.h"

namespace testkit {

namespace {

// A channel this far from the background's counts as drawn on.
const int kDrawnTolerance = 2;
// Cover lets at most half the light of what lies under it through.
const int kCoverOpacity = 128;
// The lens zoomed out this many times sees what lies off the screen too.
const int kWideZoom = 3;
// The background an object is drawn over: a colour none of the game's
// pictures is made of, so that every pixel the object draws differs.
const GLfloat kKey[4] = {1.0f, 0.0f, 1.0f, 1.0f};
const GLfloat kBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A rectangle of the frame buffer's pixels.
struct Region {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 past the last
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    int Width() const { return x1 - x0; }
    size_t Size() const { return Empty() ? 0 : size_t(x1 - x0) * size_t(y1 - y0); }
    void Add(int x, int y) {
        if (Empty()) {
            *this = Region{x, y, x + 1, y + 1};
            return;
        }
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
    }
};

FrameBytes Read(const Region &r) {
    FrameBytes rgba(r.Size() * 4);
    if (r.Empty()) return rgba;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

void Clear(const GLfloat colour[4], GLbitfield what) {
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glDepthMask(GL_TRUE);
    glClear(what);
}

// Where the pixels differ from the background colour.
FrameBytes Drawn(const FrameBytes &rgba, const GLfloat background[4]) {
    const int r = int(background[0] * 255.0f), g = int(background[1] * 255.0f), b = int(background[2] * 255.0f);
    FrameBytes drawn(rgba.size() / 4);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const uint8_t *p = &rgba[i * 4];
        drawn[i] = std::abs(p[0] - r) > kDrawnTolerance || std::abs(p[1] - g) > kDrawnTolerance ||
                   std::abs(p[2] - b) > kDrawnTolerance;
    }
    return drawn;
}

// The 3-D state a world object is drawn in, in the view the frame left;
// without fog, which changes its colour but not the pixels it covers.
void WorldState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glMatrixMode(GL_MODELVIEW);
}

// A monster's muzzle flash is part of how it shows (it hides it in the
// frame's depth too).
void DrawObject(GameObject &object) {
    WorldState();
    object.OnDraw();
    if (Monster *monster = dynamic_cast<Monster *>(&object)) {
        Properties none;
        monster->OnDrawMuzzleFlash(none);
    }
}

// The HUD's pictures (its panels, counters and buttons, and the change
// button of the weapon in hand) where they show: each covers the whole of
// its rectangle, its clear middle too (nothing shows there but through a
// frame, and a tap there presses the button). A bare container (the HUD's
// root, the size of the screen) draws nothing and covers nothing.
void AddPictures(const UIElement &element, std::vector<std::pair<Vector2, Vector2>> &out) {
    if (!element.visible) return;
    if (element.material) out.emplace_back(element.boundsMin, element.boundsMax);
    for (const boost::shared_ptr<UIElement> &child : element.children)
        if (child) AddPictures(*child, out);
}

// Fills the rectangles (screen points) in one colour, turned as the HUD is.
void FillRects(const std::vector<std::pair<Vector2, Vector2>> &rects, float grey) {
    const GLboolean textured = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    for (GLenum array : {GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY}) glDisableClientState(array);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4f(grey, grey, grey, 1.0f);
    for (const auto &r : rects) {
        const GLfloat corners[] = {r.first.x, r.first.y, r.second.x, r.first.y, r.first.x, r.second.y,
                                   r.second.x, r.second.y};
        glVertexPointer(2, GL_FLOAT, 0, corners);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (textured) glEnable(GL_TEXTURE_2D);
}

// The HUD and the gun, drawn alone over black and over white, in the view
// the frame left, read in the region: a pixel is covered where they let at
// most half the light under them through, and within the HUD's pictures
// (AddPictures).
FrameBytes Cover(TolvaneGame &game, const Region &region, bool gun = true) {
    Player *player = dynamic_cast<Player *>(game.GetPlayer().lock().get());
    // As the game draws its HUD: not in a cinematic, not while paused.
    const bool hud = player && !game.GetFrontEnd().GetLetterBox().IsEnabled() && !game.GetFrontEnd().IsPaused();
    std::vector<std::pair<Vector2, Vector2>> pictures;
    if (hud) {
        if (boost::shared_ptr<UIElement> root = player->widgets[Player::kWidgetRoot].lock()) AddPictures(*root, pictures);
        if (const Weapon *weapon = player->GetCurrentWeapon())
            if (weapon->visible && weapon->interfaceWidget) AddPictures(*weapon->interfaceWidget, pictures);
    }
    // The pictures are filled in the colour that lets nothing through:
    // white over black, black over white.
    auto draw = [&](float fill) {
        if (!player) return;
        WorldState();
        if (gun)
            for (const boost::shared_ptr<Weapon> &weapon : player->weapons)
                if (weapon && weapon->drawEnabled) weapon->OnDraw();
        OrthoBegin();
        if (hud) {
            if (boost::shared_ptr<UIElement> root = player->widgets[Player::kWidgetRoot].lock()) root->Draw();
            for (const boost::shared_ptr<Weapon> &weapon : player->weapons)
                if (weapon && weapon->drawEnabled) weapon->OnDrawUI();
            FillRects(pictures, fill);
        }
        OrthoEnd();
    };
    Clear(kBlack, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw(1.0f);
    const FrameBytes black = Read(region);
    Clear(kWhite, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw(0.0f);
    const FrameBytes white = Read(region);
    FrameBytes covered(region.Size());
    for (size_t i = 0; i < covered.size(); ++i) {
        // Over black a pixel is a * c, over white a * c + (1 - a): their
        // difference is what the cover lets through.
        int through = 0;
        for (int c = 0; c < 3; ++c) through = std::max(through, int(white[i * 4 + c]) - int(black[i * 4 + c]));
        covered[i] = 255 - through >= kCoverOpacity;
    }
    return covered;
}

// The world as the game draws it, for its depth: the level, then every
// object drawn opaque (the gun too). What is drawn blended (fire, trails,
// sparks, flashes) hides nothing behind it.
void DrawDepth(TolvaneGame &game) {
    WorldState();
    if (game.GetWorld().IsLevelLoaded()) game.GetWorld().GetLevel()->Draw(game.GetWorld().Client(), game.GetWorld().InPlay().worldVisible);
    WorldState();
    for (const auto &entry : game.GetObjectManager().objects.pairs) {
        GameObject *object = entry.second.get();
        if (!object || !object->drawEnabled) continue;
        const boost::shared_ptr<Material> material = object->GetMaterial();
        if (material && !material->blended) object->OnDraw();
    }
}

// The projection zoomed out kWideZoom times about the screen's middle.
void ZoomOut() {
    GLfloat projection[16];
    glMatrixMode(GL_PROJECTION);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glPushMatrix();
    glLoadIdentity();
    glScalef(1.0f / kWideZoom, 1.0f / kWideZoom, 1.0f);
    glMultMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
}

void ZoomBack() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// What one object covers drawn alone: its pixels (over the whole frame),
// where they lie, and how many it covers off the screen.
struct Alone {
    FrameBytes drawn;
    Region region;
    int count = 0, off = 0;
};

// Where on the frame buffer (w by h) the box of the object's frame lies,
// with a margin for what its draw adds (a monster's flash): false when it
// cannot tell (no model, or the box reaching behind the eye). reaches: the
// box goes past the screen's edge.
bool BoxOnScreen(GameObject &object, int w, int h, Region &region, bool &reaches) {
    Vector3 mins, maxs;
    if (!object.modelController.GetBounds(mins, maxs)) return false;
    GLfloat mv[16], p[16];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    MultiplyObjectTransform(object.transform);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glPopMatrix();
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int corner = 0; corner < 8; ++corner) {
        const float c[4] = {corner & 1 ? maxs.x : mins.x, corner & 2 ? maxs.y : mins.y, corner & 4 ? maxs.z : mins.z,
                            1.0f};
        float eye[4], clip[4];
        // Column-major, as GL keeps them.
        for (int r = 0; r < 4; ++r) eye[r] = mv[r] * c[0] + mv[4 + r] * c[1] + mv[8 + r] * c[2] + mv[12 + r] * c[3];
        for (int r = 0; r < 4; ++r)
            clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
        if (!(clip[3] > 1e-3f)) return false;
        const float x = (clip[0] / clip[3] + 1.0f) * 0.5f * float(w), y = (clip[1] / clip[3] + 1.0f) * 0.5f * float(h);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    const float margin = 8.0f + 0.25f * std::max(x1 - x0, y1 - y0);
    x0 -= margin;
    y0 -= margin;
    x1 += margin;
    y1 += margin;
    reaches = x0 < 0.0f || y0 < 0.0f || x1 > float(w) || y1 > float(h);
    region = Region{std::max(0, int(x0)), std::max(0, int(y0)), std::min(w, int(x1) + 1), std::min(h, int(y1) + 1)};
    return true;
}

// Where a point of the world lies on the frame buffer (w by h), in the view
// the frame left; false when it lies behind the eye or off the screen.
bool PointOnScreen(const Vector3 &point, int w, int h, int &px, int &py) {
    GLfloat mv[16], p[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    const float c[4] = {point.x, point.y, point.z, 1.0f};
    float eye[4], clip[4];
    for (int r = 0; r < 4; ++r) eye[r] = mv[r] * c[0] + mv[4 + r] * c[1] + mv[8 + r] * c[2] + mv[12 + r] * c[3];
    for (int r = 0; r < 4; ++r) clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
    if (!(clip[3] > 1e-3f)) return false;
    const float x = (clip[0] / clip[3] + 1.0f) * 0.5f * float(w), y = (clip[1] / clip[3] + 1.0f) * 0.5f * float(h);
    if (!(x >= 0.0f && x < float(w) && y >= 0.0f && y < float(h))) return false;
    px = int(x);
    py = int(y);
    return true;
}

Alone DrawAlone(GameObject &object, int w, int h) {
    Alone alone;
    // Only where its box lies is read back, unless that cannot be told.
    Region box{0, 0, w, h};
    bool reaches = true;
    if (!BoxOnScreen(object, w, h, box, reaches)) {
        box = Region{0, 0, w, h};
        reaches = true;
    }
    Clear(kKey, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawObject(object);
    const FrameBytes drawn = Drawn(Read(box), kKey);
    alone.drawn.assign(size_t(w) * size_t(h), 0);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            if (drawn[size_t(y - box.y0) * box.Width() + (x - box.x0)]) {
                alone.drawn[size_t(y) * w + x] = 1;
                alone.region.Add(x, y);
                ++alone.count;
            }
    // Only what reaches the screen's edge (or lies wholly off it) may go on
    // past it: then the lens zoomed out sees the rest, each of its pixels
    // standing for kWideZoom squared of the screen's own.
    const Region &r = alone.region;
    if (!reaches && !r.Empty()) return alone;
    if (!r.Empty() && r.x0 > 0 && r.y0 > 0 && r.x1 < w && r.y1 < h) return alone;
    ZoomOut();
    Clear(kKey, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawObject(object);
    const FrameBytes wide = Drawn(Read(Region{0, 0, w, h}), kKey);
    ZoomBack();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!wide[size_t(y) * w + x]) continue;
            const int sx = (x - w / 2) * kWideZoom + w / 2, sy = (y - h / 2) * kWideZoom + h / 2;
            if (sx < 0 || sx >= w || sy < 0 || sy >= h) ++alone.off;
        }
    return alone;
}

}  // namespace

std::vector<std::vector<ScreenShare>> MeasureInLayouts(TolvaneGame &game, const std::vector<GameObject *> &objects,
                                                       const std::vector<std::function<void()>> &layouts,
                                                       const std::vector<Vector3> &points) {
    std::vector<std::vector<ScreenShare>> all(layouts.size(), std::vector<ScreenShare>(objects.size()));
    if (!gGfx || !gGfx->IsValid() || layouts.empty()) return all;
    gGfx->FrameBegin();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];

    // The view the world is drawn in, then each object alone.
    WorldState();
    if (game.GetWorld().IsLevelLoaded()) game.GetWorld().GetLevel()->Draw(game.GetWorld().Client(), false);
    std::vector<Alone> alone(objects.size());
    Region everything;
    for (size_t n = 0; n < objects.size(); ++n) {
        if (!objects[n] || !objects[n]->drawEnabled) continue;
        alone[n] = DrawAlone(*objects[n], w, h);
        if (alone[n].region.Empty()) continue;
        everything.Add(alone[n].region.x0, alone[n].region.y0);
        everything.Add(alone[n].region.x1 - 1, alone[n].region.y1 - 1);
    }

    // The points asked, where they lie on the screen; what covers them is
    // read with the rest.
    std::vector<std::pair<int, int>> pixels(objects.size(), std::make_pair(-1, -1));
    for (size_t n = 0; n < objects.size() && n < points.size(); ++n) {
        int x = 0, y = 0;
        if (!PointOnScreen(points[n], w, h, x, y)) continue;
        pixels[n] = std::make_pair(x, y);
        everything.Add(x, y);
    }

    // The world's depth as the game draws it: what stands in front, and the
    // object's own pixels pass it again where nothing does.
    Clear(kKey, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawDepth(game);
    std::vector<FrameBytes> seen(objects.size());
    for (size_t n = 0; n < objects.size(); ++n) {
        const Region &r = alone[n].region;
        if (r.Empty()) continue;
        Clear(kKey, GL_COLOR_BUFFER_BIT);
        DrawObject(*objects[n]);
        seen[n] = Drawn(Read(r), kKey);
        // Seen only where it is drawn alone too: nothing else it changed counts.
        for (int y = r.y0; y < r.y1; ++y)
            for (int x = r.x0; x < r.x1; ++x)
                if (!alone[n].drawn[size_t(y) * w + x]) seen[n][size_t(y - r.y0) * r.Width() + (x - r.x0)] = 0;
    }

    // Last, in the view the frame left: what the HUD and the gun cover, in
    // each layout; where points were asked, what the HUD alone covers.
    for (size_t layout = 0; layout < layouts.size(); ++layout) {
        if (layouts[layout]) layouts[layout]();
        const FrameBytes covered = everything.Empty() ? FrameBytes() : Cover(game, everything);
        const FrameBytes underHud =
            everything.Empty() ? FrameBytes() : Cover(game, everything, false);
        for (size_t n = 0; n < objects.size(); ++n) {
            ScreenShare &share = all[layout][n];
            share.unoccludedPixels = alone[n].count + alone[n].off * kWideZoom * kWideZoom;
            const Region &r = alone[n].region;
            share.onScreenPixels = alone[n].count;
            for (int y = r.y0; y < r.y1; ++y)
                for (int x = r.x0; x < r.x1; ++x) {
                    if (!seen[n][size_t(y - r.y0) * r.Width() + (x - r.x0)]) continue;
                    const bool under = covered[size_t(y - everything.y0) * everything.Width() + (x - everything.x0)];
                    share.visiblePixels += !under;
                    share.underHudPixels += under;
                    // Nothing of the world, the gun included, hides it here.
                    const bool gunOnly = under && !underHud[size_t(y - everything.y0) * everything.Width() +
                                                            (x - everything.x0)];
                    share.clearOfWorldPixels += !gunOnly;
                    share.clearOfHudPixels += !under;
                }
            share.share =
                share.unoccludedPixels > 0 ? float(share.visiblePixels) / float(share.unoccludedPixels) : 0.0f;
            share.screenShare =
                share.onScreenPixels > 0 ? float(share.visiblePixels) / float(share.onScreenPixels) : 0.0f;
            share.hudShare = share.clearOfWorldPixels > 0
                                 ? float(share.clearOfHudPixels) / float(share.clearOfWorldPixels)
                                 : 0.0f;
            const int px = pixels[n].first, py = pixels[n].second;
            share.pointClear =
                px >= 0 && !underHud[size_t(py - everything.y0) * everything.Width() + (px - everything.x0)];
            share.pointUncovered =
                px >= 0 && !covered[size_t(py - everything.y0) * everything.Width() + (px - everything.x0)];
        }
    }
    return all;
}

std::vector<GameObject *> StandingStrikers(TolvaneGame &game, const std::vector<std::string> &names,
                                           std::vector<Vector3> &torsos) {
    std::vector<GameObject *> monsters;
    torsos.clear();
    for (const std::string &name : names) {
        Monster *monster = dynamic_cast<Monster *>(game.GetObjectManager().Get(name).get());
        // One that fell in the same pass can no longer be drawn as it struck.
        if (!monster || monster->GetHealth() <= 0) continue;
        if (std::find(monsters.begin(), monsters.end(), monster) != monsters.end()) continue;
        monsters.push_back(monster);
        torsos.push_back(monster->BodyCentre());
    }
    return monsters;
}

std::vector<ScreenShare> Measure(TolvaneGame &game, const std::vector<GameObject *> &objects,
                                 const std::vector<Vector3> &points) {
    return MeasureInLayouts(game, objects, {std::function<void()>()}, points)[0];
}

ScreenShare Measure(TolvaneGame &game, GameObject &object) { return Measure(game, std::vector<GameObject *>{&object})[0]; }

float HudCoverShare(TolvaneGame &game) {
    if (!gGfx || !gGfx->IsValid()) return 0.0f;
    gGfx->FrameBegin();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    WorldState();
    if (game.GetWorld().IsLevelLoaded()) game.GetWorld().GetLevel()->Draw(game.GetWorld().Client(), false);
    const FrameBytes covered = Cover(game, Region{0, 0, viewport[2], viewport[3]});
    return covered.empty() ? 0.0f : float(std::count(covered.begin(), covered.end(), 1)) / float(covered.size());
}

}  // namespace testkit
