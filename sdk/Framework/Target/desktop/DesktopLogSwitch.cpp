/*
 * Decides from TOLVANE_DEBUG and the command line whether the log's trace is on; a variable set to
 * "0" does not overrule --verbose, which is still looked for.
 */
#include "Target/desktop/DesktopLogSwitch.h"

#include <cstdlib>
#include <cstring>

#include "Util/Log.h"

bool DesktopTraceRequested(int argc, const char *const *argv) {
    const char *debug = getenv("TOLVANE_DEBUG");
    if (debug && *debug && strcmp(debug, "0") != 0) return true;
    for (int i = 1; i < argc && argv; ++i)
        if (argv[i] && strcmp(argv[i], "--verbose") == 0) return true;
    return false;
}

void ApplyDesktopLogSwitch(int argc, const char *const *argv) {
    SetLogTraceEnabled(DesktopTraceRequested(argc, argv));
}
