/*
 * Holds a headless OpenGL ES context for the length of a test and reads its pixels back as packed
 * RGBA values, which NearColour compares channel by channel.
 */
#include "kit/GlKit.h"

#include <GLES/gl.h>
#include <cstdlib>

namespace testkit {

void GlFixture::SetUp() {
    ASSERT_TRUE(mGl.Create(mWidth, mHeight)) << "no headless OpenGL ES context";
    ASSERT_TRUE(mGl.MakeCurrent());
    glViewport(0, 0, mWidth, mHeight);
}

void GlFixture::TearDown() { mGl.Destroy(); }

std::vector<uint8_t> GlFixture::ReadPixels() const {
    std::vector<uint8_t> px(size_t(mWidth) * size_t(mHeight) * 4);
    // Rows are packed without padding, whatever alignment was set before, so the buffer's 480 *
    // 320 * 4 bytes fit exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

uint32_t GlFixture::PixelAt(int x, int y) const {
    uint8_t p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgba(p[0], p[1], p[2], p[3]);
}

void GlFixture::ClearForScreenPoints(float r, float g, float b) const {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped to make y run downwards: the row of pixels at screen y 10 is read
    // back by PixelAt at y 309.
    glOrthof(0, float(mWidth), float(mHeight), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool NearColour(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

}  // namespace testkit
