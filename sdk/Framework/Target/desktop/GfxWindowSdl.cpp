#include "Target/desktop/GfxWindowSdl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Target/desktop/GlExtensions.h"

namespace {
const int kBlitSide = 512;  // power-of-two texture holding the portrait frame
}

GfxWindowSdl::~GfxWindowSdl() { Close(); }

bool GfxWindowSdl::Open(const char *title, int width, int height) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        printf("ERROR: SDL: no video (%s)\n", SDL_GetError());
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    mWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!mWindow) {
        printf("ERROR: SDL: no OpenGL ES window (%s)\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    return true;
}

void GfxWindowSdl::Close() {
    if (!mWindow) return;
    if (mDraw || mMain) SDL_GL_MakeCurrent(mWindow, mDraw ? mDraw : mMain);
    if (mBlitTexture) glDeleteTextures(1, &mBlitTexture);
    mBlitTexture = 0;
    SDL_GL_MakeCurrent(mWindow, nullptr);
    if (mDraw) SDL_GL_DeleteContext(mDraw);
    if (mMain) SDL_GL_DeleteContext(mMain);
    mDraw = mMain = nullptr;
    free(mPixels);
    mPixels = nullptr;
    SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GfxWindowSdl::CreateMainContext() {
    if (!mWindow || mMain) return false;
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    mMain = SDL_GL_CreateContext(mWindow);
    if (!mMain) {
        printf("ERROR: SDL: no OpenGL ES 1.1 context (%s)\n", SDL_GetError());
        return false;
    }
    // The drawing context must be made while the first one is current to
    // share its objects; it is taken over by the drawing thread later.
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    mDraw = SDL_GL_CreateContext(mWindow);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!mDraw) printf("ERROR: SDL: no shared drawing context (%s)\n", SDL_GetError());
    return SDL_GL_MakeCurrent(mWindow, mMain) == 0;
}

void GfxWindowSdl::MainContextDone() {
    // A window can be current on one thread only: let the drawing thread have it.
    if (mWindow) SDL_GL_MakeCurrent(mWindow, nullptr);
}

bool GfxWindowSdl::CreateDrawContext() { return MakeDrawContextCurrent(); }

bool GfxWindowSdl::MakeDrawContextCurrent() {
    if (!mWindow || !mDraw) return false;
    if (SDL_GL_GetCurrentContext() == mDraw) return true;
    return SDL_GL_MakeCurrent(mWindow, mDraw) == 0;
}

void GfxWindowSdl::ReleaseCurrent() {
    if (mWindow) SDL_GL_MakeCurrent(mWindow, nullptr);
}

void GfxWindowSdl::Present(unsigned int frameBuffer, int rotationDegrees) {
    if (!mWindow || !glext::Load()) return;
    if (!mPixels) mPixels = static_cast<unsigned char *>(calloc(size_t(mWidth) * size_t(mHeight), 4));
    if (!mPixels) return;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, mPixels);

    // Keep the game's state as it was: texture binding, units, matrices, switches.
    GLint activeUnit = GL_TEXTURE0, clientUnit = GL_TEXTURE0, bound = 0, viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientUnit);
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint envMode = GL_MODULATE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    const GLenum switches[] = {GL_TEXTURE_2D, GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_FOG, GL_ALPHA_TEST};
    GLboolean was[sizeof switches / sizeof switches[0]];
    for (size_t i = 0; i < sizeof switches / sizeof switches[0]; ++i) {
        was[i] = glIsEnabled(switches[i]);
        glDisable(switches[i]);
    }
    const GLboolean hadVertices = glIsEnabled(GL_VERTEX_ARRAY), hadCoords = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    const GLboolean hadColours = glIsEnabled(GL_COLOR_ARRAY), hadNormals = glIsEnabled(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);

    if (!mBlitTexture) {
        glGenTextures(1, &mBlitTexture);
        glBindTexture(GL_TEXTURE_2D, mBlitTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kBlitSide, kBlitSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, mBlitTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, mPixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, 0);
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(mWindow, &ww, &wh);
    glViewport(0, 0, ww, wh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The frame was drawn turned by the rotation: turn it back, fit to the window.
    const bool sideways = rotationDegrees % 180 != 0;
    const float ew = float(sideways ? mHeight : mWidth), eh = float(sideways ? mWidth : mHeight);
    const float scale = std::min(float(ww) / ew, float(wh) / eh);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrthof(-ww / 2.0f, ww / 2.0f, -wh / 2.0f, wh / 2.0f, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(float(-rotationDegrees), 0, 0, 1);
    const float hx = mWidth * scale / 2, hy = mHeight * scale / 2;
    const float u = float(mWidth) / kBlitSide, v = float(mHeight) / kBlitSide;
    const GLfloat verts[] = {-hx, -hy, hx, -hy, -hx, hy, hx, hy};
    const GLfloat uvs[] = {0, 0, u, 0, 0, v, u, v};
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, verts);
    glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(mWindow);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    (hadVertices ? glEnableClientState : glDisableClientState)(GL_VERTEX_ARRAY);
    (hadCoords ? glEnableClientState : glDisableClientState)(GL_TEXTURE_COORD_ARRAY);
    (hadColours ? glEnableClientState : glDisableClientState)(GL_COLOR_ARRAY);
    (hadNormals ? glEnableClientState : glDisableClientState)(GL_NORMAL_ARRAY);
    for (size_t i = 0; i < sizeof switches / sizeof switches[0]; ++i) (was[i] ? glEnable : glDisable)(switches[i]);
    glActiveTexture(GLenum(activeUnit));
    glClientActiveTexture(GLenum(clientUnit));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
}
