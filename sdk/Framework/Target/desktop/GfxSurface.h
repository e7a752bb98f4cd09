#pragma once

// What the graphics module draws on: two OpenGL ES 1.1 contexts in one share
// group and the colour storage of a portrait frame. The first context is made
// on the thread that brings the surface up; the second, the drawing context,
// is made current on the thread that draws.
class GfxSurface {
public:
    virtual ~GfxSurface() {}

    // The frame's portrait size in pixels.
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // Makes the first context and makes it current on the calling thread.
    virtual bool CreateMainContext() = 0;
    // Called on the same thread once the first context has made the frame's objects.
    virtual void MainContextDone() {}
    // Makes the drawing context in the first one's share group, current on
    // the calling thread.
    virtual bool CreateDrawContext() = 0;
    virtual bool MakeDrawContextCurrent() = 0;
    // Makes the first context current on the calling thread again (for the
    // shutdown, once the drawing thread has let go of the surface).
    virtual bool MakeMainContextCurrent() = 0;
    // Releases whatever context is current on the calling thread.
    virtual void ReleaseCurrent() = 0;

    // Whether the frame's colour goes to a texture that Present draws onto
    // the surface's own framebuffer (a window shows it so, without reading
    // it back), rather than to a renderbuffer that keeps it to be read.
    virtual bool FrameInTexture() const { return false; }
    // Gives the bound colour renderbuffer its storage: RGB565 at the frame's size.
    bool ColourStorage();
    // Attaches the frame's colour texture to the bound framebuffer, made at
    // the first call: RGB565, the frame in the lower left corner of a
    // power-of-two square whose other texels are black. The surface owns it;
    // false when the driver refuses it.
    bool AttachFrameTexture();
    unsigned int FrameTexture() const { return mFrameTexture; }
    int FrameTextureSide() const { return mFrameTextureSide; }

    // Shows the frame of framebuffer frameBuffer (bound) turned back by the
    // display rotation. Runs with the drawing context current.
    virtual void Present(unsigned int frameBuffer, int rotationDegrees) = 0;

protected:
    // Deletes the frame's texture; call with a context of the share group current.
    void ReleaseFrameTexture();

    int mWidth = 320;
    int mHeight = 480;
    unsigned int mFrameTexture = 0;
    int mFrameTextureSide = 0;
};
