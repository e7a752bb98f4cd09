// Parses arbitrary bytes as a ".tvfnt" font file and walks its glyph tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Engine/UIFontElement.h"
#include "Util/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool quiet = (SetLogEnabled(false), true);
    (void)quiet;
    FontFileData font;
    if (ParseFontFile(data, size, font) != kFontParseOk) return 0;
    // Both ends are inclusive, so 32 to 126 makes 95 glyphs; the 64-bit subtraction keeps a wide
    // range from overflowing.
    const size_t glyphs = size_t(int64_t(font.lastChar) - font.firstChar + 1);
    // The loop below relies on these sizes: one width and two origins for each glyph.
    if (font.widths.size() != glyphs || font.origins.size() != glyphs * 2 ||
        font.image.size() != size_t(font.imageWidth) * size_t(font.imageHeight))
        std::abort();
    volatile uint32_t sum = 0;
    for (size_t i = 0; i < glyphs; ++i) sum = sum + font.origins[i * 2] + uint32_t(font.widths[i].body);
    return 0;
}
