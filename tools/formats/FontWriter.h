#pragma once
#include <cstdint>
#include <vector>

#include "formats/Bytes.h"

// Writer of ".tvfnt" bitmap fonts: the 36-byte header tagged "TVFT0002",
// then per glyph three widths, the 8-bit alpha image, then per glyph the
// top-left corner of its cell.
namespace formats {

struct FontGlyph {
    int32_t leading = 0;
    int32_t body = 0;
    int32_t trailing = 0;
    uint16_t x = 0;  // cell corner in the image, pixels
    uint16_t y = 0;
};

struct FontImage {
    int32_t firstChar = 32;
    int32_t lineHeight = 0;
    int32_t width = 0;  // pixels; the image is width x height alpha bytes, top row first
    int32_t height = 0;
    std::vector<FontGlyph> glyphs;  // firstChar, firstChar + 1, ...
    Bytes image;
};

// A whole file. bitsPerPixel is written as given (8 for a real font).
Bytes FontFile(const FontImage &font, int32_t bitsPerPixel = 8);

// A font whose every glyph is a solid cell of lineHeight rows and
// (leading, body, trailing) widths, packed left to right in one row.
FontImage SolidFont(int32_t firstChar, int32_t lastChar, int32_t leading, int32_t body, int32_t trailing,
                    int32_t lineHeight);

}  // namespace formats
