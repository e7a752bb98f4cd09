#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/TempDir.h"

namespace contenttest {

// Writes an RGBA PNG from texels packed r in the top byte, rows top first.
inline bool WritePng(const std::string &path, int width, int height, const std::vector<uint32_t> &texels) {
    std::vector<uint8_t> rgba;
    for (uint32_t t : texels) rgba.insert(rgba.end(), {uint8_t(t >> 24), uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t)});
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// The checkout's content/ folder.
inline std::string ContentFolder() {
    const char *tests = getenv("TOLVANE_TEST_SOURCE_DIR");
    std::string t = tests ? tests : "";
    return t.substr(0, t.rfind('/')) + "/content";
}

}  // namespace contenttest
