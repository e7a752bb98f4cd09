#include <cstdlib>
#include <cstring>
#include <string>

#include "TolvaneAppDelegate.h"
#include "Target/desktop/ShellHeadless.h"
#include "Target/desktop/ShellWindowSdl.h"
#include "Util/Log.h"

namespace {

bool EnvSet(const char *name) {
    const char *value = getenv(name);
    return value && *value && strcmp(value, "0") != 0;
}

// Without a screen: TOLVANE_HEADLESS_PASSES loop passes (default 90), and
// with TOLVANE_HEADLESS_SHOT the last frame written there as a PNG.
int RunHeadless() {
    ShellHeadless shell;
    shell.SetFixedLandscape(true);  // the same game as in the window
    int passes = 90;
    if (const char *text = getenv("TOLVANE_HEADLESS_PASSES")) {
        char *end = nullptr;
        long n = strtol(text, &end, 10);
        if (end != text && *end == '\0' && n > 0 && n <= 1000000) passes = int(n);
    }
    shell.SetPasses(passes);
    const char *shot = getenv("TOLVANE_HEADLESS_SHOT");
    if (shot && *shot) shell.CaptureFrame(passes - 1);
    int status;
    {
        TolvaneAppDelegate delegate(shell);
        status = shell.Run(delegate);
        delegate.ReleaseServices();
    }
    if (shot && *shot) {
        if (shell.Frames().empty()) {
            LogPrintf("ERROR: no frame was drawn to write to '%s'\n", shot);
            status = 1;
        } else if (!WriteFramePng(shot, shell.Frames().back())) {
            status = 1;
        }
    }
    return status;
}

int RunWindow() {
    ShellWindowSdl shell;
    if (!shell.Open()) return 1;
    int status;
    {
        TolvaneAppDelegate delegate(shell);
        status = shell.Run(delegate);
        delegate.ReleaseServices();
    }
    shell.Close();
    return status;
}

}  // namespace

int main() { return EnvSet("TOLVANE_HEADLESS") ? RunHeadless() : RunWindow(); }
