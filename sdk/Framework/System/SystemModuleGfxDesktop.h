#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "System/SystemModuleGfx.h"

class GfxSurface;

// The graphics module on a desktop surface (a window or a headless pbuffer).
class SystemModuleGfxDesktop : public SystemModuleGfx {
public:
    SystemModuleGfxDesktop();
    ~SystemModuleGfxDesktop() override;

    bool IsValid() override { return mValid; }
    bool Initialize(void *layer) override;
    void FrameBegin() override;
    void FrameEnd(bool unused) override;
    int GetDisplayWidth() override { return displayWidth; }
    int GetDisplayHeight() override { return displayHeight; }
    int GetDisplayRotation() override { return int(displayRotation); }
    void SetDisplayRotation(int degrees) override;
    void SetDisplayDimensions(int, int) override {}
    bool LoadTexture2D(const std::string &fileName, TextureInfo &info) override;
    void UnloadTexture2D(const std::string &fileName) override;
    void SetupView(const Matrix &view, const Matrix &projection) override;
    void SetClearColor(float r, float g, float b, float a) override;
    void BindTexture2D(unsigned int unit, unsigned int glName) override;

    bool CreateFrameBuffer();
    void DestroyFrameBuffer();

    // Reads the frame (portrait, bottom row first, RGBA) from the framebuffer
    // in the calling thread's current context.
    bool ReadFrame(std::vector<uint8_t> &rgba, int &width, int &height) const;
    unsigned int FrameBufferName() const { return frameBuffer; }
    // How many loads hold the cached name; 0 when it is not cached.
    int TextureHolders(const std::string &fileName) const;
    // How many GL textures the cache holds, and the bytes the driver holds
    // for them.
    size_t TexturesHeld() const { return texturesByFile.size(); }
    size_t TextureBytesHeld() const;
    unsigned int BoundTexture(unsigned int unit) const { return unit < 2 ? boundTextures[unit] : 0; }

private:
    // One GL texture for each file, however many names it was asked by.
    struct FileTexture {
        TextureInfo info;
        size_t bytes = 0;  // what the driver holds for it, counted against the memory ceiling
        int names = 0;     // entries of textureCache that hold it
    };
    struct CachedTexture {
        TextureInfo info;
        int holders = 0;
        std::string file;  // its key in texturesByFile
    };
    // Loading binds texture 0 on the active unit; deleting unbinds the name
    // everywhere. Keep the per-unit records true to GL.
    void ForgetActiveUnitBinding();

    int displayWidth = 320;
    int displayHeight = 480;
    int frameBufferWidth = 320;
    int frameBufferHeight = 480;
    float displayRotation = 0.0f;
    bool mainContext = false;
    bool drawContext = false;
    GfxSurface *layer = nullptr;
    unsigned int colorRenderBuffer = 0;
    unsigned int frameBuffer = 0;
    unsigned int depthRenderBuffer = 0;
    unsigned int boundTextures[2] = {0, 0};
    std::map<std::string, CachedTexture> textureCache;  // by the name asked for
    std::map<std::string, FileTexture> texturesByFile;  // by the file's identity
    float clearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};
