#pragma once
#include <GLES/gl.h>
#include <GLES/glext.h>

// The OES framebuffer entry points. The GL ES 1 library exports only the core
// functions; extensions are looked up through EGL once, before first use.
namespace glext {

extern PFNGLGENFRAMEBUFFERSOESPROC GenFramebuffersOES;
extern PFNGLDELETEFRAMEBUFFERSOESPROC DeleteFramebuffersOES;
extern PFNGLBINDFRAMEBUFFEROESPROC BindFramebufferOES;
extern PFNGLISFRAMEBUFFEROESPROC IsFramebufferOES;
extern PFNGLCHECKFRAMEBUFFERSTATUSOESPROC CheckFramebufferStatusOES;
extern PFNGLFRAMEBUFFERRENDERBUFFEROESPROC FramebufferRenderbufferOES;
extern PFNGLFRAMEBUFFERTEXTURE2DOESPROC FramebufferTexture2DOES;
extern PFNGLGENRENDERBUFFERSOESPROC GenRenderbuffersOES;
extern PFNGLDELETERENDERBUFFERSOESPROC DeleteRenderbuffersOES;
extern PFNGLBINDRENDERBUFFEROESPROC BindRenderbufferOES;
extern PFNGLRENDERBUFFERSTORAGEOESPROC RenderbufferStorageOES;
extern PFNGLGETRENDERBUFFERPARAMETERIVOESPROC GetRenderbufferParameterivOES;
extern PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVOESPROC GetFramebufferAttachmentParameterivOES;

// Loads the pointers (once per process); false when any is missing.
bool Load();

}  // namespace glext
