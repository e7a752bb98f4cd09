#pragma once
// A font of one glyph over a 4096 x 4096 image: 16 MB as read, and as
// uploaded to the driver. What planted scripts cache to press on the
// memory ceiling, and what the font's own tests count.
#include <cstddef>

#include "formats/FontWriter.h"

namespace testkit {

inline formats::FontImage BigFontImage() {
    formats::FontImage image;
    image.width = image.height = 4096;
    image.lineHeight = 16;
    image.glyphs.resize(1);
    image.glyphs[0].body = 8;
    image.image.assign(size_t(image.width) * size_t(image.height), 0x80);
    return image;
}

}  // namespace testkit
