/*
 * Carries a frame through CPU memory to the window: glReadPixels fills mPixels, glTexSubImage2D
 * copies that into a texture, and a fixed-function quad draws it. The pixel buffer and the texture
 * outlive the call, so repeated frames of one size reuse both. The destructor deletes the texture
 * with a GL call, so the context that made it must still be current then.
 */
#include "kit/ReadBackPresent.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cstdlib>

#include "Target/desktop/GlExtensions.h"

namespace testkit {

ReadBackPresent::~ReadBackPresent() {
    if (mTexture) glDeleteTextures(1, &mTexture);
    free(mPixels);
}

void ReadBackPresent::Show(unsigned int frameBuffer, int width, int height, int side, int rotation,
                           int targetWidth, int targetHeight) {
    if (!glext::Load()) return;
    const int bytes = width * height * 4;
    // Only the byte count matters: 480x320 and 320x480 both take 614400, so they share a buffer. A
    // failed calloc records 0, which makes the next call try again.
    if (bytes != mPixelBytes) {
        free(mPixels);
        mPixels = static_cast<unsigned char *>(calloc(size_t(bytes), 1));
        mPixelBytes = mPixels ? bytes : 0;
    }
    if (!mPixels) return;
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, mPixels);
    if (mTexture && mSide != side) {
        glDeleteTextures(1, &mTexture);
        mTexture = 0;
    }
    if (!mTexture) {
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        // This only allocates storage; side must be at least width and height, or the sub-image
        // upload below is rejected.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        mSide = side;
    }
    glBindTexture(GL_TEXTURE_2D, mTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, mPixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glViewport(0, 0, targetWidth, targetHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // At 90 or 270 degrees the fit uses swapped extents: a 480x320 frame on a 640x960 target gives
    // ew 320, eh 480 and scale 2.
    const bool sideways = rotation % 180 != 0;
    const float ew = float(sideways ? height : width), eh = float(sideways ? width : height);
    const float scale = std::min(targetWidth / ew, targetHeight / eh);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(-targetWidth / 2.0f, targetWidth / 2.0f, -targetHeight / 2.0f, targetHeight / 2.0f, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(float(-rotation), 0, 0, 1);
    const float hx = width * scale / 2, hy = height * scale / 2;
    // Sampling stops at the frame's edge within the larger texture: 480 of 512 gives u = 0.9375.
    const float u = float(width) / side, v = float(height) / side;
    const GLfloat verts[] = {-hx, -hy, hx, -hy, -hx, hy, hx, hy};
    const GLfloat uvs[] = {0, 0, u, 0, 0, v, u, v};
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, verts);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace testkit
