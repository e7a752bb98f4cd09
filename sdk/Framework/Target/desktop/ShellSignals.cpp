#include "Target/desktop/ShellSignals.h"

#include <csignal>

namespace {

volatile sig_atomic_t gTerminationRequested = 0;

void OnTerminationSignal(int) { gTerminationRequested = 1; }

}  // namespace

void InstallShellTerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // The handler goes after the first signal: a second one takes the default.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool ShellTerminationRequested() { return gTerminationRequested != 0; }

void RequestShellTermination(bool requested) { gTerminationRequested = requested ? 1 : 0; }
