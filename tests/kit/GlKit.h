#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Target/desktop/EglHeadless.h"

namespace testkit {

// A current headless OpenGL ES 1.1 context of the landscape screen's size.
class GlFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // RGBA bytes of the pixel at (x, y), origin at the bottom left.
    uint32_t PixelAt(int x, int y) const;
    std::vector<uint8_t> ReadPixels() const;
    // The surface cleared to the colour, drawn on in screen points (origin
    // at the top left) with an identity model-view.
    void ClearForScreenPoints(float r, float g, float b) const;

    EglHeadless mGl;
    int mWidth = 480;
    int mHeight = 320;
};

// Packs r, g, b, a the way PixelAt returns them.
constexpr uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | uint32_t(a);
}

// True when each channel differs by at most tolerance (RGB565 rounding).
bool NearColour(uint32_t a, uint32_t b, int tolerance = 8);

}  // namespace testkit
