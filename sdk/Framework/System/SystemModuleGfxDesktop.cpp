/*
 * Brings up the GL contexts and framebuffer, brackets each frame and caches textures by file.
 * Bring-up takes two calls to Initialize: the first builds the framebuffer objects, the second
 * makes the drawing context and reuses their names where it can. FrameBegin then binds and clears,
 * and FrameEnd hands the framebuffer to the surface. Textures are counted at two levels, holders
 * per spelling and spellings per file, with their bytes reported to MemoryCeiling. A small record
 * of bound textures saves repeated binds and must be kept in step with direct GL calls.
 */
#include "System/SystemModuleGfxDesktop.h"

#include <cstdarg>
#include <cstdio>

#include "Target/desktop/GfxSurface.h"
#include "Target/desktop/GlExtensions.h"

#include "System/SystemModuleFile.h"
#include "System/SystemModulePlatform.h"
#include "Util/MemoryCeiling.h"

namespace {

// Failures go to the platform module's error output, which prints whether
// or not the trace is on; before the module exists they are dropped.
void GfxDebugError(const char *format, const char *arg = nullptr) {
    if (gPlatform) gPlatform->DebugError(format, arg);
}

}  // namespace

SystemModuleGfxDesktop::SystemModuleGfxDesktop() = default;

// Releases the cache's records only: the GL objects belong to the contexts,
// which the surface owns.
// The textures go with the contexts; what they held is no longer the game's.
SystemModuleGfxDesktop::~SystemModuleGfxDesktop() {
    // Takes back what LoadTexture2D noted for each file still cached, so the running total does
    // not keep counting this module's textures.
    for (const auto &file : texturesByFile) MemoryCeiling::Note(-(long long)file.second.bytes);
}

bool SystemModuleGfxDesktop::Initialize(void *surface) {
    // The surface owns the contexts: once the first one is made, it stays the one drawn on.
    if (surface && !mainContext) layer = static_cast<GfxSurface *>(surface);
    // A main context from an earlier call makes this the second stage. If creating the drawing
    // context fails, drawContext stays false and a later call may try again.
    if (mainContext) {
        if (drawContext) return false;
        drawContext = layer && layer->CreateDrawContext();
        mValid = drawContext;
        // Asked in the new context: a framebuffer name it does not know means only the
        // renderbuffers came across.
        if (drawContext && glext::Load() && !glext::IsFramebufferOES(frameBuffer)) {
            // Framebuffer objects not shared by this driver: make one here
            // around the shared renderbuffers.
            glext::GenFramebuffersOES(1, &frameBuffer);
            glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
            if (layer->FrameInTexture())
                layer->AttachFrameTexture();
            else
                glext::FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                                  colorRenderBuffer);
            glext::FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                              depthRenderBuffer);
            mValid = glext::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES;
        }
        return mValid;
    }
    // Nothing has been changed at this point, so a first call without a surface can be repeated
    // with one.
    if (!layer) return false;
    mainContext = layer->CreateMainContext();
    if (mainContext) {
        // The framebuffer functions are reached through glext, so it has to load before either of
        // the two calls below.
        if (!glext::Load()) {
            mValid = false;
        } else {
            DestroyFrameBuffer();
            mValid = CreateFrameBuffer();
        }
        layer->MainContextDone();
    }
    return mValid;
}

// Builds the colour target first because the depth buffer takes its size from it. If attaching the
// frame texture fails, the sizes stay 0 and the completeness check turns the framebuffer down.
bool SystemModuleGfxDesktop::CreateFrameBuffer() {
    glext::GenFramebuffersOES(1, &frameBuffer);
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
    GLint width = 0, height = 0, depthWidth = 0, depthHeight = 0;
    if (layer->FrameInTexture()) {
        // Drawn into a texture the surface shows; the depth buffer spans the
        // whole texture, as a complete framebuffer needs.
        if (layer->AttachFrameTexture()) {
            width = layer->Width();
            height = layer->Height();
            depthWidth = depthHeight = layer->FrameTextureSide();
        }
    } else {
        glext::GenRenderbuffersOES(1, &colorRenderBuffer);
        glext::BindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderBuffer);
        layer->ColourStorage();
        glext::FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                          colorRenderBuffer);
        // The surface allocates the colour storage, so the real size is asked back from GL instead
        // of being assumed.
        glext::GetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_WIDTH_OES, &width);
        glext::GetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_HEIGHT_OES, &height);
        depthWidth = width;
        depthHeight = height;
    }
    displayWidth = width;
    displayHeight = height;

    // The depth buffer must match the colour buffer, whatever size that got.
    glext::GenRenderbuffersOES(1, &depthRenderBuffer);
    glext::BindRenderbufferOES(GL_RENDERBUFFER_OES, depthRenderBuffer);
    glext::RenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_DEPTH_COMPONENT16_OES, depthWidth, depthHeight);
    glext::FramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                      depthRenderBuffer);

    if (glext::CheckFramebufferStatusOES(GL_FRAMEBUFFER_OES) != GL_FRAMEBUFFER_COMPLETE_OES) {
        GfxDebugError("Failed to make complete framebuffer object\n");
        return false;
    }
    glViewport(0, 0, frameBufferWidth, frameBufferHeight);
    return true;
}

// Zero means no object. Resetting each name lets this run on a half-built framebuffer, or twice in
// a row, without deleting anything again.
void SystemModuleGfxDesktop::DestroyFrameBuffer() {
    if (frameBuffer) {
        glext::DeleteFramebuffersOES(1, &frameBuffer);
        frameBuffer = 0;
    }
    if (colorRenderBuffer) {
        glext::DeleteRenderbuffersOES(1, &colorRenderBuffer);
        colorRenderBuffer = 0;
    }
    if (depthRenderBuffer) {
        glext::DeleteRenderbuffersOES(1, &depthRenderBuffer);
        depthRenderBuffer = 0;
    }
}

void SystemModuleGfxDesktop::FrameBegin() {
    if (!drawContext || !layer) return;
    if (!layer->MakeDrawContextCurrent()) return;
    // Binding, viewport and clear colour are set again every frame, so changes made by other
    // drawing do not carry over.
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
    glViewport(0, 0, frameBufferWidth, frameBufferHeight);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    // glClear obeys the colour and depth write masks, so drawing code has to leave both enabled at
    // the end of a frame.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SystemModuleGfxDesktop::FrameEnd(bool) {
    if (!drawContext || !layer) return;
    // The name is 0 when the frame is drawn into a texture, since no colour renderbuffer is made
    // then.
    glext::BindRenderbufferOES(GL_RENDERBUFFER_OES, colorRenderBuffer);
    layer->Present(frameBuffer, GetDisplayRotation());
}

void SystemModuleGfxDesktop::SetDisplayRotation(int degrees) {
    displayRotation = float(degrees);
    if (displayRotation == 0.0f) {
        displayWidth = frameBufferWidth;
        displayHeight = frameBufferHeight;
    } else {
        // A quarter turn exchanges the sides: a 320 by 480 framebuffer is shown as 480 by 320.
        displayWidth = frameBufferHeight;
        displayHeight = frameBufferWidth;
    }
}

// Resets the record for whichever unit is active, for use after code that binds textures without
// BindTexture2D. With GL_TEXTURE1 active the index is 1; units from 2 up have no record.
void SystemModuleGfxDesktop::ForgetActiveUnitBinding() {
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    const unsigned int unit = unsigned(active - GL_TEXTURE0);
    if (unit < 2) boundTextures[unit] = 0;
}

// textureCache is keyed by the name as spelled and counts holders; texturesByFile is keyed by file
// identity and counts spellings. Loading "a.pvr" twice and "./a.pvr" once gives holders 2 and 1,
// names 2 and a single GL texture.
bool SystemModuleGfxDesktop::LoadTexture2D(const std::string &fileName, TextureInfo &info) {
    auto cached = textureCache.find(fileName);
    if (cached != textureCache.end()) {
        ++cached->second.holders;
        info = cached->second.info;
        return true;
    }
    // Another spelling of a file loaded before ("./a.pvr", "a.PVR" in an
    // archive) takes its texture: the driver keeps one copy of each file.
    const std::string file = gFile ? gFile->FileIdentity(fileName) : fileName;
    // An empty identity means no file answers to the name, so the load stops before touching GL or
    // either cache.
    if (file.empty()) {
        GfxDebugError("\n??? MISSING TEXTURE FILE '%s'\n", fileName.c_str());
        return false;
    }
    auto shared = texturesByFile.find(file);
    if (shared == texturesByFile.end()) {
        int mipMapCount = 0;
        size_t bytes = 0;
        bool found = false;
        TextureInfo loadedInfo;
        const bool loaded = LoadTexture(fileName, &loadedInfo.glName, &loadedInfo.width, &loadedInfo.height,
                                        &mipMapCount, &bytes, &found);
        // The loader leaves its texture bound on the active unit, which the record knows nothing
        // of. Setting the record to 0 agrees with the bind of 0 further down.
        ForgetActiveUnitBinding();
        if (!loaded) {
            // A file that is there and fails has said what failed.
            if (!found) GfxDebugError("\n??? MISSING TEXTURE FILE '%s'\n", fileName.c_str());
            return false;
        }
        glBindTexture(GL_TEXTURE_2D, loadedInfo.glName);
        // A mipmapping filter on a texture without its mip levels makes it incomplete, and it
        // would not sample properly; plain GL_LINEAR needs only the base level.
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipMapCount > 0 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The driver's copy is memory the game holds, taken where nothing
        // counts it.
        MemoryCeiling::Note((long long)bytes);
        // Entered only after a successful load, so a failed file leaves no entry and is tried
        // afresh next time.
        FileTexture &entry = texturesByFile[file];
        entry.info = loadedInfo;
        entry.bytes = bytes;
        shared = texturesByFile.find(file);
    }
    // Counts this spelling once, however many holders it gathers later; those are counted in its
    // own entry.
    ++shared->second.names;
    CachedTexture &entry = textureCache[fileName];
    entry.info = shared->second.info;
    entry.holders = 1;
    entry.file = file;
    info = entry.info;
    return true;
}

// Undoes one load made under the same spelling. The GL texture is deleted when the last spelling
// of its file loses its last holder, and the deletion needs a current context that shares the
// texture. Unknown names are ignored.
void SystemModuleGfxDesktop::UnloadTexture2D(const std::string &fileName) {
    auto cached = textureCache.find(fileName);
    if (cached == textureCache.end()) return;
    if (--cached->second.holders > 0) return;
    // Copied because erasing the entry destroys the string it holds.
    const std::string file = cached->second.file;
    textureCache.erase(cached);
    auto shared = texturesByFile.find(file);
    if (shared == texturesByFile.end() || --shared->second.names > 0) return;
    const GLuint name = shared->second.info.glName;
    glDeleteTextures(1, &name);
    // GL may hand out a deleted name again. A record still holding it would make BindTexture2D
    // skip the bind of the new texture.
    for (unsigned int &bound : boundTextures)
        if (bound == name) bound = 0;
    // The byte count lives in the entry, so it is given back before the erase.
    MemoryCeiling::Note(-(long long)shared->second.bytes);
    texturesByFile.erase(shared);
}

// Counts holders of this exact spelling only; those who loaded the same file under another name
// are not included. An unknown name gives 0.
int SystemModuleGfxDesktop::TextureHolders(const std::string &fileName) const {
    auto cached = textureCache.find(fileName);
    return cached == textureCache.end() ? 0 : cached->second.holders;
}

// Sums over files and not names, so a texture shared by several spellings counts once, matching
// what was noted to MemoryCeiling.
size_t SystemModuleGfxDesktop::TextureBytesHeld() const {
    size_t bytes = 0;
    for (const auto &file : texturesByFile) bytes += file.second.bytes;
    return bytes;
}

// GL reads matrices column-major; ours are row-major, so hand over transposes.
void SystemModuleGfxDesktop::SetupView(const Matrix &view, const Matrix &projection) {
    // Transpose works in place, so a copy is turned and the caller's matrices stay as they are.
    Matrix m = view;
    glMatrixMode(GL_MODELVIEW);
    m.Transpose();
    glLoadMatrixf(m.m);
    m = projection;
    glMatrixMode(GL_PROJECTION);
    m.Transpose();
    glLoadMatrixf(m.m);
}

// Only stores the colour. FrameBegin hands it to GL, so a change shows from the next frame begun.
void SystemModuleGfxDesktop::SetClearColor(float r, float g, float b, float a) {
    clearColor[0] = r;
    clearColor[1] = g;
    clearColor[2] = b;
    clearColor[3] = a;
}

void SystemModuleGfxDesktop::BindTexture2D(unsigned int unit, unsigned int glName) {
    // The unit only picks the record, and the bind goes to whichever unit is active. Callers must
    // select that unit first, or the record and GL part ways. Units without a record are bound
    // every time.
    if (unit < 2) {
        if (boundTextures[unit] == glName) return;
        boundTextures[unit] = glName;
    }
    glBindTexture(GL_TEXTURE_2D, glName);
}

bool SystemModuleGfxDesktop::ReadFrame(std::vector<uint8_t> &rgba, int &width, int &height) const {
    if (!frameBuffer || !glext::Load()) return false;
    // The current binding is saved and put back below, so reading a frame does not redirect later
    // drawing.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous);
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, frameBuffer);
    width = frameBufferWidth;
    height = frameBufferHeight;
    // Four bytes per pixel: 320 by 480 needs 614400. glReadPixels fills the rows from the bottom
    // of the image upwards.
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glext::BindFramebufferOES(GL_FRAMEBUFFER_OES, GLuint(previous));
    // GL keeps an error until it is asked for, so one left over from an earlier call also makes
    // this answer false.
    return glGetError() == GL_NO_ERROR;
}
