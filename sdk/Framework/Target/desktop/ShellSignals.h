#pragma once

// SIGTERM and SIGINT ask the game to end the way closing its window does:
// the shells see the request on their next pass and terminate the
// application, which saves what it keeps. A second signal ends the process
// at once, for a game that no longer answers.
void InstallShellTerminationSignals();
// True once a termination signal has arrived (or RequestShellTermination was called).
bool ShellTerminationRequested();
// What a signal does, for callers without one; false clears the request.
void RequestShellTermination(bool requested = true);
