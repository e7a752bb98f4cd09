#include "Util/MacroRequire.h"

#include <cstdio>
#include <cstdlib>

void WexAssertFailure(const char *expression, const char *file, int line) {
    std::fprintf(stderr, "WEX ASSERTION FAILED!\n  Expression: %s\n  File: %s\n  Line: %i\n", expression, file, line);
    std::fflush(stderr);
    std::abort();
}
