/*
 * Lays out a bitmap font as file bytes, and makes a plain solid font in memory that can be passed
 * to the same writer. The writer copies the fields as given, so the caller must keep the image
 * size and the glyph list consistent.
 */
#include "formats/FontWriter.h"

#include <cstdlib>

namespace formats {

Bytes FontFile(const FontImage &font, int32_t bitsPerPixel) {
    // Made from its tag: an insert into the empty buffer reads to the
    // optimiser as a copy into no room (-Wstringop-overflow at -O3).
    const char tag[8] = {'T', 'V', 'F', 'T', '0', '0', '0', '2'};
    Bytes out(tag, tag + 8);
    // The last code isn't stored in FontImage but follows from the glyph count: 95 glyphs from 32
    // end at 126.
    const int32_t lastChar = font.firstChar + int32_t(font.glyphs.size()) - 1;
    PutU32(out, uint32_t(font.firstChar));
    PutU32(out, uint32_t(lastChar));
    PutU32(out, uint32_t(font.lineHeight));
    PutU32(out, 0);
    PutU32(out, uint32_t(font.width));
    PutU32(out, uint32_t(font.height));
    PutU32(out, uint32_t(bitsPerPixel));
    for (const FontGlyph &g : font.glyphs) {
        PutU32(out, uint32_t(g.leading));
        PutU32(out, uint32_t(g.body));
        PutU32(out, uint32_t(g.trailing));
    }
    PutBytes(out, font.image);
    for (const FontGlyph &g : font.glyphs) {
        PutU16(out, g.x);
        PutU16(out, g.y);
    }
    return out;
}

FontImage SolidFont(int32_t firstChar, int32_t lastChar, int32_t leading, int32_t body, int32_t trailing,
                    int32_t lineHeight) {
    FontImage font;
    font.firstChar = firstChar;
    font.lineHeight = lineHeight;
    // Widths may be negative, yet each takes up its absolute size in the cell, as in MakeFont.
    const int32_t cell = std::abs(leading) + std::abs(body) + std::abs(trailing);
    const int32_t count = lastChar - firstChar + 1;
    // Widths 1, 6 and 1 for codes 32 to 126 make 95 cells of 8 pixels, an image 760 wide.
    font.width = cell * count;
    font.height = lineHeight;
    font.image.assign(size_t(font.width) * size_t(font.height), 0xff);
    for (int32_t i = 0; i < count; ++i) {
        FontGlyph g;
        g.leading = leading;
        g.body = body;
        g.trailing = trailing;
        // y keeps its default of 0, since all cells share one row.
        g.x = uint16_t(i * cell);
        font.glyphs.push_back(g);
    }
    return font;
}

}  // namespace formats
