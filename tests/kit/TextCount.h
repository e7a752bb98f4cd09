#pragma once
#include <string>

namespace testkit {

// How many times part occurs in text (a printed line's mark, say).
inline int CountOf(const std::string &text, const std::string &part) {
    int n = 0;
    if (part.empty()) return 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace testkit
