// tolvane_fontmaker FONT.ttf PIXELS OUT.tvfnt [FIRST LAST]
// Writes a bitmap font of the codes FIRST..LAST (default 32..126).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FontMaker.h"

int main(int argc, char **argv) {
    // FIRST and LAST come together or not at all.
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s FONT.ttf PIXELS OUT.tvfnt [FIRST LAST]\n", argv[0]);
        return 2;
    }
    // atoi gives 0 for text that isn't a number, and MakeFont refuses that as a pixel size.
    const int pixels = std::atoi(argv[2]);
    const int first = argc == 6 ? std::atoi(argv[4]) : 32;
    const int last = argc == 6 ? std::atoi(argv[5]) : 126;
    formats::FontImage font;
    std::string error;
    if (!MakeFont(argv[1], pixels, first, last, font, error)) {
        std::fprintf(stderr, "fontmaker: %s\n", error.c_str());
        return 1;
    }
    // The output file is opened only after the font has been made, so a failed render leaves an
    // existing one alone.
    if (!formats::WriteBytes(argv[3], formats::FontFile(font))) {
        std::fprintf(stderr, "fontmaker: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
