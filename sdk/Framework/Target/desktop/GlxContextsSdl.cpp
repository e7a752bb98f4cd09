#include "Target/desktop/GlxContextsSdl.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib-xcb.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "Util/Log.h"

namespace {

// The few GLX calls used, from the library loaded at run time.
struct GlxApi {
    Bool (*QueryExtension)(Display *, int *, int *) = nullptr;
    const char *(*QueryExtensionsString)(Display *, int) = nullptr;
    GLXFBConfig *(*ChooseFBConfig)(Display *, int, const int *, int *) = nullptr;
    int (*GetFBConfigAttrib)(Display *, GLXFBConfig, int, int *) = nullptr;
    void (*(*GetProcAddress)(const GLubyte *))() = nullptr;
    Bool (*MakeContextCurrent)(Display *, GLXDrawable, GLXDrawable, GLXContext) = nullptr;
    void (*SwapBuffers)(Display *, GLXDrawable) = nullptr;
    void (*DestroyContext)(Display *, GLXContext) = nullptr;
    PFNGLXCREATECONTEXTATTRIBSARBPROC CreateContextAttribs = nullptr;
    bool ok = false;
};

template <class T>
bool Find(void *library, T &fn, const char *name) {
    fn = reinterpret_cast<T>(dlsym(library, name));
    return fn != nullptr;
}

const GlxApi &Api() {
    static GlxApi api;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept for the process: the driver it brings stays loaded anyway.
        void *library = dlopen("libGLX.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return;
        bool all = Find(library, api.QueryExtension, "glXQueryExtension");
        all = Find(library, api.QueryExtensionsString, "glXQueryExtensionsString") && all;
        all = Find(library, api.ChooseFBConfig, "glXChooseFBConfig") && all;
        all = Find(library, api.GetFBConfigAttrib, "glXGetFBConfigAttrib") && all;
        all = Find(library, api.GetProcAddress, "glXGetProcAddressARB") && all;
        all = Find(library, api.MakeContextCurrent, "glXMakeContextCurrent") && all;
        all = Find(library, api.SwapBuffers, "glXSwapBuffers") && all;
        all = Find(library, api.DestroyContext, "glXDestroyContext") && all;
        if (all)
            api.CreateContextAttribs = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
                api.GetProcAddress(reinterpret_cast<const GLubyte *>("glXCreateContextAttribsARB")));
        api.ok = all && api.CreateContextAttribs;
    });
    return api;
}

bool HasWord(const char *list, const char *word) {
    if (!list) return false;
    const size_t n = strlen(word);
    for (const char *p = strstr(list, word); p; p = strstr(p + 1, word))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// A refused context is an X error, whose default handler ends the process:
// while contexts are made, errors are noted instead.
bool sXError = false;
int NoteXError(Display *, XErrorEvent *) {
    sXError = true;
    return 0;
}

}  // namespace

GlxContextsSdl::~GlxContextsSdl() { Destroy(); }

bool GlxContextsSdl::Create(const char *displayName, unsigned long window, unsigned long visualId) {
    Destroy();
    const GlxApi &glx = Api();
    if (!glx.ok || !window) return false;
    Display *display = XOpenDisplay(displayName);
    if (!display) return false;
    // Without this the library's default ends the process when the display
    // goes away; the window's watcher notes it and the game ends as on a close.
    XSetIOErrorExitHandler(display, [](Display *, void *) {}, nullptr);
    int errorBase = 0, eventBase = 0;
    const int screen = DefaultScreen(display);
    if (!glx.QueryExtension(display, &errorBase, &eventBase) ||
        !HasWord(glx.QueryExtensionsString(display, screen), "GLX_EXT_create_context_es_profile")) {
        XCloseDisplay(display);
        return false;
    }
    // The configuration that draws into the window's own visual.
    const int wanted[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                          None};
    int count = 0;
    GLXFBConfig *configs = glx.ChooseFBConfig(display, screen, wanted, &count);
    GLXFBConfig config = nullptr;
    int leastExtra = 0;
    for (int i = 0; configs && i < count; ++i) {
        int visual = 0, depth = 0, stencil = 0, samples = 0;
        glx.GetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &visual);
        if (static_cast<unsigned long>(visual) != visualId) continue;
        // No depth, stencil or samples are drawn in the window: the fewest.
        glx.GetFBConfigAttrib(display, configs[i], GLX_DEPTH_SIZE, &depth);
        glx.GetFBConfigAttrib(display, configs[i], GLX_STENCIL_SIZE, &stencil);
        glx.GetFBConfigAttrib(display, configs[i], GLX_SAMPLES, &samples);
        const int extra = depth + stencil + samples * 64;
        if (!config || extra < leastExtra) {
            config = configs[i];
            leastExtra = extra;
        }
    }
    if (configs) XFree(configs);
    if (!config) {
        XCloseDisplay(display);
        return false;
    }
    const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 1, GLX_CONTEXT_MINOR_VERSION_ARB, 1,
                              GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_ES_PROFILE_BIT_EXT, None};
    XSync(display, False);
    sXError = false;
    int (*previous)(Display *, XErrorEvent *) = XSetErrorHandler(NoteXError);
    GLXContext first = glx.CreateContextAttribs(display, config, nullptr, True, attributes);
    GLXContext second = first ? glx.CreateContextAttribs(display, config, first, True, attributes) : nullptr;
    XSync(display, False);
    XSetErrorHandler(previous);
    if (sXError || !first || !second || !glx.MakeContextCurrent(display, window, window, first)) {
        if (second) glx.DestroyContext(display, second);
        if (first) glx.DestroyContext(display, first);
        XCloseDisplay(display);
        return false;
    }
    mDisplay = display;
    mWindow = window;
    mMain = first;
    mDraw = second;
    LogTrace("The window's OpenGL ES contexts come through GLX\n");
    return true;
}

bool GlxContextsSdl::MakeCurrent(bool drawing) {
    if (!mDisplay || Broken()) return false;
    GLXContext context = static_cast<GLXContext>(drawing ? mDraw : mMain);
    return Api().MakeContextCurrent(mDisplay, mWindow, mWindow, context);
}

void GlxContextsSdl::ReleaseCurrent() {
    if (mDisplay && !Broken()) Api().MakeContextCurrent(mDisplay, None, None, nullptr);
}

void GlxContextsSdl::Swap() {
    if (mDisplay && !Broken()) Api().SwapBuffers(mDisplay, mWindow);
}

void GlxContextsSdl::WaitForDisplay() {
    if (mDisplay && !Broken()) XSync(mDisplay, False);
}

bool GlxContextsSdl::Broken() const {
    if (!mDisplay) return false;
    xcb_connection_t *connection = XGetXCBConnection(mDisplay);
    return !connection || xcb_connection_has_error(connection);
}

void GlxContextsSdl::Destroy() {
    if (!mDisplay) return;
    if (Broken()) {
        Abandon();
        return;
    }
    const GlxApi &glx = Api();
    glx.MakeContextCurrent(mDisplay, None, None, nullptr);
    if (mDraw) glx.DestroyContext(mDisplay, static_cast<GLXContext>(mDraw));
    if (mMain) glx.DestroyContext(mDisplay, static_cast<GLXContext>(mMain));
    XCloseDisplay(mDisplay);
    Abandon();
}

void GlxContextsSdl::Abandon() {
    mDisplay = nullptr;
    mWindow = 0;
    mMain = mDraw = nullptr;
}
