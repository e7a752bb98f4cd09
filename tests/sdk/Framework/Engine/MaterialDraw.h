#pragma once
#include <GLES/gl.h>

#include "Engine/Material.h"

// Draws the rectangle (x0, y0)-(x1, y1) by the material protocol: streams,
// Begin, SetCombinerOperations, one indexed draw, End. Counter-clockwise
// unless flipped; texture row 0 along y0.
inline void DrawWithMaterial(Material &m, float x0, float y0, float x1, float y1, bool unit0, bool unit1,
                             bool flipped = false) {
    const GLfloat verts[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const GLfloat uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
    const GLushort ccw[] = {0, 1, 2, 2, 1, 3};
    const GLushort cw[] = {0, 2, 1, 2, 3, 1};
    m.SetVertexStream(2, GL_FLOAT, 0, verts);
    if (unit0) m.SetTextureStream(GL_TEXTURE0, 2, GL_FLOAT, 0, uvs);
    if (unit1) m.SetTextureStream(GL_TEXTURE1, 2, GL_FLOAT, 0, uvs);
    m.Begin();
    m.SetCombinerOperations();
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, flipped ? cw : ccw);
    m.End();
    glFinish();
}
