#pragma once

// Draws a portrait frame into the default framebuffer of the current context,
// turned back by the display rotation and fitted to the target's size, then
// leaves the GL state as it found it (the frame's framebuffer bound again).
class PortraitBlit {
public:
    PortraitBlit() = default;
    ~PortraitBlit();
    PortraitBlit(const PortraitBlit &) = delete;
    PortraitBlit &operator=(const PortraitBlit &) = delete;

    void Draw(unsigned int frameBuffer, int width, int height, int rotationDegrees, int targetWidth,
              int targetHeight);
    // Frees the GL texture; call with the context that drew current.
    void Release();

private:
    unsigned int mTexture = 0;
    unsigned char *mPixels = nullptr;
    int mPixelBytes = 0;
};
