#include "Target/desktop/GfxSurface.h"

#include "Target/desktop/GlExtensions.h"

bool GfxSurface::ColourStorage() {
    if (!glext::Load()) return false;
    glext::RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGB565_OES, mWidth, mHeight);
    return glGetError() == GL_NO_ERROR;
}
