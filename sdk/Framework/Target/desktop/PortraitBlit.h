#pragma once

// Draws a portrait frame, kept in a texture, into the default framebuffer of
// the current context, turned back by the display rotation and fitted to the
// target's size with black bars, then leaves the GL state as it found it
// (the frame's framebuffer bound again). Nothing is read back.
class PortraitBlit {
public:
    // texture holds the frame (width x height) in the lower left corner of a
    // textureSide square; frameBuffer draws into it.
    static void Draw(unsigned int frameBuffer, unsigned int texture, int textureSide, int width, int height,
                     int rotationDegrees, int targetWidth, int targetHeight);
};
