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
#include "code/game/player/Player.h"
#include "code/game/player/Weapon.h"
#include "kit/GlDraw.h"

namespace testkit {

namespace {

// A channel this far from the background's counts as drawn on.
const int kDrawnTolerance = 2;
// Cover lets at most half the light of what lies under it through.
const float kCoverOpacity = 0.5f;
// The lens zoomed out this many times sees what lies off the screen too.
const int kWideZoom = 3;

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t *At(size_t pixel) const { return &rgba[pixel * 4]; }
};

const GLfloat kBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

Image Read() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    Image image;
    image.width = viewport[2];
    image.height = viewport[3];
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(viewport[0], viewport[1], image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}

void Clear(const GLfloat colour[4], GLbitfield what) {
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glDepthMask(GL_TRUE);
    glClear(what);
}

bool Differs(const uint8_t *a, const GLfloat background[4]) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(background[c] * 255.0f)) > kDrawnTolerance) return true;
    return false;
}

// Where something was drawn: over black or over white its pixel is not the background's.
std::vector<bool> Drawn(const Image &overBlack, const Image &overWhite) {
    std::vector<bool> drawn(overBlack.rgba.size() / 4);
    for (size_t i = 0; i < drawn.size(); ++i)
        drawn[i] = Differs(overBlack.At(i), kBlack) || Differs(overWhite.At(i), kWhite);
    return drawn;
}

// Draws the object twice, over black and over white, each time after the
// clear given; where it was drawn.
template <class DrawFn>
std::vector<bool> DrawnOverBoth(GLbitfield clear, DrawFn draw) {
    Clear(kBlack, clear);
    draw();
    const Image black = Read();
    Clear(kWhite, clear);
    draw();
    return Drawn(black, Read());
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
    glColor4f(grey, grey, grey, 1.0f);
    for (const auto &r : rects) DrawTexturedQuad(0, r.first.x, r.first.y, r.second.x, r.second.y);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (textured) glEnable(GL_TEXTURE_2D);
}

// The HUD and the gun, drawn alone over black and over white, in the view
// the frame left: a pixel is covered where they let at most half the light
// under them through, and within the HUD's pictures (AddPictures).
std::vector<bool> Cover(TolvaneGame &game) {
    Player *player = dynamic_cast<Player *>(game.GetPlayer().lock().get());
    // As the game draws its HUD: not in a cinematic, not while paused.
    const bool hud = player && !game.GetLetterBox().IsEnabled() && !game.IsPaused();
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
    const Image black = Read();
    Clear(kWhite, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw(0.0f);
    const Image white = Read();
    std::vector<bool> covered(black.rgba.size() / 4);
    for (size_t i = 0; i < covered.size(); ++i) {
        // Over black a pixel is a * c, over white a * c + (1 - a): their
        // difference is what the cover lets through.
        int through = 0;
        for (int c = 0; c < 3; ++c) through = std::max(through, int(white.At(i)[c]) - int(black.At(i)[c]));
        covered[i] = 1.0f - float(through) / 255.0f >= kCoverOpacity;
    }
    return covered;
}

// The world as the game draws it, for its depth: the level, then every
// object drawn opaque (the gun too). What is drawn blended (fire, trails,
// sparks, flashes) hides nothing behind it.
void DrawDepth(TolvaneGame &game) {
    WorldState();
    if (game.IsLevelLoaded()) game.GetLevel()->Draw(*game.GetClient(), game.IsWorldVisible());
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

int Count(const std::vector<bool> &pixels) { return int(std::count(pixels.begin(), pixels.end(), true)); }

}  // namespace

std::vector<ScreenShare> Measure(TolvaneGame &game, const std::vector<GameObject *> &objects) {
    std::vector<ScreenShare> shares(objects.size());
    if (!gGfx || !gGfx->IsValid()) return shares;
    gGfx->FrameBegin();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    // A monster's muzzle flash is part of how it shows (it hides it in
    // the frame's depth too).
    auto drawer = [](GameObject *object) {
        return [object] {
            WorldState();
            object->OnDraw();
            if (Monster *monster = dynamic_cast<Monster *>(object)) {
                Properties none;
                monster->OnDrawMuzzleFlash(none);
            }
        };
    };

    // The frame's depth as the game draws it: what stands in front, and
    // the object's own pixels pass it again.
    Clear(kBlack, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawDepth(game);
    std::vector<std::vector<bool>> seen(objects.size());
    for (size_t n = 0; n < objects.size(); ++n)
        if (objects[n] && objects[n]->drawEnabled) seen[n] = DrawnOverBoth(GL_COLOR_BUFFER_BIT, drawer(objects[n]));

    for (size_t n = 0; n < objects.size(); ++n) {
        if (seen[n].empty()) continue;
        const std::vector<bool> alone = DrawnOverBoth(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, drawer(objects[n]));
        ZoomOut();
        const std::vector<bool> wide = DrawnOverBoth(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, drawer(objects[n]));
        ZoomBack();
        // Seen only where it is drawn alone too: nothing else it changed counts.
        for (size_t i = 0; i < alone.size(); ++i) seen[n][i] = seen[n][i] && alone[i];
        // Off the screen, each pixel of the wide view stands for kWideZoom
        // squared of the screen's own.
        int off = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!wide[size_t(y) * w + x]) continue;
                const int sx = (x - w / 2) * kWideZoom + w / 2, sy = (y - h / 2) * kWideZoom + h / 2;
                if (sx < 0 || sx >= w || sy < 0 || sy >= h) ++off;
            }
        shares[n].unoccludedPixels = Count(alone) + off * kWideZoom * kWideZoom;
    }

    // Last, in the view the frame left: what the HUD and the gun cover.
    const std::vector<bool> covered = Cover(game);
    for (size_t n = 0; n < objects.size(); ++n) {
        ScreenShare &share = shares[n];
        for (size_t i = 0; i < seen[n].size(); ++i) share.visiblePixels += seen[n][i] && !covered[i];
        share.share = share.unoccludedPixels > 0 ? float(share.visiblePixels) / float(share.unoccludedPixels) : 0.0f;
    }
    return shares;
}

ScreenShare Measure(TolvaneGame &game, GameObject &object) { return Measure(game, std::vector<GameObject *>{&object})[0]; }

float HudCoverShare(TolvaneGame &game) {
    if (!gGfx || !gGfx->IsValid()) return 0.0f;
    gGfx->FrameBegin();
    const std::vector<bool> covered = Cover(game);
    return covered.empty() ? 0.0f : float(Count(covered)) / float(covered.size());
}

}  // namespace testkit
