#include <malloc.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Engine/LuaVM.h"
#include "Target/desktop/DesktopFolders.h"
#include "Target/desktop/DesktopLogSwitch.h"
#include "Target/desktop/ShellHeadless.h"
#include "Target/desktop/ShellSignals.h"
#include "Target/desktop/ShellWindowSdl.h"
#include "Util/Log.h"
#include "code/game/shell/GameVersion.h"
#include "code/game/shell/TolvaneAppDelegate.h"

namespace {

const char kUsage[] =
    "Usage: tolvane [OPTION]...\n"
    "A first-person rail shooter. Without an option it opens the game window.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and end\n"
    "  --version      print the version and end\n"
    "  --verbose      print the trace too (as TOLVANE_DEBUG=1 does)\n"
    "\n"
    "Environment variables:\n"
    "  TOLVANE_DEBUG=1               print the trace too; lines that report a fault print either way\n"
    "  TOLVANE_DOCUMENTS=DIR         the documents folder (saves, settings)\n"
    "  XDG_DATA_HOME                 when an absolute path, the documents folder is $XDG_DATA_HOME/tolvane\n"
    "                                (default ~/.local/share/tolvane)\n"
    "  TOLVANE_DATA=DIR              the resource folder the content is read from (default: data/ in the\n"
    "                                build folder)\n"
    "  TOLVANE_HEADLESS=1            the same game on an off-screen surface, without a window or a display\n"
    "  TOLVANE_HEADLESS_PASSES=N     headless: N loop passes (default 90)\n"
    "  TOLVANE_HEADLESS_SHOT=FILE    headless: saves the last frame as a PNG\n"
    "  TOLVANE_HEADLESS_RANDOM=SEED  headless: the game plays itself with random input\n"
    "  TOLVANE_HEADLESS_SECONDS=S    headless with random input: runs for S seconds of real time\n"
    "  SDL_AUDIODRIVER=dummy         runs silently\n";

// What the command line asks for: the game, or an answer and an exit status.
enum class Asked { kPlay, kDone };

// -h, --help and --version answer on standard output and end with status 0;
// anything else but --verbose is refused in one line with status 2.
Asked ReadCommandLine(int argc, char **argv, int &status) {
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (strcmp(arg, "-h") == 0 || strcmp(arg, "--help") == 0) {
            fputs(kUsage, stdout);
            status = 0;
            return Asked::kDone;
        }
        if (strcmp(arg, "--version") == 0) {
            printf("tolvane %s (build %s)\n", kGameVersion, kGameBuild);
            status = 0;
            return Asked::kDone;
        }
        if (strcmp(arg, "--verbose") == 0) continue;
        if (arg[0] == '-')
            fprintf(stderr, "tolvane: unknown option '%s'; 'tolvane --help' lists the options\n", arg);
        else
            fprintf(stderr, "tolvane: unexpected argument '%s'; 'tolvane --help' lists the options\n", arg);
        status = 2;
        return Asked::kDone;
    }
    return Asked::kPlay;
}

// A resource folder without the game's content would start a game with
// nothing to show: said in one line, and refused.
bool ResourceFolderUsable() {
    const std::string folder = DesktopResourceFolder();
    const std::string fault = DesktopResourceFolderFault(folder);
    if (fault.empty()) return true;
    const char *given = getenv("TOLVANE_DATA");
    Log(kLogError, "ERROR: the resource folder '%s' %s; %s\n", folder.c_str(), fault.c_str(),
        given && *given ? "set TOLVANE_DATA to the built content (such as build/release/data)"
                        : "build the content first (bash tools/play.sh)");
    return false;
}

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
    Log(kLogError, "ERROR: %s='%s' is not a whole number from %ld to %ld; ignored\n", name, text, low, high);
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
    // The last pass drawn, whether the passes or the seconds end the run.
    if (shot && *shot) shell.CaptureLastFrame();
    int status;
    {
        TolvaneAppDelegate delegate(shell);
        delegate.SetEndAtOnceOnSignal(true);
        status = shell.Run(delegate);
        delegate.ReleaseServices();
    }
    if (shot && *shot) {
        if (shell.Frames().empty()) {
            Log(kLogError, "ERROR: no frame was drawn to write to '%s'\n", shot);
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
    int status = 0;
    if (ReadCommandLine(argc, argv, status) == Asked::kDone) return status;
    if (!ResourceFolderUsable()) return 1;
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
