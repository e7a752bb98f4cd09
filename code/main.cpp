#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/LuaVM.h"
#include "Target/desktop/DesktopLogSwitch.h"
#include "Target/desktop/ShellHeadless.h"
#include "Target/desktop/ShellSignals.h"
#include "Target/desktop/ShellWindowSdl.h"
#include "Util/Log.h"
#include "code/game/shell/TolvaneAppDelegate.h"

namespace {

bool EnvSet(const char *name) {
    const char *value = getenv(name);
    return value && *value && strcmp(value, "0") != 0;
}

// A whole number from the environment within [low, high], or fallback.
long EnvNumber(const char *name, long low, long high, long fallback) {
    const char *text = getenv(name);
    if (!text || !*text) return fallback;
    char *end = nullptr;
    const long n = strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= low && n <= high) return n;
    LogPrintf("ERROR: %s='%s' is not a whole number from %ld to %ld; ignored\n", name, text, low, high);
    return fallback;
}

// Without a screen: TOLVANE_HEADLESS_PASSES loop passes (default 90), and
// with TOLVANE_HEADLESS_SHOT the last frame written there as a PNG. With
// TOLVANE_HEADLESS_RANDOM=SEED the game plays itself with random input; it
// then runs until TOLVANE_HEADLESS_SECONDS of real time have gone, when that is set.
int RunHeadless() {
    ShellHeadless shell;
    shell.SetFixedLandscape(true);  // the same game as in the window
    const long seed = EnvNumber("TOLVANE_HEADLESS_RANDOM", 0, UINT_MAX, -1);
    const long seconds = EnvNumber("TOLVANE_HEADLESS_SECONDS", 1, 100000000, 0);
    const long unbounded = seed >= 0 && seconds > 0 ? INT_MAX - 1 : 90;
    const int passes = int(EnvNumber("TOLVANE_HEADLESS_PASSES", 1, INT_MAX - 1, unbounded));
    shell.SetPasses(passes);
    if (seed >= 0) shell.SetRandomInput(unsigned(seed));
    if (seconds > 0) shell.SetTimeLimit(double(seconds));
    const char *shot = getenv("TOLVANE_HEADLESS_SHOT");
    if (shot && *shot) shell.CaptureFrame(passes - 1);
    int status;
    {
        TolvaneAppDelegate delegate(shell);
        delegate.SetEndAtOnceOnSignal(true);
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
        delegate.SetEndAtOnceOnSignal(true);
        status = shell.Run(delegate);
        delegate.ReleaseServices();
    }
    shell.Close();
    // A display that went away leaves its connections unusable, and the
    // graphics library's own clean-up at the process's end would wait on one
    // of them for good. The game has ended and saved as on a close: end here.
    if (GfxWindowSdl::DisplayLost()) {
        fflush(nullptr);
        _exit(status);
    }
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    // Trace lines only when asked: TOLVANE_DEBUG=1 or --verbose.
    ApplyDesktopLogSwitch(argc, argv);
    // A level's load reads and unpacks large buffers that it frees again. The
    // allocator would otherwise raise its threshold for mapping such blocks to
    // their size and carve later ones from the heap, where a freed block left
    // under a live one is never returned: the process grew a step with each
    // load over a long session. A fixed threshold maps and unmaps them.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Fixing that threshold also fixes the one for giving the heap's free top
    // back at the same 128 KB: the graphics driver's per-frame buffers then
    // returned the heap's top to the system and took it again every frame.
    // A few megabytes of slack keep the frame free of that (at 1920 x 1080
    // too), while each heap keeps little it does not use; the big blocks are
    // mapped on their own, so the heap still does not grow over a session.
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
    // Before SDL starts, so that its own handlers stay out of the way.
    InstallShellTerminationSignals();
    // Scripts stop at once when told to end, whatever they are doing.
    LuaVM::SetStopCheck(&ShellTerminationRequested);
    return EnvSet("TOLVANE_HEADLESS") ? RunHeadless() : RunWindow();
}
