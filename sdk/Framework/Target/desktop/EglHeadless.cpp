/*
 * Builds an off-screen OpenGL ES 1 context and its pbuffer on one EGL display that all instances
 * share. Create fills the members only once every EGL object exists, so a non-null mContext means
 * the others are set too. The context must then be made current on the thread that draws with it.
 * Destroy releases context and pbuffer but leaves the display initialised, since other instances
 * may be using it.
 */
#include "Target/desktop/EglHeadless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstdio>
#include <mutex>

#include "Util/Log.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace {

// One display for the process; EGL reference-counts initialisation anyway.
EGLDisplay SurfacelessDisplay() {
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::once_flag once;
    // Runs once even when threads race here. A failure is remembered as well: display stays
    // EGL_NO_DISPLAY, and later calls return it without another try or message.
    std::call_once(once, [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        EGLDisplay d = EGL_NO_DISPLAY;
        if (getPlatformDisplay) d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d == EGL_NO_DISPLAY) {
            Log(kLogError, "ERROR: EGL: no surfaceless display\n");
            return;
        }
        EGLint major = 0, minor = 0;
        if (!eglInitialize(d, &major, &minor)) {
            Log(kLogError, "ERROR: EGL: eglInitialize failed (0x%x)\n", eglGetError());
            return;
        }
        display = d;
    });
    return display;
}

}  // namespace

EglHeadless::EglHeadless() = default;

EglHeadless::~EglHeadless() { Destroy(); }

bool EglHeadless::Create(int width, int height, const EglHeadless *shareWith) {
    // Calling again replaces the earlier context, which is gone even if making the new one then
    // fails.
    Destroy();
    EGLDisplay display = SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) return false;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        Log(kLogError, "ERROR: EGL: OpenGL ES API not available\n");
        return false;
    }
    // The colour and depth sizes are minimums, so the chosen configuration may have more bits than
    // 5-6-5 and 16.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                    EGL_RED_SIZE,     5,               EGL_GREEN_SIZE,      6,
                                    EGL_BLUE_SIZE,    5,               EGL_DEPTH_SIZE,      16,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
        Log(kLogError, "ERROR: EGL: no OpenGL ES 1 pbuffer configuration\n");
        return false;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) {
        Log(kLogError, "ERROR: EGL: pbuffer creation failed (0x%x)\n", eglGetError());
        return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext share = shareWith ? static_cast<EGLContext>(shareWith->mContext) : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display, config, share, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        Log(kLogError, "ERROR: EGL: context creation failed (0x%x)\n", eglGetError());
        // No member holds the surface yet, so Destroy would not find it.
        eglDestroySurface(display, surface);
        return false;
    }
    mDisplay = display;
    mConfig = config;
    mSurface = surface;
    mContext = context;
    mWidth = width;
    mHeight = height;
    return true;
}

void EglHeadless::Destroy() {
    if (!mContext) return;
    EGLDisplay display = static_cast<EGLDisplay>(mDisplay);
    // EGL only marks a context for deletion while it is current, so it is let go first; one that
    // is current on another thread lives on until that thread releases it.
    if (eglGetCurrentContext() == static_cast<EGLContext>(mContext)) ReleaseCurrent();
    eglDestroyContext(display, static_cast<EGLContext>(mContext));
    eglDestroySurface(display, static_cast<EGLSurface>(mSurface));
    mContext = nullptr;
    mSurface = nullptr;
    mConfig = nullptr;
    mWidth = mHeight = 0;
}

bool EglHeadless::MakeCurrent() {
    if (!mContext) return false;
    if (eglGetCurrentContext() == static_cast<EGLContext>(mContext)) return true;
    if (!eglMakeCurrent(static_cast<EGLDisplay>(mDisplay), static_cast<EGLSurface>(mSurface),
                        static_cast<EGLSurface>(mSurface), static_cast<EGLContext>(mContext))) {
        Log(kLogError, "ERROR: EGL: eglMakeCurrent failed (0x%x)\n", eglGetError());
        return false;
    }
    return true;
}

void EglHeadless::ReleaseCurrent() {
    // Takes the display from the thread's own state, so it works without an instance; with no
    // context current there is nothing to do.
    EGLDisplay display = eglGetCurrentDisplay();
    if (display != EGL_NO_DISPLAY) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}
