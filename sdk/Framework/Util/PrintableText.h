#pragma once
#include <cstddef>
#include <string>

namespace vesk {

// text for a printed line: printable ASCII only (any other byte, a line
// break, a tab or a NUL too, becomes "\xNN"), cut at max bytes with "..."
// after. What a script or a file named is shown so wherever a line quotes
// it: it never starts a line of its own nor moves the terminal.
std::string PrintableText(const char *text, size_t length, size_t max = 200);

}  // namespace vesk
