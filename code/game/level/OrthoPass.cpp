/*
 * Switches the fixed-function GL state between 2-D drawing and the 3-D passes. OrthoBegin pushes
 * both matrices and OrthoEnd pops them, so the two must be called in pairs.
 */
#include "code/game/level/OrthoPass.h"

#include <GLES/gl.h>

#include "System/SystemModuleGfx.h"

// Screen points, y downward, turned by the display rotation.
void OrthoBegin() {
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_FOG);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    const float rotation = gGfx ? float(gGfx->GetDisplayRotation()) : 0.0f;
    const float width = gGfx ? float(gGfx->GetDisplayWidth()) : 480.0f;
    const float height = gGfx ? float(gGfx->GetDisplayHeight()) : 320.0f;
    // GL applies the later call to the points first: they are projected, then turned.
    glRotatef(rotation, 0, 0, 1);
    glOrthof(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void OrthoEnd() {
    // OrthoBegin left the modelview stack current, so it is popped first; projection stays the
    // current mode afterwards.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void SetDefaultRenderState() {
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    // The mask governs depth clears as well as drawing.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_FOG);
}
