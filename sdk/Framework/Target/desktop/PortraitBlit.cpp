/*
 * Draws a portrait frame held in a square texture onto the window's framebuffer, turned upright,
 * scaled to fit and centred with black bars. Draw saves the GL state it is about to change,
 * blackens the texels bordering the frame, clears the bars, draws one textured quad and puts the
 * state back. ClearBox does the clearing through the scissor box, so it relies on Draw having the
 * scissor test on. A current GL context is needed throughout.
 */
#include "Target/desktop/PortraitBlit.h"

#include <algorithm>
#include <cmath>

#include "Target/desktop/GlExtensions.h"

namespace {

// An empty box is skipped, which lets callers pass sizes that came out as zero; glScissor would
// reject negative ones.
void ClearBox(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    glScissor(x, y, w, h);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

void PortraitBlit::Draw(unsigned int frameBuffer, unsigned int texture, int textureSide, int width, int height,
                        int rotationDegrees, int targetWidth, int targetHeight) {
    // Load is tested first, so the framebuffer pointers are looked up even when another argument
    // ends the call here. Returning at this point leaves the GL state untouched.
    if (!glext::Load() || !texture || width <= 0 || height <= 0 || width > textureSide || height > textureSide ||
        targetWidth <= 0 || targetHeight <= 0)
        return;

    // Keep the game's state as it was: texture binding, units, matrices, switches.
    GLint activeUnit = GL_TEXTURE0, clientUnit = GL_TEXTURE0, bound = 0, viewport[4] = {0, 0, 0, 0};
    GLint scissor[4] = {0, 0, 0, 0}, envMode = GL_MODULATE;
    GLfloat clear[4] = {0, 0, 0, 1}, colour[4] = {1, 1, 1, 1};
    // The active units are read before switching to unit 0, because the binding, environment mode
    // and texture switch saved below belong to whichever unit is active.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientUnit);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    const GLenum switches[] = {GL_TEXTURE_2D, GL_BLEND,      GL_DEPTH_TEST,  GL_CULL_FACE,
                               GL_LIGHTING,   GL_FOG,        GL_ALPHA_TEST,  GL_SCISSOR_TEST};
    const GLenum arrays[] = {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY};
    GLboolean wasOn[sizeof switches / sizeof switches[0]], arrayOn[sizeof arrays / sizeof arrays[0]];
    for (size_t i = 0; i < sizeof switches / sizeof switches[0]; ++i) {
        wasOn[i] = glIsEnabled(switches[i]);
        glDisable(switches[i]);
    }
    for (size_t i = 0; i < sizeof arrays / sizeof arrays[0]; ++i) {
        arrayOn[i] = glIsEnabled(arrays[i]);
        glDisableClientState(arrays[i]);
    }

    // The filter reaches one texel past the frame's last row and column:
    // keep those black whatever the frame's clears and draws left there.
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
    // A 320x480 frame in a 512 texture gets a column at x=320, 481 high, and a row at y=480, 321
    // wide. Where the frame fills the texture's side, the strip's thickness is 0 and ClearBox
    // skips it.
    ClearBox(width, 0, std::min(1, textureSide - width), std::min(height + 1, textureSide));
    ClearBox(0, height, std::min(width + 1, textureSide), std::min(1, textureSide - height));

    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glViewport(0, 0, targetWidth, targetHeight);
    // The frame was drawn turned by the rotation: turn it back and fit it.
    const bool sideways = rotationDegrees % 180 != 0;
    // For a 320x480 frame turned by 90 on a 1280x640 window, the upright size is 480x320 and the
    // scale is min(2.67, 2) = 2, giving a 960x640 picture.
    const float ew = float(sideways ? height : width), eh = float(sideways ? width : height);
    const float scale = std::min(float(targetWidth) / ew, float(targetHeight) / eh);
    // Only the bars beside the picture are cleared; each reaches a pixel
    // under the picture's edge, which the picture then covers.
    glClearColor(0, 0, 0, 1);
    // In that example barX is 160 + 1 = 161 while the picture starts at 160. With no bar the
    // result is exactly 1, hence the tests for more than 1.
    const int barX = int(std::ceil((targetWidth - ew * scale) / 2.0f)) + 1;
    const int barY = int(std::ceil((targetHeight - eh * scale) / 2.0f)) + 1;
    if (barX > 1) {
        ClearBox(0, 0, barX, targetHeight);
        ClearBox(targetWidth - barX, 0, barX, targetHeight);
    }
    if (barY > 1) {
        ClearBox(0, 0, targetWidth, barY);
        ClearBox(0, targetHeight - barY, targetWidth, barY);
    }
    // The scissor box still holds the last strip or bar cleared and would clip the picture.
    glDisable(GL_SCISSOR_TEST);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one window pixel with the origin at the centre, so the rotation below turns the
    // picture about the window's middle.
    glOrthof(-targetWidth / 2.0f, targetWidth / 2.0f, -targetHeight / 2.0f, targetHeight / 2.0f, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(float(-rotationDegrees), 0, 0, 1);
    // The half sizes use the frame's own width and height, not the swapped ones, since the
    // rotation does the swapping.
    const float hx = width * scale / 2, hy = height * scale / 2;
    // Only the frame's part of the square texture is sampled: 320x480 in 512 gives u = 0.625 and v
    // = 0.9375.
    const float u = float(width) / textureSide, v = float(height) / textureSide;
    const GLfloat verts[] = {-hx, -hy, hx, -hy, -hx, hy, hx, hy};
    const GLfloat uvs[] = {0, 0, u, 0, 0, v, u, v};
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    // Replace mode shows the texels as they are, whatever the game's current colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, verts);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Unit 0 must still be active here: the mode, binding and switches go back to it before the
    // game's own units are selected again.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    for (size_t i = 0; i < sizeof arrays / sizeof arrays[0]; ++i)
        (arrayOn[i] ? glEnableClientState : glDisableClientState)(arrays[i]);
    for (size_t i = 0; i < sizeof switches / sizeof switches[0]; ++i) (wasOn[i] ? glEnable : glDisable)(switches[i]);
    glActiveTexture(GLenum(activeUnit));
    glClientActiveTexture(GLenum(clientUnit));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    // The game's framebuffer is left bound, so a caller about to swap has to bind the window's
    // again, as Present does.
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
}
