/*
 * Renders a range of character codes with FreeType and packs the bitmaps into one alpha image. It
 * works in three passes: render every glyph, give each a cell, then copy the pixels once the image
 * height is known. The passes share one order, so entry i of each list belongs to code first + i.
 * The result is filled in only after the last check, so a failure leaves it as it was.
 */
#include "FontMaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

namespace {

// Releases FreeType on every return path, the early ones included, where null members are skipped.
// The face goes first, because closing the library destroys the faces it still owns.
struct Library {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~Library() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

// Gives 128 for 100, 64 for 64, and 1 for anything below 2.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

struct Rendered {
    int left = 0;
    int top = 0;
    int advance = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> pixels;
};

}  // namespace

bool MakeFont(const std::string &ttfPath, int pixelSize, int first, int last, formats::FontImage &out,
              std::string &error) {
    if (pixelSize < 4 || pixelSize > 256) {
        error = "pixel size must be 4 to 256";
        return false;
    }
    if (first < 0 || last > 127 || last < first) {
        error = "codes must lie within 0..127 with first <= last";
        return false;
    }
    Library ft;
    if (FT_Init_FreeType(&ft.lib)) {
        error = "cannot start FreeType";
        return false;
    }
    if (FT_New_Face(ft.lib, ttfPath.c_str(), 0, &ft.face)) {
        error = "cannot read font " + ttfPath;
        return false;
    }
    if (FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(pixelSize))) {
        error = "font has no size " + std::to_string(pixelSize);
        return false;
    }
    // FreeType metrics count 1/64 pixels. The ascender rounds up and the descender down, so the
    // line covers both: 912 (14.25 px) gives 15, -208 (-3.25 px) gives -4, and the line height is
    // 19.
    const int ascender = int((ft.face->size->metrics.ascender + 63) >> 6);
    const int descender = int(ft.face->size->metrics.descender >> 6);  // negative
    const int lineHeight = ascender - descender;

    std::vector<Rendered> glyphs;
    for (int code = first; code <= last; ++code) {
        Rendered r;
        // A code that fails to load still adds an empty glyph, which keeps the later codes at
        // their places.
        if (FT_Load_Char(ft.face, FT_ULong(code), FT_LOAD_RENDER) == 0) {
            FT_GlyphSlot slot = ft.face->glyph;
            r.left = slot->bitmap_left;
            r.top = slot->bitmap_top;
            r.advance = int((slot->advance.x + 32) >> 6);
            r.width = int(slot->bitmap.width);
            r.rows = int(slot->bitmap.rows);
            // The pixels are copied because the next load reuses the face's slot. Source rows are
            // pitch bytes apart, which can be more than the width; the copy is packed tight.
            r.pixels.resize(size_t(r.width) * size_t(r.rows));
            for (int y = 0; y < r.rows; ++y)
                for (int x = 0; x < r.width; ++x)
                    r.pixels[size_t(y * r.width + x)] = slot->bitmap.buffer[y * slot->bitmap.pitch + x];
        }
        glyphs.push_back(r);
    }

    // Cells are |leading| + |body| + |trailing| wide; the bitmap sits at the
    // cell's left, which the text box draws leading units past the pen.
    const int imageWidth = 256;
    std::vector<formats::FontGlyph> cells;
    int penX = 0, penY = 0;
    for (const Rendered &r : glyphs) {
        formats::FontGlyph g;
        g.leading = r.left;
        g.body = r.width;
        // The three widths add up to the advance: left 1, width 7 and advance 10 leave 2. It is
        // negative when the bitmap reaches past the advance.
        g.trailing = r.advance - r.left - r.width;
        const int cell = std::abs(g.leading) + std::abs(g.body) + std::abs(g.trailing);
        if (cell > imageWidth) {
            error = "glyph wider than the image";
            return false;
        }
        // The blank column isn't counted here, so a cell may end exactly at the right edge.
        if (penX + cell > imageWidth) {
            penX = 0;
            penY += lineHeight;
        }
        g.x = uint16_t(penX);
        g.y = uint16_t(penY);
        penX += cell + 1;  // a blank column keeps linear filtering off the neighbour
        cells.push_back(g);
    }
    // Three full rows of 19 above the last one give 57 + 19 = 76, so the image is 128 high.
    const int imageHeight = NextPowerOfTwo(penY + lineHeight);
    // Cell corners are stored in 16 bits; any height that passes keeps them exact.
    if (imageHeight > 65535) {
        error = "image too tall";
        return false;
    }
    out = formats::FontImage();
    out.firstChar = first;
    out.lineHeight = lineHeight;
    out.width = imageWidth;
    out.height = imageHeight;
    out.image.assign(size_t(imageWidth) * size_t(imageHeight), 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Rendered &r = glyphs[i];
        const formats::FontGlyph &g = cells[i];
        for (int y = 0; y < r.rows; ++y) {
            // The baseline lies ascender rows below the cell's top, and r.top is how far the
            // bitmap rises above it: 15 - 11 starts the bitmap at row 4.
            const int cellY = ascender - r.top + y;
            // Rows outside the line height are dropped, as they would land in the cells above or
            // below.
            if (cellY < 0 || cellY >= lineHeight) continue;
            for (int x = 0; x < r.width; ++x)
                out.image[size_t(g.y + cellY) * size_t(imageWidth) + size_t(g.x + x)] =
                    r.pixels[size_t(y * r.width + x)];
        }
    }
    out.glyphs = cells;
    return true;
}
