#pragma once

namespace testkit {

// How a window showed its frame before it drew straight from the frame's
// texture, kept to compare with: the frame read back from its framebuffer,
// uploaded into the corner of a black RGBA texture of side x side, the
// current context's default framebuffer cleared and the texture drawn there
// turned back by the rotation and fitted. Needs the frame's context current.
class ReadBackPresent {
public:
    ReadBackPresent() = default;
    ~ReadBackPresent();
    ReadBackPresent(const ReadBackPresent &) = delete;
    ReadBackPresent &operator=(const ReadBackPresent &) = delete;

    void Show(unsigned int frameBuffer, int width, int height, int side, int rotation, int targetWidth,
              int targetHeight);

private:
    unsigned int mTexture = 0;
    int mSide = 0;
    unsigned char *mPixels = nullptr;
    int mPixelBytes = 0;
};

}  // namespace testkit
