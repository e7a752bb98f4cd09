#include "Target/desktop/PortraitBlit.h"

#include <algorithm>
#include <cstdlib>

#include "Target/desktop/GlExtensions.h"

namespace {
const int kBlitSide = 512;  // power-of-two texture holding the portrait frame
}

PortraitBlit::~PortraitBlit() { free(mPixels); }

void PortraitBlit::Release() {
    if (mTexture) glDeleteTextures(1, &mTexture);
    mTexture = 0;
}

void PortraitBlit::Draw(unsigned int frameBuffer, int width, int height, int rotationDegrees, int targetWidth,
                        int targetHeight) {
    if (!glext::Load() || width <= 0 || height <= 0 || width > kBlitSide || height > kBlitSide) return;
    const int bytes = width * height * 4;
    if (bytes != mPixelBytes) {
        free(mPixels);
        mPixels = static_cast<unsigned char *>(calloc(size_t(bytes), 1));
        mPixelBytes = mPixels ? bytes : 0;
    }
    if (!mPixels) return;
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, mPixels);

    // Keep the game's state as it was: texture binding, units, matrices, switches.
    GLint activeUnit = GL_TEXTURE0, clientUnit = GL_TEXTURE0, bound = 0, viewport[4] = {0, 0, 0, 0};
    GLint unpack = 4, envMode = GL_MODULATE;
    GLfloat clear[4] = {0, 0, 0, 1}, colour[4] = {1, 1, 1, 1};
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientUnit);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    const GLenum switches[] = {GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_FOG, GL_ALPHA_TEST};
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

    if (!mTexture) {
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kBlitSide, kBlitSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, mTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, mPixels);

    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    glViewport(0, 0, targetWidth, targetHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The frame was drawn turned by the rotation: turn it back and fit it.
    const bool sideways = rotationDegrees % 180 != 0;
    const float ew = float(sideways ? height : width), eh = float(sideways ? width : height);
    const float scale = std::min(float(targetWidth) / ew, float(targetHeight) / eh);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrthof(-targetWidth / 2.0f, targetWidth / 2.0f, -targetHeight / 2.0f, targetHeight / 2.0f, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(float(-rotationDegrees), 0, 0, 1);
    const float hx = width * scale / 2, hy = height * scale / 2;
    const float u = float(width) / kBlitSide, v = float(height) / kBlitSide;
    const GLfloat verts[] = {-hx, -hy, hx, -hy, -hx, hy, hx, hy};
    const GLfloat uvs[] = {0, 0, u, 0, 0, v, u, v};
    glEnable(GL_TEXTURE_2D);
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
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
    for (size_t i = 0; i < sizeof arrays / sizeof arrays[0]; ++i)
        (arrayOn[i] ? glEnableClientState : glDisableClientState)(arrays[i]);
    for (size_t i = 0; i < sizeof switches / sizeof switches[0]; ++i) (wasOn[i] ? glEnable : glDisable)(switches[i]);
    glActiveTexture(GLenum(activeUnit));
    glClientActiveTexture(GLenum(clientUnit));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
}
