/*
 * Builds the printable copy byte by byte, appending either the character or its escape.
 */
#include "Util/PrintableText.h"

#include <cstdio>

namespace vesk {

std::string PrintableText(const char *text, size_t length, size_t max) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; i < length; ++i) {
        // Checked before each byte, so an escape begun at size max - 1 ends at max + 3, before the
        // dots.
        if (out.size() >= max) {
            out += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace vesk
