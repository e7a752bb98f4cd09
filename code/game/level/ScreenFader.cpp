/*
 * Draws flat, alpha-blended rectangles through fixed-function GL and runs a full-screen colour
 * fade on top of them. Starting a fade only sets its fraction, direction and rate; Tick then moves
 * the fraction and copies it to alpha, and Draw paints with that alpha. An inactive fader neither
 * ticks nor draws.
 */
#include "code/game/level/ScreenFader.h"

#include <GLES/gl.h>

#include "System/SystemModuleGfx.h"

namespace {

float DisplayWidth() { return gGfx ? float(gGfx->GetDisplayWidth()) : 480.0f; }
float DisplayHeight() { return gGfx ? float(gGfx->GetDisplayHeight()) : 320.0f; }

}  // namespace

CinematicBar::CinematicBar(float width, float height) {
    mesh.vertices = {VertexPos(width, 0, 0), VertexPos(0, 0, 0),      VertexPos(width, height, 0),
                     VertexPos(0, 0, 0),     VertexPos(0, height, 0), VertexPos(width, height, 0)};
    indices.indices = {0, 1, 2, 3, 4, 5};
}

void CinematicBar::BeginFlat(float r, float g, float b, float a) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
    glColor4f(r, g, b, a);
}

void CinematicBar::DrawTriangles() const {
    glEnableClientState(GL_VERTEX_ARRAY);
    // This is read as a client address only while no buffer is bound to GL_ARRAY_BUFFER; with one
    // bound it would be taken as an offset.
    glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
    glDrawElements(GL_TRIANGLES, GLsizei(indices.indices.size()), GL_UNSIGNED_SHORT, indices.indices.data());
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Texturing stays disabled on both units, so a textured draw that follows has to enable it.
void CinematicBar::EndFlat() {
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

ScreenFader::ScreenFader() : CinematicBar(DisplayWidth(), DisplayHeight()) {}

void ScreenFader::SetFadeBlack() {
    active = true;
    fraction = 1.0f;
    direction = 1.0f;
}

void ScreenFader::StartFadeIn(float fadeRate) {
    active = true;
    fraction = 1.0f;
    direction = -1.0f;
    rate = fadeRate;
}

void ScreenFader::StartFadeOut(float fadeRate) {
    active = true;
    fraction = 0.0f;
    direction = 1.0f;
    rate = fadeRate;
}

void ScreenFader::ForceFinish() {
    if (!active) return;
    if (direction > 0.0f) {
        fraction = 1.0f;
    } else {
        fraction = 0.0f;
        active = false;
    }
}

void ScreenFader::Tick() {
    if (!active) return;
    fraction += rate * direction;
    // Only a value below 0 ends the fade: at rate 0.25 the fraction runs 0.75, 0.5, 0.25, 0, and
    // the fifth tick turns it inactive.
    if (fraction < 0.0f) {
        fraction = 0.0f;
        active = false;
    }
    if (fraction > 1.0f) fraction = 1.0f;
    alpha = fraction;
}

void ScreenFader::Draw() const {
    if (!active) return;
    BeginFlat(red, green, blue, alpha);
    DrawTriangles();
    EndFlat();
}
