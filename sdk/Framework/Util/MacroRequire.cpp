/*
 * Sends a failed assertion through the log, then ends the process.
 */
#include "Util/MacroRequire.h"

#include <cstdio>
#include <cstdlib>

#include "Util/Log.h"

void WexAssertFailure(const char *expression, const char *file, int line) {
    Log(kLogError, "WEX ASSERTION FAILED!\n  Expression: %s\n  File: %s\n  Line: %i\n", expression, file, line);
    // Must precede abort(), which need not flush buffered streams.
    std::fflush(stderr);
    std::abort();
}
