/*
 * Draws plain shapes through the fixed-function pipeline so that tests can compare pixels, with
 * OrthoPixels called first to make one unit one pixel.
 */
#include "kit/GlDraw.h"

#include <GLES/gl.h>

namespace testkit {

void OrthoPixels(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, float(width), 0, float(height), -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void DrawTexturedQuad(unsigned int glName, float x0, float y0, float x1, float y1, int minFilter) {
    // The corners run in strip order, lower left, lower right, upper left, upper right, so four of
    // them make two triangles.
    const GLfloat verts[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const GLfloat uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    if (glName) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, glName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Texels are multiplied by the current colour, so they come out unchanged only under
        // opaque white.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, verts);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (glName) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
    }
    // Waits until the quad is really drawn.
    glFinish();
}

}  // namespace testkit
