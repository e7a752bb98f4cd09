#pragma once
#include <boost/shared_ptr.hpp>
#include <string>

#include "Math/Matrix.h"
#include "System/SystemModule.h"

// One loaded 2-D texture as the graphics module's cache keeps it.
struct TextureInfo {
    unsigned int glName = 0;  // 0: none
    int width = 0;            // texels, as the file states them
    int height = 0;
};

// The one owner of the OpenGL ES rendering surface: contexts and framebuffer,
// frame begin and present, display size and rotation, the view's matrices,
// and the process-wide texture cache by file.
class SystemModuleGfx : public SystemModule {
public:
    // Makes the desktop module and stores it in gGfx (replacing any earlier
    // one); answers whether gGfx holds a module.
    static bool Create();

    ~SystemModuleGfx() override {}
    void Tick() override {}
    virtual bool IsValid() = 0;
    // layer: the GfxSurface to draw on. The first call makes the first
    // context and the framebuffer, the second the drawing context, current on
    // the calling thread; later calls answer false.
    virtual bool Initialize(void *layer) = 0;
    virtual void FrameBegin() = 0;
    virtual void FrameEnd(bool unused) = 0;
    virtual int GetDisplayWidth() = 0;
    virtual int GetDisplayHeight() = 0;
    virtual int GetDisplayRotation() = 0;
    virtual void SetDisplayRotation(int degrees) = 0;
    virtual void SetDisplayDimensions(int width, int height) = 0;
    // Loads fileName once; every later load of the name, or of another
    // spelling of the same file, answers the cached texture and counts one
    // more holder.
    virtual bool LoadTexture2D(const std::string &fileName, TextureInfo &info) = 0;
    // Drops one holder; the GL texture goes with the last one.
    virtual void UnloadTexture2D(const std::string &fileName) = 0;
    // Loads a view and a projection (row-major, as Matrix keeps them) for the
    // 3-D drawing that follows; the matrix mode is left at GL_PROJECTION.
    virtual void SetupView(const Matrix &view, const Matrix &projection) = 0;
    virtual void SetClearColor(float r, float g, float b, float a) = 0;
    // Binds glName on the selected unit (0 or 1) unless its record says it holds it already.
    virtual void BindTexture2D(unsigned int unit, unsigned int glName) = 0;
};

extern boost::shared_ptr<SystemModuleGfx> gGfx;

// Reads a PVR texture file through gFile and makes a GL texture of it, left
// bound to GL_TEXTURE_2D on the active unit. Writes the name and, where the
// pointers are given, the file's width, height and mip-map count and the
// bytes the driver holds for it. On failure answers false and writes
// nothing but *found: whether the file was there (a file that is there and
// fails has said why).
bool LoadTexture(const std::string &fileName, unsigned int *glName, int *width, int *height, int *mipMapCount,
                 size_t *uploadedBytes = nullptr, bool *found = nullptr);
