/*
 * Gives a frame its colour storage, either a renderbuffer or a texture that is made at the first
 * attach and reused afterwards. Both ways need a current context, the renderbuffer or framebuffer
 * already bound, and glext::Load to succeed.
 */
#include "Target/desktop/GfxSurface.h"

#include <cstddef>
#include <vector>

#include "Target/desktop/GlExtensions.h"

bool GfxSurface::ColourStorage() {
    if (!glext::Load()) return false;
    glext::RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGB565_OES, mWidth, mHeight);
    return glGetError() == GL_NO_ERROR;
}

bool GfxSurface::AttachFrameTexture() {
    if (!glext::Load() || mWidth <= 0 || mHeight <= 0) return false;
    if (!mFrameTexture) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
        // Doubles up to the first power of two that covers both sides: a 320 x 480 frame gets 512.
        int side = 1;
        while (side < mWidth || side < mHeight) side *= 2;
        if (side > most) return false;
        // Remembered so that the caller's texture binding can be put back after the upload.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGenTextures(1, &mFrameTexture);
        glBindTexture(GL_TEXTURE_2D, mFrameTexture);
        // Black beyond the frame: the scaled draw blends the frame's last
        // row and column with it, as the window has always shown them.
        const std::vector<unsigned short> black(std::size_t(side) * std::size_t(side), 0);
        // Texels take two bytes and rows are packed without gaps; 4 is GL's default, restored
        // after the upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, black.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        // A refused texture is deleted and its name zeroed, so the next call starts again from
        // nothing.
        if (glGetError() != GL_NO_ERROR) {
            ReleaseFrameTexture();
            return false;
        }
        mFrameTextureSide = side;
    }
    glext::FramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, mFrameTexture, 0);
    return glGetError() == GL_NO_ERROR;
}

void GfxSurface::ReleaseFrameTexture() {
    if (mFrameTexture) glDeleteTextures(1, &mFrameTexture);
    mFrameTexture = 0;
    mFrameTextureSide = 0;
}
