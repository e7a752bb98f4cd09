#include "Target/desktop/GlxContextsSdl.h"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib-xcb.h>
#include <dlfcn.h>

#include <array>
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
    GLXPbuffer (*CreatePbuffer)(Display *, GLXFBConfig, const int *) = nullptr;
    void (*DestroyPbuffer)(Display *, GLXPbuffer) = nullptr;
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
        all = Find(library, api.CreatePbuffer, "glXCreatePbuffer") && all;
        all = Find(library, api.DestroyPbuffer, "glXDestroyPbuffer") && all;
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

// Whether a visual lays its pixels out as the one given does, so that a
// frame drawn for either shows the same in a window of the other.
bool SameLayout(Display *display, unsigned long visualId, const XVisualInfo &like) {
    XVisualInfo wanted;
    wanted.visualid = visualId;
    int n = 0;
    XVisualInfo *info = XGetVisualInfo(display, VisualIDMask, &wanted, &n);
    if (!info) return false;
    const bool same = info->screen == like.screen && info->depth == like.depth && info->c_class == like.c_class &&
                      info->red_mask == like.red_mask && info->green_mask == like.green_mask &&
                      info->blue_mask == like.blue_mask && info->bits_per_rgb == like.bits_per_rgb;
    XFree(info);
    return same;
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
    // A configuration whose visual and colour channels are laid out as the
    // window's own. The display may tie the window's visual to a
    // configuration with depth and stencil buffers, which the driver then
    // keeps at the window's size although nothing drawn in the window tests
    // depth: a configuration of another visual of the same layout without
    // them draws into the window as well.
    XVisualInfo like;
    like.visualid = visualId;
    int found = 0;
    XVisualInfo *own = XGetVisualInfo(display, VisualIDMask, &like, &found);
    if (own) like = *own;
    const int wanted[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                          None};
    int count = 0;
    GLXFBConfig *configs = own ? glx.ChooseFBConfig(display, screen, wanted, &count) : nullptr;
    if (own) XFree(own);
    const auto attribute = [&](GLXFBConfig c, int name) {
        int value = 0;
        glx.GetFBConfigAttrib(display, c, name, &value);
        return value;
    };
    const auto channels = [&](GLXFBConfig c) {
        return std::array<int, 4>{attribute(c, GLX_RED_SIZE), attribute(c, GLX_GREEN_SIZE),
                                  attribute(c, GLX_BLUE_SIZE), attribute(c, GLX_ALPHA_SIZE)};
    };
    std::array<int, 4> ownChannels{};
    bool ownFound = false;
    for (int i = 0; configs && i < count && !ownFound; ++i)
        if (static_cast<unsigned long>(attribute(configs[i], GLX_VISUAL_ID)) == visualId) {
            ownChannels = channels(configs[i]);
            ownFound = true;
        }
    // The fewest buffers first; then one that also makes the first context's
    // small drawable; then the window's own visual. The best of the window's
    // own visual is kept too, for a driver that refuses another visual's
    // configuration on the window.
    struct Pick {
        GLXFBConfig config = nullptr;
        std::array<int, 3> rank{};
        bool pbuffer = false;
    } best, bestOwn;
    for (int i = 0; ownFound && i < count; ++i) {
        const unsigned long visual = static_cast<unsigned long>(attribute(configs[i], GLX_VISUAL_ID));
        const bool isOwn = visual == visualId;
        if (!isOwn && (channels(configs[i]) != ownChannels || !SameLayout(display, visual, like))) continue;
        Pick pick;
        pick.config = configs[i];
        pick.pbuffer = (attribute(configs[i], GLX_DRAWABLE_TYPE) & GLX_PBUFFER_BIT) != 0;
        pick.rank = {attribute(configs[i], GLX_DEPTH_SIZE) + attribute(configs[i], GLX_STENCIL_SIZE) +
                         attribute(configs[i], GLX_SAMPLES) * 64,
                     pick.pbuffer ? 0 : 1, isOwn ? 0 : 1};
        if (!best.config || pick.rank < best.rank) best = pick;
        if (isOwn && (!bestOwn.config || pick.rank < bestOwn.rank)) bestOwn = pick;
    }
    if (configs) XFree(configs);
    for (const Pick *pick : {&best, &bestOwn}) {
        if (!pick->config || (pick == &bestOwn && bestOwn.config == best.config)) continue;
        if (Make(display, window, pick->config, pick->pbuffer)) {
            LogTrace("The window's OpenGL ES contexts come through GLX\n");
            return true;
        }
    }
    XCloseDisplay(display);
    return false;
}

bool GlxContextsSdl::Make(Display *display, unsigned long window, void *fbConfig, bool pbufferOk) {
    const GlxApi &glx = Api();
    GLXFBConfig config = static_cast<GLXFBConfig>(fbConfig);
    const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 1, GLX_CONTEXT_MINOR_VERSION_ARB, 1,
                              GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_ES_PROFILE_BIT_EXT, None};
    XSync(display, False);
    sXError = false;
    int (*previous)(Display *, XErrorEvent *) = XSetErrorHandler(NoteXError);
    GLXContext first = glx.CreateContextAttribs(display, config, nullptr, True, attributes);
    GLXContext second = first ? glx.CreateContextAttribs(display, config, first, True, attributes) : nullptr;
    XSync(display, False);
    // The drawing context must take the window: tried here, where a refusal
    // still leaves another configuration or SDL's way open.
    bool made = !sXError && first && second && glx.MakeContextCurrent(display, window, window, second);
    XSync(display, False);
    made = made && !sXError;
    // The first context only makes the frame's objects and lets them go at
    // the end, drawing nothing in the window: current on a drawable of one
    // pixel, it keeps no hold on the window's buffers, which would otherwise
    // stay at the size they had then after every resize.
    GLXPbuffer small = 0;
    if (made && pbufferOk) {
        const int size[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, None};
        small = glx.CreatePbuffer(display, config, size);
        XSync(display, False);
        if (sXError && small) glx.DestroyPbuffer(display, small);
        if (sXError) small = 0;
        sXError = false;
    }
    const GLXDrawable mainDrawable = small ? small : window;
    made = made && glx.MakeContextCurrent(display, mainDrawable, mainDrawable, first);
    XSync(display, False);
    made = made && !sXError;
    if (!made) {
        glx.MakeContextCurrent(display, None, None, nullptr);
        if (small) glx.DestroyPbuffer(display, small);
        if (second) glx.DestroyContext(display, second);
        if (first) glx.DestroyContext(display, first);
        XSync(display, False);
    }
    XSetErrorHandler(previous);
    if (!made) return false;
    mDisplay = display;
    mWindow = window;
    mMainDrawable = mainDrawable;
    mSmall = small;
    mMain = first;
    mDraw = second;
    return true;
}

bool GlxContextsSdl::MakeCurrent(bool drawing) {
    if (!mDisplay || Broken()) return false;
    if (drawing) return Api().MakeContextCurrent(mDisplay, mWindow, mWindow, static_cast<GLXContext>(mDraw));
    return Api().MakeContextCurrent(mDisplay, mMainDrawable, mMainDrawable, static_cast<GLXContext>(mMain));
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
    if (mSmall) glx.DestroyPbuffer(mDisplay, mSmall);
    XCloseDisplay(mDisplay);
    Abandon();
}

void GlxContextsSdl::Abandon() {
    mDisplay = nullptr;
    mWindow = mMainDrawable = mSmall = 0;
    mMain = mDraw = nullptr;
}
