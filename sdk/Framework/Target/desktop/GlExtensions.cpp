/*
 * Fills a table of global function pointers with the driver's OES framebuffer calls, which are
 * then called through those pointers as if they were ordinary functions. Load drives it, handing
 * each pointer and its entry point name to Resolve, and folds the results into one answer. The
 * lookup happens once per process, and later calls to Load get the stored answer.
 */
#include "Target/desktop/GlExtensions.h"

#include <EGL/egl.h>
#include <cstdio>
#include <mutex>

#include "Util/Log.h"

namespace glext {

// These stay null until Load has run, so a call through one must come after it.
PFNGLGENFRAMEBUFFERSOESPROC GenFramebuffersOES = nullptr;
PFNGLDELETEFRAMEBUFFERSOESPROC DeleteFramebuffersOES = nullptr;
PFNGLBINDFRAMEBUFFEROESPROC BindFramebufferOES = nullptr;
PFNGLISFRAMEBUFFEROESPROC IsFramebufferOES = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSOESPROC CheckFramebufferStatusOES = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFEROESPROC FramebufferRenderbufferOES = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DOESPROC FramebufferTexture2DOES = nullptr;
PFNGLGENRENDERBUFFERSOESPROC GenRenderbuffersOES = nullptr;
PFNGLDELETERENDERBUFFERSOESPROC DeleteRenderbuffersOES = nullptr;
PFNGLBINDRENDERBUFFEROESPROC BindRenderbufferOES = nullptr;
PFNGLRENDERBUFFERSTORAGEOESPROC RenderbufferStorageOES = nullptr;
PFNGLGETRENDERBUFFERPARAMETERIVOESPROC GetRenderbufferParameterivOES = nullptr;
PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC GetFramebufferAttachmentParameterivOES = nullptr;

namespace {

// T is deduced from the pointer passed in, so the looked-up address takes that entry point's own
// signature.
template <typename T>
bool Resolve(T &fn, const char *name) {
    fn = reinterpret_cast<T>(eglGetProcAddress(name));
    if (!fn) LogPrintf("ERROR: GL: no entry point %s\n", name);
    return fn != nullptr;
}

}  // namespace

// Callers arriving during the first lookup wait in call_once, so none returns before the pointers
// are set. A failure is kept as well: nothing is looked up again.
bool Load() {
    static bool ok = false;
    static std::once_flag once;
    std::call_once(once, [] {
        bool all = true;
        // The &= does not short-circuit, so a missing entry point doesn't stop the rest from being
        // looked up and logged.
        all &= Resolve(GenFramebuffersOES, "glGenFramebuffersOES");
        all &= Resolve(DeleteFramebuffersOES, "glDeleteFramebuffersOES");
        all &= Resolve(BindFramebufferOES, "glBindFramebufferOES");
        all &= Resolve(IsFramebufferOES, "glIsFramebufferOES");
        all &= Resolve(CheckFramebufferStatusOES, "glCheckFramebufferStatusOES");
        all &= Resolve(FramebufferRenderbufferOES, "glFramebufferRenderbufferOES");
        all &= Resolve(FramebufferTexture2DOES, "glFramebufferTexture2DOES");
        all &= Resolve(GenRenderbuffersOES, "glGenRenderbuffersOES");
        all &= Resolve(DeleteRenderbuffersOES, "glDeleteRenderbuffersOES");
        all &= Resolve(BindRenderbufferOES, "glBindRenderbufferOES");
        all &= Resolve(RenderbufferStorageOES, "glRenderbufferStorageOES");
        all &= Resolve(GetRenderbufferParameterivOES, "glGetRenderbufferParameterivOES");
        all &= Resolve(GetFramebufferAttachmentParameterivOES, "glGetFramebufferAttachmentParameterivOES");
        ok = all;
    });
    return ok;
}

}  // namespace glext
