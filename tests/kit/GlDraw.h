#pragma once
#include <cstdint>

// Small fixed-function drawing helpers for pixel tests.
namespace testkit {

// Orthographic projection over width x height pixels, origin bottom left;
// identity model-view.
void OrthoPixels(int width, int height);

// Draws a quad over (x0, y0)-(x1, y1) in the current colour with texture
// glName (0: untextured) on unit 0, texture row 0 along y0, with the given
// minification filter and nearest magnification. Leaves texturing off.
void DrawTexturedQuad(unsigned int glName, float x0, float y0, float x1, float y1, int minFilter = 0x2600);

}  // namespace testkit
